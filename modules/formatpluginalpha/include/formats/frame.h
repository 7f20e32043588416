#pragma once
// One image of a format. The frame owns its facets; a facet pointer is valid until the frame is rebuilt.

#include <formats/sensor_poll.h>

#include <filter_chain/frame_objects.h>

#include <filesystem>
#include <iosfwd>
#include <system_error>
#include <vector>

namespace morva::filterChain {
class Buffer;
}  // namespace morva::filterChain

namespace morva::image {
enum class FileFormat : std::int32_t;
}  // namespace morva::image

namespace morva::formats {

class BasicData;
class Fusiondata;
class Isotherms;
class Measurement;
class Palettedata;
class Pixeldata;

class Frame : public filterChain::Object {
public:
    virtual ~Frame() = default;

    virtual Measurement* getMeasurement() = 0;
    virtual const Measurement* getMeasurement() const = 0;
    virtual Pixeldata* getPixeldata() = 0;
    virtual const Pixeldata* getPixeldata() const = 0;
    virtual Palettedata* getPalettedata() = 0;
    virtual const Palettedata* getPalettedata() const = 0;
    virtual BasicData* getBasicData() = 0;
    virtual const BasicData* getBasicData() const = 0;
    // The active external sensors.
    virtual std::vector<kelmora::SensorPoll> getExtSensors() const = 0;
    // Null when the image has no visual part.
    virtual Fusiondata* getFusionData() = 0;
    virtual const Fusiondata* getFusionData() const = 0;
    virtual Isotherms* getIsotherms() = 0;
    virtual const Isotherms* getIsotherms() const = 0;

    // The overlay picture is stored with the image (not for the plain container).
    virtual std::error_code save(const std::filesystem::path& path, const filterChain::Buffer& overlay,
                                 image::FileFormat format) = 0;
    virtual std::error_code saveTo(std::ostream& stream, const filterChain::Buffer& overlay,
                                   image::FileFormat format) = 0;
    virtual std::error_code saveTo(std::vector<char>& bytes, const filterChain::Buffer& overlay,
                                   image::FileFormat format) = 0;
};

}  // namespace morva::formats

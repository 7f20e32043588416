#pragma once
// An opened image source (a file, a stream or memory) with one or more frames, one of them selected. The
// format owns its current frame; the frame object stays the same for the format's whole life, while its
// facets are rebuilt on navigation and geometric edits (fetch facet pointers again after those).

#include <formats/pixeldata.h>

#include <filter_chain/cpu_buffer_view.h>
#include <filter_chain/frame_objects.h>
#include <morva/geometry.h>
#include <morva/span.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <memory>
#include <optional>
#include <system_error>

namespace morva::image {
struct Palette;
}  // namespace morva::image

namespace morva::formats {

class Frame;

class Format {
public:
    virtual ~Format() = default;

    // Null until a load succeeded.
    virtual Frame* getFrame() = 0;
    virtual const Frame* getFrame() const = 0;
    // Each load selects frame 0.
    virtual std::error_code open(const std::filesystem::path& path) = 0;
    virtual std::error_code open(std::istream& stream) = 0;
    virtual std::error_code openBuffer(span<const std::uint8_t> data) = 0;
    // Replaces the image by a container image in memory without parsing the whole file; the frame takes id.
    virtual std::error_code loadQvzFast(span<const std::uint8_t> data, const filterChain::FrameId& id) = 0;
    virtual bool isImageLoaded() const = 0;
    // An empty image; the second size adds a visual image.
    virtual std::error_code loadNOP(Size size, std::optional<Size> visualSize) = 0;
    virtual std::error_code parseCalibrationData(span<const std::uint8_t> text) = 0;

    virtual void first() = 0;
    // False at the last frame.
    virtual bool next() = 0;
    // False at frame 0.
    virtual bool previous() = 0;
    virtual void last() = 0;
    virtual std::size_t getSelectedIndex() const = 0;
    // std::out_of_range outside the sequence.
    virtual void setSelectedIndex(std::size_t index) = 0;

    virtual image::Palette getPalette() const = 0;
    // Also applied to every frame selected later.
    virtual void setPalette(const image::Palette& palette) = 0;
    virtual std::size_t getCount() const = 0;

    // Super-resolution sub-frames; null when there is none (more).
    virtual std::unique_ptr<Pixeldata> sr_first() = 0;
    virtual std::unique_ptr<Pixeldata> sr_next() = 0;
    virtual std::uint32_t sr_getCount() = 0;
    virtual std::error_code sr_setPixels(const filterChain::CPUBufferView& pixels, int width, int height,
                                         double scaleX, double scaleY) = 0;

    virtual bool isIR() const = 0;
    virtual std::error_code cropImage(double x, double y, double width, double height) = 0;
    virtual void rotateImage(RotationAngle angle) = 0;
    virtual void flipImage(FlipType flip) = 0;
    virtual double getFrameRate() const = 0;
    virtual void setFrameRate(double rate) = 0;
};

}  // namespace morva::formats

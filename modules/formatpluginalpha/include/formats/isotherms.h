#pragma once
// The isotherms of a frame: plain, humidity and insulation isotherms as one list addressed by id.
// Temperatures cross as single-precision kelvin, humidities and the insulation factor in percent.

#include <filter_chain/frame_objects.h>
#include <morva/color.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace morva::formats {

class Isotherms {
public:
    // none: no valid fill; the four blends follow the isotherm's blending mode 0-3 (transparent is the
    // default an invalid mode becomes); palette: coloured from a list of colours.
    enum class IsothermFillMode : std::uint8_t {
        none = 0,
        solid = 1,
        transparent = 2,
        followY = 3,
        solidAlternate = 4,
        palette = 5,
    };

    struct IsothermData {
        // 0 unsupported, 1 above, 2 below, 3 interval, 4 humidity, 5 insulation.
        std::uint8_t type = 0;
        IsothermFillMode fillMode = IsothermFillMode::none;
        std::vector<Ycbcr> paletteColors;  // a palette fill
        Ycbcr color;                       // a blended fill
        // Raw signal levels, set only when read from the image.
        std::uint32_t lowSignal = 0;
        std::uint32_t highSignal = 0;
        float lowerLevel = 0.0f;  // of an interval
        float level = 0.0f;       // above or below; the upper level of an interval
        float airHumidity = 50.0f;
        float airHumidityAlarmLevel = 100.0f;
        float atmosphericTemperature = 293.15f;
        float dewPoint = 0.0f;  // the level a humidity isotherm uses
        float alarmTemperature = 0.0f;
        float indoorAirTemperature = 293.15f;
        float outdoorAirTemperature = 283.15f;
        float insulationFactor = 80.0f;
        float insulationTemperature = 0.0f;  // the level an insulation isotherm uses
        friend bool operator==(const IsothermData&, const IsothermData&) = default;
    };

    virtual ~Isotherms() = default;

    virtual std::size_t getCount() const = 0;
    virtual std::optional<std::size_t> getFirst() const = 0;
    virtual std::optional<std::size_t> getNext(std::size_t id) const = 0;
    // The isotherm's raw signal range; false when there is none.
    virtual bool getRange(std::size_t id, int& low, int& high) const = 0;
    // A palette fill fills `colors`, a blended fill `color`; a missing isotherm leaves all three as they are.
    virtual void getColors(std::size_t id, std::vector<Channels<std::uint8_t, 3>>& colors,
                           Channels<std::uint8_t, 3>& color, IsothermFillMode& fillMode) const = 0;
    virtual IsothermFillMode getFillMode(std::size_t id) const = 0;
    virtual void remove(std::size_t id) = 0;
    virtual std::size_t add(const IsothermData& data) = 0;
    virtual void setData(std::size_t id, const IsothermData& data) = 0;
    virtual std::optional<IsothermData> getIsotherm(std::size_t id) const = 0;
    virtual filterChain::FrameId getFrameId() const = 0;
    virtual Ycbcr getPaletteColor1() const = 0;
    virtual Ycbcr getPaletteColor2() const = 0;
};

}  // namespace morva::formats

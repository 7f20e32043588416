#pragma once
// The interface of the filter that converts images between colour spaces: pins "input" and "output", and
// either a conversion type or a pair of colour spaces. Implementations register with the filter factory under
// "ConversionFilter"; the interface only keeps the settings.

#include <cstdint>
#include <optional>

#include <filter_chain/enums.h>
#include <filter_chain/filter.h>

namespace morva::filterChain {

class InputPin;
class OutputPin;

// Source and target colour space; as one number the source is the low byte, the target the high byte.
struct ColorSpaceConversion {
    ColorSpaceType source = ColorSpaceType::undefined;
    ColorSpaceType target = ColorSpaceType::undefined;

    std::uint16_t toValue() const noexcept {
        return static_cast<std::uint16_t>(static_cast<unsigned>(source) | static_cast<unsigned>(target) << 8);
    }
    friend bool operator==(const ColorSpaceConversion&, const ColorSpaceConversion&) = default;
};

class ConversionFilter : public virtual Filter {
public:
    static const char* getInterfaceName() noexcept { return "ConversionFilter"; }

    static constexpr const char* inputPinName = "input";
    static constexpr const char* outputPinName = "output";

    // The pins of those names, or null while the implementation has not added them.
    virtual InputPin* getInputPin() const;
    virtual OutputPin* getOutputPin() const;

    ConversionType getConversionType() const noexcept { return conversionType_; }
    virtual void setConversionType(ConversionType type);
    ColorSpaceConversion getColorSpaceConversion() const noexcept { return colorSpaceConversion_; }
    virtual void setColorSpaceConversion(ColorSpaceConversion conversion);

    // The conversion from one interleaved colour space to another; empty when there is none.
    static std::optional<ConversionType> toConversionType(ColorSpaceType source, ColorSpaceType target);

    // The pixel type that holds one pixel of the colour space (planar layouts: of the luma plane). A value
    // that is no colour space throws std::invalid_argument "Invalid ColorSpaceType (<value>)".
    static PixelType getPixelType(ColorSpaceType colorSpace);

private:
    ConversionType conversionType_ = ConversionType::undefined;
    ColorSpaceConversion colorSpaceConversion_;
};

}  // namespace morva::filterChain

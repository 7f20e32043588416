#include <filter_chain/conversion_filter.h>

#include <iterator>
#include <stdexcept>
#include <utility>

#include <filter_chain/pin.h>
#include <fmt/format.h>

namespace morva::filterChain {

InputPin* ConversionFilter::getInputPin() const {
    return dynamic_cast<InputPin*>(getPin(inputPinName));
}

OutputPin* ConversionFilter::getOutputPin() const {
    return dynamic_cast<OutputPin*>(getPin(outputPinName));
}

void ConversionFilter::setConversionType(ConversionType type) {
    if (conversionType_ != type) {
        conversionType_ = type;
        setDirty(true);
    }
}

void ConversionFilter::setColorSpaceConversion(ColorSpaceConversion conversion) {
    if (colorSpaceConversion_ != conversion) {
        colorSpaceConversion_ = conversion;
        setDirty(true);
    }
}

std::optional<ConversionType> ConversionFilter::toConversionType(ColorSpaceType source,
                                                                 ColorSpaceType target) {
    using C = ColorSpaceType;
    using T = ConversionType;
    struct Entry {
        C source;
        C target;
        T type;
    };
    static constexpr Entry kConversions[] = {
        {C::ycbcrJfif, C::bgra, T::ycbcrJfifToBgra},
        {C::ycbcr601, C::bgra, T::ycbcr601ToBgra},
        {C::rgb, C::bgra, T::rgbToBgra},
        {C::rgb, C::rgba, T::rgbToRgba},
        {C::ycbcrJfif, C::rgb, T::ycbcrJfifToRgb},
        {C::ycbcr601, C::rgb, T::ycbcr601ToRgb},
        {C::ycbcrJfif, C::bgr, T::ycbcrJfifToBgr},
        {C::ycbcr601, C::bgr, T::ycbcr601ToBgr},
        {C::ycbcrJfif, C::rgba, T::ycbcrJfifToRgba},
        {C::ycbcr601, C::rgba, T::ycbcr601ToRgba},
        {C::ycbcrJfif, C::hsv, T::ycbcrJfifToHsv},
        {C::hsv, C::ycbcrJfif, T::hsvToYcbcrJfif},
        {C::bgra, C::rgb, T::bgraToRgb},
        {C::rgba, C::rgb, T::rgbaToRgb},
        {C::rgba, C::bgr, T::rgbaToBgr},
        {C::bgra, C::bgr, T::bgraToBgr},
        {C::bgr, C::bgra, T::bgrToBgra},
        {C::rgb, C::ycbcrJfif, T::rgbToYcbcrJfif},
        {C::bgr, C::ycbcrJfif, T::bgrToYcbcrJfif},
        {C::rgba, C::ycbcrJfif, T::rgbaToYcbcrJfif},
        {C::bgra, C::ycbcrJfif, T::bgraToYcbcrJfif},
        {C::rgb, C::hsv, T::rgbToHsv},
        {C::bgr, C::hsv, T::bgrToHsv},
        {C::hsv, C::rgb, T::hsvToRgb},
        {C::hsv, C::bgr, T::hsvToBgr},
        {C::bgra, C::rgba, T::bgraToRgba},
        {C::rgba, C::bgra, T::rgbaToBgra},
        {C::yuy2, C::bgr, T::yuy2ToBgr},
        {C::yuy2, C::bgra, T::yuy2ToBgra},
        {C::yuy2, C::rgb, T::yuy2ToRgb},
        {C::yuy2, C::rgba, T::yuy2ToRgba},
        {C::yuvI420, C::bgr, T::yuvI420ToBgr},
        {C::yuvI420, C::bgra, T::yuvI420ToBgra},
        {C::yuvI420, C::rgb, T::yuvI420ToRgb},
        {C::yuvI420, C::rgba, T::yuvI420ToRgba},
        {C::uyvy, C::bgr, T::uyvyToBgr},
        {C::uyvy, C::bgra, T::uyvyToBgra},
        {C::uyvy, C::rgb, T::uyvyToRgb},
        {C::uyvy, C::rgba, T::uyvyToRgba},
        {C::rgb, C::bgr, T::rgbToBgr},
        {C::bgr, C::rgb, T::bgrToRgb},
    };
    for (const auto& entry : kConversions) {
        if (entry.source == source && entry.target == target) {
            return entry.type;
        }
    }
    return std::nullopt;
}

PixelType ConversionFilter::getPixelType(ColorSpaceType colorSpace) {
    // Indexed by the colour space's value.
    static constexpr PixelType kPixelTypes[] = {
        PixelType::undefined,  // undefined
        PixelType::u8c3,       // ycbcr601
        PixelType::u8c3,       // ycbcrJfif
        PixelType::u8c3,       // rgb
        PixelType::u8c4,       // rgba
        PixelType::u8c3,       // bgr
        PixelType::u8c4,       // bgra
        PixelType::u8c3,       // hsv
        PixelType::u8c1,       // gray
        PixelType::u8c2,       // yuy2
        PixelType::u8c2,       // uyvy
        PixelType::u8c1,       // yuvI420
        PixelType::u8c1,       // yv12
        PixelType::u8c1,       // nv12
    };
    static_assert(std::size(kPixelTypes) == static_cast<unsigned>(ColorSpaceType::nv12) + 1);
    const auto value = static_cast<unsigned>(colorSpace);
    if (value >= std::size(kPixelTypes)) {
        throw std::invalid_argument(fmt::format("Invalid ColorSpaceType ({})", value));
    }
    return kPixelTypes[value];
}

}  // namespace morva::filterChain

#include <filter_chain/conversion_filter.h>

#include <iterator>
#include <stdexcept>

#include <fmt/format.h>

namespace morva::filterChain {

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

#include <imagefile/jpeg_view/decoded_view.h>

namespace VEXO {

GEOMETRIC_INFO_T MakeDecodedInfo(std::uint16_t width, std::uint16_t height) {
    GEOMETRIC_INFO_T info{};
    info.pixelSize = 3;
    info.imageWidth = width;
    info.imageHeight = height;
    info.lastValidX = static_cast<std::uint16_t>(width > 0 ? width - 1 : 0);
    info.lastValidY = static_cast<std::uint16_t>(height > 0 ? height - 1 : 0);
    return info;
}

}  // namespace VEXO

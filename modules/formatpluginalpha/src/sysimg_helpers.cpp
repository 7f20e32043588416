// Small helpers of the adapter: a value's byte block borrowed, a buffer written into memory, and the point
// move that carries measurement shapes through a super-resolution update.

#include <algorithm>
#include <cmath>

#include <formats/alpha/sysimg.h>

namespace morva::formats::alpha {

Result<TransparentBytes> getTransparent(const VEXO::CResourceValue& value) {
    TransparentBytes bytes;
    unsigned size = 0;
    unsigned revision = 0;
    if (const auto result =
            value.GetTransparent(&bytes.data, size, revision, VEXO::CResourceValue::COPY_REFERENCE);
        result != VEXO::RES_OK) {
        return make_error_code(result);
    }
    // A block in pieces lends nothing; a borrowed piece never claims more than the value holds.
    if (bytes.data == nullptr) {
        size = 0;
    } else if (size > value.GetSize()) {
        return make_error_code(VEXO::ERR_BAD_DATA);
    }
    bytes.size = size;
    bytes.revision = revision;
    return bytes;
}

Result<WrittenBuffer> writeBuffer(const VEXO::CImageBuffer& buffer) {
    char* block = nullptr;
    unsigned size = 0;
    const auto result = buffer.WriteBuffer(&block, size);
    WrittenBuffer written{std::unique_ptr<char[]>(block), size};
    if (result != VEXO::RES_OK) {
        return make_error_code(result);
    }
    if (written.data == nullptr && size != 0) {
        return make_error_code(VEXO::ERR_BAD_DATA);
    }
    return written;
}

VEXO::CVexoPoint rotateTranslate(int x, int y, int dx, int dy, double angle, std::uint16_t width,
                                 std::uint16_t height) {
    const double turn = std::isfinite(angle) ? angle : 0.0;
    const double c = std::cos(turn);
    const double s = std::sin(turn);
    const double rx = turn > 0.0 ? c * x - s * y : c * x + s * y;
    const double ry = turn > 0.0 ? s * x + c * y : c * y - s * x;
    // Whole numbers below 2^33 stay exact in a double, so the sum and the clamp need no wider type.
    const double halfWidth = width / 2;
    const double halfHeight = height / 2;
    return {static_cast<int>(std::clamp(std::trunc(rx) + dx, -halfWidth, halfWidth)),
            static_cast<int>(std::clamp(std::trunc(ry) + dy, -halfHeight, halfHeight))};
}

}  // namespace morva::formats::alpha

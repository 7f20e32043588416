#include <kernels/statistics.h>

#include <morva/parallel_for.h>

#include <cstddef>
#include <limits>

namespace morva::imageProcessing {
namespace {

struct SquaredSum {
    // 65535² per pixel: a 64-bit integer sum cannot overflow for any image an int can size row by row,
    // and keeps the result independent of the order in which threads merge.
    std::uint64_t sum = 0;
};

const std::uint16_t* rowAt(const std::uint16_t* image, int stride, int row) noexcept {
    return reinterpret_cast<const std::uint16_t*>(reinterpret_cast<const std::uint8_t*>(image) +
                                                  static_cast<std::ptrdiff_t>(row) * stride);
}

}  // namespace

double Statistics::meanSquaredError(const std::uint16_t* first, int firstStride, const std::uint16_t* second,
                                    int secondStride, int width, int height) {
    std::uint64_t total = 0;
    parallelFor2d<SquaredSum>(
        height, [](SquaredSum& locals) { locals.sum = 0; },
        [&](int y, SquaredSum& locals) {
            const std::uint16_t* a = rowAt(first, firstStride, y);
            const std::uint16_t* b = rowAt(second, secondStride, y);
            std::uint64_t row = 0;
            for (int x = 0; x < width; ++x) {
                const std::int64_t d = static_cast<std::int64_t>(a[x]) - b[x];
                row += static_cast<std::uint64_t>(d * d);
            }
            locals.sum += row;
        },
        [&](const SquaredSum& locals) { total += locals.sum; });
    if (width < 1) {
        return std::numeric_limits<double>::quiet_NaN();
    }
    return static_cast<double>(total) / (static_cast<double>(width) * height);
}

}  // namespace morva::imageProcessing

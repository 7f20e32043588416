#include <kernels/color_space_converter.h>

#include <cstddef>

#include <morva/parallel_for.h>

namespace morva::imageProcessing {
namespace {

// Two pixels share one chroma pair; an odd width ends with a single pixel of the last pair.
inline void writePair(std::uint8_t* out, std::uint8_t y0, std::uint8_t y1, std::uint8_t cb,
                      std::uint8_t cr) noexcept {
    out[0] = y0;
    out[1] = cb;
    out[2] = cr;
    out[3] = y1;
    out[4] = cb;
    out[5] = cr;
}

inline const std::uint8_t* rowAt(const std::uint8_t* plane, int pitch, int row) noexcept {
    return plane + static_cast<std::ptrdiff_t>(row) * pitch;
}

inline std::uint8_t* rowAt(std::uint8_t* plane, int pitch, int row) noexcept {
    return plane + static_cast<std::ptrdiff_t>(row) * pitch;
}

}  // namespace

void ColorSpaceConverter::nv12RowToYcbcr(const std::uint8_t* luma, const std::uint8_t* chroma,
                                         std::uint8_t* destination, int width) noexcept {
    const int pairs = width / 2;
    for (int i = 0; i < pairs; ++i) {
        writePair(destination + 6 * i, luma[2 * i], luma[2 * i + 1], chroma[2 * i], chroma[2 * i + 1]);
    }
    if (width % 2 != 0) {
        std::uint8_t* out = destination + 6 * pairs;
        out[0] = luma[2 * pairs];
        out[1] = chroma[2 * pairs];
        out[2] = chroma[2 * pairs + 1];
    }
}

void ColorSpaceConverter::yv12RowToYcbcr(const std::uint8_t* luma, const std::uint8_t* first,
                                         const std::uint8_t* second, std::uint8_t* destination,
                                         int width) noexcept {
    const int pairs = width / 2;
    for (int i = 0; i < pairs; ++i) {
        writePair(destination + 6 * i, luma[2 * i], luma[2 * i + 1], first[i], second[i]);
    }
    if (width % 2 != 0) {
        std::uint8_t* out = destination + 6 * pairs;
        out[0] = luma[2 * pairs];
        out[1] = first[pairs];
        out[2] = second[pairs];
    }
}

void ColorSpaceConverter::nv12ToYcbcrJfif(const std::uint8_t* luma, int lumaPitch, const std::uint8_t* chroma,
                                          int chromaPitch, std::uint8_t* destination, int destinationPitch,
                                          int width, int height) {
    parallelFor2d(height, [&](int y, EmptyParallelForLocals&) {
        nv12RowToYcbcr(rowAt(luma, lumaPitch, y), rowAt(chroma, chromaPitch, y / 2),
                       rowAt(destination, destinationPitch, y), width);
    });
}

void ColorSpaceConverter::yv12ToYcbcrJfif(const std::uint8_t* luma, int lumaPitch, const std::uint8_t* first,
                                          int firstPitch, const std::uint8_t* second, int secondPitch,
                                          std::uint8_t* destination, int destinationPitch, int width,
                                          int height) {
    parallelFor2d(height, [&](int y, EmptyParallelForLocals&) {
        yv12RowToYcbcr(rowAt(luma, lumaPitch, y), rowAt(first, firstPitch, y / 2),
                       rowAt(second, secondPitch, y / 2), rowAt(destination, destinationPitch, y), width);
    });
}

}  // namespace morva::imageProcessing

#include <kernels/color_space_converter.h>

#include <algorithm>
#include <array>
#include <cstddef>

#include <tmmintrin.h>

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

// Sixteen pixels at a time: the 48 output bytes are three shuffles of the luma bytes and of the chroma pairs.
struct ShuffleMasks {
    std::array<std::array<std::int8_t, 16>, 3> luma{};
    std::array<std::array<std::int8_t, 16>, 3> chroma{};
};

constexpr ShuffleMasks makeShuffleMasks() {
    ShuffleMasks masks;
    for (int k = 0; k < 48; ++k) {
        const int pixel = k / 3;
        const int component = k % 3;
        auto& luma = masks.luma[static_cast<std::size_t>(k / 16)][static_cast<std::size_t>(k % 16)];
        auto& chroma = masks.chroma[static_cast<std::size_t>(k / 16)][static_cast<std::size_t>(k % 16)];
        luma = component == 0 ? static_cast<std::int8_t>(pixel) : std::int8_t{-128};
        chroma =
            component == 0 ? std::int8_t{-128} : static_cast<std::int8_t>(2 * (pixel / 2) + component - 1);
    }
    return masks;
}

constexpr ShuffleMasks kShuffleMasks = makeShuffleMasks();

__attribute__((target("ssse3"))) void storeSixteen(std::uint8_t* out, __m128i luma, __m128i pairs) noexcept {
    for (std::size_t j = 0; j < 3; ++j) {
        const __m128i lumaMask =
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(kShuffleMasks.luma[j].data()));
        const __m128i chromaMask =
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(kShuffleMasks.chroma[j].data()));
        const __m128i bytes =
            _mm_or_si128(_mm_shuffle_epi8(luma, lumaMask), _mm_shuffle_epi8(pairs, chromaMask));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16 * j), bytes);
    }
}

// The pixels done sixteen at a time; the caller finishes the rest.
__attribute__((target("ssse3"))) int nv12Sixteens(const std::uint8_t* luma, const std::uint8_t* chroma,
                                                  std::uint8_t* destination, int width) noexcept {
    int x = 0;
    for (; x + 16 <= width; x += 16) {
        storeSixteen(destination + 3 * x, _mm_loadu_si128(reinterpret_cast<const __m128i*>(luma + x)),
                     _mm_loadu_si128(reinterpret_cast<const __m128i*>(chroma + x)));
    }
    return x;
}

__attribute__((target("ssse3"))) int yv12Sixteens(const std::uint8_t* luma, const std::uint8_t* first,
                                                  const std::uint8_t* second, std::uint8_t* destination,
                                                  int width) noexcept {
    int x = 0;
    for (; x + 16 <= width; x += 16) {
        const __m128i u = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(first + x / 2));
        const __m128i v = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(second + x / 2));
        storeSixteen(destination + 3 * x, _mm_loadu_si128(reinterpret_cast<const __m128i*>(luma + x)),
                     _mm_unpacklo_epi8(u, v));
    }
    return x;
}

// Unpacking is bound by memory: below this many pixels per thread, waking a thread costs more than its share
// of the frame saves, and a large team on a busy machine only waits for its slowest member.
constexpr std::int64_t kPixelsPerThread = 64 * 1024;
constexpr std::int64_t kMaxThreads = 8;

ThreadLimit threadsFor(int width, int height) noexcept {
    const std::int64_t pixels = std::int64_t{width} * height;
    return {static_cast<int>(std::clamp<std::int64_t>(pixels / kPixelsPerThread, 1, kMaxThreads))};
}

bool hasSsse3() noexcept {
    static const bool supported = __builtin_cpu_supports("ssse3");
    return supported;
}

}  // namespace

void ColorSpaceConverter::nv12RowToYcbcr(const std::uint8_t* luma, const std::uint8_t* chroma,
                                         std::uint8_t* destination, int width) noexcept {
    const int done = hasSsse3() ? nv12Sixteens(luma, chroma, destination, width) : 0;
    const int pairs = width / 2;
    for (int i = done / 2; i < pairs; ++i) {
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
    const int done = hasSsse3() ? yv12Sixteens(luma, first, second, destination, width) : 0;
    const int pairs = width / 2;
    for (int i = done / 2; i < pairs; ++i) {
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
    parallelFor2d(threadsFor(width, height), height, [&](int y, EmptyParallelForLocals&) {
        nv12RowToYcbcr(rowAt(luma, lumaPitch, y), rowAt(chroma, chromaPitch, y / 2),
                       rowAt(destination, destinationPitch, y), width);
    });
}

void ColorSpaceConverter::yv12ToYcbcrJfif(const std::uint8_t* luma, int lumaPitch, const std::uint8_t* first,
                                          int firstPitch, const std::uint8_t* second, int secondPitch,
                                          std::uint8_t* destination, int destinationPitch, int width,
                                          int height) {
    parallelFor2d(threadsFor(width, height), height, [&](int y, EmptyParallelForLocals&) {
        yv12RowToYcbcr(rowAt(luma, lumaPitch, y), rowAt(first, firstPitch, y / 2),
                       rowAt(second, secondPitch, y / 2), rowAt(destination, destinationPitch, y), width);
    });
}

}  // namespace morva::imageProcessing

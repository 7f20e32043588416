#pragma once
// Unpacking of planar YUV 4:2:0 frames into interleaved three-byte pixels (Y, Cb, Cr), the samples copied
// unchanged; each chroma sample serves the 2 x 2 pixels it covers. The whole-image forms split the rows
// over one thread per 64K pixels, at most 8 and no more than the OpenMP team (small frames stay on the
// calling thread), and throw std::out_of_range "outerLoopSize must be greater than 0" for a height below 1;
// the row forms are the per-pixel work alone, for callers with a schedule of their own.

#include <cstdint>

namespace morva::imageProcessing {

class ColorSpaceConverter {
public:
    // NV12: a luma plane and one plane of interleaved chroma pairs (Cb, Cr) at half resolution.
    static void nv12ToYcbcrJfif(const std::uint8_t* luma, int lumaPitch, const std::uint8_t* chroma,
                                int chromaPitch, std::uint8_t* destination, int destinationPitch, int width,
                                int height);
    // YV12 (or I420): a luma plane and two half-resolution chroma planes; the first gives each pixel's
    // second byte, the second its third byte, in the order passed.
    static void yv12ToYcbcrJfif(const std::uint8_t* luma, int lumaPitch, const std::uint8_t* first,
                                int firstPitch, const std::uint8_t* second, int secondPitch,
                                std::uint8_t* destination, int destinationPitch, int width, int height);

    static void nv12RowToYcbcr(const std::uint8_t* luma, const std::uint8_t* chroma,
                               std::uint8_t* destination, int width) noexcept;
    static void yv12RowToYcbcr(const std::uint8_t* luma, const std::uint8_t* first,
                               const std::uint8_t* second, std::uint8_t* destination, int width) noexcept;
};

}  // namespace morva::imageProcessing

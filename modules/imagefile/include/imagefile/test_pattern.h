#pragma once
// Painters of synthetic images, used by CImageBuffer::AddTestPattern so writers, codecs and viewers can be
// exercised without a camera. Each paints the pixels of a block described by its geometry record: the pixel
// area must hold imageWidth x imageHeight pixels. A valid area reaching outside the image is limited to it;
// pixels a pattern does not reach are left as they are.

#include <cstdint>

#include <imagefile/color_space.h>
#include <imagefile/geometric_info.h>

namespace VEXO {

// Sixteen squares over the valid area, 3000 + 1400 x (4 x band + column) from 3000 to 24000; margins 4095
// above, 2730 left, 819 right, 1911 below. The last (valid height mod 4) rows of the valid area are not
// reached.
void InitSquares(std::uint16_t* pixels, const GEOMETRIC_INFO_T& info);
// The same layout in YCbCr: luminance 64 x band + 0, 15, 31, 47 with neutral chroma; margins (0, 0, 0).
void InitSquares(std::uint8_t* pixels, const GEOMETRIC_INFO_T& info);
// A centred square of half the valid width and height: 24576 on 16384, exchanged when inverted.
void InitMidSquare(std::uint16_t* pixels, const GEOMETRIC_INFO_T& info, bool inverted);
// Every pixel the three bytes of colour.
void InitSolid(std::uint8_t* pixels, const YCBCR_T& colour, const GEOMETRIC_INFO_T& info);
// Pixel (x, y) = 2048 + 1024 x (y / 16) + 4 x, kept to 16 bits.
void InitRamp(std::uint16_t* pixels, const GEOMETRIC_INFO_T& info);
// 10 x 10 blocks, block j of band k = min(10000 + 32 k, 10408) + 2 j; images under 10 x 10 stay unpainted, as
// do the last (width mod 10) columns and (height mod 10) rows.
void InitBlocks(std::uint16_t* pixels, const GEOMETRIC_INFO_T& info);

}  // namespace VEXO

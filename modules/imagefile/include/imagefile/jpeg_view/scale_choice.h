#pragma once
// Decoding a JPEG picture towards a pixel block of a wanted size: how far libjpeg-turbo's built-in
// downscaling goes, and which row converter (row_converters.h) takes the decoded picture the rest of the way.

#include <cstdint>

namespace VEXO {

// The largest scale-down the library performs: 1/8.
inline constexpr unsigned kMaxScaleDenominator = 8;

// The denominator d for decoding a W x H picture towards a w x h block, doubling from start (a start of 0
// counts as 1) and never beyond kMaxScaleDenominator.
// Without fit: while 10(W/d) > 18w, 10(H/d) > 18h or 10(W/d)(H/d) > 22wh (integer divisions).
// With fit: while W/d > 2w and H/d > 2h.
unsigned ChooseScaleDenominator(std::uint32_t pictureWidth, std::uint32_t pictureHeight, std::uint32_t width,
                                std::uint32_t height, bool fit, unsigned start = 1);

// The final step from a decoded ow x oh picture to a w x h block (without fit).
enum class JpegFinalStep { threeToTwo, oneToOne, oneToTwo };
JpegFinalStep ChooseFinalStep(std::uint32_t outputWidth, std::uint32_t outputHeight, std::uint32_t width,
                              std::uint32_t height);

}  // namespace VEXO

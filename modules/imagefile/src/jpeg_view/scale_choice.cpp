#include <imagefile/jpeg_view/scale_choice.h>

#include <algorithm>
#include <cstdint>

namespace VEXO {

unsigned ChooseScaleDenominator(std::uint32_t pictureWidth, std::uint32_t pictureHeight, std::uint32_t width,
                                std::uint32_t height, bool fit, unsigned start) {
    unsigned d = std::clamp(start, 1u, kMaxScaleDenominator);
    const std::uint64_t W = pictureWidth;
    const std::uint64_t H = pictureHeight;
    const std::uint64_t w = width;
    const std::uint64_t h = height;
    const auto larger = [&](unsigned denominator) {
        if (fit) {
            const float scaledW = static_cast<float>(W) / static_cast<float>(denominator);
            const float scaledH = static_cast<float>(H) / static_cast<float>(denominator);
            return scaledW > 2.0F * static_cast<float>(w) && scaledH > 2.0F * static_cast<float>(h);
        }
        const std::uint64_t sw = W / denominator;
        const std::uint64_t sh = H / denominator;
        return 10 * sw > 18 * w || 10 * sh > 18 * h || 10 * sw * sh > 22 * w * h;
    };
    while (d * 2 <= kMaxScaleDenominator && larger(d)) {
        d *= 2;
    }
    return d;
}

JpegFinalStep ChooseFinalStep(std::uint32_t outputWidth, std::uint32_t outputHeight, std::uint32_t width,
                              std::uint32_t height) {
    const std::uint64_t ow = outputWidth;
    const std::uint64_t oh = outputHeight;
    const std::uint64_t w = width;
    const std::uint64_t h = height;
    if (10 * ow > 13 * w || 10 * oh > 13 * h || 10 * ow * oh > 14 * w * h) {
        return JpegFinalStep::threeToTwo;
    }
    if (ow > w / 2 || oh > h / 2) {
        return JpegFinalStep::oneToOne;
    }
    return JpegFinalStep::oneToTwo;
}

}  // namespace VEXO

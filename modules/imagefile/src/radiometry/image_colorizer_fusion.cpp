#include <imagefile/radiometry/image_colorizer.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "image_colorizer_image.h"

namespace VEXO {

namespace {

// A block whose length its caller has checked: its host-order header and pixels.
colorizer::ImageView Checked(const GEOMETRIC_INFO_T* block) {
    colorizer::ImageView view;
    std::memcpy(&view.info, block, kGeometricInfoSize);
    if (IsForeignByteOrder(block)) {
        EndianSwapStruct(reinterpret_cast<unsigned char*>(&view.info), kGeometricInfoSize,
                         records::kMetaGeometricInfo);
    }
    view.pixels = reinterpret_cast<const std::uint8_t*>(block) + kGeometricInfoSize;
    return view;
}

}  // namespace

void CImageColorizer::RotateImage(const GEOMETRIC_INFO_T* src, float zoom, float angle, int xPan, int yPan,
                                  GEOMETRIC_INFO_T* dst) const {
    if (src == nullptr || dst == nullptr || !(zoom > 0) || dst->imageWidth == 0) {
        return;
    }
    const colorizer::ImageView in = Checked(src);
    const int srcW = in.info.imageWidth;
    const int srcH = in.info.imageHeight;
    const int dstW = dst->imageWidth;
    const int dstH = dst->imageHeight;
    const float rad = angle * 3.14159265f / 180.0f;
    const float cs = std::cos(rad);
    const float sn = std::sin(rad);
    const float d = static_cast<float>(srcW) / (static_cast<float>(dstW) * zoom);
    const float x0 = srcW / 2.0f + xPan * cs - yPan * sn;
    const float y0 = srcH / 2.0f + xPan * sn + yPan * cs;
    auto* out = reinterpret_cast<std::uint8_t*>(dst) + kGeometricInfoSize;
    const auto at = [&](int p, int q) { return in.pixels + 3 * (std::size_t(q) * srcW + p); };
    for (int y = 0; y < dstH; ++y) {
        const float dy = static_cast<float>(y - dstH / 2);
        float X = x0 + (-(dstW / 2) * cs - dy * sn) * d;
        float Y = y0 + (-(dstW / 2) * sn + dy * cs) * d;
        const float stepX = cs * d;
        const float stepY = sn * d;
        for (int x = 0; x < dstW; ++x, X += stepX, Y += stepY) {
            if (!(X >= 0) || !(Y >= 0) || X >= srcW - 1 || Y >= srcH - 1) {
                continue;
            }
            const int p = static_cast<int>(X);
            const int q = static_cast<int>(Y);
            const int f = static_cast<int>((Y - q) * 1024);
            std::uint8_t* px = out + 3 * (std::size_t(y) * dstW + x);
            for (int i = 0; i < 3; ++i) {
                px[i] = static_cast<std::uint8_t>(((at(p, q + 1)[i] + at(p + 1, q + 1)[i]) * f +
                                                   (at(p, q)[i] + at(p + 1, q)[i]) * (1024 - f)) >>
                                                  11);
            }
        }
    }
}

void CImageColorizer::PrepareDCYForHCF(const GEOMETRIC_INFO_T* visual, unsigned rows, unsigned columns,
                                       float scale, int xOffset, int yOffset,
                                       std::vector<std::uint8_t>& plane) const {
    plane.assign(std::size_t{rows + 4} * (columns + 4), 0);
    if (visual == nullptr || !(scale > 0)) {
        return;
    }
    const colorizer::ImageView in = Checked(visual);
    const std::int64_t visW = in.info.imageWidth;
    const std::int64_t count = visW * in.info.imageHeight;
    const bool direct = std::abs(scale - 1.0f) < 0.0001f;
    std::uint8_t* p = plane.data();
    for (int r = -2; r < int(rows) + 2; ++r) {
        const std::int64_t row = (direct ? r : static_cast<int>(r / scale)) + yOffset;
        for (int c = -2; c < int(columns) + 2; ++c) {
            const std::int64_t col = (direct ? c : static_cast<int>(c / scale)) + xOffset;
            const std::int64_t index = row * visW + col;
            *p++ = index >= 0 && index < count ? in.pixels[3 * index] : 0;
        }
    }
}

int CImageColorizer::Conv2AvgFlatten(const std::uint8_t* plane, unsigned columns) const {
    const std::size_t stride = columns + 4;
    int sum = 0;
    for (std::size_t r = 0; r < 5; ++r) {
        for (std::size_t c = 0; c < 5; ++c) {
            sum += plane[r * stride + c];
        }
    }
    return sum;
}

int CImageColorizer::Conv2Avg(unsigned x, unsigned y, const std::uint8_t* plane, unsigned columns,
                              float alpha) const {
    const std::size_t stride = columns + 4;
    const int centre = plane[(y + 2) * stride + x + 2];
    const int d = 25 * centre - Conv2AvgFlatten(plane + y * stride + x, columns);
    const int w = std::clamp(41 * d / 1024, -128, 127);
    return w * static_cast<int>(alpha * 256) / 256;
}

}  // namespace VEXO

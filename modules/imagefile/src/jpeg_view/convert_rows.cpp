// Placing decoded rows into a target block: one to one, two thirds and doubled, centred with blank pixels.
// The converters call the row source, which may leave through the JPEG library's error exit, so they hold
// nothing that needs destroying.

#include <imagefile/jpeg_view.h>

#include <algorithm>
#include <cstring>

namespace VEXO {

namespace {

constexpr std::size_t kPixel = 3;

// Where the picture starts in one direction: blank target lines in front, or picture lines skipped.
struct Placement {
    std::uint32_t blank = 0;
    std::uint32_t skip = 0;
    int Offset() const { return blank > 0 ? static_cast<int>(blank) : -static_cast<int>(skip); }
};

Placement PlaceOneToOne(std::uint64_t picture, std::uint64_t target) {
    Placement place;
    if (picture < target) {
        place.blank = static_cast<std::uint32_t>((target - picture) / 2);
    } else {
        place.skip = static_cast<std::uint32_t>((picture - target) / 2);
    }
    return place;
}

Placement PlaceThreeToTwo(std::uint64_t picture, std::uint64_t target) {
    Placement place;
    if (2 * picture < 3 * target) {
        place.blank = static_cast<std::uint32_t>((3 * target - 2 * picture) / 6);
    } else {
        place.skip = static_cast<std::uint32_t>((2 * picture - 3 * target) / 4);
    }
    return place;
}

void FillBlank(unsigned char* out, std::size_t count, const unsigned char* blank) {
    for (std::size_t i = 0; i < count; ++i, out += kPixel) {
        out[0] = blank[0];
        out[1] = blank[1];
        out[2] = blank[2];
    }
}

void FillBlankRows(unsigned char* pixels, std::uint32_t from, std::uint32_t to, std::uint32_t columns,
                   const unsigned char* blank) {
    if (from >= to) {
        return;
    }
    unsigned char* row = pixels + std::size_t{from} * columns * kPixel;
    FillBlank(row, columns, blank);
    for (std::uint32_t y = from + 1; y < to; ++y) {
        std::memcpy(pixels + std::size_t{y} * columns * kPixel, row, std::size_t{columns} * kPixel);
    }
}

bool SkipRows(JPEG_ROW_SOURCE_T& source, std::uint32_t count) {
    for (std::uint32_t i = 0; i < count; ++i) {
        if (!source.readRow(source.context, source.scratch[0])) {
            return false;
        }
    }
    return true;
}

unsigned char Average2(unsigned a, unsigned b) {
    return static_cast<unsigned char>((a + b) / 2);
}

unsigned char Average4(unsigned a, unsigned b, unsigned c, unsigned d) {
    return static_cast<unsigned char>((a + b + c + d) / 4);
}

// One target row of the two-thirds step from row a, or from rows a and b averaged.
void ReduceRow(unsigned char* out, std::uint32_t columns, const Placement& place, const unsigned char* a,
               const unsigned char* b, std::uint32_t width, const unsigned char* blank) {
    FillBlank(out, std::min(place.blank, columns), blank);
    std::uint32_t t = std::min(place.blank, columns);
    for (std::uint32_t p = place.skip; t < columns && p < width; p += 3) {
        const unsigned char* first = a + std::size_t{p} * kPixel;
        unsigned char* target = out + std::size_t{t} * kPixel;
        for (std::size_t c = 0; c < kPixel; ++c) {
            target[c] = b == nullptr ? first[c] : Average2(first[c], b[std::size_t{p} * kPixel + c]);
        }
        if (++t >= columns || p + 1 >= width) {
            break;
        }
        const std::size_t second = std::size_t{p + 1} * kPixel;
        const std::size_t third = p + 2 < width ? std::size_t{p + 2} * kPixel : second;
        target = out + std::size_t{t} * kPixel;
        for (std::size_t c = 0; c < kPixel; ++c) {
            target[c] = b == nullptr ? Average2(a[second + c], a[third + c])
                                     : Average4(a[second + c], a[third + c], b[second + c], b[third + c]);
        }
        ++t;
    }
    FillBlank(out + std::size_t{t} * kPixel, columns - t, blank);
}

}  // namespace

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

void ConvertImage1to1(unsigned char* pixels, std::uint32_t rows, std::uint32_t columns, int& offsetX,
                      int& offsetY, JPEG_ROW_SOURCE_T& source) {
    const Placement vertical = PlaceOneToOne(source.height, rows);
    const Placement horizontal = PlaceOneToOne(source.width, columns);
    offsetX = horizontal.Offset();
    offsetY = vertical.Offset();
    const std::size_t rowBytes = std::size_t{columns} * kPixel;
    const std::uint32_t top = std::min(vertical.blank, rows);
    FillBlankRows(pixels, 0, top, columns, source.blank);
    std::uint32_t y = top;
    if (SkipRows(source, vertical.skip)) {
        const bool direct = source.width == columns;
        const std::uint32_t copied = std::min(source.width - horizontal.skip, columns - horizontal.blank);
        const std::uint32_t count = std::min(source.height - vertical.skip, rows - top);
        for (std::uint32_t r = 0; r < count; ++r, ++y) {
            unsigned char* target = pixels + std::size_t{y} * rowBytes;
            if (direct) {
                if (!source.readRow(source.context, target)) {
                    break;
                }
                continue;
            }
            if (!source.readRow(source.context, source.scratch[0])) {
                break;
            }
            FillBlank(target, horizontal.blank, source.blank);
            std::memcpy(target + std::size_t{horizontal.blank} * kPixel,
                        source.scratch[0] + std::size_t{horizontal.skip} * kPixel,
                        std::size_t{copied} * kPixel);
            const std::uint32_t end = horizontal.blank + copied;
            FillBlank(target + std::size_t{end} * kPixel, columns - end, source.blank);
        }
    }
    FillBlankRows(pixels, y, rows, columns, source.blank);
}

void ConvertImage3to2(unsigned char* pixels, std::uint32_t rows, std::uint32_t columns, int& offsetX,
                      int& offsetY, JPEG_ROW_SOURCE_T& source) {
    const Placement vertical = PlaceThreeToTwo(source.height, rows);
    const Placement horizontal = PlaceThreeToTwo(source.width, columns);
    offsetX = horizontal.Offset();
    offsetY = vertical.Offset();
    const std::size_t rowBytes = std::size_t{columns} * kPixel;
    const std::uint32_t top = std::min(vertical.blank, rows);
    FillBlankRows(pixels, 0, top, columns, source.blank);
    std::uint32_t y = top;
    if (SkipRows(source, vertical.skip)) {
        for (bool averaged = false; y < rows; averaged = !averaged, ++y) {
            unsigned char* a = source.scratch[0];
            if (!source.readRow(source.context, a)) {
                break;
            }
            const unsigned char* b = nullptr;
            if (averaged && source.readRow(source.context, source.scratch[1])) {
                b = source.scratch[1];
            }
            ReduceRow(pixels + std::size_t{y} * rowBytes, columns, horizontal, a, b, source.width,
                      source.blank);
        }
    }
    FillBlankRows(pixels, y, rows, columns, source.blank);
}

void ConvertImage1to2(unsigned char* pixels, std::uint32_t rows, std::uint32_t columns, int& offsetX,
                      int& offsetY, JPEG_ROW_SOURCE_T& source) {
    const std::uint64_t doubledHeight = std::uint64_t{source.height} * 2;
    const std::uint64_t doubledWidth = std::uint64_t{source.width} * 2;
    const auto top = static_cast<std::uint32_t>(doubledHeight < rows ? (rows - doubledHeight) / 2 : 0);
    const auto left = static_cast<std::uint32_t>(doubledWidth < columns ? (columns - doubledWidth) / 2 : 0);
    offsetX = static_cast<int>(left);
    offsetY = static_cast<int>(top);
    const std::size_t rowBytes = std::size_t{columns} * kPixel;
    FillBlankRows(pixels, 0, top, columns, source.blank);
    std::uint32_t y = top;
    while (y < rows && source.readRow(source.context, source.scratch[0])) {
        unsigned char* target = pixels + std::size_t{y} * rowBytes;
        FillBlank(target, left, source.blank);
        std::uint32_t t = left;
        for (std::uint32_t p = 0; p < source.width && t < columns; ++p) {
            const unsigned char* pixel = source.scratch[0] + std::size_t{p} * kPixel;
            for (int copy = 0; copy < 2 && t < columns; ++copy, ++t) {
                std::memcpy(target + std::size_t{t} * kPixel, pixel, kPixel);
            }
        }
        FillBlank(target + std::size_t{t} * kPixel, columns - t, source.blank);
        if (++y < rows) {
            std::memcpy(target + rowBytes, target, rowBytes);
            ++y;
        }
    }
    FillBlankRows(pixels, y, rows, columns, source.blank);
}

GEOMETRIC_INFO_T MakeDecodedInfo(std::uint16_t width, std::uint16_t height) {
    GEOMETRIC_INFO_T info{};
    info.pixelSize = 3;
    info.imageWidth = width;
    info.imageHeight = height;
    info.lastValidX = static_cast<std::uint16_t>(width > 0 ? width - 1 : 0);
    info.lastValidY = static_cast<std::uint16_t>(height > 0 ? height - 1 : 0);
    return info;
}

std::uint32_t ThumbnailWidth(std::uint32_t thumbnailHeight, std::uint32_t width, std::uint32_t height) {
    if (height == 0) {
        return 0;
    }
    const std::uint64_t scaled = std::uint64_t{thumbnailHeight} * width / height;
    return static_cast<std::uint32_t>(std::clamp<std::uint64_t>(scaled, 1, 0xFFFFFFFFu));
}

void SampleThumbnail(const unsigned char* pixels, std::uint32_t width, std::uint32_t height,
                     unsigned char* thumbnail, std::uint32_t thumbnailWidth, std::uint32_t thumbnailHeight) {
    if (width == 0 || height == 0 || thumbnailHeight == 0) {
        return;
    }
    // The scale in 1/1024, rounded up, so that no sample lies beyond the picture.
    const std::uint64_t scale = (std::uint64_t{thumbnailHeight} * 1024 + height - 1) / height;
    unsigned char* out = thumbnail;
    for (std::uint32_t y = 0; y < thumbnailHeight; ++y) {
        const std::uint64_t sy = std::min<std::uint64_t>(std::uint64_t{y} * 1024 / scale, height - 1);
        const unsigned char* row = pixels + sy * width * kPixel;
        for (std::uint32_t x = 0; x < thumbnailWidth; ++x, out += kPixel) {
            const std::uint64_t sx = std::min<std::uint64_t>(std::uint64_t{x} * 1024 / scale, width - 1);
            std::memcpy(out, row + sx * kPixel, kPixel);
        }
    }
}

}  // namespace VEXO

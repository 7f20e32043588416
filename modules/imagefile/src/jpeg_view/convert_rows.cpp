// Placing decoded rows into a target block: one to one, two thirds and doubled, centred with blank pixels.
// The converters call the row source, which may leave through the JPEG library's error exit, so they hold
// nothing that needs destroying.

#include <imagefile/jpeg_view/row_converters.h>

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

}  // namespace VEXO

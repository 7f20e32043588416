// Synthetic IR and visual images: the pattern painters and CImageBuffer::AddTestPattern.

#include <imagefile/test_pattern.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

#include <imagefile/image_buffer.h>
#include <imagefile/qvz/qvz_format.h>

namespace VEXO {
namespace {

// The valid columns or rows [begin, end), limited to the image.
struct Span {
    std::size_t begin = 0;
    std::size_t end = 0;
    std::size_t Size() const { return end - begin; }
};

Span ValidSpan(std::uint16_t first, std::uint16_t last, std::uint16_t size) {
    Span span;
    span.begin = std::min<std::size_t>(first, size);
    span.end = std::clamp<std::size_t>(std::size_t{last} + 1, span.begin, size);
    return span;
}

// Writes count copies of one pixel.
template <typename Pixel>
Pixel* Run(Pixel* out, std::size_t count, const Pixel& value) {
    return std::fill_n(out, count, value);
}

// The squares layout shared by both pixel kinds: margins around four bands of four squares each.
template <typename Pixel, typename Margins, typename Square>
void PaintSquares(Pixel* pixels, const GEOMETRIC_INFO_T& info, const Margins& margin, const Square& square) {
    const std::size_t width = info.imageWidth;
    const std::size_t height = info.imageHeight;
    const Span columns = ValidSpan(info.firstValidX, info.lastValidX, info.imageWidth);
    const Span rows = ValidSpan(info.firstValidY, info.lastValidY, info.imageHeight);
    const std::size_t m = columns.Size() / 4;
    const std::size_t n = rows.Size() / 4;

    Pixel* out = Run(pixels, rows.begin * width, margin.above);
    for (int band = 0; band < 4; ++band) {
        for (std::size_t row = 0; row < n; ++row) {
            out = Run(out, columns.begin, margin.left);
            for (int column = 0; column < 3; ++column) {
                out = Run(out, m, square(band, column));
            }
            out = Run(out, columns.Size() - 3 * m, square(band, 3));
            out = Run(out, width - columns.end, margin.right);
        }
    }
    Run(pixels + rows.end * width, (height - rows.end) * width, margin.below);
}

struct IrMargins {
    std::uint16_t above = 4095;
    std::uint16_t left = 2730;
    std::uint16_t right = 819;
    std::uint16_t below = 1911;
};

struct Ycc {
    std::uint8_t bytes[3];
};
static_assert(sizeof(Ycc) == 3);

struct VisualMargins {
    Ycc above{{0, 0, 0}};
    Ycc left{{0, 0, 0}};
    Ycc right{{0, 0, 0}};
    Ycc below{{0, 0, 0}};
};

constexpr std::uint16_t kMidBackground = 16384;
constexpr std::uint16_t kMidSquare = 24576;
constexpr std::uint16_t kBlocksFirst = 10000;
constexpr std::uint16_t kBlocksLast = 10408;
constexpr std::size_t kBlockSide = 10;

}  // namespace

void InitSquares(std::uint16_t* pixels, const GEOMETRIC_INFO_T& info) {
    PaintSquares(pixels, info, IrMargins{}, [](int band, int column) {
        return static_cast<std::uint16_t>(3000 + 1400 * (4 * band + column));
    });
}

void InitSquares(std::uint8_t* pixels, const GEOMETRIC_INFO_T& info) {
    static constexpr int kSteps[4] = {0, 15, 31, 47};
    PaintSquares(reinterpret_cast<Ycc*>(pixels), info, VisualMargins{}, [](int band, int column) {
        return Ycc{{static_cast<std::uint8_t>(64 * band + kSteps[column]), 128, 128}};
    });
}

void InitMidSquare(std::uint16_t* pixels, const GEOMETRIC_INFO_T& info, bool inverted) {
    const std::uint16_t background = inverted ? kMidSquare : kMidBackground;
    const std::uint16_t square = inverted ? kMidBackground : kMidSquare;
    const std::size_t width = info.imageWidth;
    std::fill_n(pixels, width * info.imageHeight, background);
    const Span columns = ValidSpan(info.firstValidX, info.lastValidX, info.imageWidth);
    const Span rows = ValidSpan(info.firstValidY, info.lastValidY, info.imageHeight);
    const std::size_t m = columns.Size() / 4;
    const std::size_t n = rows.Size() / 4;
    for (std::size_t y = rows.begin + n; y < rows.begin + 3 * n; ++y) {
        std::fill_n(pixels + y * width + columns.begin + m, 2 * m, square);
    }
}

void InitSolid(std::uint8_t* pixels, const YCBCR_T& colour, const GEOMETRIC_INFO_T& info) {
    const std::size_t count = std::size_t{info.imageWidth} * info.imageHeight;
    for (std::size_t i = 0; i < count; ++i, pixels += 3) {
        pixels[0] = colour.Y;
        pixels[1] = colour.Cb;
        pixels[2] = colour.Cr;
    }
}

void InitRamp(std::uint16_t* pixels, const GEOMETRIC_INFO_T& info) {
    for (std::size_t y = 0; y < info.imageHeight; ++y) {
        const std::size_t rowBase = 2048 + 1024 * (y / 16);
        for (std::size_t x = 0; x < info.imageWidth; ++x) {
            *pixels++ = static_cast<std::uint16_t>(rowBase + 4 * x);
        }
    }
}

void InitBlocks(std::uint16_t* pixels, const GEOMETRIC_INFO_T& info) {
    const std::size_t width = info.imageWidth;
    const std::size_t bands = info.imageHeight / kBlockSide;
    const std::size_t runs = width / kBlockSide;
    if (bands == 0 || runs == 0) {
        return;
    }
    for (std::size_t band = 0; band < bands; ++band) {
        const std::size_t base = std::min<std::size_t>(kBlocksFirst + 32 * band, kBlocksLast);
        for (std::size_t row = band * kBlockSide; row < (band + 1) * kBlockSide; ++row) {
            std::uint16_t* out = pixels + row * width;
            for (std::size_t run = 0; run < runs; ++run) {
                out = std::fill_n(out, kBlockSide, static_cast<std::uint16_t>(base + 2 * run));
            }
        }
    }
}

RESULT CImageBuffer::AddTestPattern(TEST_PATTERN_T pattern) {
    if (pattern > TEST_VISUAL_SOLID_COLOR) {
        return ERR_BAD_PARAMETER;
    }
    const bool ir = pattern <= TEST_IR_BLOCKS;
    const CVexoRect& wanted =
        ir ? mPropertiesByTag[QVZ_TAG_IR_PIXELS].rect : mPropertiesByType[PART_VISUAL_PIXELS].rect;
    const int width = wanted.Width();
    const int height = wanted.Height();
    if (width <= 0 || height <= 0 || width > 0xFFFF || height > 0xFFFF) {
        return ERR_BAD_PARAMETER;  // nothing wanted, or more than a record can describe
    }
    const std::uint16_t pixelSize = ir ? 2 : 3;
    const GEOMETRIC_INFO_T info =
        MakeGeometricInfo(static_cast<std::uint16_t>(width), static_cast<std::uint16_t>(height), pixelSize);
    const std::uint64_t size = PixelBlockBytes(info);
    if (size > std::numeric_limits<unsigned>::max()) {
        return ERR_BAD_PARAMETER;
    }
    // Cleared, so pixels a pattern does not reach hold 0 rather than whatever the heap had.
    char* block = new (std::nothrow) char[size]();
    if (block == nullptr) {
        return ERR_OUT_OF_MEMORY;
    }
    std::memcpy(block, &info, sizeof(info));
    auto* ir16 =
        reinterpret_cast<std::uint16_t*>(block + kGeometricInfoSize);  // new[] keeps offset 32 aligned
    auto* visual = reinterpret_cast<std::uint8_t*>(block + kGeometricInfoSize);
    switch (pattern) {
        case TEST_IR_SQUARES:
            InitSquares(ir16, info);
            break;
        case TEST_IR_RAMP:
            InitRamp(ir16, info);
            break;
        case TEST_IR_MID_SQUARE:
        case TEST_IR_MID_SQUARE_INVERTED:
            InitMidSquare(ir16, info, pattern == TEST_IR_MID_SQUARE_INVERTED);
            break;
        case TEST_IR_BLOCKS:
            InitBlocks(ir16, info);
            break;
        case TEST_VISUAL_SQUARES:
            InitSquares(visual, info);
            break;
        case TEST_VISUAL_SOLID_DARK:
            InitSolid(visual, YCBCR_T{0, 128, 128}, info);
            break;
        case TEST_VISUAL_SOLID_COLOR:
            InitSolid(visual, YCBCR_T{49, 109, 184}, info);
            break;
    }
    // The mode is set as the pattern's file kind, whether or not the buffer allows it for writing.
    mFileMode = ir ? CFileFormat::FILEFORMAT_QVZ : CFileFormat::FILEFORMAT_JPEG_NO_IR;
    const auto bytes = static_cast<unsigned>(size);
    if (ir) {
        return AddPart(QVZ_TAG_IR_PIXELS, 1, block, bytes, 100, CResourceValue::COPY_TAKE_OVER);
    }
    return AddPart(PART_VISUAL_PIXELS, block, bytes, 100, CResourceValue::COPY_TAKE_OVER);
}

}  // namespace VEXO

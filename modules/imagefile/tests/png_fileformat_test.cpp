// The PNG carrier: RGB pictures into visual pixel parts and back, refusals of other pictures and of bad
// streams, rescaling to the desired size, and an independent checker accepting what we write.

#include <gtest/gtest.h>

#include <tkv_testing/temp_folder.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include <imagefile/color_space.h>
#include <imagefile/geometric_info.h>
#include <imagefile/image_buffer.h>
#include <imagefile/png_fileformat.h>

#include "png_test_fixture.h"

namespace {

using png_test::Bytes;
using VEXO::CFileFormat;
using VEXO::CImageBuffer;
using VEXO::CPNGfileFormat;

// An RGB picture of a solid colour, or of a pattern when colour is null.
Bytes RgbPixels(std::uint32_t width, std::uint32_t height, const RGB_T* colour = nullptr) {
    Bytes pixels(std::size_t{width} * height * 3);
    for (std::size_t i = 0; i < pixels.size(); i += 3) {
        if (colour != nullptr) {
            pixels[i] = colour->R;
            pixels[i + 1] = colour->G;
            pixels[i + 2] = colour->B;
        } else {
            pixels[i] = static_cast<unsigned char>(i / 3);
            pixels[i + 1] = static_cast<unsigned char>(i / 7);
            pixels[i + 2] = static_cast<unsigned char>(255 - i / 11);
        }
    }
    return pixels;
}

VEXO::RESULT Read(CImageBuffer& buffer, const Bytes& png) {
    CPNGfileFormat format;
    return format.ReadFile(buffer, reinterpret_cast<const char*>(png.data()),
                           static_cast<unsigned>(png.size()), 0);
}

Bytes PartOf(const CImageBuffer& buffer, CImageBuffer::PART_TYPE_T type, unsigned* revision = nullptr) {
    VEXO::CResourceValue* value = nullptr;
    if (buffer.GetPartValue(type, value) != VEXO::RES_OK) {
        return {};
    }
    char* bytes = nullptr;
    unsigned size = 0;
    unsigned stored = 0;
    value->GetTransparent(&bytes, size, stored, VEXO::CResourceValue::COPY_REFERENCE);
    if (revision != nullptr) {
        *revision = stored;
    }
    return Bytes(bytes, bytes + size);
}

GEOMETRIC_INFO_T InfoOf(const Bytes& block) {
    GEOMETRIC_INFO_T info{};
    std::memcpy(&info, block.data(), sizeof info);
    return info;
}

// A visual block of one YCbCr colour.
Bytes VisualBlock(std::uint16_t width, std::uint16_t height, YCBCR_T colour) {
    const GEOMETRIC_INFO_T info = VEXO::MakeGeometricInfo(width, height, 3);
    Bytes block(static_cast<std::size_t>(VEXO::PixelBlockBytes(info)));
    std::memcpy(block.data(), &info, sizeof info);
    for (std::size_t i = sizeof info; i < block.size(); i += 3) {
        std::memcpy(&block[i], &colour, 3);
    }
    return block;
}

Bytes Write(const CImageBuffer& buffer, VEXO::RESULT& result) {
    CPNGfileFormat format;
    std::ostringstream out;
    result = format.WriteFile(buffer, out);
    const std::string text = out.str();
    return Bytes(text.begin(), text.end());
}

TEST(PngRead, SmallRgbPictureBecomesAStudioRangeVisualBlock) {
    const RGB_T white{255, 255, 255};
    CImageBuffer buffer;
    ASSERT_EQ(Read(buffer, png_test::MakePng(2, 2, 8, PNG_COLOR_TYPE_RGB, RgbPixels(2, 2, &white))),
              VEXO::RES_OK);
    unsigned revision = 0;
    const Bytes block = PartOf(buffer, CImageBuffer::PART_VISUAL_PIXELS, &revision);
    ASSERT_EQ(block.size(), 44u);
    EXPECT_EQ(revision, CPNGfileFormat::kVisualPartVersion);
    const GEOMETRIC_INFO_T info = InfoOf(block);
    EXPECT_EQ(info.pixelSize, 3);
    EXPECT_EQ(info.imageWidth, 2);
    EXPECT_EQ(info.imageHeight, 2);
    EXPECT_EQ(info.lastValidX, 1);
    EXPECT_EQ(info.lastValidY, 1);
    for (std::size_t i = 32; i < block.size(); i += 3) {
        EXPECT_EQ(block[i], 235);
        EXPECT_EQ(block[i + 1], 128);
        EXPECT_EQ(block[i + 2], 128);
    }
    EXPECT_EQ(buffer.GetFileMode(), CFileFormat::FILEFORMAT_PNG);
    EXPECT_EQ(buffer.GetNumParts(), 1u);
}

TEST(PngRead, PicturesThatAreNotRgbAreRefusedAndAddNothing) {
    struct Case {
        const char* name;
        int colorType;
        unsigned channels;
    };
    for (const Case c :
         {Case{"RGBA", PNG_COLOR_TYPE_RGB_ALPHA, 4}, Case{"grey", PNG_COLOR_TYPE_GRAY, 1},
          Case{"grey and alpha", PNG_COLOR_TYPE_GRAY_ALPHA, 2}, Case{"palette", PNG_COLOR_TYPE_PALETTE, 1}}) {
        SCOPED_TRACE(c.name);
        Bytes png = png_test::Header(3, 2, 8, c.colorType);
        if (c.colorType == PNG_COLOR_TYPE_PALETTE) {
            png_test::AddChunk(png, "PLTE", Bytes(3 * 256, 7));
        }
        const Bytes full = png_test::MakePng(3, 2, 8, c.colorType, Bytes(3 * 2 * c.channels, 5));
        png.insert(png.end(), full.begin() + 33, full.end());  // IDAT and IEND
        CImageBuffer buffer;
        EXPECT_EQ(Read(buffer, png), VEXO::ERR_UNSUPPORTED_TYPE);
        EXPECT_EQ(buffer.GetNumParts(), 0u);
    }
}

TEST(PngRead, SixteenBitRgbIsScaledToEightBits) {
    Bytes pixels(4 * 3 * 6);
    for (std::size_t i = 0; i < pixels.size(); i += 2) {
        pixels[i] = static_cast<unsigned char>(i * 5);  // high byte first in a PNG
        pixels[i + 1] = 0x80;
    }
    CImageBuffer buffer;
    ASSERT_EQ(Read(buffer, png_test::MakePng(4, 3, 16, PNG_COLOR_TYPE_RGB, pixels)), VEXO::RES_OK);
    const Bytes block = PartOf(buffer, CImageBuffer::PART_VISUAL_PIXELS);
    ASSERT_EQ(block.size(), 32u + 4 * 3 * 3);
    RGB_T first{};
    ConvertYCBCRtoRGB(reinterpret_cast<const YCBCR_T*>(&block[32]), &first, COLOR_SPACE_YCBCR601);
    EXPECT_NEAR(first.R, pixels[0], 2);
    EXPECT_NEAR(first.G, pixels[2], 2);
    EXPECT_NEAR(first.B, pixels[4], 2);
}

TEST(PngRead, DesiredVisualSizeRescalesAndRecordsTheScale) {
    CImageBuffer buffer;
    CImageBuffer::PIXEL_PROPERTIES_T wanted;
    wanted.rect.Set(0, 0, 319, 239);
    buffer.SetDesiredPixelProperties(CImageBuffer::PART_VISUAL_PIXELS, wanted);
    ASSERT_EQ(Read(buffer, png_test::MakePng(640, 480, 8, PNG_COLOR_TYPE_RGB, RgbPixels(640, 480))),
              VEXO::RES_OK);
    const Bytes block = PartOf(buffer, CImageBuffer::PART_VISUAL_PIXELS);
    ASSERT_EQ(block.size(), 32u + 320 * 240 * 3);
    EXPECT_EQ(InfoOf(block).imageWidth, 320);
    EXPECT_EQ(InfoOf(block).imageHeight, 240);
    unsigned revision = 0;
    const Bytes record = PartOf(buffer, CImageBuffer::PART_RESCALE, &revision);
    ASSERT_EQ(record.size(), 16u);
    EXPECT_EQ(revision, CPNGfileFormat::kRescalePartVersion);
    double scale = 0;
    std::int32_t offsets[2] = {-1, -1};
    std::memcpy(&scale, record.data(), 8);
    std::memcpy(offsets, record.data() + 8, 8);
    EXPECT_DOUBLE_EQ(scale, 0.5);
    EXPECT_EQ(offsets[0], 0);
    EXPECT_EQ(offsets[1], 0);
    EXPECT_EQ(buffer.GetPartType(0), CImageBuffer::PART_RESCALE);
    EXPECT_EQ(buffer.GetPartType(1), CImageBuffer::PART_VISUAL_PIXELS);
}

TEST(PngRead, SameSizeAsDesiredAddsNoRescaleRecord) {
    CImageBuffer buffer;
    CImageBuffer::PIXEL_PROPERTIES_T wanted;
    wanted.rect.Set(0, 0, 7, 5);
    buffer.SetDesiredPixelProperties(CImageBuffer::PART_VISUAL_PIXELS, wanted);
    ASSERT_EQ(Read(buffer, png_test::MakePng(8, 6, 8, PNG_COLOR_TYPE_RGB, RgbPixels(8, 6))), VEXO::RES_OK);
    EXPECT_EQ(buffer.GetNumParts(), 1u);
    EXPECT_EQ(buffer.GetPartType(0), CImageBuffer::PART_VISUAL_PIXELS);
}

TEST(PngRead, BadStreamsFailWithTheLibraryCodeAndAddNothing) {
    const Bytes good = png_test::MakePng(16, 8, 8, PNG_COLOR_TYPE_RGB, RgbPixels(16, 8));
    Bytes badCrc = good;
    badCrc[40] ^= 1;  // inside IDAT
    Bytes truncated(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(good.size() / 2));
    Bytes huge = png_test::Header(65535, 65535, 8, PNG_COLOR_TYPE_RGB);
    png_test::AddChunk(huge, "IDAT", Bytes(64, 0));
    png_test::AddChunk(huge, "IEND", {});
    struct Case {
        const char* name;
        Bytes png;
    };
    const Case cases[] = {
        {"truncated", truncated},
        {"signature only", Bytes(good.begin(), good.begin() + 8)},
        {"bad CRC", badCrc},
        {"wider than a block can be",
         png_test::MakePng(70000, 1, 8, PNG_COLOR_TYPE_RGB, Bytes(70000 * 3, 1))},
        {"more pixels than the stream holds", huge},
        {"empty", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CImageBuffer buffer;
        EXPECT_EQ(Read(buffer, c.png), CPNGfileFormat::kLibraryError);
        EXPECT_EQ(buffer.GetNumParts(), 0u);
    }
}

TEST(PngWrite, StudioBlackBecomesABlackRgbPicture) {
    CImageBuffer buffer;
    const Bytes block = VisualBlock(5, 4, YCBCR_T{16, 128, 128});
    ASSERT_EQ(buffer.AddPart(CImageBuffer::PART_VISUAL_PIXELS, reinterpret_cast<const char*>(block.data()),
                             static_cast<unsigned>(block.size()), 1, VEXO::CResourceValue::COPY_OWN),
              VEXO::RES_OK);
    VEXO::RESULT result = 1;
    const Bytes png = Write(buffer, result);
    ASSERT_EQ(result, VEXO::RES_OK);
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    const Bytes rgb = png_test::ReadRgb(png, width, height);
    EXPECT_EQ(width, 5u);
    EXPECT_EQ(height, 4u);
    ASSERT_EQ(rgb.size(), 5u * 4u * 3u);
    EXPECT_TRUE(std::all_of(rgb.begin(), rgb.end(), [](unsigned char b) { return b == 0; }));
    EXPECT_EQ(PartOf(buffer, CImageBuffer::PART_VISUAL_PIXELS), block);  // the part is unchanged
}

TEST(PngWrite, PicturesRoundTripThroughTheImageBuffer) {
    // A picture read from a PNG, written again and read back gives the same visual block.
    CImageBuffer first;
    ASSERT_EQ(Read(first, png_test::MakePng(33, 17, 8, PNG_COLOR_TYPE_RGB, RgbPixels(33, 17))), VEXO::RES_OK);
    char* bytes = nullptr;
    unsigned size = 0;
    ASSERT_EQ(first.WriteBuffer(&bytes, size), VEXO::RES_OK);
    const std::unique_ptr<char[]> owned(bytes);
    CImageBuffer second;
    ASSERT_EQ(second.ReadBuffer(bytes, size), VEXO::RES_OK);
    EXPECT_EQ(second.GetFileMode(), CFileFormat::FILEFORMAT_PNG);
    const Bytes original = PartOf(first, CImageBuffer::PART_VISUAL_PIXELS);
    const Bytes again = PartOf(second, CImageBuffer::PART_VISUAL_PIXELS);
    ASSERT_EQ(again.size(), original.size());
    for (std::size_t i = 32; i < original.size(); ++i) {
        ASSERT_NEAR(again[i], original[i], 1) << i;  // RGB in between rounds by at most one step
    }
}

TEST(PngWrite, BigEndianRecordsAreWrittenWithTheirTrueSize) {
    Bytes block = VisualBlock(6, 2, YCBCR_T{235, 128, 128});
    GEOMETRIC_INFO_T info = InfoOf(block);
    VEXO::SwapGeometricInfo(info);
    std::memcpy(block.data(), &info, sizeof info);
    CImageBuffer buffer;
    buffer.AddPart(CImageBuffer::PART_VISUAL_PIXELS, reinterpret_cast<const char*>(block.data()),
                   static_cast<unsigned>(block.size()), 1, VEXO::CResourceValue::COPY_OWN);
    VEXO::RESULT result = 1;
    const Bytes png = Write(buffer, result);
    ASSERT_EQ(result, VEXO::RES_OK);
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    const Bytes rgb = png_test::ReadRgb(png, width, height);
    EXPECT_EQ(width, 6u);
    EXPECT_EQ(height, 2u);
    EXPECT_TRUE(std::all_of(rgb.begin(), rgb.end(), [](unsigned char b) { return b == 255; }));
}

TEST(PngWrite, BuffersWithoutAWritableVisualBlockAreRefused) {
    struct Case {
        const char* name;
        Bytes block;
        VEXO::RESULT expected;
    };
    Bytes grey = VisualBlock(4, 4, YCBCR_T{16, 128, 128});
    GEOMETRIC_INFO_T greyInfo = VEXO::MakeGeometricInfo(4, 4, 2);
    std::memcpy(grey.data(), &greyInfo, sizeof greyInfo);
    Bytes shortBlock = VisualBlock(4, 4, YCBCR_T{16, 128, 128});
    shortBlock.pop_back();
    const Case cases[] = {
        {"two-byte pixels", grey, CPNGfileFormat::kNotRgb},
        {"shorter than its record", shortBlock, VEXO::ERR_BAD_DATA},
        {"no record", Bytes(20, 1), VEXO::ERR_BAD_DATA},
        {"no pixels", VisualBlock(0, 4, YCBCR_T{}), VEXO::ERR_BAD_DATA},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CImageBuffer buffer;
        buffer.AddPart(CImageBuffer::PART_VISUAL_PIXELS, reinterpret_cast<const char*>(c.block.data()),
                       static_cast<unsigned>(c.block.size()), 1, VEXO::CResourceValue::COPY_OWN);
        VEXO::RESULT result = 0;
        EXPECT_TRUE(Write(buffer, result).empty());
        EXPECT_EQ(result, c.expected);
    }
    // No visual part at all: the image buffer's own code.
    CImageBuffer empty;
    ASSERT_EQ(empty.SetFileMode(CFileFormat::FILEFORMAT_PNG), VEXO::RES_OK);
    char* bytes = nullptr;
    unsigned size = 0;
    EXPECT_EQ(empty.WriteBuffer(&bytes, size), VEXO::ERR_BAD_POINTER);
    EXPECT_EQ(bytes, nullptr);
}

TEST(PngWrite, AStreamThatRefusesBytesFails) {
    CImageBuffer buffer;
    const Bytes block = VisualBlock(8, 8, YCBCR_T{100, 120, 140});
    buffer.AddPart(CImageBuffer::PART_VISUAL_PIXELS, reinterpret_cast<const char*>(block.data()),
                   static_cast<unsigned>(block.size()), 1, VEXO::CResourceValue::COPY_OWN);
    std::ostringstream out;
    out.setstate(std::ios::badbit);
    CPNGfileFormat format;
    EXPECT_EQ(format.WriteFile(buffer, out), CPNGfileFormat::kLibraryError);
}

// Takes bytes into its own area and fails only when told to pass them on, as a file on a full disk does.
class BufferThenFailBuf : public std::streambuf {
public:
    BufferThenFailBuf() { setp(mArea, mArea + sizeof mArea); }

protected:
    int sync() override { return -1; }
    int_type overflow(int_type) override { return traits_type::eof(); }

private:
    char mArea[1 << 16];
};

TEST(PngWrite, AStreamThatCannotPassTheBytesOnFails) {
    CImageBuffer buffer;
    const Bytes block = VisualBlock(8, 8, YCBCR_T{100, 120, 140});
    buffer.AddPart(CImageBuffer::PART_VISUAL_PIXELS, reinterpret_cast<const char*>(block.data()),
                   static_cast<unsigned>(block.size()), 1, VEXO::CResourceValue::COPY_OWN);
    BufferThenFailBuf sink;
    std::ostream out(&sink);
    CPNGfileFormat format;
    EXPECT_EQ(format.WriteFile(buffer, out), CPNGfileFormat::kLibraryError);
}

TEST(PngWrite, PngcheckAcceptsAWrittenPicture) {
    CImageBuffer buffer;
    ASSERT_EQ(Read(buffer, png_test::MakePng(64, 48, 8, PNG_COLOR_TYPE_RGB, RgbPixels(64, 48))),
              VEXO::RES_OK);
    const tkv_test::TempFolder folder;
    const std::filesystem::path path = folder / "check.png";
    ASSERT_EQ(buffer.WriteFile(path.c_str(), CFileFormat::OVERWRITE_REPLACE), VEXO::RES_OK);
    ASSERT_EQ(std::system("command -v pngcheck > /dev/null"), 0)
        << "pngcheck missing: run scripts/setup-deps.sh";
    const std::string command = "pngcheck -q '" + path.string() + "' > /dev/null";
    EXPECT_EQ(std::system(command.c_str()), 0);
}

}  // namespace

#include <imagefile/jpeg_view/row_converters.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <jerror.h>

#include <imagefile/jpeg_fileformat.h>
#include <imagefile/jpeg_segments.h>
#include <imagefile/jpeg_view/decoded_view.h>
#include <imagefile/jpeg_view/scale_choice.h>
#include <imagefile/jpeg_view/thumbnail_sampling.h>
#include <imagefile/pixel_codec.h>
#include <imagefile/qvz/qvz_format.h>

#include "jpeg_test_support.h"

namespace {

using namespace jpeg_test;
using VEXO::CImageBuffer;
using VEXO::CJPEGfileFormat;

// ---- Scale choice ----

struct ScaleCase {
    std::uint32_t W, H, w, h;
    bool fit;
    unsigned denominator;
    VEXO::JpegFinalStep step;
};

TEST(JpegViewScale, DenominatorAndFinalStep) {
    using Step = VEXO::JpegFinalStep;
    const ScaleCase cases[] = {
        {640, 480, 320, 240, false, 2, Step::oneToOne},
        {450, 300, 320, 240, false, 1, Step::threeToTwo},
        {640, 480, 427, 320, false, 2, Step::oneToOne},  // the area test doubles
        {160, 120, 320, 240, false, 1, Step::oneToTwo},
        {300, 200, 320, 240, false, 1, Step::oneToOne},
        // The library scales by 1/8 at most: the denominator stops there, so the factor recorded is true.
        {60000, 60000, 40, 40, false, 8, Step::threeToTwo},
        {60000, 60000, 40, 40, true, 8, Step::threeToTwo},
        {1000, 1000, 200, 200, true, 4, Step::threeToTwo},
    };
    for (const ScaleCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.W << "x" << c.H << " -> " << c.w << "x" << c.h);
        const unsigned d = VEXO::ChooseScaleDenominator(c.W, c.H, c.w, c.h, c.fit);
        EXPECT_EQ(d, c.denominator);
        const std::uint32_t ow = (c.W + d - 1) / d;
        const std::uint32_t oh = (c.H + d - 1) / d;
        EXPECT_EQ(VEXO::ChooseFinalStep(ow, oh, c.w, c.h), c.step);
    }
    EXPECT_EQ(VEXO::ChooseScaleDenominator(640, 480, 10, 10, false, 32), 8u);
}

// ---- Converters over a row source ----

struct Rows {
    std::vector<std::vector<unsigned char>> rows;
    std::size_t next = 0;
    std::vector<unsigned char> scratch[2];
    VEXO::JPEG_ROW_SOURCE_T source;

    // Channel 0 of pixel (x, y) is 10y + x; the others y and x.
    Rows(std::uint32_t width, std::uint32_t height, unsigned char blankY = 0) {
        for (std::uint32_t y = 0; y < height; ++y) {
            std::vector<unsigned char> row;
            for (std::uint32_t x = 0; x < width; ++x) {
                row.push_back(static_cast<unsigned char>(10 * y + x));
                row.push_back(static_cast<unsigned char>(y));
                row.push_back(static_cast<unsigned char>(x));
            }
            rows.push_back(row);
        }
        scratch[0].resize(std::size_t{width} * 3);
        scratch[1].resize(std::size_t{width} * 3);
        source.width = width;
        source.height = height;
        source.blank[0] = blankY;
        source.blank[1] = 128;
        source.blank[2] = 128;
        source.context = this;
        source.readRow = [](void* context, unsigned char* row) {
            auto* self = static_cast<Rows*>(context);
            if (self->next >= self->rows.size()) {
                return false;
            }
            std::memcpy(row, self->rows[self->next].data(), self->rows[self->next].size());
            ++self->next;
            return true;
        };
        source.scratch[0] = scratch[0].data();
        source.scratch[1] = scratch[1].data();
    }
};

struct Target {
    std::uint32_t columns, rows;
    std::vector<unsigned char> pixels;
    Target(std::uint32_t c, std::uint32_t r) : columns(c), rows(r), pixels(std::size_t{c} * r * 3, 0xEE) {}
    const unsigned char* At(std::uint32_t x, std::uint32_t y) const {
        return &pixels[(std::size_t{y} * columns + x) * 3];
    }
    bool Blank(std::uint32_t x, std::uint32_t y) const {
        const unsigned char* p = At(x, y);
        return p[0] == 0 && p[1] == 128 && p[2] == 128;
    }
};

TEST(JpegViewConvert, OneToOneCentresWithBlanksOrCuts) {
    Rows small(3, 2);
    Target target(7, 6);
    int offsetX = 0;
    int offsetY = 0;
    VEXO::ConvertImage1to1(target.pixels.data(), target.rows, target.columns, offsetX, offsetY, small.source);
    EXPECT_EQ(offsetX, 2);
    EXPECT_EQ(offsetY, 2);
    EXPECT_TRUE(target.Blank(0, 0) && target.Blank(1, 2) && target.Blank(5, 2) && target.Blank(2, 4));
    EXPECT_EQ(target.At(2, 2)[0], 0);
    EXPECT_EQ(target.At(4, 3)[0], 12);

    Rows large(9, 8);
    Target cut(5, 4);
    VEXO::ConvertImage1to1(cut.pixels.data(), cut.rows, cut.columns, offsetX, offsetY, large.source);
    EXPECT_EQ(offsetX, -2);
    EXPECT_EQ(offsetY, -2);
    EXPECT_EQ(cut.At(0, 0)[0], 22);  // picture pixel (2, 2)
    EXPECT_EQ(cut.At(4, 3)[0], 56);
    EXPECT_EQ(large.next, 6u) << "rows below the target are not read";
}

TEST(JpegViewConvert, ThreeToTwoAveragesPairsOfRowsAndPixels) {
    Rows picture(6, 6);
    Target target(4, 4);
    int offsetX = -1;
    int offsetY = -1;
    VEXO::ConvertImage3to2(target.pixels.data(), target.rows, target.columns, offsetX, offsetY,
                           picture.source);
    EXPECT_EQ(offsetX, 0);
    EXPECT_EQ(offsetY, 0);
    const unsigned char expected[4][4] = {{0, 1, 3, 4}, {15, 16, 18, 19}, {30, 31, 33, 34}, {45, 46, 48, 49}};
    for (std::uint32_t y = 0; y < 4; ++y) {
        for (std::uint32_t x = 0; x < 4; ++x) {
            EXPECT_EQ(target.At(x, y)[0], expected[y][x]) << x << "," << y;
        }
    }
    // 300 x 200 into 320 x 240: a 200 x 133 picture with blanks around.
    Rows wide(300, 200);
    Target letterbox(320, 240);
    VEXO::ConvertImage3to2(letterbox.pixels.data(), letterbox.rows, letterbox.columns, offsetX, offsetY,
                           wide.source);
    EXPECT_EQ(offsetX, 60);
    EXPECT_EQ(offsetY, 53);
    EXPECT_TRUE(letterbox.Blank(59, 60) && letterbox.Blank(60, 52) && letterbox.Blank(319, 239));
    EXPECT_FALSE(letterbox.Blank(60, 53));
}

TEST(JpegViewConvert, OneToTwoDoublesEveryPixel) {
    Rows picture(2, 2);
    Target target(6, 5);
    int offsetX = 0;
    int offsetY = 0;
    VEXO::ConvertImage1to2(target.pixels.data(), target.rows, target.columns, offsetX, offsetY,
                           picture.source);
    EXPECT_EQ(offsetX, 1);
    EXPECT_EQ(offsetY, 0);
    EXPECT_EQ(target.At(1, 0)[0], 0);
    EXPECT_EQ(target.At(2, 1)[0], 0);
    EXPECT_EQ(target.At(3, 1)[0], 1);
    EXPECT_EQ(target.At(4, 3)[0], 11);
    EXPECT_TRUE(target.Blank(0, 0) && target.Blank(5, 3) && target.Blank(2, 4));
}

TEST(JpegViewThumbnail, NearestNeighbourSampling) {
    EXPECT_EQ(VEXO::ThumbnailWidth(60, 640, 480), 80u);
    EXPECT_EQ(VEXO::ThumbnailWidth(60, 1, 1000), 1u) << "a tall picture still gets a thumbnail";
    const Bytes block = PixelBlock(640, 480);
    std::vector<unsigned char> thumbnail(80 * 60 * 3);
    VEXO::SampleThumbnail(block.data() + VEXO::kGeometricInfoSize, 640, 480, thumbnail.data(), 80, 60);
    // s = ceil(60 * 1024 / 480) = 128: thumbnail pixel (x, y) is picture pixel (8x, 8y).
    EXPECT_EQ(0, std::memcmp(&thumbnail[(10 * 80 + 7) * 3], PixelAt(block, 56, 80), 3));
    EXPECT_EQ(0, std::memcmp(&thumbnail[(59 * 80 + 79) * 3], PixelAt(block, 632, 472), 3));
}

// ---- Views through the reader ----

struct ViewCase {
    std::uint32_t W, H;
    int w, h;
    double factor;
    int offsetX, offsetY;
};

TEST(JpegView, PictureIntoTheWantedBlock) {
    const ViewCase cases[] = {
        {640, 480, 320, 240, 0.5, 0, 0},   {450, 300, 320, 240, 1 / 1.5, 10, 20},
        {640, 480, 427, 320, 0.5, 53, 40}, {160, 120, 320, 240, 2.0, 0, 0},
        {300, 200, 320, 240, 1.0, 10, 20},
    };
    for (const ViewCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.W << "x" << c.H << " -> " << c.w << "x" << c.h);
        auto buffer = NewBuffer(CJPEGfileFormat::READ_PICTURE);
        buffer->SetDesiredPixelProperties(CImageBuffer::PART_VISUAL_PIXELS, Wanted(c.w, c.h, true));
        ASSERT_EQ(Read(*buffer, Encode(c.W, c.H)), VEXO::RES_OK);
        const Bytes block = PartOf(*buffer, CImageBuffer::PART_VISUAL_PIXELS);
        const GEOMETRIC_INFO_T info = InfoOf(block);
        EXPECT_EQ(info.pixelSize, 3);
        EXPECT_EQ(info.imageWidth, c.w);
        EXPECT_EQ(info.imageHeight, c.h);
        EXPECT_EQ(info.lastValidX, c.w - 1);
        ASSERT_EQ(block.size(), VEXO::kGeometricInfoSize + std::size_t(c.w) * c.h * 3);
        const _jpeg_rescale_t rescale = RescaleOf(*buffer);
        EXPECT_DOUBLE_EQ(rescale.factor, c.factor);
        EXPECT_EQ(rescale.offsetX, c.offsetX);
        EXPECT_EQ(rescale.offsetY, c.offsetY);
        if (c.offsetX > 0) {
            const unsigned char* corner = PixelAt(block, 0, 0);
            EXPECT_TRUE(corner[0] == 0 && corner[1] == 128 && corner[2] == 128);
        }
        // The centre shows the picture's centre.
        const unsigned char* centre =
            PixelAt(block, static_cast<std::uint32_t>(c.w / 2), static_cast<std::uint32_t>(c.h / 2));
        unsigned char expected[3];
        Gradient(c.W / 2, c.H / 2, expected);
        EXPECT_NEAR(centre[1], expected[1], 6);
        EXPECT_NEAR(centre[2], expected[2], 6);
        EXPECT_EQ(buffer->GetFileMode(), VEXO::CFileFormat::FILEFORMAT_JPEG_NO_IR);
    }
}

TEST(JpegView, WithoutWantedSizeThePictureKeepsItsSize) {
    auto buffer = NewBuffer(CJPEGfileFormat::READ_PICTURE);
    ASSERT_EQ(Read(*buffer, Encode(64, 48)), VEXO::RES_OK);
    const GEOMETRIC_INFO_T info = InfoOf(PartOf(*buffer, CImageBuffer::PART_VISUAL_PIXELS));
    EXPECT_EQ(info.imageWidth, 64);
    EXPECT_EQ(info.imageHeight, 48);
    EXPECT_DOUBLE_EQ(RescaleOf(*buffer).factor, 1.0);
}

TEST(JpegView, FitRescalesAndRecordsTheTrueFactor) {
    auto buffer = NewBuffer(CJPEGfileFormat::READ_PICTURE);
    buffer->SetDesiredPixelProperties(CImageBuffer::PART_VISUAL_PIXELS, Wanted(100, 100, true, true));
    ASSERT_EQ(Read(*buffer, Encode(640, 480)), VEXO::RES_OK);
    const Bytes block = PartOf(*buffer, CImageBuffer::PART_VISUAL_PIXELS);
    EXPECT_EQ(InfoOf(block).imageWidth, 100);
    EXPECT_EQ(InfoOf(block).imageHeight, 100);
    const _jpeg_rescale_t rescale = RescaleOf(*buffer);
    EXPECT_NEAR(rescale.factor, 100.0 / 640, 1e-3);
    EXPECT_GT(rescale.offsetY, 0);

    // Scaled by the library and then by two: both count in the factor.
    auto exact = NewBuffer(CJPEGfileFormat::READ_PICTURE);
    exact->SetDesiredPixelProperties(CImageBuffer::PART_VISUAL_PIXELS, Wanted(80, 60, true, true));
    ASSERT_EQ(Read(*exact, Encode(640, 480)), VEXO::RES_OK);
    EXPECT_DOUBLE_EQ(RescaleOf(*exact).factor, 0.125);
}

TEST(JpegView, GreyPictureBecomesYCbCr) {
    auto buffer = NewBuffer(CJPEGfileFormat::READ_PICTURE);
    const auto grey = [](std::uint32_t, std::uint32_t, unsigned char* p) { p[0] = 90; };
    ASSERT_EQ(Read(*buffer, Encode(32, 16, grey, {90, 1, false})), VEXO::RES_OK);
    const Bytes block = PartOf(*buffer, CImageBuffer::PART_VISUAL_PIXELS);
    const unsigned char* pixel = PixelAt(block, 5, 5);
    EXPECT_NEAR(pixel[0], 90, 2);
    EXPECT_EQ(pixel[1], 128);
    EXPECT_EQ(pixel[2], 128);
}

TEST(JpegView, KeepFlagKeepsTheDecoderInstead) {
    auto buffer = NewBuffer(CJPEGfileFormat::READ_PICTURE);
    buffer->SetDesiredPixelProperties(CImageBuffer::PART_VISUAL_PIXELS, Wanted(10, 10, false, false, true));
    ASSERT_EQ(Read(*buffer, Encode(64, 48, Gradient, {90, 3, true})), VEXO::RES_OK);
    EXPECT_TRUE(PartOf(*buffer, CImageBuffer::PART_VISUAL_PIXELS).empty());
    const Bytes kept = PartOf(*buffer, CImageBuffer::PART_JPEG_DECODER);
    ASSERT_EQ(kept.size(), sizeof(jpeg_decompress_struct));
    jpeg_decompress_struct cinfo{};
    std::memcpy(&cinfo, kept.data(), sizeof cinfo);
    EXPECT_EQ(cinfo.image_width, 64u);
    // Removing the part frees the decoder (ASan checks that nothing leaks).
    EXPECT_EQ(buffer->RemovePart(CImageBuffer::PART_JPEG_DECODER), VEXO::RES_OK);
}

TEST(JpegView, RawCoefficientsCountEveryComponentsBlocks) {
    const Bytes file = Encode(64, 48);
    auto buffer = NewBuffer(CJPEGfileFormat::READ_PICTURE);
    buffer->SetDesiredPixelProperties(CImageBuffer::PART_VISUAL_PIXELS, Wanted(10, 10, false, false, true));
    ASSERT_EQ(Read(*buffer, file), VEXO::RES_OK);
    VEXO::CResourceValue* value = nullptr;
    ASSERT_EQ(buffer->GetPartValue(CImageBuffer::PART_JPEG_DECODER, value), VEXO::RES_OK);
    char* bytes = nullptr;
    unsigned size = 0;
    unsigned revision = 0;
    value->GetTransparent(&bytes, size, revision, VEXO::CResourceValue::COPY_REFERENCE);
    CJPEGfileFormat format;
    unsigned char* raw = nullptr;
    unsigned rawSize = 0;
    ASSERT_EQ(format.GetRawDCT(&raw, rawSize, reinterpret_cast<jpeg_decompress_struct*>(bytes)),
              VEXO::RES_OK);
    // 4:2:0: luma 8 x 6 blocks, each chroma plane 4 x 3.
    EXPECT_EQ(rawSize, sizeof(jpeg_decompress_struct) + (48 + 12 + 12) * 128u);
    delete[] raw;
}

// A decoder over a file with its header read, and the raw coefficients GetRawDCT copied out of it.
struct RawCopy {
    explicit RawCopy(const Bytes& file) {
        cinfo.err = VEXO::vexo_jpeg_std_error(&err);
        jpeg_create_decompress(&cinfo);
        jpeg_mem_src(&cinfo, file.data(), file.size());
        if (jpeg_read_header(&cinfo, TRUE) == JPEG_HEADER_OK) {
            result = CJPEGfileFormat().GetRawDCT(&raw, size, &cinfo);
        }
    }
    ~RawCopy() {
        delete[] raw;
        jpeg_destroy_decompress(&cinfo);
    }
    RawCopy(const RawCopy&) = delete;
    RawCopy& operator=(const RawCopy&) = delete;

    jpeg_decompress_struct cinfo{};
    jpeg_error_mgr err{};
    VEXO::RESULT result = VEXO::ERR_BAD_DATA;  // until the header is read
    unsigned char* raw = nullptr;
    unsigned size = 0;
};

// The raw_dct fuzz target caps its input; a 4096 x 4096 picture still copies out whole.
TEST(JpegView, RawCoefficientsOfALargePicture) {
    const RawCopy copy(Encode(4096, 4096, Gradient, {50, 1, false}));
    ASSERT_EQ(copy.result, VEXO::RES_OK);
    EXPECT_EQ(copy.size, sizeof(jpeg_decompress_struct) + 512u * 512u * sizeof(JBLOCK));
}

// A picture whose Cb plane is sampled finer than its luma: 4 x 3 luma blocks, 8 x 6 Cb blocks, 4 x 3 Cr
// blocks for 64 x 48 pixels, more than three times the luma count.
Bytes EncodeWithFineChroma(std::uint32_t width, std::uint32_t height) {
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr err{};
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &out, &size);
    cinfo.image_width = width;
    cinfo.image_height = height;
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_YCbCr;
    jpeg_set_defaults(&cinfo);
    const int factors[3] = {1, 2, 1};
    for (int c = 0; c < 3; ++c) {
        cinfo.comp_info[c].h_samp_factor = factors[c];
        cinfo.comp_info[c].v_samp_factor = factors[c];
    }
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<unsigned char> row(std::size_t{width} * 3);
    while (cinfo.next_scanline < height) {
        for (std::uint32_t x = 0; x < width; ++x) {
            Gradient(x, cinfo.next_scanline, &row[std::size_t{x} * 3]);
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    Bytes bytes(out, out + size);
    jpeg_destroy_compress(&cinfo);
    std::free(out);
    return bytes;
}

// The coefficients as the library hands them out: per component, block row by block row.
std::vector<JCOEF> LibraryCoefficients(const Bytes& file) {
    jpeg_decompress_struct cinfo{};
    jpeg_error_mgr err{};
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, file.data(), file.size());
    jpeg_read_header(&cinfo, TRUE);
    jvirt_barray_ptr* arrays = jpeg_read_coefficients(&cinfo);
    std::vector<JCOEF> coefficients;
    for (int c = 0; c < cinfo.num_components; ++c) {
        const jpeg_component_info& component = cinfo.comp_info[c];
        for (JDIMENSION y = 0; y < component.height_in_blocks; ++y) {
            JBLOCKARRAY rows = (*cinfo.mem->access_virt_barray)(reinterpret_cast<j_common_ptr>(&cinfo),
                                                                arrays[c], y, 1, FALSE);
            for (JDIMENSION x = 0; x < component.width_in_blocks; ++x) {
                coefficients.insert(coefficients.end(), rows[0][x], rows[0][x] + DCTSIZE2);
            }
        }
    }
    jpeg_destroy_decompress(&cinfo);
    return coefficients;
}

TEST(JpegView, RawCoefficientsOfAFineChromaPictureAreCopiedInOrder) {
    const Bytes file = EncodeWithFineChroma(64, 48);
    const std::vector<JCOEF> expected = LibraryCoefficients(file);
    ASSERT_EQ(expected.size(), (12u + 48u + 12u) * DCTSIZE2);
    const RawCopy copy(file);
    ASSERT_EQ(copy.result, VEXO::RES_OK);
    ASSERT_EQ(copy.size, sizeof(jpeg_decompress_struct) + expected.size() * sizeof(JCOEF));
    std::vector<JCOEF> copied(expected.size());
    std::memcpy(copied.data(), copy.raw + sizeof(jpeg_decompress_struct), copied.size() * sizeof(JCOEF));
    EXPECT_EQ(copied, expected);
    EXPECT_EQ(copy.cinfo.client_data, nullptr);
}

TEST(JpegView, RawCoefficientsOfADecoderWithoutHeaderFail) {
    jpeg_decompress_struct cinfo{};
    jpeg_error_mgr err{};
    cinfo.err = VEXO::vexo_jpeg_std_error(&err);
    jpeg_create_decompress(&cinfo);
    CJPEGfileFormat format;
    unsigned char stale = 0;
    unsigned char* raw = &stale;
    unsigned rawSize = 7;
    EXPECT_EQ(format.GetRawDCT(&raw, rawSize, &cinfo), VEXO::JpegMessageResult(JERR_BAD_STATE));
    EXPECT_EQ(raw, nullptr);
    EXPECT_EQ(rawSize, 0u);
    EXPECT_EQ(cinfo.client_data, nullptr);
    jpeg_destroy_decompress(&cinfo);
    EXPECT_EQ(format.GetRawDCT(nullptr, rawSize, &cinfo), VEXO::ERR_BAD_PARAMETER);
}

TEST(JpegView, HugeHeaderIsRefusedWithoutAllocating) {
    Bytes file = Encode(16, 16);
    // Rewrite the frame size to 20000 x 20000: more than a view may allocate.
    for (std::size_t p = 2; p + 9 < file.size(); ++p) {
        if (file[p] == 0xFF && file[p + 1] == 0xC0) {
            file[p + 5] = 0x4E;
            file[p + 6] = 0x20;
            file[p + 7] = 0x4E;
            file[p + 8] = 0x20;
            break;
        }
    }
    auto whole = NewBuffer(CJPEGfileFormat::READ_PICTURE);
    EXPECT_EQ(Read(*whole, file), VEXO::ERR_OUT_OF_MEMORY);
    auto small = NewBuffer(CJPEGfileFormat::READ_PICTURE);
    small->SetDesiredPixelProperties(CImageBuffer::PART_VISUAL_PIXELS, Wanted(64, 64, true));
    EXPECT_EQ(Read(*small, file), VEXO::RES_OK);
    EXPECT_DOUBLE_EQ(RescaleOf(*small).factor, 1.0 / (8 * 1.5));
}

// ---- JPEG-LS ----

TEST(JpegLsFrame, HeaderWalk) {
    const Bytes frame = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x04, 1, 2, 0xFF, 0xF7, 0x00,
                         0x0B, 12,   0x01, 0xE0, 0x02, 0x80, 1, 1, 0x11, 0};
    VEXO::JPEGLS_FRAME_T found;
    ASSERT_EQ(VEXO::ReadJpegLsFrame(frame.data(), frame.size(), found), VEXO::RES_OK);
    EXPECT_EQ(found.bits, 12u);
    EXPECT_EQ(found.height, 480u);
    EXPECT_EQ(found.width, 640u);
    EXPECT_EQ(found.components, 1u);
    for (std::size_t cut = 0; cut < 17; ++cut) {
        EXPECT_EQ(VEXO::ReadJpegLsFrame(frame.data(), cut, found), VEXO::ERR_BAD_DATA) << cut;
    }
    const Bytes scanFirst = {0xFF, 0xD8, 0xFF, 0xDA, 0x00, 0x02};
    EXPECT_EQ(VEXO::ReadJpegLsFrame(scanFirst.data(), scanFirst.size(), found), VEXO::ERR_BAD_DATA);
}

// Decodes "JPEG-LS" streams by filling samples with their index, so the view's handling can be checked
// whatever codecs the build has.
class FakeJpegLs : public VEXO::CPixelCodecs {
public:
    VEXO::RESULT CompressPixels(unsigned short, int, std::unique_ptr<unsigned char[]>&, unsigned int&,
                                const unsigned char*, unsigned short, unsigned short, const CImageBuffer&,
                                bool) override {
        return VEXO::ERR_UNSUPPORTED;
    }
    VEXO::RESULT DecompressPixels(unsigned short subTag, std::unique_ptr<unsigned char[]>& out,
                                  unsigned int& length, const unsigned char* block, CImageBuffer&) override {
        if (subTag != 4) {
            return VEXO::ERR_UNSUPPORTED;
        }
        GEOMETRIC_INFO_T info{};
        std::memcpy(&info, block, sizeof info);
        length = static_cast<unsigned>(VEXO::PixelBlockBytes(info));
        out.reset(new unsigned char[length]);
        std::memcpy(out.get(), &info, sizeof info);
        for (unsigned i = VEXO::kGeometricInfoSize; i < length; ++i) {
            out[i] = static_cast<unsigned char>(i);
        }
        return VEXO::RES_OK;
    }
};

Bytes JpegLsFile(unsigned bits, unsigned components) {
    Bytes file = {0xFF,
                  0xD8,
                  0xFF,
                  0xF7,
                  0x00,
                  static_cast<unsigned char>(8 + 3 * components),
                  static_cast<unsigned char>(bits),
                  0x00,
                  0x04,
                  0x00,
                  0x06,
                  static_cast<unsigned char>(components)};
    for (unsigned c = 0; c < components; ++c) {
        file.insert(file.end(), {static_cast<unsigned char>(c + 1), 0x11, 0});
    }
    file.insert(file.end(), {0xFF, 0xDA, 0x00, 0x08, 1, 1, 0, 0, 0, 0, 0x12, 0x34, 0xFF, 0xD9});
    return file;
}

TEST(JpegLsView, StoredByKind) {
    FakeJpegLs codec;
    VEXO::CPixelCodecs& installed = VEXO::GetPixelCodecs();
    VEXO::SetPixelCodecs(&codec);
    struct Case {
        unsigned bits, components;
        VEXO::CFileFormat::FILEFORMAT_T mode;
        bool infrared;
    } cases[] = {{16, 1, VEXO::CFileFormat::FILEFORMAT_JPEG, true},
                 {12, 1, VEXO::CFileFormat::FILEFORMAT_JPEG, true},
                 {8, 1, VEXO::CFileFormat::FILEFORMAT_JPEG_NO_IR, false},
                 {8, 3, VEXO::CFileFormat::FILEFORMAT_JPEG_NO_IR, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.components << " x " << c.bits << " bits");
        auto buffer = NewBuffer();
        ASSERT_EQ(Read(*buffer, JpegLsFile(c.bits, c.components)), VEXO::RES_OK);
        EXPECT_EQ(buffer->GetFileMode(), c.mode);
        VEXO::CResourceValue* value = nullptr;
        if (c.infrared) {
            ASSERT_EQ(buffer->GetPartValue(QVZ_TAG_IR_PIXELS, value), VEXO::RES_OK);
            const Bytes tags = PartOf(*buffer, CImageBuffer::PART_QVZ_TAG_LIST);
            ASSERT_EQ(tags.size(), 2u);
            EXPECT_EQ(tags[0] | tags[1] << 8, QVZ_TAG_IR_PIXELS);
            EXPECT_EQ(value->GetSize(), VEXO::kGeometricInfoSize + 6u * 4 * 2);
        } else {
            const Bytes block = PartOf(*buffer, CImageBuffer::PART_VISUAL_PIXELS);
            ASSERT_EQ(block.size(), VEXO::kGeometricInfoSize + 6u * 4 * 3);
            EXPECT_EQ(InfoOf(block).pixelSize, 3);
            if (c.components == 1) {
                EXPECT_EQ(PixelAt(block, 1, 0)[0], VEXO::kGeometricInfoSize + 1);
                EXPECT_EQ(PixelAt(block, 1, 0)[1], 128);
            }
        }
    }
    auto refused = NewBuffer();
    EXPECT_EQ(Read(*refused, JpegLsFile(16, 3)), VEXO::ERR_BAD_DATA);
    VEXO::SetPixelCodecs(&VEXO::GetUnsupportedPixelCodecs());
    auto unsupported = NewBuffer();
    EXPECT_EQ(Read(*unsupported, JpegLsFile(16, 1)), VEXO::ERR_UNSUPPORTED);
    VEXO::SetPixelCodecs(&installed);
}

// A real JPEG-LS stream, coded by the built-in codec: the infrared samples come back exactly.
TEST(JpegLsView, SixteenBitGreyFileGivesInfraredPixels) {
    const GEOMETRIC_INFO_T info = VEXO::MakeGeometricInfo(40, 30, 2);
    Bytes block(VEXO::PixelBlockBytes(info));
    std::memcpy(block.data(), &info, sizeof info);
    for (std::size_t i = sizeof info; i < block.size(); i += 2) {
        const auto sample = static_cast<std::uint16_t>(7000 + i * 13);
        std::memcpy(&block[i], &sample, 2);
    }
    CImageBuffer writing;
    std::unique_ptr<unsigned char[]> coded;
    unsigned length = static_cast<unsigned>(block.size());
    ASSERT_EQ(
        VEXO::GetPixelCodecs().CompressPixels(4, 0, coded, length, block.data(), 40, 30, writing, false),
        VEXO::RES_OK);
    const Bytes file(coded.get() + VEXO::kGeometricInfoSize, coded.get() + length);
    auto buffer = NewBuffer();
    ASSERT_EQ(Read(*buffer, file), VEXO::RES_OK);
    EXPECT_EQ(buffer->GetFileMode(), VEXO::CFileFormat::FILEFORMAT_JPEG);
    VEXO::CResourceValue* value = nullptr;
    ASSERT_EQ(buffer->GetPartValue(QVZ_TAG_IR_PIXELS, value), VEXO::RES_OK);
    char* bytes = nullptr;
    unsigned size = 0;
    unsigned revision = 0;
    value->GetTransparent(&bytes, size, revision, VEXO::CResourceValue::COPY_REFERENCE);
    ASSERT_EQ(size, block.size());
    EXPECT_EQ(0, std::memcmp(bytes + sizeof info, block.data() + sizeof info, block.size() - sizeof info));
}

}  // namespace

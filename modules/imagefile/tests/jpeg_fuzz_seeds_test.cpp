// The seed corpus of the jpeg_read fuzz target, made by our own JPEG writer: small radiometric files with a
// thumbnail, a file without radiometry, a coefficient copy of a progressive picture, a writer's file whose
// container was re-cut into three pieces, and JPEG-LS files of both kinds from the pixel codec. The committed
// seeds must equal what the writer makes today; with TKV_WRITE_FUZZ_SEEDS=1 in the environment the test
// writes them instead.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>

#include <imagefile/pixel_codec.h>
#include <imagefile/qvz/qvz_format.h>

#include <tkv_testing/seed_corpus.h>

#include "jpeg_test_support.h"
#include "qvz_test_support.h"

namespace {

using namespace jpeg_test;
using VEXO::CFileFormat;
using VEXO::CImageBuffer;

constexpr std::uint32_t kAll = VEXO::CJPEGfileFormat::READ_DEFAULT | VEXO::CJPEGfileFormat::READ_THUMBNAIL;

_exif_data_t SeedRecord() {
    _exif_data_t record = VEXO::MakeEmptyExifData();
    std::strcpy(record.model, "seed");
    std::strcpy(record.imageID, "0123456789abcdef0123456789abcdef");
    record.zoom = 1500;
    record.zoomPanX = 12;
    record.gps.gpsValid = 1;
    record.gps.latitude = 10.5;
    return record;
}

Bytes WriteSeed(CImageBuffer& buffer) {
    char* block = nullptr;
    unsigned size = 0;
    EXPECT_EQ(buffer.WriteBuffer(&block, size), VEXO::RES_OK);
    Bytes bytes(block, block + (block != nullptr ? size : 0));
    delete[] block;
    return bytes;
}

std::unique_ptr<CImageBuffer> SeedBuffer(CFileFormat::FILEFORMAT_T mode, bool container) {
    auto buffer = NewBuffer();
    buffer->SetFileMode(mode);
    if (container) {
        qvz_test::AddTagged(*buffer, QVZ_TAG_IR_PIXELS, 1, qvz_test::PixelBlock(8, 6));
        qvz_test::AddTagged(*buffer, QVZ_TAG_BASIC_IMAGE_DATA, 0, qvz_test::Record(40));
    }
    const Bytes pixels = PixelBlock(32, 24);
    buffer->AddPart(CImageBuffer::PART_VISUAL_PIXELS, reinterpret_cast<const char*>(pixels.data()),
                    static_cast<unsigned>(pixels.size()), 80, VEXO::CResourceValue::COPY_OWN);
    const _exif_data_t record = SeedRecord();
    buffer->AddPart(CImageBuffer::PART_EXIF, reinterpret_cast<const char*>(&record), sizeof record,
                    VEXO::kExifDataRevision, VEXO::CResourceValue::COPY_OWN);
    buffer->SetDesiredPixelProperties(CImageBuffer::PART_THUMBNAIL_PIXELS, Wanted(1, 12));
    return buffer;
}

// The writer's file with its container pieces re-cut into pieces of at most piece bytes.
Bytes Recut(const Bytes& file, std::size_t piece) {
    const std::vector<FoundSegment> segments = FindVexoSegments(file);
    Bytes container;
    Bytes rest(file.begin(), file.begin() + 2);
    std::size_t p = 2;
    for (const FoundSegment& segment : segments) {
        rest.insert(rest.end(), file.begin() + static_cast<std::ptrdiff_t>(p),
                    file.begin() + static_cast<std::ptrdiff_t>(segment.position));
        container.insert(container.end(), file.begin() + static_cast<std::ptrdiff_t>(segment.position + 12),
                         file.begin() + static_cast<std::ptrdiff_t>(segment.position + 2 + segment.length));
        p = segment.position + 2 + segment.length;
    }
    rest.insert(rest.end(), file.begin() + static_cast<std::ptrdiff_t>(p), file.end());
    return Splice(rest, VexoSegments(container, piece));
}

// A JPEG-LS file coded by the built-in pixel codec: 16-bit grey reads as infrared, 8-bit colour as visual.
Bytes JpegLs(unsigned short pixelSize) {
    const GEOMETRIC_INFO_T info = VEXO::MakeGeometricInfo(12, 8, pixelSize);
    Bytes block(VEXO::PixelBlockBytes(info));
    std::memcpy(block.data(), &info, sizeof info);
    for (std::size_t i = sizeof info; i < block.size(); ++i) {
        block[i] = static_cast<unsigned char>(i * 5 + 17);
    }
    CImageBuffer writing;
    std::unique_ptr<unsigned char[]> coded;
    unsigned length = static_cast<unsigned>(block.size());
    EXPECT_EQ(VEXO::GetPixelCodecs().CompressPixels(4, 0, coded, length, block.data(), 12, 8, writing, false),
              VEXO::RES_OK);
    return coded == nullptr ? Bytes{} : Bytes(coded.get() + VEXO::kGeometricInfoSize, coded.get() + length);
}

std::map<std::string, Bytes> Seeds() {
    // The writer records the process-wide version text: fixed here so that other tests cannot change seeds.
    const CText version = CImageBuffer::GetVersionString();
    CImageBuffer::SetVersionString("seed writer");
    std::map<std::string, Bytes> seeds;
    const Bytes radiometric = WriteSeed(*SeedBuffer(CFileFormat::FILEFORMAT_JPEG, true));
    seeds["radiometric.jpg"] = radiometric;
    seeds["radiometric_three_pieces.jpg"] = Recut(radiometric, 100);
    seeds["no_radiometry.jpg"] = WriteSeed(*SeedBuffer(CFileFormat::FILEFORMAT_JPEG_NO_IR, false));

    auto kept = NewBuffer(kAll);
    kept->SetDesiredPixelProperties(CImageBuffer::PART_VISUAL_PIXELS, Wanted(1, 1, false, false, true));
    const Bytes progressive = Encode(24, 16, Gradient, {50, 3, true});
    EXPECT_EQ(Read(*kept, progressive), VEXO::RES_OK);
    kept->SetFileMode(CFileFormat::FILEFORMAT_JPEG_NO_IR);
    seeds["progressive_copy.jpg"] = WriteSeed(*kept);
    seeds["jpegls_grey16.jpg"] = JpegLs(2);
    seeds["jpegls_rgb8.jpg"] = JpegLs(3);
    CImageBuffer::SetVersionString(version);
    return seeds;
}

TEST(JpegFuzzSeeds, CorpusMatchesTheWriter) {
    const auto seeds = Seeds();
    tkv_test::ExpectStoredSeeds("jpeg_read", seeds, 8192);
    for (const auto& [name, bytes] : seeds) {
        auto buffer = NewBuffer(kAll);
        EXPECT_EQ(Read(*buffer, bytes), VEXO::RES_OK) << name;
    }
}

// The raw_dct target's seeds: baseline colour, grey, progressive and a picture whose size is no multiple of
// the block size, each coded by the JPEG library from our test pattern.
TEST(JpegFuzzSeeds, RawDctCorpusMatchesTheEncoder) {
    const std::map<std::string, Bytes> seeds = {
        {"baseline_420.jpg", Encode(32, 16)},
        {"grey.jpg", Encode(16, 16, Gradient, {75, 1, false})},
        {"progressive.jpg", Encode(24, 16, Gradient, {50, 3, true})},
        {"odd_size.jpg", Encode(13, 7, Gradient, {60, 3, false})},
    };
    tkv_test::ExpectStoredSeeds("raw_dct", seeds, 8192);
}

}  // namespace

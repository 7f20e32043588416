#include <imagefile/jpeg_fileformat.h>

#include <gtest/gtest.h>

#include <tkv_testing/temp_folder.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include <imagefile/exif_writer.h>
#include <imagefile/qvz/qvz_format.h>

#include "jpeg_test_support.h"
#include "qvz_test_support.h"

namespace {

using namespace jpeg_test;
using VEXO::CFileFormat;
using VEXO::CImageBuffer;
using VEXO::CJPEGfileFormat;

constexpr std::uint32_t kAll =
    CJPEGfileFormat::READ_DEFAULT | CJPEGfileFormat::READ_PICTURE_ALWAYS | CJPEGfileFormat::READ_THUMBNAIL;

_exif_data_t Record() {
    _exif_data_t record = VEXO::MakeEmptyExifData();
    std::strcpy(record.model, "Karovant T1");
    std::strcpy(record.dateTime, "2023:01:02 03:04:05");
    std::strcpy(record.description, "roof, north side");
    std::strcpy(record.imageID, "00112233445566778899aabbccddeeff");
    std::strcpy(record.groupID, "ffeeddccbbaa99887766554433221100");
    record.emissivity = 95;
    record.stitchSeqID = 3;
    record.stitchLast = 0;
    record.gps.gpsValid = 1;
    record.gps.latitude = 57.5;
    record.gps.longitude = 11.25;
    std::strcpy(record.gps.latitudeRef, "N");
    return record;
}

void AddBytes(CImageBuffer& buffer, CImageBuffer::PART_TYPE_T type, const void* bytes, std::size_t size,
              unsigned version = 100) {
    ASSERT_EQ(buffer.AddPart(type, static_cast<const char*>(bytes), static_cast<unsigned>(size), version,
                             VEXO::CResourceValue::COPY_OWN),
              VEXO::RES_OK);
}

// A radiometric buffer: infrared pixels and a record as container tags, visual pixels, the EXIF record.
std::unique_ptr<CImageBuffer> Radiometric(std::uint16_t width = 320, std::uint16_t height = 240,
                                          std::size_t recordSize = 20000) {
    auto buffer = NewBuffer();
    buffer->SetFileMode(CFileFormat::FILEFORMAT_JPEG);
    qvz_test::AddTagged(*buffer, QVZ_TAG_IR_PIXELS, 1, qvz_test::PixelBlock(32, 24));
    if (recordSize > 0) {
        qvz_test::AddTagged(*buffer, QVZ_TAG_BASIC_IMAGE_DATA, 0, qvz_test::Record(recordSize));
    }
    const Bytes pixels = PixelBlock(width, height);
    AddBytes(*buffer, CImageBuffer::PART_VISUAL_PIXELS, pixels.data(), pixels.size(), 80);
    const _exif_data_t record = Record();
    AddBytes(*buffer, CImageBuffer::PART_EXIF, &record, sizeof record, VEXO::kExifDataRevision);
    return buffer;
}

Bytes Written(const CImageBuffer& buffer, VEXO::RESULT expected = VEXO::RES_OK) {
    char* block = nullptr;
    unsigned size = 0;
    EXPECT_EQ(buffer.WriteBuffer(&block, size), expected);
    Bytes bytes;
    if (block != nullptr) {
        bytes.assign(block, block + size);
        delete[] block;
    }
    return bytes;
}

// The container carried by the file's "VEXO" segments, joined.
Bytes Carried(const Bytes& file) {
    Bytes container;
    for (const FoundSegment& segment : FindVexoSegments(file)) {
        container.insert(container.end(), file.begin() + static_cast<std::ptrdiff_t>(segment.position + 12),
                         file.begin() + static_cast<std::ptrdiff_t>(segment.position + 2 + segment.length));
    }
    return container;
}

Bytes ContainerOf(const CImageBuffer& buffer) {
    const qvz_test::Bytes written = qvz_test::WriteImage(buffer);
    return Bytes(written.begin(), written.end());
}

// Pixels of a JPEG decoded by libjpeg-turbo itself.
Bytes Decoded(const Bytes& file) {
    jpeg_decompress_struct cinfo{};
    jpeg_error_mgr err{};
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, file.data(), file.size());
    jpeg_read_header(&cinfo, TRUE);
    jpeg_start_decompress(&cinfo);
    Bytes pixels(std::size_t{cinfo.output_width} * cinfo.output_height * cinfo.output_components);
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row =
            &pixels[std::size_t{cinfo.output_scanline} * cinfo.output_width * cinfo.output_components];
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return pixels;
}

double MeanDifference(const Bytes& a, const Bytes& b) {
    if (a.size() != b.size() || a.empty()) {
        return 1e9;
    }
    double sum = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        sum += std::abs(int(a[i]) - int(b[i]));
    }
    return sum / static_cast<double>(a.size());
}

_exif_data_t ExifOf(const CImageBuffer& buffer) {
    _exif_data_t record{};
    const Bytes bytes = PartOf(buffer, CImageBuffer::PART_EXIF);
    if (bytes.size() == sizeof record) {
        std::memcpy(&record, bytes.data(), sizeof record);
    }
    return record;
}

TEST(JpegWrite, RoundTrip) {
    auto buffer = Radiometric();
    const Bytes file = Written(*buffer);
    ASSERT_FALSE(file.empty());
    EXPECT_EQ(Carried(file), ContainerOf(*buffer)) << "the container travels byte for byte";

    auto read = NewBuffer(kAll);
    ASSERT_EQ(Read(*read, file), VEXO::RES_OK);
    auto direct = qvz_test::NewBuffer();
    const Bytes container = ContainerOf(*buffer);
    ASSERT_EQ(VEXO::CQVZfileFormat().ReadFile(*direct, reinterpret_cast<const char*>(container.data()),
                                              static_cast<unsigned>(container.size()), 0),
              VEXO::RES_OK);
    EXPECT_EQ(qvz_test::TaggedPartsOf(*read), qvz_test::TaggedPartsOf(*direct));
    const Bytes original = PartOf(*buffer, CImageBuffer::PART_VISUAL_PIXELS);
    const Bytes picture = PartOf(*read, CImageBuffer::PART_VISUAL_PIXELS);
    ASSERT_EQ(InfoOf(picture).imageWidth, 320);
    EXPECT_LT(MeanDifference(Bytes(original.begin() + 32, original.end()),
                             Bytes(picture.begin() + 32, picture.end())),
              2.0);
    const _exif_data_t record = ExifOf(*read);
    EXPECT_STREQ(record.model, "Karovant T1");
    EXPECT_STREQ(record.dateTime, "2023:01:02 03:04:05");
    EXPECT_STREQ(record.description, "roof, north side");
    EXPECT_STREQ(record.imageID, "00112233445566778899aabbccddeeff");
    EXPECT_STREQ(record.groupID, "ffeeddccbbaa99887766554433221100");
    EXPECT_EQ(record.emissivity, 95);
    EXPECT_EQ(record.stitchSeqID, 3);
    EXPECT_EQ(record.gps.gpsValid, 1);
    EXPECT_DOUBLE_EQ(record.gps.latitude, 57.5);
    EXPECT_STREQ(record.gps.latitudeRef, "N");
    const Bytes thumbnail = PartOf(*read, CImageBuffer::PART_THUMBNAIL_PIXELS);
    EXPECT_EQ(InfoOf(thumbnail).imageWidth, 80) << "60 rows high by default";
    EXPECT_EQ(InfoOf(thumbnail).imageHeight, 60);
}

TEST(JpegWrite, WithoutRadiometryNoContainer) {
    auto buffer = Radiometric();
    buffer->SetFileMode(CFileFormat::FILEFORMAT_JPEG_NO_IR);
    const Bytes file = Written(*buffer);
    EXPECT_TRUE(FindVexoSegments(file).empty());
    auto read = NewBuffer();
    ASSERT_EQ(Read(*read, file), VEXO::RES_OK);
    EXPECT_TRUE(qvz_test::TaggedPartsOf(*read).empty());
    EXPECT_STREQ(ExifOf(*read).model, "Karovant T1");
    EXPECT_FALSE(PartOf(*read, CImageBuffer::PART_VISUAL_PIXELS).empty());
}

// A buffer whose container is exactly length bytes (a record and visual pixels).
std::unique_ptr<CImageBuffer> ContainerOfLength(std::size_t length) {
    const std::size_t overhead = ContainerOf(*Radiometric(16, 16, 1000)).size() - 1000;
    auto buffer = Radiometric(16, 16, length - overhead);
    EXPECT_EQ(ContainerOf(*buffer).size(), length);
    return buffer;
}

TEST(JpegWrite, SegmentSplitting) {
    constexpr unsigned kFull = CJPEGfileFormat::kSegmentPayload;
    struct Case {
        std::size_t length;
        std::vector<unsigned> lengths;  // length fields
        unsigned last;
    } cases[] = {
        {kFull, {0xFFFE}, 0},
        {kFull + 4, {0xFFFE, 14}, 1},
        {2 * kFull, {0xFFFE, 0xFFFE}, 1},
        {2 * kFull + 100, {0xFFFE, 0xFFFE, 110}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        auto buffer = ContainerOfLength(c.length);
        const Bytes file = Written(*buffer);
        const std::vector<FoundSegment> segments = FindVexoSegments(file);
        ASSERT_EQ(segments.size(), c.lengths.size());
        for (std::size_t i = 0; i < segments.size(); ++i) {
            EXPECT_EQ(segments[i].length, c.lengths[i]);
            EXPECT_EQ(segments[i].index, i);
            EXPECT_EQ(segments[i].last, c.last);
        }
        auto read = NewBuffer();
        EXPECT_EQ(Read(*read, file), VEXO::RES_OK);
        EXPECT_EQ(qvz_test::TaggedPartsOf(*read).size(), 2u);
    }
    unsigned count = 0;
    EXPECT_EQ(CJPEGfileFormat::ContainerSegmentCount(256ull * kFull, count), VEXO::RES_OK);
    EXPECT_EQ(count, 256u);
    EXPECT_EQ(CJPEGfileFormat::ContainerSegmentCount(256ull * kFull + 1, count), VEXO::ERR_OUT_OF_RANGE);
    EXPECT_EQ(CJPEGfileFormat::ContainerSegmentCount(0, count), VEXO::ERR_BAD_DATA);
}

TEST(JpegWrite, ContainerBeyondTheSegmentCountIsRefused) {
    auto buffer = Radiometric(16, 16, 256u * CJPEGfileFormat::kSegmentPayload);
    char* block = nullptr;
    unsigned size = 0;
    EXPECT_EQ(buffer->WriteBuffer(&block, size), VEXO::ERR_OUT_OF_RANGE);
    EXPECT_EQ(block, nullptr);
    std::ostringstream out;
    EXPECT_EQ(buffer->WriteStream(out), VEXO::ERR_OUT_OF_RANGE);
    EXPECT_TRUE(out.str().empty()) << "refused before any byte";
}

TEST(JpegWrite, PictureSourcesAreChecked) {
    struct Case {
        const char* name;
        std::uint16_t pixelSize;
        bool asStream;
    } cases[] = {{"two-byte pixels", 2, false}, {"stream of pixel size 2", 2, true}};
    for (const Case& c : cases) {
        auto buffer = NewBuffer();
        buffer->SetFileMode(CFileFormat::FILEFORMAT_JPEG_NO_IR);
        const GEOMETRIC_INFO_T info = VEXO::MakeGeometricInfo(8, 8, c.pixelSize);
        Bytes block(VEXO::PixelBlockBytes(info));
        std::memcpy(block.data(), &info, sizeof info);
        AddBytes(*buffer, c.asStream ? CImageBuffer::PART_JPEG_STREAM : CImageBuffer::PART_VISUAL_PIXELS,
                 block.data(), block.size());
        EXPECT_TRUE(Written(*buffer, VEXO::ERR_BAD_DATA).empty()) << c.name;
    }
    auto empty = NewBuffer();
    empty->SetFileMode(CFileFormat::FILEFORMAT_JPEG);
    const _exif_data_t record = Record();
    AddBytes(*empty, CImageBuffer::PART_EXIF, &record, sizeof record, VEXO::kExifDataRevision);
    EXPECT_TRUE(Written(*empty, VEXO::ERR_BAD_DATA).empty()) << "no picture";
}

TEST(JpegWrite, QualityAboveHundredMeansDefault) {
    auto plain = Radiometric();
    auto high = Radiometric();
    auto explicitDefault = Radiometric();
    const std::int32_t q150 = 150;
    const std::int32_t q75 = 75;
    AddBytes(*high, CImageBuffer::PART_JPEG_QUALITY, &q150, sizeof q150);
    AddBytes(*explicitDefault, CImageBuffer::PART_JPEG_QUALITY, &q75, sizeof q75);
    const Bytes reference = Written(*plain);
    EXPECT_EQ(Written(*high), reference);
    EXPECT_EQ(Written(*explicitDefault), reference);
    const std::int32_t q20 = 20;
    auto low = Radiometric();
    AddBytes(*low, CImageBuffer::PART_JPEG_QUALITY, &q20, sizeof q20);
    EXPECT_LT(Written(*low).size(), reference.size());
}

TEST(JpegWrite, ThumbnailHeightAndOversizedExifBlock) {
    auto buffer = Radiometric();
    buffer->SetDesiredPixelProperties(CImageBuffer::PART_THUMBNAIL_PIXELS, Wanted(1, 30));
    auto read = NewBuffer(kAll);
    ASSERT_EQ(Read(*read, Written(*buffer)), VEXO::RES_OK);
    EXPECT_EQ(InfoOf(PartOf(*read, CImageBuffer::PART_THUMBNAIL_PIXELS)).imageWidth, 40);

    // Long texts, maker data and a thumbnail far beyond 64 KiB: the thumbnail is left out, the rest stays.
    auto large = Radiometric(640, 480);
    _exif_data_t record = Record();
    std::memset(record.description, 'd', 511);
    for (int i = 0; i < 511; ++i) {
        record.comment[i] = u'c';
    }
    record.makerDataSize = 1024;
    large->RemovePart(CImageBuffer::PART_EXIF);
    AddBytes(*large, CImageBuffer::PART_EXIF, &record, sizeof record, VEXO::kExifDataRevision);
    const auto noisy = [](std::uint32_t x, std::uint32_t y, unsigned char* p) {
        p[0] = static_cast<unsigned char>((x * 7919 + y * 104729) >> 3);
        p[1] = static_cast<unsigned char>(x * y);
        p[2] = static_cast<unsigned char>(x ^ y);
    };
    const Bytes pixels = PixelBlock(640, 480, noisy);
    large->RemovePart(CImageBuffer::PART_VISUAL_PIXELS);
    AddBytes(*large, CImageBuffer::PART_VISUAL_PIXELS, pixels.data(), pixels.size(), 80);
    large->SetDesiredPixelProperties(CImageBuffer::PART_THUMBNAIL_PIXELS, Wanted(1, 480));
    const Bytes file = Written(*large);
    ASSERT_FALSE(file.empty());
    auto back = NewBuffer(kAll);
    ASSERT_EQ(Read(*back, file), VEXO::RES_OK);
    EXPECT_TRUE(PartOf(*back, CImageBuffer::PART_THUMBNAIL_PIXELS).empty());
    EXPECT_EQ(std::strlen(ExifOf(*back).description), 511u);
    EXPECT_EQ(qvz_test::TaggedPartsOf(*back).size(), 2u);
}

TEST(JpegWrite, KeptDecodersAreCopiedWithoutLoss) {
    const Bytes thumbnail = Encode(80, 60, Gradient, {75, 3, false});
    std::vector<std::uint8_t> exif;
    VEXO::EXIF_WRITE_INPUT_T input;
    input.thumbnail = thumbnail.data();
    input.thumbnailLength = thumbnail.size();
    ASSERT_EQ(VEXO::BuildExifSegment(Record(), input, exif), VEXO::RES_OK);
    const Bytes source = Splice(Encode(200, 150, Gradient, {85, 3, true}), {Bytes(exif.begin(), exif.end())});

    auto kept = NewBuffer(kAll);
    kept->SetDesiredPixelProperties(CImageBuffer::PART_VISUAL_PIXELS, Wanted(1, 1, false, false, true));
    kept->SetDesiredPixelProperties(CImageBuffer::PART_THUMBNAIL_PIXELS, Wanted(1, 1, false, false, true));
    ASSERT_EQ(Read(*kept, source), VEXO::RES_OK);
    kept->SetFileMode(CFileFormat::FILEFORMAT_JPEG_NO_IR);
    const Bytes file = Written(*kept);
    ASSERT_FALSE(file.empty());
    EXPECT_EQ(Decoded(file), Decoded(source)) << "coefficients copied";

    auto back = NewBuffer(kAll);
    ASSERT_EQ(Read(*back, file), VEXO::RES_OK);
    EXPECT_EQ(InfoOf(PartOf(*back, CImageBuffer::PART_THUMBNAIL_PIXELS)).imageWidth, 80);
    EXPECT_EQ(ExifOf(*back).imageWidth, 0u) << "not part of the file";
    // The kept decoders still free themselves with the buffer (ASan watches).
}

TEST(JpegWrite, CompressedStreamIsCopied) {
    const Bytes source = Encode(96, 64);
    const GEOMETRIC_INFO_T info = VEXO::MakeDecodedInfo(96, 64);
    Bytes part(sizeof info);
    std::memcpy(part.data(), &info, sizeof info);
    part.insert(part.end(), source.begin() + 2, source.end());
    auto buffer = NewBuffer();
    buffer->SetFileMode(CFileFormat::FILEFORMAT_JPEG_NO_IR);
    AddBytes(*buffer, CImageBuffer::PART_JPEG_STREAM, part.data(), part.size());
    const Bytes file = Written(*buffer);
    ASSERT_FALSE(file.empty());
    EXPECT_EQ(Decoded(file), Decoded(source));
}

// Fails every write after the first limit bytes.
class FailingBuffer : public std::streambuf {
public:
    explicit FailingBuffer(std::size_t limit) : mLimit(limit) {}

protected:
    std::streamsize xsputn(const char*, std::streamsize count) override {
        if (mWritten + static_cast<std::size_t>(count) > mLimit) {
            return 0;
        }
        mWritten += static_cast<std::size_t>(count);
        return count;
    }
    int_type overflow(int_type ch) override { return xsputn(nullptr, 1) == 1 ? ch : traits_type::eof(); }

private:
    std::size_t mLimit;
    std::size_t mWritten = 0;
};

TEST(JpegWrite, OutputFailures) {
    auto buffer = Radiometric();
    const std::size_t size = Written(*buffer).size();
    ASSERT_GT(size, 16384u);
    for (std::size_t limit : {std::size_t{0}, std::size_t{9000}, size - 1}) {
        FailingBuffer failing(limit);
        std::ostream out(&failing);
        EXPECT_EQ(buffer->WriteStream(out), VEXO::ERR_CANT_WRITE_FILE) << limit;
    }
}

TEST(JpegWrite, MemoryWithReserveKeepsTheCallersBytes) {
    auto buffer = Radiometric();
    constexpr unsigned kReserve = 32;
    auto* allocation = new char[kReserve + 300];
    std::memset(allocation, 0xAB, kReserve);
    char* block = allocation + kReserve;
    unsigned size = 300;
    CJPEGfileFormat format;
    ASSERT_EQ(format.WriteFile(*buffer, &block, size, kReserve), VEXO::RES_OK);
    EXPECT_EQ(Bytes(block, block + size), Written(*buffer));
    for (unsigned i = 0; i < kReserve; ++i) {
        ASSERT_EQ(static_cast<unsigned char>(block[-static_cast<int>(kReserve) + static_cast<int>(i)]), 0xAB);
    }
    delete[](block - kReserve);
}

class JpegWritePath : public ::testing::Test {
protected:
    std::string PathOf(const char* name) const { return folder.file(name); }
    static Bytes Load(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    static void Store(const std::string& path, const Bytes& bytes) {
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    std::size_t FilesInFolder() const {
        return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(folder.path()),
                                                      std::filesystem::directory_iterator()));
    }

    tkv_test::TempFolder folder;
};

TEST_F(JpegWritePath, Policies) {
    auto buffer = Radiometric();
    const Bytes expected = Written(*buffer);
    const std::string path = PathOf("a.jpg");
    const Bytes old(200000, 0x55);
    Store(path, old);
    EXPECT_EQ(buffer->WriteFile(path.c_str(), CFileFormat::OVERWRITE_REFUSE), VEXO::ERR_DUPLICATED_FILENAME);
    EXPECT_EQ(Load(path), old);
    ASSERT_EQ(buffer->WriteFile(path.c_str(), CFileFormat::OVERWRITE_REPLACE), VEXO::RES_OK);
    EXPECT_EQ(Load(path), expected);
    EXPECT_EQ(FilesInFolder(), 1u) << "no temporary file left";

    // Rewriting in place cuts the longer old file to the new JPEG.
    Store(path, old);
    ASSERT_EQ(buffer->WriteFile(path.c_str(), CFileFormat::OVERWRITE_FORMAT), VEXO::RES_OK);
    EXPECT_EQ(Load(path), expected);
    EXPECT_EQ(buffer->WriteFile(PathOf("missing.jpg").c_str(), CFileFormat::OVERWRITE_FORMAT),
              VEXO::ERR_CANT_OPEN_FOR_WRITING);
}

TEST_F(JpegWritePath, PatchingIdentifiersInPlace) {
    auto buffer = Radiometric();
    _exif_data_t invalid = Record();
    std::strcpy(invalid.groupID, "not an identifier, 32 letters !!");
    buffer->RemovePart(CImageBuffer::PART_EXIF);
    AddBytes(*buffer, CImageBuffer::PART_EXIF, &invalid, sizeof invalid, VEXO::kExifDataRevision);
    const std::string path = PathOf("b.jpg");
    ASSERT_EQ(buffer->WriteFile(path.c_str(), CFileFormat::OVERWRITE_REFUSE), VEXO::RES_OK);
    const Bytes before = Load(path);

    auto read = NewBuffer();
    ASSERT_EQ(read->ReadFile(path.c_str()), VEXO::RES_OK);
    _exif_data_t record = ExifOf(*read);
    ASSERT_GT(record.imageIDPos, 0u);
    ASSERT_GT(record.stitchLastPos, 0u);
    std::strcpy(record.imageID, "FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF");
    std::strcpy(record.groupID, "0000000000000000000000000000000A");
    record.stitchLast = 1;
    auto patch = NewBuffer();
    patch->SetFileMode(CFileFormat::FILEFORMAT_JPEG);
    AddBytes(*patch, CImageBuffer::PART_EXIF, &record, sizeof record, VEXO::kExifDataRevision);
    EXPECT_EQ(patch->WriteFile(path.c_str(), CFileFormat::OVERWRITE_FORMAT), VEXO::RES_OK);

    const Bytes after = Load(path);
    ASSERT_EQ(after.size(), before.size());
    auto reread = NewBuffer();
    ASSERT_EQ(reread->ReadFile(path.c_str()), VEXO::RES_OK);
    const _exif_data_t patched = ExifOf(*reread);
    EXPECT_STREQ(patched.imageID, "FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF");
    EXPECT_STREQ(patched.groupID, "not an identifier, 32 letters !!") << "an invalid identifier stays";
    EXPECT_EQ(patched.stitchLast, 1);
    std::size_t changed = 0;
    for (std::size_t i = 0; i < after.size(); ++i) {
        changed += after[i] != before[i] ? 1 : 0;
    }
    EXPECT_EQ(changed, 33u);
}

TEST(JpegWrite, IdentifierText) {
    struct Case {
        const char* text;
        VEXO::RESULT result;
    } cases[] = {{"0123456789abcdefABCDEF0123456789", VEXO::RES_OK},
                 {"0123456789abcdefABCDEF012345678", VEXO::ERR_BAD_DATA},
                 {"0123456789abcdefABCDEF012345678g", VEXO::ERR_BAD_DATA},
                 {"", VEXO::ERR_BAD_DATA}};
    for (const Case& c : cases) {
        char text[33] = {};
        std::strncpy(text, c.text, 32);
        EXPECT_EQ(CJPEGfileFormat::CheckIDString(text), c.result) << c.text;
    }
}

TEST_F(JpegWritePath, IndependentDecoderReadsTheFile) {
    auto buffer = Radiometric(320, 240);
    const std::string path = PathOf("c.jpg");
    const std::string ppm = PathOf("c.ppm");
    ASSERT_EQ(buffer->WriteFile(path.c_str(), CFileFormat::OVERWRITE_REFUSE), VEXO::RES_OK);
    const std::string command = "djpeg -ppm -outfile '" + ppm + "' '" + path + "' 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << "djpeg (libjpeg-turbo-progs) must decode the file";
    const Bytes image = Load(ppm);
    const std::string header(image.begin(), image.begin() + std::min<std::size_t>(image.size(), 15));
    EXPECT_EQ(header, "P6\n320 240\n255\n");
    EXPECT_EQ(image.size(), 15u + 320 * 240 * 3);
}

// exiv2 is an independent EXIF reader: the tags we write must read back as the record holds them.
TEST_F(JpegWritePath, IndependentExifReaderReadsTheTags) {
    auto buffer = Radiometric(320, 240);
    const std::string path = PathOf("e.jpg");
    ASSERT_EQ(buffer->WriteFile(path.c_str(), CFileFormat::OVERWRITE_REFUSE), VEXO::RES_OK);
    const std::string command =
        "exiv2 -q -Pkv -K Exif.Image.Model -K Exif.Image.DateTime "
        "-K Exif.GPSInfo.GPSLatitudeRef '" +
        path + "'";
    FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char chunk[1024];
    for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;) {
        output.append(chunk, n);
    }
    ASSERT_EQ(::pclose(pipe), 0) << "exiv2 must read the file: " << output;
    std::map<std::string, std::string> tags;
    std::istringstream lines(output);
    for (std::string key, value; lines >> key && std::getline(lines >> std::ws, value);) {
        tags[key] = value;
    }
    EXPECT_EQ(tags["Exif.Image.Model"], "Karovant T1") << output;
    EXPECT_EQ(tags["Exif.Image.DateTime"], "2023:01:02 03:04:05") << output;
    EXPECT_EQ(tags["Exif.GPSInfo.GPSLatitudeRef"], "N") << output;
}

}  // namespace

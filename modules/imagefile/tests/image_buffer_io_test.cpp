// Reading and writing image buffers through the dispatch, with the container as the format.

#include <imagefile/image_buffer.h>

#include <imagefile/geometric_info.h>
#include <imagefile/qvz/qvz_format.h>

#include <gtest/gtest.h>

#include <tkv_testing/temp_folder.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;
using VEXO::CFileFormat;
using VEXO::CImageBuffer;
using VEXO::CResourceValue;

QVZ_TAG_MAIN_T Tag(int tag) {
    return static_cast<QVZ_TAG_MAIN_T>(tag);
}

std::string Bytes(const CImageBuffer& buffer, int tag) {
    CResourceValue* value = nullptr;
    if (buffer.GetPartValue(Tag(tag), value) != VEXO::RES_OK) {
        return "<missing>";
    }
    char* bytes = nullptr;
    unsigned size = 0;
    unsigned revision = 0;
    value->GetTransparent(&bytes, size, revision, CResourceValue::COPY_REFERENCE);
    return std::string(bytes, size);
}

// A container image of two record blocks; the first names the image.
void Fill(CImageBuffer& buffer, const std::string& label) {
    buffer.RemoveParts();
    buffer.AllowRadiometricFormats(true);
    ASSERT_EQ(buffer.SetFileMode(CFileFormat::FILEFORMAT_QVZ), VEXO::RES_OK);
    ASSERT_EQ(buffer.AddPart(Tag(33), 1, label.data(), static_cast<unsigned>(label.size()), 100,
                             CResourceValue::COPY_OWN),
              VEXO::RES_OK);
    ASSERT_EQ(buffer.AddPart(Tag(34), 1, "palette!", 8, 100, CResourceValue::COPY_OWN), VEXO::RES_OK);
}

// A 16-bit pixel block: the geometry record, then a smooth ramp that compresses well.
std::string LargePixelBlock(std::uint16_t width, std::uint16_t height) {
    const GEOMETRIC_INFO_T info = VEXO::MakeGeometricInfo(width, height, 2);
    std::string block(static_cast<std::size_t>(VEXO::PixelBlockBytes(info)), '\0');
    std::memcpy(block.data(), &info, sizeof info);
    auto* samples = reinterpret_cast<unsigned char*>(block.data() + sizeof info);
    for (std::size_t i = 0; i < (block.size() - sizeof info) / 2; ++i) {
        const auto value = static_cast<std::uint16_t>(i / 7);
        samples[2 * i] = static_cast<unsigned char>(value & 0xFF);
        samples[2 * i + 1] = static_cast<unsigned char>(value >> 8);
    }
    return block;
}

class ImageBufferIo : public ::testing::Test {
protected:
    tkv_test::TempFolder temp;
    const fs::path& folder = temp.path();
    std::string path = temp.file("image.qvz");
};

TEST_F(ImageBufferIo, MemoryAndStreamRoundTrips) {
    CImageBuffer written;
    Fill(written, "img-0");
    char* block = nullptr;
    unsigned size = 0;
    ASSERT_EQ(written.WriteBuffer(&block, size), VEXO::RES_OK);
    const std::unique_ptr<char[]> owned(block);

    CImageBuffer read(CImageBuffer::READ_LOAD_PARTS);
    ASSERT_EQ(read.ReadBuffer(block, size), VEXO::RES_OK);
    EXPECT_STREQ(read.GetName().AsChar(), "<memory>");
    EXPECT_STREQ(read.GetPath().AsChar(), "<memory>");
    EXPECT_EQ(read.GetFileMode(), CFileFormat::FILEFORMAT_QVZ);
    EXPECT_EQ(Bytes(read, 33), "img-0");
    EXPECT_EQ(Bytes(read, 34), "palette!");

    std::stringstream stream;
    ASSERT_EQ(written.WriteStream(stream), VEXO::RES_OK);
    EXPECT_EQ(stream.str(), std::string(block, size));
    CImageBuffer fromStream(CImageBuffer::READ_LOAD_PARTS);
    ASSERT_EQ(fromStream.ReadStream(stream), VEXO::RES_OK);
    EXPECT_STREQ(fromStream.GetName().AsChar(), "<stream>");
    EXPECT_EQ(Bytes(fromStream, 33), "img-0");
    std::istringstream single(std::string(block, size));
    EXPECT_EQ(fromStream.GetNoOfImages(single), 1u);
}

// A read that fails keeps what the reader added before failing: from memory that is the file image the
// blocks would have pointed into, never a tagged part; the name stays.
TEST_F(ImageBufferIo, FailedReadsKeepNoTaggedPart) {
    CImageBuffer written;
    Fill(written, "img-0");
    std::stringstream stream;
    ASSERT_EQ(written.WriteStream(stream), VEXO::RES_OK);
    std::string file = stream.str();
    file[512] ^= 1;  // the first block's data: its checksum no longer matches

    CImageBuffer fromMemory(CImageBuffer::READ_LOAD_PARTS);
    fromMemory.SetName("before");
    EXPECT_EQ(fromMemory.ReadBuffer(file.data(), static_cast<unsigned>(file.size())), VEXO::ERR_BAD_CHECKSUM);
    ASSERT_EQ(fromMemory.GetNumParts(), 1u);
    EXPECT_EQ(fromMemory.GetPartType(0), CImageBuffer::PART_FILE_IMAGE);
    EXPECT_STREQ(fromMemory.GetName().AsChar(), "before");

    std::istringstream in(file);
    CImageBuffer fromStream(CImageBuffer::READ_LOAD_PARTS);
    EXPECT_EQ(fromStream.ReadStream(in), VEXO::ERR_BAD_CHECKSUM);
    EXPECT_EQ(fromStream.GetNumParts(), 0u);
}

// The image_buffer_read fuzz target caps its input; a container holding a 4096 x 4096 signal block,
// PNG-compressed, still reads whole from memory and from a stream.
TEST_F(ImageBufferIo, ALargeCompressedContainerReadsWhole) {
    const std::string pixels = LargePixelBlock(4096, 4096);
    CImageBuffer written;
    written.AllowRadiometricFormats(true);
    ASSERT_EQ(written.SetFileMode(CFileFormat::FILEFORMAT_QVZ_PNG), VEXO::RES_OK);
    ASSERT_EQ(written.AddPart(QVZ_TAG_IR_PIXELS, 1, pixels.data(), static_cast<unsigned>(pixels.size()), 100,
                              CResourceValue::COPY_REFERENCE),
              VEXO::RES_OK);
    std::stringstream stream;
    ASSERT_EQ(written.WriteStream(stream), VEXO::RES_OK);
    const std::string file = stream.str();
    EXPECT_LT(file.size(), pixels.size() / 4);

    CImageBuffer read(CImageBuffer::READ_LOAD_PARTS);
    ASSERT_EQ(read.ReadBuffer(file.data(), static_cast<unsigned>(file.size())), VEXO::RES_OK);
    EXPECT_TRUE(Bytes(read, QVZ_TAG_IR_PIXELS) == pixels);
    CImageBuffer fromStream(CImageBuffer::READ_LOAD_PARTS);
    ASSERT_EQ(fromStream.ReadStream(stream), VEXO::RES_OK);
    EXPECT_TRUE(Bytes(fromStream, QVZ_TAG_IR_PIXELS) == pixels);
}

TEST_F(ImageBufferIo, SequenceFileReadImageByImage) {
    CImageBuffer written;
    for (int i = 0; i < 3; ++i) {
        Fill(written, "img-" + std::to_string(i));
        ASSERT_EQ(written.WriteFile(path.c_str(),
                                    i == 0 ? CFileFormat::OVERWRITE_REFUSE : CFileFormat::OVERWRITE_APPEND),
                  VEXO::RES_OK)
            << i;
    }
    EXPECT_STREQ(written.GetPath().AsChar(), path.c_str());
    EXPECT_STREQ(written.GetName().AsChar(), "/image.qvz");

    CImageBuffer read(CImageBuffer::READ_LOAD_PARTS);
    EXPECT_EQ(read.GetNoOfImages(path.c_str()), 3u);
    for (const unsigned index : {2u, 0u, 1u}) {
        ASSERT_EQ(read.ReadFile(path.c_str(), index), VEXO::RES_OK) << index;
        EXPECT_EQ(Bytes(read, 33), "img-" + std::to_string(index));
        EXPECT_STREQ(read.GetPath().AsChar(), path.c_str());
    }
    EXPECT_NE(read.ReadFile(path.c_str(), 7), VEXO::RES_OK);

    // Replacing the file: the new single image is what a fresh read finds.
    Fill(written, "fresh");
    ASSERT_EQ(written.WriteFile(path.c_str(), CFileFormat::OVERWRITE_REPLACE), VEXO::RES_OK);
    EXPECT_EQ(written.WriteFile(path.c_str(), CFileFormat::OVERWRITE_REFUSE), VEXO::ERR_DUPLICATED_FILENAME);
    CImageBuffer again(CImageBuffer::READ_LOAD_PARTS);
    EXPECT_EQ(again.GetNoOfImages(path.c_str()), 1u);
    ASSERT_EQ(again.ReadFile(path.c_str()), VEXO::RES_OK);
    EXPECT_EQ(Bytes(again, 33), "fresh");
    EXPECT_EQ(fs::directory_iterator(folder)->path().filename(), "image.qvz");
}

}  // namespace

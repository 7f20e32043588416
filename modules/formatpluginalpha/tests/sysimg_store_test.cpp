// SysImg storing as container and as JPEG, reloading with the same IR and basic parts (the visual part goes
// with a fusion record only), and stores that must write
// nothing.

#include <fstream>
#include <sstream>

#include <tkv_testing/temp_folder.h>

#include "sysimg_test_support.h"

namespace morva::formats::alpha::test {
namespace {

class SysImgStore : public ::testing::Test {
protected:
    void SetUp() override {
        const auto frame = simulatorFrame();
        ASSERT_FALSE(image.loadImage(span<const unsigned char>(frame), true));
    }

    // A carrier picture of the visual part's size.
    GeometricInfoPtr picture() const {
        const auto* pixels = image.getVisualpixels();
        const auto* header = reinterpret_cast<const _geometric_info_t*>(pixels) - 1;
        auto block = allocateGeometricInfo(static_cast<int>(VEXO::PixelBytes(*header)), *header);
        std::memcpy(block.get() + 1, pixels, VEXO::PixelBytes(*header));
        return block;
    }

    SysImg image;
};

TEST_F(SysImgStore, ContainerAndJpegReloadWithTheSameParts) {
    const auto before = snapshot(image);
    tkv_test::TempFolder folder;
    for (const auto format : {image::FileFormat::qvz, image::FileFormat::jpeg}) {
        SCOPED_TRACE(static_cast<int>(format));
        std::vector<char> bytes;
        ASSERT_FALSE(image.storeImage(bytes, picture(), format));
        std::ostringstream stream;
        ASSERT_FALSE(image.storeImage(stream, picture(), format));
        const auto path = folder / (format == image::FileFormat::qvz ? "out.qvz" : "out.jpg");
        ASSERT_FALSE(image.storeImage(path, picture(), format));

        SysImg fromBytes;
        ASSERT_FALSE(fromBytes.loadImage(
            span<const unsigned char>(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()),
            true));
        EXPECT_EQ(snapshot(fromBytes).ir, before.ir);
        EXPECT_EQ(snapshot(fromBytes).basic, before.basic);
        SysImg fromFile;
        ASSERT_FALSE(fromFile.loadImage(path, true));
        EXPECT_EQ(snapshot(fromFile).ir, before.ir);
        EXPECT_EQ(stream.str(), std::string(bytes.begin(), bytes.end()));
        if (format == image::FileFormat::jpeg) {
            ASSERT_GE(bytes.size(), 2u);
            EXPECT_EQ(static_cast<unsigned char>(bytes[0]), 0xFF);
            EXPECT_EQ(static_cast<unsigned char>(bytes[1]), 0xD8);
        }
    }
    EXPECT_EQ(snapshot(image), before);
}

TEST_F(SysImgStore, EmptyModelTextGetsTheSystemsName) {
    std::string model;
    const auto writer = [&model](VEXO::CImageBuffer& buffer) {
        VEXO::CResourceValue* value = nullptr;
        EXPECT_EQ(buffer.GetPartValue(VEXO::CImageBuffer::PART_EXIF, value), VEXO::RES_OK);
        auto exif = getTransparentObject<_exif_data_t>(*value);
        EXPECT_TRUE(exif);
        model.assign(exif->object->model, strnlen(exif->object->model, sizeof(exif->object->model)));
        return std::error_code{};
    };
    ASSERT_FALSE(image.storeImage(writer, nullptr, image::FileFormat::qvz));
    EXPECT_EQ(model, "Simulator");  // a camera's model is kept
    SysImg empty;
    ASSERT_FALSE(empty.storeImage(writer, nullptr, image::FileFormat::qvz));
    EXPECT_EQ(model, "Karovant VEXO Morva");
}

TEST_F(SysImgStore, RefusedStoresWriteNothing) {
    bool written = false;
    const auto writer = [&](VEXO::CImageBuffer&) {
        written = true;
        return std::error_code{};
    };
    EXPECT_EQ(image.storeImage(writer, nullptr, image::FileFormat::jpeg),
              std::make_error_code(std::errc::invalid_argument));
    EXPECT_FALSE(written);

    tkv_test::TempFolder folder;
    try {
        (void)image.storeImage(std::filesystem::path(), picture(), image::FileFormat::qvz);
        ADD_FAILURE() << "an empty path was taken";
    } catch (const std::invalid_argument& error) {
        EXPECT_STREQ(error.what(), "The filePath is empty");
    }
    EXPECT_THROW((void)image.storeImage(writer, nullptr, static_cast<image::FileFormat>(2)),
                 std::invalid_argument);
    EXPECT_FALSE(written);

    std::vector<char> bytes{'k', 'e', 'p', 't'};
    const auto kept = bytes;
    EXPECT_TRUE(image.storeImage(bytes, nullptr, image::FileFormat::jpeg));
    EXPECT_EQ(bytes, kept);
}

TEST_F(SysImgStore, FileModeFollowsFormatAndFusion) {
    EXPECT_EQ(image.getFileMode(image::FileFormat::qvz), VEXO::CFileFormat::FILEFORMAT_QVZ);
    // IR and visual pixels but no fusion record: a plain JPEG.
    EXPECT_EQ(image.getFileMode(image::FileFormat::jpeg), VEXO::CFileFormat::FILEFORMAT_JPEG);
    try {
        (void)image.getFileMode(static_cast<image::FileFormat>(-1));
        ADD_FAILURE() << "no exception";
    } catch (const std::invalid_argument& error) {
        EXPECT_STREQ(error.what(), "Invalid FileFormat");
    }
}

}  // namespace
}  // namespace morva::formats::alpha::test

// SysImg loading from memory, file and stream, and a failed load leaving the loaded image alone.

#include <fstream>
#include <sstream>

#include <formats/errors.h>
#include <sys/stat.h>
#include <tkv_testing/temp_folder.h>

#include "sysimg_test_support.h"

namespace morva::formats::alpha::test {
namespace {

std::string writeFile(const tkv_test::TempFolder& folder, const char* name, const Bytes& bytes) {
    const auto path = folder.file(name);
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path;
}

TEST(SysImgLoad, MemoryFileAndStreamGiveTheSameImage) {
    const auto frame = simulatorFrame();
    SysImg fromMemory;
    ASSERT_FALSE(fromMemory.isImageIR());
    ASSERT_FALSE(fromMemory.loadImage(span<const unsigned char>(frame), true));
    EXPECT_TRUE(fromMemory.isImageIR());
    EXPECT_FALSE(fromMemory.isImageFusion());  // the frame has no fusion record
    ASSERT_NE(fromMemory.getGeometricInfo(), nullptr);
    EXPECT_EQ(fromMemory.getGeometricInfo()->imageWidth, kIrSize.width);
    EXPECT_EQ(fromMemory.getGeometricInfo()->imageHeight, kIrSize.height);
    EXPECT_NE(fromMemory.getVisualpixels(), nullptr);
    EXPECT_EQ(fromMemory.getBasicImageData()->distrData.visualImage, 0);

    tkv_test::TempFolder folder;
    SysImg fromFile;
    ASSERT_FALSE(fromFile.loadImage(std::filesystem::path(writeFile(folder, "frame.qvz", frame)), true));
    EXPECT_EQ(snapshot(fromFile), snapshot(fromMemory));

    std::istringstream stream(std::string(frame.begin(), frame.end()));
    SysImg fromStream;
    ASSERT_FALSE(fromStream.loadImage(stream, true));
    EXPECT_EQ(snapshot(fromStream), snapshot(fromMemory));
}

TEST(SysImgLoad, BigEndianContainerGivesTheSamePixels) {
    SysImg little;
    SysImg big;
    const auto littleFrame = simulatorFrame();
    const auto bigFrame = bigEndianFrame();
    ASSERT_FALSE(little.loadImage(span<const unsigned char>(littleFrame), true));
    ASSERT_FALSE(big.loadImage(span<const unsigned char>(bigFrame), true));
    EXPECT_EQ(snapshot(big).ir, snapshot(little).ir);
    EXPECT_EQ(big.getBasicImageData()->objectParams.emissivity,
              little.getBasicImageData()->objectParams.emissivity);
}

TEST(SysImgLoad, FailedOrRefusedLoadLeavesTheImage) {
    const auto frame = simulatorFrame();
    SysImg image;
    ASSERT_FALSE(image.loadImage(span<const unsigned char>(frame), true));
    const auto before = snapshot(image);
    ASSERT_FALSE(before.ir.empty());
    ASSERT_FALSE(before.visual.empty());

    tkv_test::TempFolder folder;
    const Bytes garbage(200, 0x5A);
    const auto png = pngFile();
    ASSERT_FALSE(png.empty());
    const auto fifo = folder.file("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    struct Case {
        const char* name;
        std::function<std::error_code()> load;
        std::error_code expected;
    };
    const Case cases[] = {
        {"garbage in memory", [&] { return image.loadImage(span<const unsigned char>(garbage), true); }, {}},
        {"garbage file",
         [&] { return image.loadImage(std::filesystem::path(writeFile(folder, "bad.qvz", garbage)), true); },
         {}},
        {"missing file", [&] { return image.loadImage(folder.path() / "none.qvz", true); },
         make_error_code(VEXO::ERR_FILE_NOT_FOUND)},
        {"folder", [&] { return image.loadImage(folder.path(), true); },
         formats::make_error_code(errc::invalidFileFormat)},
        {"fifo", [&] { return image.loadImage(std::filesystem::path(fifo), 0UL); },
         formats::make_error_code(errc::invalidFileFormat)},
        {"PNG file",
         [&] { return image.loadImage(std::filesystem::path(writeFile(folder, "p.png", png)), true); },
         formats::make_error_code(errc::invalidFileFormat)},
        {"PNG in memory", [&] { return image.loadImage(span<const unsigned char>(png), true); },
         formats::make_error_code(errc::invalidFileFormat)},
        {"truncated",
         [&] { return image.loadImage(span<const unsigned char>(frame.data(), 100), true); },
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto error = c.load();
        EXPECT_TRUE(error);
        if (c.expected) {
            EXPECT_EQ(error, c.expected);
        }
        EXPECT_EQ(snapshot(image), before);
        EXPECT_TRUE(image.isImageIR());
    }
}

TEST(SysImgLoad, FrameIndexBeyondTheFileIsAnError) {
    const auto frame = simulatorFrame();
    tkv_test::TempFolder folder;
    const auto path = writeFile(folder, "frame.qvz", frame);
    SysImg image;
    EXPECT_FALSE(image.loadImage(std::filesystem::path(path), 0UL));
    const auto before = snapshot(image);
    EXPECT_TRUE(image.loadImage(std::filesystem::path(path), 3UL));
    EXPECT_EQ(snapshot(image), before);
}

}  // namespace
}  // namespace morva::formats::alpha::test

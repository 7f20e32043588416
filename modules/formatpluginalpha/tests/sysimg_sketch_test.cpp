// SysImg sketch overlays: stored over the IR and the visual picture, kept through a store and a reload,
// visibility switched, and stored pictures that must not be decoded (their PNG header disagrees with the
// record, or the samples are not 8-bit with 1 to 4 channels).

#include <map>
#include <string>

#include <imagefile/records/image_overlay_data.h>
#include <imagefile/system_image/system_image_part.h>
#include <tkv_testing/seed_corpus.h>
#include <opencv2/imgcodecs.hpp>

#include "sysimg_test_support.h"

namespace morva::formats::alpha::test {
namespace {

using filterChain::CPUBuffer;
using filterChain::PixelType;

// A BGRA sketch whose pixels encode their position, so that any mix-up of rows or channels shows.
CPUBuffer sketch(int width, int height, ColorSpaceType colorSpace = ColorSpaceType::bgra) {
    cv::Mat matrix(height, width, CV_8UC4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            matrix.at<cv::Vec4b>(y, x) = {static_cast<unsigned char>(x), static_cast<unsigned char>(y),
                                          static_cast<unsigned char>(x + y),
                                          static_cast<unsigned char>(255 - x)};
        }
    }
    CPUBuffer buffer;
    buffer.setColorSpace(colorSpace);
    EXPECT_TRUE(buffer.upload(matrix));
    return buffer;
}

cv::Mat pixels(const CPUBuffer& buffer) {
    cv::Mat matrix;
    EXPECT_TRUE(buffer.download(matrix));
    return matrix;
}

bool samePixels(const CPUBuffer& a, const CPUBuffer& b) {
    const auto left = pixels(a);
    const auto right = pixels(b);
    return left.size() == right.size() && left.type() == right.type() &&
           cv::norm(left, right, cv::NORM_INF) == 0;
}

// A stored record of a size and pixel size, holding png.
Bytes sketchRecord(std::uint16_t width, std::uint16_t height, std::uint16_t pixelSize, const Bytes& png) {
    Bytes bytes(40, 0);
    write<std::uint16_t>(bytes, 0, 53);
    write<std::uint16_t>(bytes, 2, 1);
    write<std::uint16_t>(bytes, 4, 1);
    write(bytes, 8, VEXO::MakeGeometricInfo(width, height, pixelSize));
    bytes.insert(bytes.end(), png.begin(), png.end());
    return bytes;
}

class SysImgSketch : public ::testing::Test {
protected:
    void SetUp() override {
        const auto frame = simulatorFrame();
        ASSERT_FALSE(image.loadImage(span<const unsigned char>(frame), true));
    }

    // The overlay part's record as stored.
    Bytes record(bool visual) const {
        auto* overlay =
            image.getSystemImage()->GetPart(visual ? SYSIMG_VISUAL_OVERLAY_DATA : SYSIMG_IR_OVERLAY_DATA);
        const auto* bytes = static_cast<const unsigned char*>(overlay->GetDataBlockBasePtr());
        return bytes == nullptr ? Bytes{} : Bytes(bytes, bytes + overlay->GetDataBlockSize());
    }

    // Puts a record straight into the overlay part, as a loaded file would.
    void putRecord(bool visual, const Bytes& bytes) {
        auto* overlay =
            image.getSystemImage()->GetPart(visual ? SYSIMG_VISUAL_OVERLAY_DATA : SYSIMG_IR_OVERLAY_DATA);
        VEXO::CResourceValue value(reinterpret_cast<const char*>(bytes.data()),
                                   static_cast<unsigned>(bytes.size()), VEXO::CResourceValue::COPY_OWN,
                                   VEXO::CResourceValue::HINT_NONE, records::kImageOverlayRevision);
        ASSERT_EQ(overlay->InsertDataBlock(value, CSystemImagePart::LOCK_NOTIFY_NONE), VEXO::RES_OK);
    }

    SysImg image;
};

TEST_F(SysImgSketch, IrAndVisualSketchesSurviveAStoreAndAReload) {
    // A store writes the visual parts only with a fusion record.
    ASSERT_FALSE(image.loadNOP({32, 24}, Size{16, 12}));
    const auto ir = sketch(100, 50);
    const auto visual = sketch(7, 3);  // rows padded in the buffer: the record still says 4 bytes a pixel
    EXPECT_FALSE(image.isSketchInImage(false));
    ASSERT_FALSE(image.addSketchOverlay(ir, false));
    ASSERT_FALSE(image.addSketchOverlay(visual, true));

    const auto stored = record(false);
    ASSERT_GT(stored.size(), 40u);
    EXPECT_EQ(read<std::uint16_t>(stored, 0), 53);
    EXPECT_EQ(read<std::uint16_t>(stored, 2), 1);
    EXPECT_EQ(read<std::uint16_t>(stored, 4), 1);
    const auto geometry = read<_geometric_info_t>(stored, 8);
    EXPECT_EQ(geometry.pixelSize, 4);
    EXPECT_EQ(geometry.imageWidth, 100);
    EXPECT_EQ(geometry.imageHeight, 50);
    EXPECT_EQ(geometry.lastValidX, 99);
    EXPECT_EQ(geometry.lastValidY, 49);
    EXPECT_EQ(read<_geometric_info_t>(record(true), 8).pixelSize, 4);

    for (const bool isVisual : {false, true}) {
        EXPECT_TRUE(image.isSketchInImage(isVisual));
        EXPECT_TRUE(image.isSketchVisible(isVisual));
        const auto back = image.getSketchOverlay(isVisual);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->getColorSpace(), ColorSpaceType::bgra);
        EXPECT_TRUE(samePixels(*back, isVisual ? visual : ir));
    }

    image.setSketchVisible(true, false);
    EXPECT_FALSE(image.isSketchVisible(true));
    EXPECT_TRUE(image.isSketchVisible(false));

    std::vector<char> file;
    ASSERT_FALSE(image.storeImage(file, nullptr, image::FileFormat::qvz));
    SysImg reloaded;
    ASSERT_FALSE(reloaded.loadImage(
        span<const unsigned char>(reinterpret_cast<const unsigned char*>(file.data()), file.size()), true));
    const auto irBack = reloaded.getSketchOverlay(false);
    const auto visualBack = reloaded.getSketchOverlay(true);
    ASSERT_TRUE(irBack && visualBack);
    EXPECT_TRUE(samePixels(*irBack, ir));
    EXPECT_TRUE(samePixels(*visualBack, visual));
    EXPECT_TRUE(reloaded.isSketchVisible(false));
    EXPECT_FALSE(reloaded.isSketchVisible(true));
}

TEST_F(SysImgSketch, RefusedSketchesLeaveTheOverlayAsItWas) {
    ASSERT_FALSE(image.addSketchOverlay(sketch(4, 4), false));
    const auto kept = record(false);
    const auto invalid = std::make_error_code(std::errc::invalid_argument);
    EXPECT_EQ(image.addSketchOverlay(sketch(8, 8, ColorSpaceType::rgb), false), invalid);
    EXPECT_EQ(image.addSketchOverlay(CPUBuffer(), false), invalid);  // refused before bytes per pixel
    CPUBuffer grey(8, 8, PixelType::u8c1);
    grey.setColorSpace(ColorSpaceType::bgra);
    EXPECT_EQ(image.addSketchOverlay(grey, false), invalid);
    EXPECT_EQ(record(false), kept);
}

TEST_F(SysImgSketch, WithoutAnOverlayNothingIsShownOrSwitched) {
    image.setSketchVisible(false, true);
    EXPECT_FALSE(image.isSketchVisible(false));
    EXPECT_FALSE(image.isSketchInImage(false));
    EXPECT_FALSE(image.getSketchOverlay(false));

    // A record without picture: the header and the geometry only.
    putRecord(false, sketchRecord(4, 4, 4, {}));
    EXPECT_TRUE(image.isSketchInImage(false));
    EXPECT_FALSE(image.getSketchOverlay(false));
}

Bytes encodePng(const cv::Mat& matrix) {
    Bytes png;
    EXPECT_TRUE(cv::imencode(".png", matrix, png));
    return png;
}

void setBigEndian32(Bytes& bytes, std::size_t at, std::uint32_t value) {
    write(bytes, at, __builtin_bswap32(value));
}

TEST_F(SysImgSketch, PicturesThatDisagreeWithTheirRecordAreNotDecoded) {
    const auto png = encodePng(cv::Mat(6, 5, CV_8UC4, cv::Scalar(1, 2, 3, 4)));
    auto wide = png;  // IHDR width at 16, height at 20, bit depth 24, colour type 25
    setBigEndian32(wide, 16, 70000);
    auto unknownColour = png;
    unknownColour[25] = 5;
    auto truncated = png;
    truncated.resize(20);
    struct Case {
        const char* name;
        Bytes record;
    };
    const Case cases[] = {
        {"size mismatch", sketchRecord(5, 7, 4, png)},
        {"16-bit", sketchRecord(5, 6, 2, encodePng(cv::Mat(6, 5, CV_16UC1, cv::Scalar(999))))},
        {"5 bytes a pixel", sketchRecord(5, 6, 5, png)},
        {"unknown colour type", sketchRecord(5, 6, 4, unknownColour)},
        {"70000 wide", sketchRecord(70000 & 0xFFFF, 6, 4, wide)},
        {"cut in the header", sketchRecord(5, 6, 4, truncated)},
        {"not a PNG", sketchRecord(5, 6, 4, Bytes(64, 0x42))},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.name);
        putRecord(false, entry.record);
        try {
            (void)image.getSketchOverlay(false);
            ADD_FAILURE() << "decoded";
        } catch (const std::system_error& error) {
            EXPECT_EQ(error.code(), std::make_error_code(std::errc::invalid_argument));
        }
    }
    putRecord(false, sketchRecord(5, 6, 4, png));
    const auto good = image.getSketchOverlay(false);
    ASSERT_TRUE(good);
    EXPECT_EQ(good->getWidth(), 5);
    EXPECT_EQ(good->getHeight(), 6);
}

// The sysimg_sketch fuzz target's seeds: a record as the adapter writes it, one without picture and one
// whose picture is larger than its record says.
TEST_F(SysImgSketch, FuzzSeedsMatchTheWriter) {
    ASSERT_FALSE(image.addSketchOverlay(sketch(6, 5), false));
    const auto written = record(false);
    auto larger = written;
    write(larger, 8, VEXO::MakeGeometricInfo(3, 5, 4));
    const std::map<std::string, Bytes> seeds{
        {"sketch.bin", written},
        {"bare.bin", sketchRecord(4, 4, 4, {})},
        {"larger_than_record.bin", larger},
    };
    tkv_test::ExpectStoredSeeds("sysimg_sketch", seeds, 4096);
}

}  // namespace
}  // namespace morva::formats::alpha::test

// SysImg empty images and calibration text: loadNOP with and without a visual picture, sizes refused before
// anything changes, rows of several texts merged into the records, and a text the parser refuses.

#include <string>

#include <imagefile/system_image/pixel_data.h>
#include <qvz/calibration_data_parser.h>

#include "sysimg_test_support.h"

namespace morva::formats::alpha::test {
namespace {

span<const unsigned char> bytesOf(const std::string& text) {
    return {reinterpret_cast<const unsigned char*>(text.data()), text.size()};
}

const _geometric_info_t* visualHeader(const SysImg& image) {
    const auto* pixels = image.getVisualpixels();
    return pixels == nullptr ? nullptr : reinterpret_cast<const _geometric_info_t*>(pixels) - 1;
}

TEST(SysImgNop, EmptyImageOfTheSensorsSize) {
    SysImg image;
    ASSERT_FALSE(image.loadNOP({320, 240}, std::nullopt));
    EXPECT_TRUE(image.isImageIR());
    EXPECT_FALSE(image.isImageFusion());
    const auto* ir = image.getGeometricInfo();
    ASSERT_NE(ir, nullptr);
    EXPECT_EQ(ir->imageWidth, 320);
    EXPECT_EQ(ir->imageHeight, 240);
    EXPECT_EQ(ir->pixelSize, 2);
    EXPECT_EQ(ir->lastValidX, 319);
    EXPECT_EQ(ir->lastValidY, 239);
    const auto* signal = reinterpret_cast<const std::uint16_t*>(ir + 1);
    EXPECT_TRUE(std::all_of(signal, signal + 320 * 240, [](std::uint16_t value) { return value == 0; }));
    EXPECT_EQ(image.getBasicImageData()->geometricInfo.imageWidth, 320);
    EXPECT_NE(image.getPaletteData(), nullptr);
    EXPECT_EQ(visualHeader(image), nullptr);

    // A second empty image replaces the first, now with a visual picture and a fusion record.
    ASSERT_FALSE(image.loadNOP({320, 240}, Size{640, 480}));
    EXPECT_TRUE(image.isImageFusion());
    const auto* visual = visualHeader(image);
    ASSERT_NE(visual, nullptr);
    EXPECT_EQ(visual->imageWidth, 640);
    EXPECT_EQ(visual->imageHeight, 480);
    EXPECT_EQ(visual->pixelSize, 3);
    EXPECT_NE(image.getFusionData(), nullptr);
}

TEST(SysImgNop, BadSizesThrowAndChangeNothing) {
    SysImg image;
    const auto frame = simulatorFrame();
    ASSERT_FALSE(image.loadImage(span<const unsigned char>(frame), true));
    const auto before = snapshot(image);
    try {
        (void)image.loadNOP({0, 240}, std::nullopt);
        ADD_FAILURE() << "no exception";
    } catch (const std::invalid_argument& error) {
        EXPECT_STREQ(error.what(), "Size dimensions must be greater than 0");
    }
    try {
        (void)image.loadNOP({320, 240}, Size{70000, 10});
        ADD_FAILURE() << "no exception";
    } catch (const std::invalid_argument& error) {
        EXPECT_STREQ(error.what(), "Size dimensions must not exceed USHRT_MAX (65535)");
    }
    EXPECT_EQ(snapshot(image), before);
}

constexpr const char* kR = ".calib.extRBF.ds120C_weRB_apNOA_fiNOF_le.R";
constexpr const char* kB = ".calib.extRBF.ds120C_weRB_apNOA_fiNOF_le.B";
constexpr const char* kJ1Fallback = ".calib.extRBF.ds120C_we_ap_fiNOF_le.J1";

std::string row(const char* name, double value) {
    return std::string(name) + " double " + std::to_string(value) + "\n";
}

TEST(SysImgCalibration, RowsOfSeveralTextsMergeIntoTheRecords) {
    SysImg image;
    ASSERT_FALSE(image.loadNOP({32, 24}, std::nullopt));
    ASSERT_EQ(image.getFusionData(), nullptr);

    ASSERT_FALSE(
        image.parseCalibrationData(bytesOf(row(kR, 15000.0) + row(kB, 1400.0) + row(kJ1Fallback, 4.0))));
    // Without fusion data the image gets a fusion part made from the rows.
    ASSERT_NE(image.getFusionData(), nullptr);
    ASSERT_FALSE(image.parseCalibrationData(bytesOf(row(kB, 1500.0))));
    const auto* calib = image.getCalibParameters();
    EXPECT_FLOAT_EQ(calib->R, 15000.0f);  // kept from the first text
    EXPECT_FLOAT_EQ(calib->B, 1500.0f);   // the second text's row
    EXPECT_FLOAT_EQ(image.getAdjustParameters()->normGain, 0.25f);
}

TEST(SysImgCalibration, RefusedTextChangesNothing) {
    SysImg image;
    ASSERT_FALSE(image.loadNOP({32, 24}, std::nullopt));
    ASSERT_FALSE(image.parseCalibrationData(bytesOf(row(kR, 15000.0))));
    const auto before = snapshot(image);
    const auto fusionBefore = *image.getFusionData();
    // A text row too short to hold its opening quote.
    EXPECT_EQ(image.parseCalibrationData(bytesOf(row(kR, 1.0) + ".calib.name text")),
              std::make_error_code(std::errc::invalid_argument));
    EXPECT_EQ(snapshot(image), before);
    EXPECT_EQ(std::memcmp(image.getFusionData(), &fusionBefore, sizeof(fusionBefore)), 0);
    // Nor did its rows reach the parser: a later text leaves R as the first one set it.
    ASSERT_FALSE(image.parseCalibrationData(bytesOf(row(kB, 1400.0))));
    EXPECT_FLOAT_EQ(image.getCalibParameters()->R, 15000.0f);
}

}  // namespace
}  // namespace morva::formats::alpha::test

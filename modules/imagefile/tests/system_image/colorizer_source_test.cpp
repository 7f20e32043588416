// A colouriser over a system image: it takes the image's records and pixels through the image's parts, and an
// isotherm set in the image's measurement data colours its look-ups and bands.

#include <imagefile/system_image/colorizer_source.h>

#include <vector>

#include <imagefile/measurement/m_isotherm.h>
#include <imagefile/measurement/measure_data.h>
#include <imagefile/radiometry/image_colorizer.h>
#include <imagefile/system_image/basic_image_data.h>
#include <imagefile/system_image/system_image.h>
#include <imagefile/system_image/system_image_container.h>
#include <vexo/server_resource_tree.h>

#include <measure_geometry_fuzz.h>

#include <gtest/gtest.h>

namespace {

using VEXO::CImageColorizer;

constexpr std::uint16_t kWidth = 32;
constexpr std::uint16_t kHeight = 24;

class ColorizerSourceTest : public ::testing::Test {
protected:
    void SetUp() override {
        CMeasureData::ResetProcessSettings();
        std::vector<std::uint16_t> signals(kWidth * kHeight);
        for (std::size_t i = 0; i < signals.size(); ++i) {
            signals[i] = static_cast<std::uint16_t>(8000 + 11 * i);
        }
        ASSERT_EQ(measure_fuzz::RecallImage(images, kWidth, kHeight, signals), VEXO::RES_OK);
        image = images.GetCurrentSysimg();
    }
    void TearDown() override { CMeasureData::ResetProcessSettings(); }

    VEXO::CServerResourceTree tree;
    CSystemImageContainer images{&tree};
    CSystemImage* image = nullptr;
};

TEST_F(ColorizerSourceTest, GettersAnswerWithTheImagesParts) {
    const CSystemImageColorizerSource source(*image);
    const CBasicImageData* basic = image->GetBasicImageData();
    EXPECT_EQ(source.GetAdjustParameters(), basic->GetAdjustParameters());
    EXPECT_EQ(source.GetPresentParameters(), basic->GetPresentParameters());
    EXPECT_EQ(source.GetDisplayParameters(), basic->GetDisplayParameters());
    const VEXO::ColorizerBlock ir = source.GetIRPixels();
    ASSERT_NE(ir.data, nullptr);
    EXPECT_EQ(ir.data, image->GetPart(SYSIMG_PIXEL_DATA)->GetDataBlockBasePtr());
    EXPECT_EQ(ir.length, sizeof(GEOMETRIC_INFO_T) + 2u * kWidth * kHeight);
    // Parts without a record leave their feature off.
    EXPECT_EQ(source.GetVisualPixels().data, nullptr);
    EXPECT_EQ(source.GetIROverlayPixels().data, nullptr);
    VEXO::ColorizerBlock mask;
    EXPECT_NE(source.GetColorMaskPixels(mask), VEXO::RES_OK);
}

TEST_F(ColorizerSourceTest, AnIsothermOfTheMeasurementDataColoursTheColorizer) {
    const CSystemImageColorizerSource source(*image);
    constexpr std::uint16_t kAbove = 9000;
    // A span over the image's signals, and the overflow the isotherm's band reaches up to.
    CBasicImageData* basic = image->GetBasicImageData();
    basic->GetAdjustParameters()->ipixOverflow = 60000;
    basic->GetPresentParameters()->level = 10000;
    basic->GetPresentParameters()->span = 8000;
    const auto colourOf = [&](std::uint16_t signal) {
        CImageColorizer colorizer(&source, nullptr, 0, COLOR_SPACE_YCBCR601, 0, false);
        YCBCR_T c{};
        EXPECT_EQ(colorizer.ConvertPixel(signal, c), VEXO::RES_OK);
        return std::vector<int>{c.Y, c.Cb, c.Cr};
    };
    const std::vector<int> green = {112, 72, 57};
    const std::vector<int> plain = colourOf(kAbove + 100);
    EXPECT_NE(plain, green);

    bool active = false;
    CMIsotherm* iso = image->GetMeasureData()->GetMIsotherm(1, active);
    ASSERT_NE(iso, nullptr);
    iso->SetActive(true);
    iso->SetIsotherm(MFISO_ABOVE, MFISO_SOLID, MFISO_GREEN, nullptr, kAbove, kAbove - 500, false);
    // The levels given take hold at the isotherm's evaluation.
    const auto* pixels = reinterpret_cast<const unsigned short*>(
        static_cast<const char*>(image->GetPart(SYSIMG_PIXEL_DATA)->GetDataBlockBasePtr()) +
        sizeof(GEOMETRIC_INFO_T));
    CMarkerBaseList* list = image->GetMeasureData()->GetMFuncList();
    iso->PreCalc(basic, basic->GetMeasureConv(), pixels, list);
    iso->FinalCalc(basic->GetMeasureConv(), list);
    EXPECT_EQ(colourOf(kAbove + 100), green);
    EXPECT_NE(colourOf(kAbove - 100), green);
    {
        CImageColorizer colorizer(&source, nullptr, 0, COLOR_SPACE_YCBCR601, 0, false);
        const ISO_DATA_T& band = colorizer.GetIsoData()[0];
        EXPECT_EQ(band.lowLimit, kAbove);
        EXPECT_EQ(band.highLimit, 60000);
        EXPECT_EQ(band.active, 1);
    }
    // Switched off, the isotherm leaves the colours to the palette.
    iso->SetActive(false);
    EXPECT_EQ(colourOf(kAbove + 100), plain);
}

}  // namespace

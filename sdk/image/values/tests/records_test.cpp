#include <image/camera_information.h>
#include <image/file_format.h>
#include <image/fusion_mode.h>
#include <image/fusion_settings.h>
#include <image/image_statistics.h>
#include <image/metadata.h>
#include <image/palette.h>
#include <image/range_parameters.h>

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace morva::image {
namespace {

TEST(FusionModeText, NamesEveryModeAndFlagsOthers) {
    const std::pair<FusionMode, const char*> cases[] = {
        {FusionMode::thermalOnly, "FusionMode::thermalOnly"},
        {FusionMode::visualOnly, "FusionMode::visualOnly"},
        {FusionMode::blending, "FusionMode::blending"},
        {FusionMode::wyr, "FusionMode::wyr"},
        {FusionMode::thermalFusion, "FusionMode::thermalFusion"},
        {FusionMode::pictureInPicture, "FusionMode::pictureInPicture"},
        {FusionMode::colorNightVision, "FusionMode::colorNightVision"},
        {static_cast<FusionMode>(7), "Unknown FusionMode"},
        {static_cast<FusionMode>(-1), "Unknown FusionMode"},
    };
    for (const auto& [mode, text] : cases) {
        std::ostringstream out;
        out << mode;
        EXPECT_EQ(out.str(), text);
    }
}

TEST(PaletteRecord, ComparesEveryField) {
    Palette a;
    a.name = "iron";
    a.colors = {{16, 140, 101}, {235, 130, 121}};
    Palette b = a;
    EXPECT_EQ(a, b);
    b.isothermColor2.cr = 1;
    EXPECT_NE(a, b);
    b = a;
    b.colors.pop_back();
    EXPECT_NE(a, b);
    b = a;
    b.version[2] = 1;
    EXPECT_NE(a, b);
}

}  // namespace
}  // namespace morva::image

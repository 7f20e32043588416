// SysImg fusion and visual image: the fusion modes and settings through a store and reload, the
// picture-in-picture bounds, images without fusion record or visual part, the JPEG of the visual picture
// and the fusion check of a file.

#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>

#include <tkv_testing/temp_folder.h>

#include "fusion_test_support.h"

namespace morva::formats::alpha::test {
namespace {

using image::FusionMode;

struct ModeCase {
    FusionMode mode;
    std::uint8_t useBlending;
    std::uint8_t useLevelSpan;
    std::uint8_t fusionMode;
};

class SysImgFusionMode : public ::testing::TestWithParam<ModeCase> {};

TEST_P(SysImgFusionMode, StoresTheRecordValuesAndReadsBackAfterReload) {
    const auto& c = GetParam();
    auto image = loaded(fusionFrame());
    image->getFusionData()->useBlending = 1;
    image->setFusionMode(c.mode);
    const auto again = reloaded(*image);
    const auto* record = again->getFusionData();
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->useBlending, c.useBlending);
    EXPECT_EQ(record->useLevelSpan, c.useLevelSpan);
    EXPECT_EQ(record->fusionMode, c.fusionMode);
    EXPECT_EQ(again->getFusionMode(), c.mode);
}

INSTANTIATE_TEST_SUITE_P(EveryMode, SysImgFusionMode,
                         ::testing::Values(ModeCase{FusionMode::thermalOnly, 0, 1, 1},
                                           ModeCase{FusionMode::visualOnly, 0, 0, 1},
                                           ModeCase{FusionMode::blending, 1, 1, 1},
                                           ModeCase{FusionMode::wyr, 0, 1, 3},
                                           ModeCase{FusionMode::thermalFusion, 0, 7, 1},
                                           ModeCase{FusionMode::pictureInPicture, 0, 1, 2},
                                           ModeCase{FusionMode::colorNightVision, 0, 1, 4}));

TEST(SysImgFusion, ModeFromStoredValues) {
    struct Case {
        int fusionMode, useLevelSpan, useBlending;
        FusionMode expected;
    };
    const Case cases[] = {
        {0, 7, 1, FusionMode::thermalOnly},
        {1, 0, 1, FusionMode::blending},
        {1, 0, 0, FusionMode::visualOnly},
        {1, 7, 0, FusionMode::thermalFusion},
        {1, 3, 0, FusionMode::thermalOnly},
        {2, 0, 1, FusionMode::pictureInPicture},
        {3, 0, 0, FusionMode::wyr},
        {4, 0, 0, FusionMode::colorNightVision},
        {9, 0, 0, static_cast<FusionMode>(9)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SysImg::fusionModeFromFusionMode(c.fusionMode, c.useLevelSpan, c.useBlending), c.expected)
            << c.fusionMode << " " << c.useLevelSpan << " " << c.useBlending;
    }
}

TEST(SysImgFusion, StoredModeNineReadsBackAsNine) {
    auto image = loaded(fusionFrame());
    image->getFusionData()->fusionMode = 9;
    EXPECT_EQ(reloaded(*image)->getFusionMode(), static_cast<FusionMode>(9));
}

TEST(SysImgFusion, BlendAndWyrAlphaSurviveAReload) {
    auto image = loaded(fusionFrame());
    image->setFusionBlend(0.25f);
    image->setFusionWyrAlpha(42.5f);
    const auto again = reloaded(*image);
    EXPECT_EQ(again->getFusionBlend(), 0.25f);
    EXPECT_EQ(again->getFusionWyrAlpha(), 42.5f);
}

TEST(SysImgFusion, PictureInPictureWithinTheIrImage) {
    auto image = loaded(fusionFrame());
    const Rectangle whole{0, 0, kIrSize.width, kIrSize.height};
    image->setFusionPIP(whole);
    const auto* record = image->getFusionData();
    EXPECT_EQ(record->firstFusionX, 0);
    EXPECT_EQ(record->lastFusionX, kIrSize.width - 1);
    EXPECT_EQ(record->firstFusionY, 0);
    EXPECT_EQ(record->lastFusionY, kIrSize.height - 1);
    const Rectangle inner{3, 2, 10, 7};
    image->setFusionPIP(inner);
    EXPECT_EQ(reloaded(*image)->getFusionPIP(), inner);
}

TEST(SysImgFusion, PictureInPictureOutsideIsRefusedAndNothingStored) {
    constexpr auto kMax = std::numeric_limits<std::int32_t>::max();
    const std::string dimensions = "Fusion PIP dimensions must be greater than 0";
    const std::string bounds = "Fusion PIP rectangle must be inside the image bounds";
    struct Case {
        Rectangle area;
        const std::string& text;
    };
    const Case cases[] = {
        {{0, 0, 0, 10}, dimensions},
        {{0, 0, 10, -1}, dimensions},
        {{1, 0, kIrSize.width, kIrSize.height}, bounds},
        {{0, 1, kIrSize.width, kIrSize.height}, bounds},
        {{-1, 0, 5, 5}, bounds},
        {{0, -1, 5, 5}, bounds},
        // x + width and y + height would wrap in 32 bits.
        {{kMax, 0, kMax, 5}, bounds},
        {{0, kMax, 5, kMax}, bounds},
    };
    auto image = loaded(fusionFrame());
    const Rectangle kept{2, 2, 4, 4};
    image->setFusionPIP(kept);
    for (const auto& c : cases) {
        try {
            image->setFusionPIP(c.area);
            ADD_FAILURE() << c.area << " accepted";
        } catch (const std::invalid_argument& error) {
            EXPECT_EQ(error.what(), c.text) << c.area;
        }
        EXPECT_EQ(image->getFusionPIP(), kept) << c.area;
    }
}

TEST(SysImgFusion, WithoutFusionRecordGettersAreNeutralAndSettersRefuse) {
    for (const auto& image : {loaded(frameWithout(QVZ_TAG_FUSION)), std::make_unique<SysImg>()}) {
        ASSERT_EQ(image->getFusionData(), nullptr);
        EXPECT_EQ(image->getFusionMode(), FusionMode::thermalOnly);
        EXPECT_EQ(image->getFusionBlend(), 0.0f);
        EXPECT_EQ(image->getFusionWyrAlpha(), 0.0f);
        EXPECT_EQ(image->getFusionPIP(), Rectangle{});
        EXPECT_THROW(image->setFusionMode(FusionMode::blending), std::logic_error);
        EXPECT_THROW(image->setFusionBlend(0.5f), std::logic_error);
        EXPECT_THROW(image->setFusionWyrAlpha(1.0f), std::logic_error);
        EXPECT_THROW(image->setFusionPIP(Rectangle{0, 0, 1, 1}), std::logic_error);
    }
}

TEST(SysImgFusion, WithoutVisualPartReadsThermalOnlyWhateverTheRecordHolds) {
    auto image = loaded(frameWithout(QVZ_TAG_VISUAL_PIXELS));
    ASSERT_NE(image->getFusionData(), nullptr);
    image->setFusionMode(FusionMode::blending);
    EXPECT_EQ(image->getFusionMode(), FusionMode::thermalOnly);
    EXPECT_EQ(image->getVisualWidth(), 0);
    EXPECT_EQ(image->getVisualHeight(), 0);
    std::vector<char> jpeg{'x'};
    image->getJpegCompressedVisualPixelData(jpeg);
    EXPECT_EQ(jpeg, std::vector<char>{'x'});
}

TEST(SysImgFusion, VisualSizeAndJpeg) {
    const auto image = loaded(fusionFrame());
    EXPECT_EQ(image->getVisualWidth(), kVisualSize.width);
    EXPECT_EQ(image->getVisualHeight(), kVisualSize.height);
    std::vector<char> jpeg;
    image->getJpegCompressedVisualPixelData(jpeg);
    ASSERT_GT(jpeg.size(), 2u);
    EXPECT_EQ(static_cast<unsigned char>(jpeg[0]), 0xFF);
    EXPECT_EQ(static_cast<unsigned char>(jpeg[1]), 0xD8);
}

TEST(SysImgFusion, FileIsFusionImageWithVisualAndFusionParts) {
    const tkv_test::TempFolder folder;
    const auto write = [&](const char* name, const Bytes& bytes) {
        const auto path = folder.file(name);
        std::FILE* file = std::fopen(path.c_str(), "wb");
        EXPECT_NE(file, nullptr);
        EXPECT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), file), bytes.size());
        std::fclose(file);
        return path;
    };
    EXPECT_TRUE(SysImg::isImageFusion(write("fusion.qvz", fusionFrame())));
    EXPECT_FALSE(SysImg::isImageFusion(write("nofusion.qvz", frameWithout(QVZ_TAG_FUSION))));
    EXPECT_FALSE(SysImg::isImageFusion(write("novisual.qvz", frameWithout(QVZ_TAG_VISUAL_PIXELS))));
    const auto missing = folder.file("missing.qvz");
    try {
        SysImg::isImageFusion(missing);
        ADD_FAILURE() << "missing file accepted";
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(error.what(),
                  "Failed to open the image file: " + missing + " with error code: ERR_CANT_OPEN_FILE_READ");
    }
}

}  // namespace
}  // namespace morva::formats::alpha::test

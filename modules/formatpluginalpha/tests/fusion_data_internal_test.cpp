// The fusion facet: made only for fusion images, its fields through a store and reload, the checks of
// blend, colour mode, level and span, and the visual view over the visual pixels.

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <stdexcept>
#include <system_error>

#include <formats/alpha/fusion_data_internal.h>

#include "fusion_test_support.h"

namespace morva::formats::alpha::test {
namespace {

using filterChain::FrameId;
using filterChain::PixelType;

constexpr FrameId kFrameId{1234, 7};

TEST(FusiondataInternal, MadeOnlyForImagesWithVisualPixelsAndFusionRecord) {
    auto fusion = loaded(fusionFrame());
    const auto facet = FusiondataInternal::create(*fusion, kFrameId);
    ASSERT_TRUE(facet.has_value());
    EXPECT_EQ(facet->getFrameId(), kFrameId);
    for (const auto tag : {QVZ_TAG_FUSION, QVZ_TAG_VISUAL_PIXELS}) {
        auto image = loaded(frameWithout(tag));
        EXPECT_FALSE(FusiondataInternal::create(*image, kFrameId).has_value()) << tag;
    }
    SysImg empty;
    EXPECT_FALSE(FusiondataInternal::create(empty, kFrameId).has_value());
}

// A setter and a getter of one field, with the value written and what it reads back as.
struct FieldCase {
    const char* name;
    std::function<void(Fusiondata&)> set;
    std::function<void(const Fusiondata&)> check;
};

TEST(FusiondataInternal, FieldsSurviveAStoreAndReload) {
    const FieldCase cases[] = {
        {"zoomFactor", [](Fusiondata& f) { f.setZoomFactor(1.5f); },
         [](const Fusiondata& f) { EXPECT_EQ(f.getZoomFactor(), 1.5f); }},
        {"pans",
         [](Fusiondata& f) {
             f.setXpanVal(-32768);
             f.setYpanVal(32767);
         },
         [](const Fusiondata& f) {
             EXPECT_EQ(f.getXpanVal(), -32768);
             EXPECT_EQ(f.getYpanVal(), 32767);
         }},
        {"area",
         [](Fusiondata& f) {
             f.setFirstFusionX(1);
             f.setLastFusionX(30);
             f.setFirstFusionY(2);
             f.setLastFusionY(20);
         },
         [](const Fusiondata& f) {
             EXPECT_EQ(f.getFusionPictureInPictureArea(), (Rectangle{1, 2, 30, 19}));
             EXPECT_EQ(f.getLastFusionX(), 30);
             EXPECT_EQ(f.getFirstFusionY(), 2);
         }},
        {"colorMode", [](Fusiondata& f) { f.setColorMode(image::ColorMode::grayscale); },
         [](const Fusiondata& f) { EXPECT_EQ(f.getColorMode(), image::ColorMode::grayscale); }},
        {"rotateDeg", [](Fusiondata& f) { f.setRotateDeg(-2.5f); },
         [](const Fusiondata& f) { EXPECT_EQ(f.getRotateDeg(), -2.5f); }},
        {"blend", [](Fusiondata& f) { f.setBlend(0.75); },
         [](const Fusiondata& f) { EXPECT_EQ(f.getBlend(), 0.75); }},
        {"level and span",
         [](Fusiondata& f) {
             f.setFusionLevel(std::numeric_limits<std::int32_t>::min());
             f.setFusionSpan(std::numeric_limits<std::uint32_t>::max());
         },
         [](const Fusiondata& f) {
             EXPECT_EQ(f.getFusionLevel(), std::numeric_limits<std::int32_t>::min());
             EXPECT_EQ(f.getFusionSpan(), std::numeric_limits<std::uint32_t>::max());
         }},
        {"hcfAlpha", [](Fusiondata& f) { f.setHcfAlpha(55.5f); },
         [](const Fusiondata& f) { EXPECT_EQ(f.getHcfAlpha(), 55.5f); }},
        {"thermalFusion", [](Fusiondata& f) { f.setFusionMode(image::FusionMode::thermalFusion); },
         [](const Fusiondata& f) {
             EXPECT_EQ(f.getFusionMode(), image::FusionMode::thermalFusion);
             EXPECT_EQ(f.getUseLevelSpan(), 7);
             EXPECT_EQ(f.getUseBlending(), 0);
         }},
        {"thermalOnly", [](Fusiondata& f) { f.setFusionMode(image::FusionMode::thermalOnly); },
         [](const Fusiondata& f) { EXPECT_EQ(f.getFusionMode(), image::FusionMode::thermalOnly); }},
        {"useLevelSpan",
         [](Fusiondata& f) {
             f.setFusionMode(image::FusionMode::thermalOnly);
             f.setUseLevelSpan(0);
         },
         [](const Fusiondata& f) { EXPECT_EQ(f.getFusionMode(), image::FusionMode::visualOnly); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto image = loaded(fusionFrame());
        auto facet = FusiondataInternal::create(*image, kFrameId);
        ASSERT_TRUE(facet);
        c.set(*facet);
        c.check(*facet);
        EXPECT_EQ(facet->getFrameId(), kFrameId);
        const auto again = reloaded(*image);
        const auto reread = FusiondataInternal::create(*again, kFrameId);
        ASSERT_TRUE(reread);
        c.check(*reread);
    }
}

TEST(FusiondataInternal, RefusedValuesLeaveTheRecordAsItWas) {
    auto image = loaded(fusionFrame());
    auto facet = FusiondataInternal::create(*image, kFrameId);
    ASSERT_TRUE(facet);
    facet->setBlend(1.0);
    facet->setBlend(0.0);
    const auto before = *image->getFusionData();
    const auto unchanged = [&] {
        EXPECT_EQ(std::memcmp(image->getFusionData(), &before, sizeof(before)), 0);
    };
    for (const double blend : {1.01, -0.01, std::nan("")}) {
        try {
            facet->setBlend(blend);
            ADD_FAILURE() << blend << " accepted";
        } catch (const std::invalid_argument& error) {
            EXPECT_STREQ(error.what(), "Fusion blending must be in range [0.0, 1.0]");
        }
        unchanged();
    }
    try {
        facet->setFusionLevel(4294967301L);
        ADD_FAILURE() << "level accepted";
    } catch (const std::invalid_argument& error) {
        EXPECT_STREQ(error.what(), "Value out of range for fusionLevel");
    }
    try {
        facet->setFusionSpan(1UL << 32);
        ADD_FAILURE() << "span accepted";
    } catch (const std::invalid_argument& error) {
        EXPECT_STREQ(error.what(), "Value out of range for fusionSpan");
    }
    EXPECT_THROW(facet->setFusionLevel(std::numeric_limits<std::int32_t>::max() + 1L), std::invalid_argument);
    try {
        facet->setColorMode(static_cast<image::ColorMode>(2));
        ADD_FAILURE() << "colour mode accepted";
    } catch (const std::invalid_argument& error) {
        EXPECT_STREQ(error.what(), "Unknown ColorMode");
    }
    EXPECT_THROW(facet->setFusionPictureInPictureArea(Rectangle{0, 0, kIrSize.width + 1, 1}),
                 std::invalid_argument);
    unchanged();
    facet->setFusionPictureInPictureArea(Rectangle{0, 0, kIrSize.width, 1});
    image->getFusionData()->colorMode = 2;
    try {
        static_cast<void>(facet->getColorMode());
        ADD_FAILURE() << "stored colour mode 2 read";
    } catch (const std::logic_error& error) {
        EXPECT_STREQ(error.what(), "Invalid ColorMode in image");
    }
}

TEST(FusiondataInternal, VisualViewMatchesTheVisualPixels) {
    auto image = loaded(fusionFrame());
    auto facet = FusiondataInternal::create(*image, kFrameId);
    ASSERT_TRUE(facet);
    const auto check = [&](const filterChain::Buffer& view) {
        EXPECT_EQ(view.getWidth(), kVisualSize.width);
        EXPECT_EQ(view.getHeight(), kVisualSize.height);
        EXPECT_EQ(view.getStride(), kVisualSize.width * 3);
        EXPECT_EQ(view.getPixelType(), PixelType::u8c3);
        EXPECT_EQ(view.getColorSpace(), ColorSpaceType::ycbcrJfif);
        EXPECT_EQ(view.getFrameId(), kFrameId);
        EXPECT_EQ(view.getData(), image->getVisualpixels());
    };
    const Fusiondata& constFacet = *facet;
    check(constFacet.getVisualData());
    const auto span = facet->getVisualData();
    check(span);
    EXPECT_EQ(span.getDataMutable(), image->getVisualpixels());
}

TEST(FusiondataInternal, VisualDataReplacesThePictureAndTakesItsFrameId) {
    auto image = loaded(fusionFrame());
    auto facet = FusiondataInternal::create(*image, kFrameId);
    ASSERT_TRUE(facet);
    const PaddedPixels pixels(20, 10, 3, 5);
    auto view = pixels.view(PixelType::u8c3);
    view.setFrameId({99, 3});
    facet->setVisualData(view);
    EXPECT_EQ(facet->getFrameId(), (FrameId{99, 3}));
    EXPECT_EQ(facet->getVisualWidth(), 20);
    EXPECT_EQ(facet->getVisualHeight(), 10);
    const auto* visual = facet->getVisualPixeldata();
    ASSERT_NE(visual, nullptr);
    EXPECT_EQ(Bytes(visual, visual + 20 * 10 * 3), pixels.packed(3));

    const PaddedPixels wrongType(4, 4, 2, 0);
    auto refused = wrongType.view(PixelType::u16c1);
    refused.setFrameId({100, 4});
    EXPECT_THROW(facet->setVisualData(refused), std::system_error);
    EXPECT_EQ(facet->getFrameId(), (FrameId{100, 4}));
    EXPECT_EQ(facet->getVisualWidth(), 20);
    facet->setFrameId(kFrameId);
    EXPECT_EQ(facet->getFrameId(), kFrameId);
}

}  // namespace
}  // namespace morva::formats::alpha::test

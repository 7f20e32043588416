// SysImg geometry: turns, flips and crops move the buffer's pixel parts and the measurements together, a
// refused transform changes nothing, lines are clamped into the image, and recalculations of several images
// on several threads.

#include <functional>
#include <mutex>
#include <stdexcept>
#include <thread>

#include <imagefile/measurement/m_box.h>
#include <imagefile/measurement/m_line.h>
#include <imagefile/measurement/m_spot.h>
#include <imagefile/measurement/measure_data.h>
#include <imagefile/pixel_transform.h>

#include "sysimg_test_support.h"

namespace morva::formats::alpha::test {
namespace {

constexpr Size kWide{320, 240};
constexpr Size kWideVisual{160, 120};

Bytes wideFrame() {
    qvz::QVZSimulator simulator(true);
    simulator.create(kWide, kWideVisual);
    const auto data = simulator.getQVZData();
    return {data.begin(), data.end()};
}

struct Spot {
    int x = 0;
    int y = 0;
    bool operator==(const Spot&) const = default;
};
struct Box {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const Box&) const = default;
};
struct Line {
    int x1 = 0;
    int y1 = 0;
    int x2 = 0;
    int y2 = 0;
    bool operator==(const Line&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Spot& s) {
    return out << "(" << s.x << ", " << s.y << ")";
}
std::ostream& operator<<(std::ostream& out, const Box& b) {
    return out << "(" << b.x << ", " << b.y << ", " << b.width << " x " << b.height << ")";
}
std::ostream& operator<<(std::ostream& out, const Line& l) {
    return out << "(" << l.x1 << ", " << l.y1 << ")-(" << l.x2 << ", " << l.y2 << ")";
}

CMSpot& spotOf(const SysImg& image) {
    bool active = false;
    return *image.getMeasureData()->GetMSpot(1, active);
}
CMBox& boxOf(const SysImg& image) {
    bool active = false;
    return *image.getMeasureData()->GetMBox(1, active);
}
CMLine& lineOf(const SysImg& image, unsigned id = 1) {
    bool active = false;
    return *image.getMeasureData()->GetMLine(id, active);
}

Spot spotPos(const SysImg& image) {
    Spot s;
    spotOf(image).GetPos(s.x, s.y);
    return s;
}
Box boxPos(const SysImg& image) {
    Box b;
    boxOf(image).GetPos(b.x, b.y, b.width, b.height);
    return b;
}
Line linePos(const SysImg& image, unsigned id = 1) {
    Line l;
    unsigned cursor = 0;
    lineOf(image, id).GetPos(l.x1, l.y1, l.x2, l.y2, cursor);
    return l;
}

// Width and height of the buffer's first part of a main tag, and its sub tag.
struct TagGeometry {
    int width = 0;
    int height = 0;
    int subTag = -1;
    bool operator==(const TagGeometry&) const = default;
};
std::ostream& operator<<(std::ostream& out, const TagGeometry& g) {
    return out << g.width << " x " << g.height << " sub " << g.subTag;
}

TagGeometry tagGeometry(const SysImg& image, int tag) {
    VEXO::CResourceValue* value = nullptr;
    std::uint16_t subTag = 0;
    const auto bytes = tagBytes(image.getImageBuffer(), tag);
    if (bytes.size() < sizeof(_geometric_info_t) ||
        image.getImageBuffer().GetPartValue(static_cast<QVZ_TAG_MAIN_T>(tag), value, &subTag) !=
            VEXO::RES_OK) {
        return {};
    }
    const auto header = read<_geometric_info_t>(bytes, 0);
    return {header.imageWidth, header.imageHeight, subTag};
}

// Placed, or already there.
bool placed(VEXO::RESULT result) {
    return result == VEXO::RES_OK || result == VEXO::ERR_NO_CHANGE;
}

std::uint16_t irPixel(const SysImg& image, int x, int y) {
    const auto* header = image.getGeometricInfo();
    const auto* pixels = reinterpret_cast<const std::uint16_t*>(header + 1);
    return pixels[static_cast<std::size_t>(y) * header->imageWidth + x];
}

// A loaded 320 x 240 image with a spot, a box and a line placed on it.
class SysImgGeometry : public ::testing::Test {
protected:
    void SetUp() override { loadAndPlace(); }

    void loadAndPlace() {
        const auto frame = wideFrame();
        ASSERT_FALSE(image.loadImage(span<const unsigned char>(frame), false));
        ASSERT_NE(image.getMeasureData(), nullptr);
        ASSERT_TRUE(placed(spotOf(image).SetPos(10, 20)));
        ASSERT_TRUE(placed(boxOf(image).SetPos(5, 6, 30, 40)));
        ASSERT_TRUE(placed(lineOf(image).SetPos(10, 20, 90, 20, 0)));
        // Only active measurements follow the image.
        spotOf(image).SetActive(true);
        boxOf(image).SetActive(true);
        lineOf(image).SetActive(true);
        subTags = {tagGeometry(image, 1).subTag, tagGeometry(image, 14).subTag};
    }

    // Everything a refused edit must leave alone.
    struct State {
        ImageSnapshot pixels;
        Bytes bufferIr;
        Bytes bufferVisual;
        unsigned parts = 0;
        Spot spot;
        Box box;
        Line line;
        bool operator==(const State&) const = default;
    };
    State state() const {
        return {snapshot(image),
                tagBytes(image.getImageBuffer(), 1),
                tagBytes(image.getImageBuffer(), 14),
                image.getImageBuffer().GetNumParts(),
                spotPos(image),
                boxPos(image),
                linePos(image)};
    }

    SysImg image;
    std::pair<int, int> subTags;
};

TEST_F(SysImgGeometry, TurnsAndFlipsMovePartsAndMeasurementsTogether) {
    const int w = kWide.width;
    const int h = kWide.height;
    struct Case {
        const char* name;
        std::function<std::error_code(SysImg&)> edit;
        bool turned;
        Spot spot;
        Box box;
        Line line;
    };
    const Case cases[] = {
        {"rotate 90",
         [](SysImg& i) { return i.rotateImage(RotationAngle::degrees90); },
         true,
         {h - 1 - 20, 10},
         {h - 6 - 40, 5, 40, 30},
         {h - 1 - 20, 10, h - 1 - 20, 90}},
        {"rotate 270",
         [](SysImg& i) { return i.rotateImage(RotationAngle::degrees270); },
         true,
         {20, w - 1 - 10},
         {6, w - 5 - 30, 40, 30},
         {20, w - 1 - 10, 20, w - 1 - 90}},
        {"rotate 180",
         [](SysImg& i) { return i.rotateImage(RotationAngle::degrees180); },
         false,
         {w - 1 - 10, h - 1 - 20},
         {w - 5 - 30, h - 6 - 40, 30, 40},
         {w - 1 - 10, h - 1 - 20, w - 1 - 90, h - 1 - 20}},
        {"flip vertical",
         [](SysImg& i) { return i.flipImage(FlipType::vertical); },
         false,
         {w - 1 - 10, 20},
         {w - 5 - 30, 6, 30, 40},
         {w - 1 - 10, 20, w - 1 - 90, 20}},
        {"flip horizontal",
         [](SysImg& i) { return i.flipImage(FlipType::horizontal); },
         false,
         {10, h - 1 - 20},
         {5, h - 6 - 40, 30, 40},
         {10, h - 1 - 20, 90, h - 1 - 20}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        loadAndPlace();
        const auto pixelUnderSpot = irPixel(image, 10, 20);
        ASSERT_FALSE(c.edit(image));
        const int width = c.turned ? h : w;
        const int height = c.turned ? w : h;
        const int visualWidth = c.turned ? kWideVisual.height : kWideVisual.width;
        const int visualHeight = c.turned ? kWideVisual.width : kWideVisual.height;
        EXPECT_EQ(tagGeometry(image, 1), (TagGeometry{width, height, subTags.first}));
        EXPECT_EQ(tagGeometry(image, 14), (TagGeometry{visualWidth, visualHeight, subTags.second}));
        ASSERT_NE(image.getGeometricInfo(), nullptr);
        EXPECT_EQ(image.getGeometricInfo()->imageWidth, width);
        EXPECT_EQ(image.getGeometricInfo()->imageHeight, height);
        const auto rect = image.getCurrentImageRect(false);
        EXPECT_EQ(rect.right, width - 1);
        EXPECT_EQ(rect.bottom, height - 1);
        EXPECT_EQ(spotPos(image), c.spot);
        EXPECT_EQ(boxPos(image), c.box);
        EXPECT_EQ(linePos(image), c.line);
        EXPECT_EQ(irPixel(image, c.spot.x, c.spot.y), pixelUnderSpot);
    }
}

TEST_F(SysImgGeometry, CropKeepsTheWindowAndRefusesBadValues) {
    ASSERT_TRUE(placed(spotOf(image).SetPos(100, 80)));
    ASSERT_TRUE(placed(boxOf(image).SetPos(90, 70, 20, 10)));
    ASSERT_TRUE(placed(lineOf(image).SetPos(100, 80, 200, 80, 0)));

    const auto before = state();
    EXPECT_EQ(image.cropImage(1, 1, 0, 0), make_error_code(RES_CROP_NOTHING_TO_DO));
    EXPECT_EQ(image.cropImage(2, 2, 0.6, 0), make_error_code(VEXO::ERR_UNSUPPORTED));
    EXPECT_EQ(image.cropImage(0.5, 2, 0, 0), make_error_code(VEXO::ERR_UNSUPPORTED));
    EXPECT_EQ(state(), before);

    const auto pixelUnderSpot = irPixel(image, 100, 80);
    ASSERT_FALSE(image.cropImage(2, 2, 0, 0));
    EXPECT_EQ(tagGeometry(image, 1), (TagGeometry{160, 120, subTags.first}));
    EXPECT_EQ(tagGeometry(image, 14), (TagGeometry{80, 60, subTags.second}));
    EXPECT_EQ(image.getGeometricInfo()->imageWidth, 160);
    // The window starts at (80, 60).
    EXPECT_EQ(spotPos(image), (Spot{20, 20}));
    EXPECT_EQ(boxPos(image), (Box{10, 10, 20, 10}));
    EXPECT_EQ(linePos(image), (Line{20, 20, 120, 20}));
    EXPECT_EQ(irPixel(image, 20, 20), pixelUnderSpot);
}

TEST_F(SysImgGeometry, RefusedPartLeavesEveryPartAndTheImage) {
    // A part that follows the geometry but holds no pixel block: every transform refuses it.
    const char junk[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    ASSERT_EQ(image.getImageBuffer().AddPart(static_cast<QVZ_TAG_MAIN_T>(47), 0, junk, sizeof(junk), 100,
                                             VEXO::CResourceValue::COPY_OWN),
              VEXO::RES_OK);
    const auto before = state();
    EXPECT_TRUE(image.rotateImage(RotationAngle::degrees90));
    EXPECT_EQ(state(), before);
    EXPECT_TRUE(image.rotateImage(RotationAngle::degrees180));
    EXPECT_EQ(state(), before);
    EXPECT_TRUE(image.flipImage(FlipType::horizontal));
    EXPECT_EQ(state(), before);
    EXPECT_TRUE(image.cropImage(2, 2, 0, 0));
    EXPECT_EQ(state(), before);
    EXPECT_EQ(tagBytes(image.getImageBuffer(), 47), Bytes(junk, junk + sizeof(junk)));
}

TEST_F(SysImgGeometry, MisuseThrowsAndNoneChangesNothing) {
    const auto before = state();
    for (const auto angle : {RotationAngle::degrees0, static_cast<RotationAngle>(4)}) {
        try {
            image.rotateImage(angle);
            ADD_FAILURE() << "no throw";
        } catch (const std::invalid_argument& error) {
            EXPECT_STREQ(error.what(), "Image can only be rotated 90, 180 or 270 degrees");
        }
    }
    EXPECT_THROW(image.flipImage(static_cast<FlipType>(4)), std::invalid_argument);
    EXPECT_FALSE(image.flipImage(FlipType::none));
    EXPECT_EQ(state(), before);
}

TEST_F(SysImgGeometry, LinesAreClampedIntoTheImage) {
    // A frame wider than the image lets the lines reach outside it, as after a shrinking edit.
    VEXO::CVexoRect wide;
    wide.Set(-10, -10, 600, 400);
    ASSERT_EQ(image.getMeasureData()->SetFramebufRect(wide), VEXO::RES_OK);
    ASSERT_TRUE(placed(lineOf(image, 1).SetPos(-5, 10, 400, 10, 0)));
    ASSERT_TRUE(placed(lineOf(image, 2).SetPos(400, 300, 500, 300, 0)));
    lineOf(image, 1).SetActive(true);
    lineOf(image, 2).SetActive(true);
    image.updateMeasureRect();

    image.checkLineMeasurements();
    EXPECT_EQ(linePos(image, 1), (Line{0, 10, 319, 10}));
    EXPECT_TRUE(lineOf(image, 1).IsActive());
    EXPECT_EQ(linePos(image, 2), (Line{319, 239, 319, 239}));
    EXPECT_FALSE(lineOf(image, 2).IsActive());
}

TEST_F(SysImgGeometry, UnstableImageShowsEveryResultAsUnstable) {
    image.getBasicImageData()->distrData.errStatus |= 0x40;
    image.recalcMeasure();
    EXPECT_EQ(spotOf(image).GetMFROverride(), 6);
    EXPECT_EQ(boxOf(image).GetMFROverride(), 6);
    image.getBasicImageData()->distrData.errStatus &= ~0x40;
    image.forceRecalc();
    EXPECT_EQ(boxOf(image).GetMFROverride(), 0);
}

TEST(SysImgRecalcStress, TwoImagesOnSeveralThreads) {
    constexpr int kThreads = 4;
    constexpr int kRounds = 20;
    const auto frame = wideFrame();
    struct Image {
        SysImg sysimg;
        // One user at a time per image; the images themselves recalculate side by side.
        std::mutex user;
        double average = 0;
    };
    Image images[2];
    for (int i = 0; i < 2; ++i) {
        auto& image = images[i];
        ASSERT_FALSE(image.sysimg.loadImage(span<const unsigned char>(frame), true));
        ASSERT_TRUE(placed(boxOf(image.sysimg).SetPos(20 + 100 * i, 20, 50, 50)));
        boxOf(image.sysimg).SetActive(true);
        // A calibration that brings the simulator's signals into range, different for each image.
        image.sysimg.getCalibParameters()->R = 2.0e6f * static_cast<float>(i + 1);
        image.sysimg.recalcMeasure();
        ASSERT_EQ(boxOf(image.sysimg).GetResult(MFR_AVG, image.average, true), MFR_STATE_VALID);
    }
    ASSERT_NE(images[0].average, images[1].average);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&images, t] {
            auto& image = images[t % 2];
            for (int round = 0; round < kRounds; ++round) {
                std::lock_guard lock(image.user);
                image.sysimg.setEmissivity(image.sysimg.getBasicImageData()->objectParams.emissivity);
                double average = 0;
                EXPECT_EQ(boxOf(image.sysimg).GetResult(MFR_AVG, average, true), MFR_STATE_VALID);
                EXPECT_EQ(average, image.average);
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
}

}  // namespace
}  // namespace morva::formats::alpha::test

// The line on an image read from a container: its walk against OpenCV's 8-connected line iterator, its
// profile and statistics against a plain loop over that walk, the bounds of the walk, and the checks of its
// geometry from SetPos, transforms and its nodes.

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <utility>
#include <vector>

#include <opencv2/imgproc.hpp>

#include <imagefile/measurement/m_line.h>
#include <imagefile/measurement/m_polyline_geometry.h>
#include <vexo/opened_node.h>
#include <vexo/resource_path.h>

#include "profile_image_fixture.h"

namespace {

using Pixel = std::pair<int, int>;

std::vector<Pixel> Walk(int x0, int y0, int x1, int y1) {
    std::vector<Pixel> out;
    VEXO::WalkSegment(x0, y0, x1, y1, [&out](int x, int y) {
        out.emplace_back(x, y);
        return true;
    });
    return out;
}

std::vector<Pixel> OpenCvWalk(int x0, int y0, int x1, int y1) {
    // A canvas large enough that the iterator clips nothing.
    const cv::Size size(std::max(x0, x1) + 1, std::max(y0, y1) + 1);
    cv::LineIterator it(size, cv::Point(x0, y0), cv::Point(x1, y1), 8);
    std::vector<Pixel> out;
    for (int i = 0; i < it.count; ++i, ++it) {
        out.emplace_back(it.pos().x, it.pos().y);
    }
    return out;
}

TEST(LineWalk, VisitsThePixelsOfTheIntegerWalk) {
    struct Case {
        int x0, y0, x1, y1;
        std::vector<Pixel> pixels;
    };
    const Case cases[] = {
        {0, 0, 4, 2, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}}},
        {4, 2, 0, 0, {{4, 2}, {3, 2}, {2, 1}, {1, 1}, {0, 0}}},
        {0, 0, 5, 2, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}, {5, 2}}},
        {0, 0, 2, 5, {{0, 0}, {0, 1}, {1, 2}, {1, 3}, {2, 4}, {2, 5}}},
        {0, 0, 3, 3, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
        {3, 3, 3, 3, {{3, 3}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Walk(c.x0, c.y0, c.x1, c.y1), c.pixels)
            << c.x0 << "," << c.y0 << " " << c.x1 << "," << c.y1;
    }
    // Far ends: the walk and the pixel count agree, 32-bit differences included.
    EXPECT_EQ(Walk(-30000, 0, 30000, 1).size(), VEXO::SegmentPixels(-30000, 0, 30000, 1));
    EXPECT_EQ(VEXO::SegmentPixels(-30000, -30000, 30000, 30000), 60001u);
}

TEST(LineWalk, CoversTheSamePixelsAsOpenCvsLineIterator) {
    std::uint32_t state = 99;
    const auto next = [&state](int range) {
        state = state * 1103515245u + 12345u;
        return static_cast<int>((state >> 16) % static_cast<std::uint32_t>(range));
    };
    for (int i = 0; i < 2000; ++i) {
        const int x0 = next(200), y0 = next(150), x1 = next(200), y1 = next(150);
        const std::vector<Pixel> ours = Walk(x0, y0, x1, y1);
        const std::vector<Pixel> theirs = OpenCvWalk(x0, y0, x1, y1);
        ASSERT_EQ(ours.size(), theirs.size()) << x0 << "," << y0 << " " << x1 << "," << y1;
        ASSERT_EQ(ours.front(), Pixel(x0, y0));
        ASSERT_EQ(ours.back(), Pixel(x1, y1));
        EXPECT_EQ(std::set<Pixel>(ours.begin(), ours.end()), std::set<Pixel>(theirs.begin(), theirs.end()))
            << x0 << "," << y0 << " " << x1 << "," << y1;
    }
}

class LineTest : public ProfileImageTest {
protected:
    void SetUp() override {
        ProfileImageTest::SetUp();
        CMLine::SetAllowedCalcMask(0xFFFF);
    }
    void TearDown() override {
        CMLine::SetAllowedCalcMask(0);
        ProfileImageTest::TearDown();
    }
};

TEST_F(LineTest, ProfileAndStatisticsMatchAPlainLoopOverTheWalk) {
    struct Case {
        int x1, y1, x2, y2;
        unsigned cursor;
        bool inImage;
    };
    const Case cases[] = {
        {2, 1, 22, 11, 9, true},   // through the repeated extremes and the undefined pixel
        {0, 0, 20, 10, 5, false},  // starts in column 0, outside the valid area
        {39, 0, 1, 28, 38, true},  // right to left, the longest walk inside
        {5, 29, 30, 2, 0, false},  // starts in the last row
        {7, 7, 7, 7, 0, true},     // one pixel
    };
    unsigned id = 1;
    for (const Case& c : cases) {
        CMLine line(lineFolder, &images, SYSIMG_TYPE_FIRST, nullptr, id++, c.x1, c.y1, c.x2, c.y2,
                    static_cast<int>(c.cursor), basic);
        Evaluate(line);
        const std::string where = std::to_string(c.x1) + "," + std::to_string(c.y1);
        // The plain loop walks OpenCV's pixels: outside the valid area the sample is 0 and not counted.
        const std::vector<Pixel> walk = OpenCvWalk(c.x1, c.y1, c.x2, c.y2);
        std::vector<std::uint16_t> profile;
        int n = 0;
        std::uint16_t max = 0, min = 65535;
        std::size_t maxIndex = 0, minIndex = 0;
        double sum = 0.0;
        double sumT = 0.0;
        for (const Pixel& p : walk) {
            const std::uint16_t v = Valid(p.first, p.second) ? At(p.first, p.second) : 0;
            profile.push_back(v);
            if (v == 0) {
                continue;
            }
            ++n;
            sum += v;
            sumT += conv->ImgToDblTemp(v, nullptr);
            if (v > max) {
                max = v;
                maxIndex = profile.size() - 1;
            }
            if (v < min) {
                min = v;
                minIndex = profile.size() - 1;
            }
        }
        const auto array = line.GetSignalArray();
        ASSERT_EQ(array.size(), static_cast<std::size_t>(kWidth + 1)) << where;
        EXPECT_TRUE(std::equal(profile.begin(), profile.end(), array.begin())) << where;
        EXPECT_EQ(array[profile.size()], 0) << where;
        EXPECT_EQ(line.IsInImage(), c.inImage) << where;
        EXPECT_EQ(line.Stats().Sums().n, n) << where;
        const VEXO::MAreaResults& res = line.Stats().Results();
        EXPECT_EQ(res.maxSignal, max) << where;
        EXPECT_EQ(res.minSignal, min) << where;
        std::uint32_t index = 0;
        ASSERT_TRUE(line.GetMxMnAbsPos(MFR_MAX, index));
        EXPECT_EQ(index, maxIndex) << where;
        ASSERT_TRUE(line.GetMxMnAbsPos(MFR_MIN, index));
        EXPECT_EQ(index, minIndex) << where;
        EXPECT_EQ(res.maxX, walk[maxIndex].first) << where;
        EXPECT_EQ(res.minY, walk[minIndex].second) << where;
        EXPECT_EQ(res.valueSignal, profile[c.cursor]) << where;
        EXPECT_DOUBLE_EQ(res.avgSignal, sum / n) << where;
        // Inside a block of 256 values the temperature is interpolated: close to the exact mean.
        EXPECT_NEAR(static_cast<double>(res.avgTemp), sumT / n, 1.0) << where;
        // The temperature profile covers every element, the end mark included.
        const auto temps = line.GetTempArray();
        for (std::size_t i = 0; i < temps.size(); ++i) {
            ASSERT_DOUBLE_EQ(temps[i], conv->ImgToDblTempNoClip(array[i])) << where << " at " << i;
        }
    }
}

TEST_F(LineTest, AllUndefinedPixelsGiveNoStatistics) {
    for (int x = 1; x <= 10; ++x) {
        At(x, 3) = 0;
    }
    CMLine line(nullptr, &images, SYSIMG_TYPE_FIRST, nullptr, 1, 1, 3, 10, 3, 2, basic);
    Evaluate(line);
    EXPECT_FALSE(line.Stats().Present());
    VEXO::CTemperature t(1.0);
    EXPECT_EQ(line.GetResult(MFR_VALUE, t), MFR_STATE_UNDEF);
    EXPECT_EQ(line.GetResult(MFR_MAX, t), MFR_STATE_UNDEF);
    EXPECT_EQ(static_cast<double>(t), 0.0);
}

TEST_F(LineTest, AClippedMaximumIsReplacedInTheProfileByTheRangeLimit) {
    At(5, 4) = 9000;  // far above the calibrated range
    CMLine line(nullptr, &images, SYSIMG_TYPE_FIRST, nullptr, 1, 1, 4, 10, 4, 0, basic);
    Evaluate(line);
    int clip = 0;
    const long limit = conv->PowToImg(conv->ClipPow(conv->ImgToPow(9000), &clip));
    EXPECT_EQ(line.Stats().Results().maxState, MFR_STATE_OVER);
    EXPECT_EQ(line.GetSignalArray()[4], limit);
    EXPECT_LT(limit, 9000);
}

TEST_F(LineTest, SetPosChecksNewValuesAgainstTheFrame) {
    CMLine line(nullptr, &images, SYSIMG_TYPE_FIRST, nullptr, 1, 1, 1, 21, 1, 0, basic);
    constexpr int K = CMLine::kKeep;
    struct Case {
        int x1, y1, x2, y2;
        unsigned cursor;
        VEXO::RESULT result;
    };
    const Case cases[] = {
        {K, K, K, K, 20, VEXO::RES_OK},
        {K, K, K, K, 21, VEXO::ERR_OUT_OF_RANGE},
        {kWidth, K, K, K, K, VEXO::ERR_OUT_OF_RANGE},
        {-1, K, K, K, K, VEXO::ERR_OUT_OF_RANGE},
        {K, K, K, kHeight, K, VEXO::ERR_OUT_OF_RANGE},
        {K, K, 5, K, K, VEXO::RES_OK},  // shorter: the older cursor 20 stays
        {1, 1, 5, 1, 20, VEXO::ERR_NO_CHANGE},
        {K, K, K, K, 0x80000000u, VEXO::ERR_OUT_OF_RANGE},
    };
    for (const Case& c : cases) {
        int before[4];
        unsigned cursorBefore = 0;
        line.GetPos(before[0], before[1], before[2], before[3], cursorBefore);
        EXPECT_EQ(line.SetPos(c.x1, c.y1, c.x2, c.y2, c.cursor), c.result) << c.x1 << " " << c.cursor;
        if (c.result != VEXO::RES_OK) {
            int after[4];
            unsigned cursorAfter = 0;
            line.GetPos(after[0], after[1], after[2], after[3], cursorAfter);
            EXPECT_TRUE(std::equal(before, before + 4, after) && cursorBefore == cursorAfter);
        }
    }
    int x1, y1, x2, y2;
    unsigned cursor;
    line.GetPos(x1, y1, x2, y2, cursor);
    EXPECT_EQ(x2, 5);
    EXPECT_EQ(cursor, 20u);
    // A cursor beyond the walk reads inside the profile: the end mark or an older value, never past it.
    Evaluate(line);
    EXPECT_LT(cursor, line.GetSignalArraySize());
}

TEST_F(LineTest, TransformsKeepTheLineInTheFrame) {
    CMLine line(nullptr, &images, SYSIMG_TYPE_FIRST, nullptr, 1, 2, 3, 12, 8, 4, basic);
    const auto pos = [&line] {
        int p[4];
        unsigned cursor;
        line.GetPos(p[0], p[1], p[2], p[3], cursor);
        return std::vector<int>{p[0], p[1], p[2], p[3]};
    };
    EXPECT_EQ(line.SetFlip(1), VEXO::RES_OK);
    EXPECT_EQ(pos(), (std::vector<int>{37, 3, 27, 8}));
    EXPECT_EQ(line.SetFlip(3), VEXO::RES_OK);
    EXPECT_EQ(pos(), (std::vector<int>{2, 26, 12, 21}));
    EXPECT_EQ(line.SetFlip(4), VEXO::ERR_UNSUPPORTED);
    EXPECT_EQ(line.SetRotate(90), VEXO::RES_OK);
    EXPECT_EQ(pos(), (std::vector<int>{3, 2, 8, 12}));
    EXPECT_EQ(line.SetRotate(180), VEXO::ERR_UNSUPPORTED);
    VEXO::CVexoRect crop;
    crop.Set(2, 2, 20, 20);
    EXPECT_EQ(line.SetCrop(crop), VEXO::RES_OK);
    EXPECT_EQ(pos(), (std::vector<int>{1, 0, 6, 10}));
    crop.Set(2, 2, 5, 5);
    EXPECT_EQ(line.SetCrop(crop), VEXO::ERR_BAD_OFFSET);
    // A crop from the far left would put the line beyond any frame.
    crop.Set(std::numeric_limits<int>::min(), 0, 100, 100);
    EXPECT_EQ(line.SetCrop(crop), VEXO::ERR_BAD_OFFSET);
    EXPECT_EQ(pos(), (std::vector<int>{1, 0, 6, 10}));
    EXPECT_EQ(line.SetRescaleFactor(2.0, 1, 1), VEXO::RES_OK);
    EXPECT_EQ(pos(), (std::vector<int>{3, 1, 13, 21}));
    // Refused rescales leave the line alone.
    EXPECT_EQ(line.SetRescaleFactor(1e9, 0, 0), VEXO::ERR_OUT_OF_RANGE);
    EXPECT_EQ(line.SetRescaleFactor(std::nan(""), 0, 0), VEXO::ERR_OUT_OF_RANGE);
    EXPECT_EQ(line.SetRescaleFactor(1.0, -10, 0), VEXO::ERR_OUT_OF_RANGE);
    EXPECT_EQ(pos(), (std::vector<int>{3, 1, 13, 21}));
    // A rescale beyond the frame (the record changes its frame afterwards) walks only what the profile holds.
    EXPECT_EQ(line.SetRescaleFactor(100.0, 0, 0), VEXO::RES_OK);
    Evaluate(line);
    EXPECT_FALSE(line.IsInImage());
    EXPECT_EQ(line.GetSignalArraySize(), static_cast<std::uint32_t>(kWidth + 1));
}

// Reads a binary node's bytes.
std::vector<char> NodeBytes(VEXO::CResource* parent, const char* name) {
    VEXO::OpenedNode node;
    VEXO::CResourceValue value;
    char* bytes = nullptr;
    unsigned size = 0;
    if (parent->OpenChild(VEXO::CResourcePath(name), node.out()) != VEXO::RES_OK ||
        node->Get(value) != VEXO::RES_OK ||
        value.GetAsTransparent(&bytes, size, VEXO::CResourceValue::COPY_OWN) != VEXO::RES_OK) {
        return {};
    }
    std::vector<char> out(bytes, bytes + size);
    delete[] bytes;
    return out;
}

TEST_F(LineTest, PublishesTheWholeProfile) {
    CMLine line(lineFolder, &images, SYSIMG_TYPE_FIRST, nullptr, 1, 5, 2, 25, 20, 0, basic);
    VEXO::OpenedNode node;
    ASSERT_EQ(lineFolder->OpenChild(VEXO::CResourcePath("1"), node.out()), VEXO::RES_OK);
    constexpr char kNoValues[] = "no values";
    EXPECT_EQ(NodeBytes(node.get(), "signalArray"),
              std::vector<char>(kNoValues, kNoValues + sizeof kNoValues));
    Evaluate(line);
    line.CommitResult(false);
    const std::vector<char> signal = NodeBytes(node.get(), "signalArray");
    ASSERT_EQ(signal.size(), line.GetSignalArraySize() * 2u);
    EXPECT_EQ(std::memcmp(signal.data(), line.GetSignalArray().data(), signal.size()), 0);
    const std::vector<char> temps = NodeBytes(node.get(), "tempArray");
    ASSERT_EQ(temps.size(), line.GetTempArraySize() * 8u);
    EXPECT_EQ(std::memcmp(temps.data(), line.GetTempArray().data(), temps.size()), 0);
}

TEST_F(LineTest, GeometryNodesMoveTheLineThroughSetPos) {
    ShapeRecord record;
    record.SetFramebufRect(VEXO::CVexoRect(kWidth, kHeight));
    CMLine line(lineFolder, &images, SYSIMG_TYPE_FIRST, &record, 1, 5, 2, 5, 20, 0, basic);
    record.shape = &line;
    VEXO::OpenedNode node;
    ASSERT_EQ(lineFolder->OpenChild(VEXO::CResourcePath("1"), node.out()), VEXO::RES_OK);
    const auto write = [&node](const char* name, int value) {
        VEXO::OpenedNode child;
        EXPECT_EQ(node->OpenChild(VEXO::CResourcePath(name), child.out()), VEXO::RES_OK) << name;
        return static_cast<VEXO::CServerResource*>(child.get())->Set(VEXO::CResourceValue(value));
    };
    const auto read = [&node](const char* name) {
        VEXO::OpenedNode child;
        VEXO::CResourceValue value;
        EXPECT_EQ(node->OpenChild(VEXO::CResourcePath(name), child.out()), VEXO::RES_OK) << name;
        child->Get(value);
        return value.GetInt();
    };
    // Writing "linePos" of a vertical line moves it sideways.
    EXPECT_EQ(write("linePos", 7), VEXO::RES_OK);
    EXPECT_EQ(read("x1"), 7);
    EXPECT_EQ(read("linePos"), 7);
    EXPECT_EQ(write("x2", 30), VEXO::RES_OK);
    // A sloped line written through "linePos" becomes horizontal.
    EXPECT_EQ(write("linePos", 9), VEXO::RES_OK);
    EXPECT_EQ(read("y1"), 9);
    EXPECT_EQ(read("y2"), 9);
    EXPECT_EQ(write("x1", kWidth + 5), VEXO::ERR_OUT_OF_RANGE);
    EXPECT_EQ(write("curPos", 23), VEXO::RES_OK);
    EXPECT_EQ(write("curPos", 24), VEXO::ERR_OUT_OF_RANGE);
    EXPECT_EQ(read("curPos"), 23);
}

}  // namespace

// The polyline on an image read from a container: its pixel count and walk, its profile and statistics
// against a plain loop over OpenCV's walk of each segment, and the checks that keep far-apart or misplaced
// points out of its geometry.

#include <cmath>
#include <vector>

#include <opencv2/imgproc.hpp>

#include <imagefile/measurement/m_polyline.h>
#include <vexo/opened_node.h>
#include <vexo/resource_path.h>

#include "profile_image_fixture.h"

namespace {

using Point = MF_POLYPT_FUNC_DEF_DATA_T;

class PolylineTest : public ProfileImageTest {};

TEST_F(PolylineTest, ProfileAndStatisticsMatchAPlainLoopOverEverySegment) {
    const std::vector<Point> points = {{2, 1}, {22, 11}, {22, 20}, {5, 25}, {5, 25}, {0, 3}};
    CMPolyLine poly(polyFolder, &images, SYSIMG_TYPE_FIRST, nullptr, 1, points, 7, basic);
    ASSERT_EQ(poly.GetNumPoints(), points.size());
    Evaluate(poly);
    std::vector<std::uint16_t> profile;
    double sum = 0.0;
    int n = 0;
    std::uint16_t max = 0;
    std::size_t maxIndex = 0;
    for (std::size_t i = 1; i < points.size(); ++i) {
        const cv::Size size(kWidth, kHeight);
        cv::LineIterator it(size, cv::Point(points[i - 1].x, points[i - 1].y),
                            cv::Point(points[i].x, points[i].y), 8);
        for (int k = 0; k < it.count; ++k, ++it) {
            const std::uint16_t v = Valid(it.pos().x, it.pos().y) ? At(it.pos().x, it.pos().y) : 0;
            profile.push_back(v);
            if (v != 0) {
                ++n;
                sum += v;
                if (v > max) {
                    max = v;
                    maxIndex = profile.size() - 1;
                }
            }
        }
    }
    ASSERT_EQ(poly.GetPixelCount(), profile.size());
    ASSERT_EQ(poly.GetSignalArraySize(), profile.size());
    EXPECT_TRUE(std::equal(profile.begin(), profile.end(), poly.GetSignalArray().begin()));
    EXPECT_FALSE(poly.IsInImage());  // the last segment ends in column 0
    EXPECT_EQ(poly.Stats().Sums().n, n);
    EXPECT_DOUBLE_EQ(poly.Stats().Results().avgSignal, sum / n);
    std::uint32_t index = 0;
    ASSERT_TRUE(poly.GetMxMnAbsPos(MFR_MAX, index));
    EXPECT_EQ(index, maxIndex);
    EXPECT_EQ(poly.Stats().Results().valueSignal, profile[7]);
}

TEST_F(PolylineTest, InnerPointsAreVisitedTwice) {
    const std::vector<Point> points = {{1, 0}, {5, 0}, {5, 3}};
    CMPolyLine poly(nullptr, &images, SYSIMG_TYPE_FIRST, nullptr, 1, points, 0, basic);
    EXPECT_EQ(poly.GetPixelCount(), 9u);
    Evaluate(poly);
    EXPECT_EQ(poly.GetSignalArray()[4], At(5, 0));
    EXPECT_EQ(poly.GetSignalArray()[5], At(5, 0));
    EXPECT_EQ(poly.SetCurPos(8), VEXO::RES_OK);
    EXPECT_EQ(poly.SetCurPos(9), VEXO::ERR_OUT_OF_RANGE);
    EXPECT_EQ(poly.GetCurPos(), 8u);
}

TEST_F(PolylineTest, RefusesPointListsOutsideTheFrameOrTooLong) {
    const std::vector<Point> good = {{1, 1}, {10, 4}};
    CMPolyLine poly(nullptr, &images, SYSIMG_TYPE_FIRST, nullptr, 1, good, 0, basic);
    const std::vector<std::vector<Point>> refused = {
        {{1, 1}},                                // one point
        {{1, 1}, {kWidth, 1}},                   // right + 1
        {{1, 1}, {1, -1}},                       // above the frame
        {{-30000, -30000}, {30000, 30000}},      // far apart
        std::vector<Point>(70000, Point{1, 1}),  // more points than the file can count
    };
    for (const std::vector<Point>& points : refused) {
        EXPECT_EQ(poly.SetPointsData(points.data(), static_cast<unsigned>(points.size())),
                  VEXO::ERR_BAD_DATA);
        EXPECT_TRUE(std::equal(good.begin(), good.end(), poly.GetPoints().begin()));
    }
    EXPECT_EQ(poly.SetPointsData(nullptr, 2), VEXO::ERR_BAD_DATA);
    // A constructor's far-apart points are refused too: nothing is walked.
    const std::vector<Point> far = {{-30000, 0}, {30000, 0}};
    CMPolyLine wide(nullptr, &images, SYSIMG_TYPE_FIRST, nullptr, 2, far, 0, basic);
    EXPECT_EQ(wide.GetNumPoints(), 0);
    Evaluate(wide);
    EXPECT_EQ(wide.GetSignalArraySize(), 0u);
    EXPECT_FALSE(wide.Stats().Present());
    // Counts and walks use the same wide arithmetic.
    EXPECT_EQ(VEXO::PolylinePixelCount(far), 60001u);
}

TEST_F(PolylineTest, ThePointsNodeChecksAWrittenBlock) {
    ShapeRecord record;
    record.SetFramebufRect(VEXO::CVexoRect(kWidth, kHeight));
    const std::vector<Point> good = {{1, 1}, {10, 4}};
    CMPolyLine poly(polyFolder, &images, SYSIMG_TYPE_FIRST, &record, 1, good, 0, basic);
    record.shape = &poly;
    VEXO::OpenedNode node;
    ASSERT_EQ(polyFolder->OpenChild(VEXO::CResourcePath("1.points"), node.out()), VEXO::RES_OK);
    auto* points = static_cast<VEXO::CServerResource*>(node.get());
    const auto write = [points](const std::vector<Point>& list) {
        return points->Set(VEXO::CResourceValue(
            reinterpret_cast<const char*>(list.data()), static_cast<unsigned>(list.size() * sizeof(Point)),
            VEXO::CResourceValue::COPY_OWN, VEXO::CResourceValue::HINT_NONE));
    };
    EXPECT_EQ(write({{-30000, 5}, {30000, 5}, {0, 0}}), VEXO::ERR_BAD_DATA);
    EXPECT_EQ(write({{3, 3}, {8, 3}, {8, 9}}), VEXO::RES_OK);
    EXPECT_EQ(poly.GetNumPoints(), 3);
    EXPECT_EQ(poly.GetPixelCount(), 13u);
}

TEST_F(PolylineTest, TransformsKeepThePointsInTheFrame) {
    const std::vector<Point> points = {{2, 3}, {12, 8}, {20, 3}};
    CMPolyLine poly(nullptr, &images, SYSIMG_TYPE_FIRST, nullptr, 1, points, 4, basic);
    const auto at = [&poly](std::size_t i) {
        return std::make_pair<int, int>(poly.GetPoints()[i].x, poly.GetPoints()[i].y);
    };
    EXPECT_EQ(poly.SetFlip(2), VEXO::RES_OK);
    EXPECT_EQ(at(1), std::make_pair(12, 21));
    EXPECT_EQ(poly.SetFlip(5), VEXO::ERR_UNSUPPORTED);
    EXPECT_EQ(poly.SetRotate(-90), VEXO::RES_OK);
    EXPECT_EQ(at(1), std::make_pair(21, 27));
    EXPECT_EQ(poly.SetRotate(180), VEXO::ERR_UNSUPPORTED);
    EXPECT_EQ(poly.SetRescaleFactor(1e6, 0, 0), VEXO::ERR_OUT_OF_RANGE);
    EXPECT_EQ(poly.SetRescaleFactor(0.5, 0, 0), VEXO::RES_OK);
    EXPECT_EQ(at(1), std::make_pair(10, 13));
    EXPECT_EQ(poly.GetCurPos(), 2u);
    VEXO::CVexoRect crop;
    crop.Set(1, 1, 5, 5);
    EXPECT_EQ(poly.SetCrop(crop), VEXO::ERR_BAD_OFFSET);
    EXPECT_EQ(poly.SetDefault(basic), VEXO::RES_OK);
    EXPECT_TRUE(std::equal(points.begin(), points.end(), poly.GetPoints().begin()));
    EXPECT_EQ(poly.GetCurPos(), 4u);
}

}  // namespace

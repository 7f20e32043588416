// The seed corpora of the measurement fuzz targets. measure_geometry: operation sequences that walk a spot
// across the valid area, the border and outside the frame, move it by every transform and from the mirror,
// and set the isotherm's levels both ways. measure_polyline: lines and point lists inside, on the border of
// and outside the frame, the crafted lists (none, one, far-apart, too many and the most points), the nodes,
// the mirror, every transform and copies. measure_result_read: results blocks of spots and areas in both
// byte orders, owners, skipped entries, a header alone and blocks cut short or chained wrongly.
// measure_record_read: records of every shape, of one spot in either
// byte order and of an old version. With TKV_WRITE_FUZZ_SEEDS=1 the test writes them instead.

#include "measurement/measure_settings_scope.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include <imagefile/measurement/m_isotherm.h>
#include <imagefile/measurement/m_line.h>
#include <imagefile/measurement/m_polyline_geometry.h>
#include <imagefile/measurement/m_spot.h>
#include <imagefile/records/measure_record_data.h>

#include <measure_geometry_fuzz.h>
#include <measure_polyline_fuzz.h>
#include <measure_record_fuzz.h>
#include <measure_result_fuzz.h>
#include <tkv_testing/seed_corpus.h>

namespace {

using namespace measure_fuzz;

// Writes operations in the target's encoding.
class Ops {
public:
    Ops& Op(measure_fuzz::Op op) { return U(op, 1); }
    Ops& Op(measure_fuzz::PolyOp op) { return U(op, 1); }
    Ops& U(std::uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) {
            mBytes.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
        }
        return *this;
    }
    Ops& I16(int value) { return U(static_cast<std::uint32_t>(value), 2); }
    Ops& I32(int value) { return U(static_cast<std::uint32_t>(value), 4); }
    Ops& F32(float value) {
        std::uint32_t bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        return U(bits, 4);
    }
    Ops& SetPos16(int x, int y) { return Op(kSetPos16).I16(x).I16(y); }
    Ops& SetPos32(int x, int y) { return Op(kSetPos32).I32(x).I32(y); }
    Ops& Evaluate() { return Op(kEvaluate); }
    Ops& Rotate(int angle) { return Op(kRotate).I32(angle); }
    Ops& Flip(int flip) { return Op(kFlip).I32(flip); }
    Ops& Crop(int left, int top, int right, int bottom) {
        return Op(kCrop).I16(left).I16(top).I16(right).I16(bottom);
    }
    Ops& Rescale(float factor, int dx, int dy) { return Op(kRescale).F32(factor).I32(dx).I32(dy); }
    Ops& Mirror(int x, int y) { return Op(kMirror).I32(x).I32(y); }
    Ops& CalcMask(int spot, int iso) { return Op(kCalcMask).U(spot, 2).U(iso, 2); }
    Ops& Active(int bits) { return Op(kSetActive).U(bits, 1); }
    Ops& Iso(MFIsoType type, int high, int low) {
        return Op(kSetIsotherm).U(type, 1).U(0, 3).I32(high).I32(low);
    }
    Ops& IsoT(MFIsoType type, float high, float low) {
        return Op(kSetIsothermT).U(type, 1).U(MFISO_ATTR_KEEP, 1).U(MFISO_RED, 1).U(1, 1).F32(high).F32(low);
    }
    // The polyline target's operations.
    Ops& Line16(int x1, int y1, int x2, int y2, int cursor) {
        return Op(kLinePos16).I16(x1).I16(y1).I16(x2).I16(y2).I16(cursor);
    }
    Ops& Line32(int x1, int y1, int x2, int y2, int cursor) {
        return Op(kLinePos32).I32(x1).I32(y1).I32(x2).I32(y2).I32(cursor);
    }
    Ops& List(const std::vector<MF_POLYPT_FUNC_DEF_DATA_T>& points) {
        U(static_cast<std::uint32_t>(points.size()), 2);
        for (const MF_POLYPT_FUNC_DEF_DATA_T& p : points) {
            I16(p.x).I16(p.y);
        }
        return *this;
    }
    Ops& Points(PolyOp op, const std::vector<MF_POLYPT_FUNC_DEF_DATA_T>& points) {
        return Op(op).List(points);
    }
    Ops& Crafted(CraftedKind kind, int x, int y) { return Op(kCrafted).U(kind, 1).I16(x).I16(y); }
    Ops& Cursor(std::uint32_t cursor) { return Op(kCursor).U(cursor, 4); }
    Ops& LineNode(int which, int value) { return Op(kLineNode).U(which, 1).I32(value); }
    Ops& PolyRotate(int angle) { return Op(kPolyRotate).I32(angle); }
    Ops& PolyFlip(int flip) { return Op(kPolyFlip).I32(flip); }
    Ops& PolyCrop(int left, int top, int right, int bottom) {
        return Op(kPolyCrop).I32(left).I32(top).I32(right).I32(bottom);
    }
    Ops& PolyRescale(float factor, int dx, int dy) { return Op(kPolyRescale).F32(factor).I32(dx).I32(dy); }
    Ops& PolyEvaluate() { return Op(kPolyEvaluate); }
    Ops& PolyMirror(int x1, int y1, int x2, int y2, int cursor,
                    const std::vector<MF_POLYPT_FUNC_DEF_DATA_T>& points, std::uint32_t polyCursor) {
        return Op(kPolyMirror).I32(x1).I32(y1).I32(x2).I32(y2).I32(cursor).List(points).U(polyCursor, 4);
    }
    Ops& PolyMasks(int line, int poly, int grid) { return Op(kPolyMasks).U(line, 2).U(poly, 2).U(grid, 1); }
    const std::vector<char>& Bytes() const { return mBytes; }

private:
    std::vector<char> mBytes;
};

TEST(MeasureFuzzSeeds, MeasureGeometryMatchesTheEncoding) {
    std::map<std::string, std::vector<char>> seeds;
    seeds["spot_walk.bin"] = Ops()
                                 .SetPos16(5, 5)
                                 .Evaluate()
                                 .SetPos16(kImageWidth, 10)
                                 .Evaluate()
                                 .SetPos32(CMSpot::kKeep, kImageHeight - 1)
                                 .Evaluate()
                                 .SetPos16(0, 0)
                                 .Evaluate()
                                 .SetPos32(-1, CMSpot::kKeep)
                                 .Evaluate()
                                 .Bytes();
    seeds["transforms.bin"] = Ops()
                                  .SetPos16(10, 7)
                                  .Rotate(90)
                                  .Evaluate()
                                  .Rotate(-90)
                                  .Rotate(180)
                                  .Flip(1)
                                  .Flip(3)
                                  .Flip(7)
                                  .Crop(4, 4, 40, 30)
                                  .Evaluate()
                                  .Rescale(2.0f, 1, 1)
                                  .Evaluate()
                                  .Rescale(1e30f, 0, 0)
                                  .Rescale(0.5f, -100, 0)
                                  .Evaluate()
                                  .Bytes();
    seeds["mirror.bin"] = Ops()
                              .Mirror(20, CMSpot::kKeep)
                              .Evaluate()
                              .Mirror(-1, 5)
                              .Mirror(CMSpot::kKeep, CMSpot::kKeep)
                              .Evaluate()
                              .Op(kCopy)
                              .Bytes();
    seeds["isotherm.bin"] = Ops()
                                .Iso(MFISO_INTERVAL, 10000, 9000)
                                .Evaluate()
                                .IsoT(MFISO_INTERVAL, 300.0f, 320.0f)
                                .Evaluate()
                                .Iso(MFISO_BELOW, CMIsotherm::kKeepSignal, 70000)
                                .IsoT(MFISO_TYPE_KEEP, CMIsotherm::kKeepTemp, 250.0f)
                                .Evaluate()
                                .Bytes();
    seeds["masks_active.bin"] = Ops()
                                    .CalcMask(0, 0)
                                    .Evaluate()
                                    .CalcMask(CMSpot::kValidCalcMask, CMIsotherm::kValidCalcMask)
                                    .Active(3)
                                    .Active(0)
                                    .SetPos16(30, 20)
                                    .Op(kSetDefault)
                                    .Evaluate()
                                    .Bytes();
    tkv_test::ExpectStoredSeeds("measure_geometry", seeds, 1024);
}

TEST(MeasureFuzzSeeds, MeasurePolylineMatchesTheEncoding) {
    constexpr int W = kPolyImageWidth;
    constexpr int H = kPolyImageHeight;
    constexpr int K = CMLine::kKeep;
    std::map<std::string, std::vector<char>> seeds;
    seeds["line_walk.bin"] = Ops()
                                 .Line16(1, 0, W - 1, H - 2, 5)
                                 .PolyEvaluate()
                                 .Line16(0, 0, W - 1, H - 1, 0)  // starts in column 0, ends in the last row
                                 .PolyEvaluate()
                                 .Line16(W, 0, 3, 3, 0)  // right + 1: refused
                                 .Line32(K, K, 7, K, W)  // the cursor beyond the walk: refused
                                 .Line32(5, 5, 5, 5, 0)
                                 .PolyEvaluate()
                                 .Line32(-30000, 0, 30000, 0, 0)
                                 .Bytes();
    seeds["points.bin"] =
        Ops()
            .Points(kPoints, {{1, 0}, {W - 1, 0}, {W - 1, H - 2}, {1, H - 2}, {1, 0}})
            .Cursor(3)
            .PolyEvaluate()
            .Points(kPoints, {{0, 5}, {5, 5}, {5, 5}, {0, H - 1}})  // outside the valid area
            .Cursor(1000)
            .PolyEvaluate()
            .Points(kPoints, {{1, 1}, {W, 1}})
            .Points(kPoints, {{1, 1}, {1, -1}})
            .Points(kPointsNode, {{2, 3}, {9, 3}, {9, 11}})
            .Points(kPointsNode, {{-30000, 5}, {30000, 5}})
            .PolyEvaluate()
            .Bytes();
    seeds["crafted.bin"] = Ops()
                               .Crafted(kNoPoints, 0, 0)
                               .Crafted(kOnePoint, 3, 3)
                               .Crafted(kFarApart, 5, 5)
                               .Crafted(kTooMany, 4, 6)
                               .PolyEvaluate()
                               .Crafted(kMostPoints, 0, 0)
                               .Cursor(static_cast<std::uint32_t>(VEXO::kMaxPolylinePixels))
                               .PolyEvaluate()
                               .Bytes();
    seeds["nodes.bin"] = Ops()
                             .LineNode(0, 4)
                             .LineNode(1, 7)
                             .LineNode(2, W)  // beyond the valid area: refused
                             .LineNode(3, -1)
                             .LineNode(4, 3)
                             .LineNode(5, 9)
                             .PolyEvaluate()
                             .Cursor(2)
                             .Cursor(0xFFFFFFFFu)
                             .PolyEvaluate()
                             .Bytes();
    seeds["transforms.bin"] = Ops()
                                  .PolyRotate(90)
                                  .PolyEvaluate()
                                  .PolyRotate(-90)
                                  .PolyRotate(180)
                                  .PolyFlip(1)
                                  .PolyFlip(3)
                                  .PolyFlip(7)
                                  .PolyCrop(1, 1, 25, 22)
                                  .PolyEvaluate()
                                  .PolyCrop(-5, -5, 1000, 1000)
                                  .PolyCrop(std::numeric_limits<int>::min(), 0, 100, 100)
                                  .PolyRescale(2.0f, 1, 1)
                                  .PolyEvaluate()
                                  .PolyRescale(1e30f, 0, 0)
                                  .PolyRescale(std::numeric_limits<float>::quiet_NaN(), 0, 0)
                                  .PolyRescale(0.5f, -100, 0)
                                  .PolyRescale(1000.0f, 0, 0)
                                  .PolyEvaluate()
                                  .Bytes();
    seeds["mirror_copy.bin"] = Ops()
                                   .PolyMirror(2, 2, 9, 20, 4, {{1, 1}, {30, 20}, {4, 4}}, 7)
                                   .PolyEvaluate()
                                   .PolyMirror(-1, 2, 9, 20, 4, {{-30000, 0}, {30000, 0}}, 1 << 30)
                                   .Op(kPolyCopy)
                                   .PolyMasks(0xFFFF, 0xFFFF, 1)
                                   .PolyEvaluate()
                                   .PolyMasks(0, 0, 0)
                                   .Op(kPolyDefault)
                                   .Op(kPolyCopy)
                                   .Bytes();
    // Found by fuzzing: copies evaluated under odd masks with the grid, and a rescale by a subnormal factor
    // that moves every point to column 128, outside the frame.
    seeds["found_copy_grid.bin"] = Ops()
                                       .PolyEvaluate()
                                       .Op(kPolyCopy)
                                       .Op(kPolyDefault)
                                       .PolyMasks(0xBDBD, 0x3D3D, 0x3D)
                                       .Op(kPolyCopy)
                                       .Op(kPolyCopy)
                                       .PolyEvaluate()
                                       .Bytes();
    seeds["found_rescale_tiny.bin"] = Ops()
                                          .Op(kPolyRescale)
                                          .U(0x3100, 4)
                                          .I32(128)
                                          .I32(0)
                                          .PolyEvaluate()
                                          .Op(kPolyDefault)
                                          .PolyEvaluate()
                                          .Bytes();
    tkv_test::ExpectStoredSeeds("measure_polyline", seeds, 1024);
}

TEST(MeasureFuzzSeeds, MeasureResultReadMatchesTheEncoding) {
    using Fields = std::vector<std::pair<int, std::uint32_t>>;
    const Fields spot = {{32, 0x43960000}, {32, 9100}, {32, 1}, {16, 9100}, {16, 0}};
    const Fields area = {{32, 0x43960000}, {32, 0},          {32, 0},    {32, 0x43A00000}, {32, 9500},
                         {32, 1},          {32, 0x43800000}, {32, 9000}, {32, 2},          {16, 7},
                         {16, 5},          {16, 1},          {16, 0},    {32, 0x43900000}, {32, 9200},
                         {32, 1},          {32, 0x40000000}, {32, 40},   {32, 6},          {32, 0x43910000},
                         {32, 9210},       {32, 9},          {16, 12},   {16, 9300},       {32, 1}};
    const std::vector<ResultEntry> mixed = {
        {MFUNC_SPOT, 7, spot},
        {MFUNC_BOX, 1, area},
        {MFUNC_CIRCLE, 2, area, 0x100, MFUNC_BOX, 1},
        {MFUNC_FREEFORM_BOX, 3, area, 0x100, MFUNC_FREEFORM_BOX, 1},
        {MFUNC_SPOT, 8, spot, 0x1FF, MFUNC_SPOT, 7},
    };
    const std::vector<ResultEntry> skipped = {
        {MFUNC_SPOT, 1, spot, 0x200},
        {MFUNC_SPOT, 2, spot, 0x100, MFUNC_SPOT, 9},
        {MFUNC_ISOTHERM, 1, {{32, 0}, {32, 0}, {32, 1}, {32, 0}, {32, 0}, {32, 1}}, 0x103},
        {MFUNC_DIFF, 1, {{32, 0x41200000}, {32, 1}}},
        {20, 1, spot},
        {MFUNC_SPOT, 3, spot},
        {MFUNC_SPOT, 4, spot},
        {MFUNC_SPOT, 5, spot},
        {MFUNC_SPOT, 6, spot},
        {MFUNC_LINE, 1, {{32, 0x7FC00000}, {32, 0}, {32, 1}}},  // a short area, not a number
    };
    std::map<std::string, std::vector<char>> seeds;
    seeds["mixed.bin"] = ResultBlock(mixed);
    seeds["mixed_other_order.bin"] = ResultBlock(mixed, true);
    seeds["skipped.bin"] = ResultBlock(skipped);
    seeds["header_only.bin"] = ResultBlock({});
    const std::vector<char> whole = ResultBlock(mixed);
    seeds["cut.bin"] = std::vector<char>(whole.begin(), whole.end() - 3);
    std::vector<char> chained = ResultBlock(mixed);
    chained[12] = 20;  // the first entry's size inside its header
    seeds["bad_chain.bin"] = chained;
    tkv_test::ExpectStoredSeeds("measure_result_read", seeds, 1024);
}

TEST(MeasureFuzzSeeds, MeasureRecordReadMatchesTheEncoding) {
    const measure_test::MeasureSettingsScope settings;  // the sample sets function counts
    constexpr std::uint16_t kVersion = records::kMeasureRecordVersion;
    std::map<std::string, std::vector<char>> seeds;
    seeds["all_shapes.bin"] = SampleRecordInput(kSampleAllShapes, kVersion, false);
    seeds["spot.bin"] = SampleRecordInput(kSampleSpot, kVersion, false);
    seeds["spot_swapped.bin"] = SampleRecordInput(kSampleSpot, kVersion, true);
    seeds["spot_old_version.bin"] = SampleRecordInput(kSampleSpot, 0x0101, false);
    seeds["spot_other_major.bin"] = SampleRecordInput(kSampleSpot, 0x0205, false);
    tkv_test::ExpectStoredSeeds("measure_record_read", seeds, 4096);
}

}  // namespace

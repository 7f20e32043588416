// The seed corpus of the measure_geometry fuzz target: operation sequences that walk a spot across the valid
// area, the border and outside the frame, move it by every transform and from the mirror, and set the
// isotherm's levels both ways. With TKV_WRITE_FUZZ_SEEDS=1 the test writes them instead.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <imagefile/measurement/m_isotherm.h>
#include <imagefile/measurement/m_spot.h>

#include <measure_geometry_fuzz.h>
#include <tkv_testing/seed_corpus.h>

namespace {

using namespace measure_fuzz;

// Writes operations in the target's encoding.
class Ops {
public:
    Ops& Op(measure_fuzz::Op op) { return U(op, 1); }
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

}  // namespace

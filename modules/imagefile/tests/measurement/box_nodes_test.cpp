// The box's nodes (creation order, coordinates with their refusals) and its power and dimension results
// against a plain computation over the pixels.

#include <cmath>
#include <numbers>

#include <imagefile/measurement/m_box_power.h>
#include <imagefile/measurement/measure_correction.h>

#include "box_fixture.h"

namespace {

using box_test::kHeight;
using box_test::kWidth;
using VEXO::CResourceValue;

using func_tree::ChildNames;

class BoxNodesTest : public box_test::BoxFixture {};

TEST_F(BoxNodesTest, NodesAreCreatedInTheirOrder) {
    CMBox box(folder, &images, SYSIMG_TYPE_FIRST, nullptr, 1, 2, 3, 4, 5, basic);
    const std::vector<std::string> expected = {"x",
                                               "y",
                                               "width",
                                               "height",
                                               "active",
                                               "rawActive",
                                               "emissivity",
                                               "objectDistance",
                                               "ambTemp",
                                               "parMask",
                                               "calcMask",
                                               "label",
                                               "prioRes",
                                               "isReference",
                                               "referenceType",
                                               "referenceTemp",
                                               "usesGrid",
                                               "preCalc",
                                               "finalCalc",
                                               "commitResult",
                                               "maxValid",
                                               "maxT",
                                               "maxS",
                                               "maxX",
                                               "maxY",
                                               "maxAggregate",
                                               "minValid",
                                               "minT",
                                               "minS",
                                               "minX",
                                               "minY",
                                               "minAggregate",
                                               "avgValid",
                                               "avgT",
                                               "avgS",
                                               "sdevValid",
                                               "sdevT",
                                               "sdevS",
                                               "medianValid",
                                               "medianT",
                                               "medianS",
                                               "rawValid",
                                               "rawS",
                                               "isoValid",
                                               "isoCoverage",
                                               "powerValid",
                                               "powerLossValid",
                                               "power",
                                               "powerLoss",
                                               "dimArea",
                                               "dimWidth",
                                               "dimHeight",
                                               "dimValid",
                                               "freeFormMask",
                                               "freeFormState",
                                               "freeFormCmd",
                                               "freeFormAutoResize",
                                               "referenceTempDelta",
                                               "minRect"};
    EXPECT_EQ(ChildNames(box.GetNode()), expected);
    EXPECT_NE(box.AreaNodeHandle(CMArea::kPower), nullptr);
    EXPECT_EQ(box.AreaNodeHandle(CMArea::kDimRadius), nullptr);

    // An embedded box has its definition nodes only; a box over an existing node binds to its results.
    box_test::TestRecord record;
    CMBox embedded(folder, &images, SYSIMG_TYPE_FIRST, &record, 2, 2, 3, 4, 5, basic);
    const std::vector<std::string> names = ChildNames(embedded.GetNode());
    ASSERT_EQ(names.size(), 17u);
    EXPECT_EQ(names.back(), "usesGrid");
    CMBox again(folder, &images, SYSIMG_TYPE_FIRST, nullptr, 1, 0, 0, 1, 1, basic);
    EXPECT_EQ(again.AreaNodeHandle(CMArea::kPower), box.AreaNodeHandle(CMArea::kPower));
    EXPECT_EQ(ChildNames(box.GetNode()).size(), expected.size());
}

TEST_F(BoxNodesTest, CoordinateNodesGoThroughSetPos) {
    box_test::TestRecord record;
    CMBox box(folder, &images, SYSIMG_TYPE_FIRST, &record, 1, 10, 5, 3, 2, basic);
    record.funcs = {&box};
    struct Case {
        const char* node;
        int value;
        VEXO::RESULT result;
        int x, y, w, h;
    };
    const Case cases[] = {
        {"x", 10, VEXO::RES_OK, 10, 5, 3, 2},                    // no change is no failure
        {"x", 4, VEXO::RES_OK, 4, 5, 3, 2},                      // moves, size kept
        {"y", kHeight - 2, VEXO::RES_OK, 4, kHeight - 2, 3, 2},  // bottom on the frame's last row
        {"height", 3, VEXO::ERR_OUT_OF_RANGE, 4, kHeight - 2, 3, 2},
        {"x", kWidth - 2, VEXO::ERR_OUT_OF_RANGE, 4, kHeight - 2, 3, 2},  // right one past the frame
        {"width", 0, VEXO::ERR_OUT_OF_RANGE, 4, kHeight - 2, 3, 2},
        {"width", kWidth - 4, VEXO::RES_OK, 4, kHeight - 2, kWidth - 4, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.node) + "=" + std::to_string(c.value));
        EXPECT_EQ(Write(std::string(".box.1.") + c.node, CResourceValue(c.value)), c.result);
        int pos[4] = {};
        box.GetPos(pos[0], pos[1], pos[2], pos[3]);
        EXPECT_EQ(pos[0], c.x);
        EXPECT_EQ(pos[1], c.y);
        EXPECT_EQ(pos[2], c.w);
        EXPECT_EQ(pos[3], c.h);
        const char* names[] = {"x", "y", "width", "height"};
        for (int i = 0; i < 4; ++i) {
            CResourceValue value;
            ASSERT_EQ(Read(std::string(".box.1.") + names[i], value), VEXO::RES_OK);
            EXPECT_EQ(value.GetInt(), pos[i]) << names[i];
        }
    }
    EXPECT_GE(record.updates, 4);
    // A box that left the record is not found any more.
    record.funcs.clear();
    EXPECT_EQ(Write(".box.1.x", CResourceValue(3)), VEXO::ERR_NOT_FOUND);
    CResourceValue value;
    EXPECT_EQ(Read(".box.1.width", value), VEXO::ERR_NOT_FOUND);
}

TEST_F(BoxNodesTest, PowerMatchesAPlainSumOverThePixels) {
    CMBox box(folder, &images, SYSIMG_TYPE_FIRST, nullptr, 1, 0, 6, 12, 9, basic);
    ASSERT_NE(box.GetCalcMask() & CMBox::kPowerBits, 0);
    // An ambient temperature inside the signals' range, so both sums get pixels.
    basic->GetObjectParameters()->ambTemp = static_cast<float>(conv->ImgToDblTemp(10500, nullptr));
    Evaluate(box);
    // Every pixel of the walk, undefined ones too, in float as the cameras sum.
    const float ta = basic->GetObjectParameters()->ambTemp;
    const float ta4 = ta * ta * ta * ta;
    float p1 = 0, n1 = 0, p4 = 0, n4 = 0;
    for (int y = 6; y <= 14; ++y) {
        for (int x = 1; x <= 11; ++x) {
            const auto t = static_cast<float>(conv->ImgToDblTemp(Signal(x, y), nullptr));
            const float t4 = t * t * t * t;
            (t - ta > 0 ? p1 : n1) += t - ta;
            (t4 - ta4 > 0 ? p4 : n4) += t4 - ta4;
        }
    }
    ASSERT_GT(p1, 0.0f);
    ASSERT_LT(n1, 0.0f);
    const double ifov = std::tan(45.0f / kWidth * std::numbers::pi / 180.0);
    const double area = (2.0 * ifov) * (2.0 * ifov);
    const double k = area * 5.0;
    const double r = area * 0.9 * 5.76e-8;
    double power = 0.0;
    double loss = 0.0;
    EXPECT_EQ(box.GetResult(MFR_POWER, power, false), MFR_STATE_OUTSIDE);  // column 0 lies outside
    box.GetResult(MFR_POWERLOSS, loss, false);
    EXPECT_NEAR(power, k * p1 + r * p4, 1e-4 * std::abs(power));
    EXPECT_NEAR(loss, k * n1 + r * n4, 1e-4 * std::abs(loss));
    EXPECT_LE(loss, 0.0);

    ASSERT_EQ(box.SetPos(1, CMBox::kKeep, CMBox::kKeep, CMBox::kKeep), VEXO::RES_OK);
    Evaluate(box);
    EXPECT_EQ(box.GetResult(MFR_POWER, power, false), MFR_STATE_VALID);
    // The undefined pixel has no temperature in range: no power for a box over it.
    ASSERT_EQ(box.SetPos(CMBox::kKeep, 5, CMBox::kKeep, CMBox::kKeep), VEXO::RES_OK);
    Evaluate(box);
    EXPECT_EQ(box.GetResult(MFR_POWER, power, false), MFR_STATE_UNDEF);
    // Without the power bits there is no power result.
    box.SetCalcMask(static_cast<std::uint16_t>(box.GetCalcMask() & ~CMBox::kPowerBits));
    Evaluate(box);
    EXPECT_EQ(box.GetResult(MFR_POWER, power, false), MFR_STATE_UNDEF);
}

TEST_F(BoxNodesTest, DimensionsNeedADistanceSource) {
    // The lens's pitch: 45 degrees over 640 pixels at 2 m.
    EXPECT_NEAR(VEXO::BoxPixelPitch(45.0f, 640, 2.0f), 0.0025888, 1e-7);
    EXPECT_NEAR(100 * VEXO::BoxPixelPitch(45.0f, 640, 2.0f), 0.25888, 1e-5);
    CMBox box(folder, &images, SYSIMG_TYPE_FIRST, nullptr, 1, 1, 2, 6, 4, basic);
    Evaluate(box);
    const VEXO::MAreaResults& res = box.Stats().Results();
    double value = 0.0;
    if (res.dimFlags == 0) {
        // This image has no scalar distance source: no dimensions.
        EXPECT_EQ(res.dimWidth, -1.0);
        EXPECT_EQ(res.dimArea, -1.0);
        EXPECT_EQ(box.GetResult(MFR_DIM, value, false), MFR_STATE_UNDEF);
    } else {
        const double pitch = VEXO::BoxPixelPitch(45.0f, kWidth, 2.0f);
        EXPECT_NEAR(res.dimWidth, 6 * pitch, 1e-12);
        EXPECT_NEAR(res.dimHeight, 4 * pitch, 1e-12);
        EXPECT_NEAR(res.dimArea, 24 * pitch * pitch, 1e-12);
    }
}

// A component that shifts the extremes it is asked for and widens the rectangle.
class FakeCorrection : public IMeasureCorrection {
public:
    void Init(CSystemImageContainer* container, SYSIMG_TYPE_T /*imageType*/) override {
        if (bound == nullptr) {
            bound = container;
        }
    }
    std::uint16_t PreCalcCompensateRawValue(int x, int y, const unsigned short* pixels) override {
        return static_cast<std::uint16_t>(pixels[y * kWidth + x] + 100);
    }
    void ExtendMeasureArea(VEXO::CVexoRect& rect) const override { rect.Set(0, 0, 1, 1); }
    void AddHolder() override { ++holders; }
    void Release() override { --holders; }

    CSystemImageContainer* bound = nullptr;
    int holders = 0;
};

TEST_F(BoxNodesTest, ACorrectionComponentCompensatesTheExtremes) {
    {
        CMBox plain(folder, &images, SYSIMG_TYPE_FIRST, nullptr, 1, 2, 2, 5, 5, basic);
        VEXO::CVexoRect rect;
        plain.GetMinCalcRect(rect);
        EXPECT_EQ(rect, plain.Rect());
        Evaluate(plain);
        EXPECT_EQ(plain.Stats().Results().compMaxRaw, 0);
    }
    FakeCorrection component;
    RegisterMeasureCorrection(&component);
    {
        CMBox box(folder, &images, SYSIMG_TYPE_FIRST, nullptr, 2, 2, 2, 5, 5, basic);
        EXPECT_EQ(component.bound, &images);
        EXPECT_EQ(component.holders, 1);
        Evaluate(box);
        const VEXO::MAreaResults& res = box.Stats().Results();
        EXPECT_EQ(res.compMaxRaw, res.maxSignal + 100);
        EXPECT_EQ(res.compMinRaw, res.minSignal + 100);
        VEXO::CTemperature t(0.0);
        box.GetResult(MFR_MAX, t);
        EXPECT_NEAR(static_cast<double>(t), conv->ImgToDblTemp(res.maxSignal + 100, nullptr), 1e-9);
        VEXO::CVexoRect rect;
        rect.Set(5, 5, 6, 6);
        box.GetMinCalcRect(rect);
        EXPECT_EQ(rect.right, 1);
        auto copy = box.AllocCopy();
        EXPECT_EQ(component.holders, 2);
    }
    EXPECT_EQ(component.holders, 0);
    RegisterMeasureCorrection(nullptr);
}

}  // namespace

#include <imagefile/measurement/m_isotherm.h>
#include <imagefile/radiometry/measure_conv.h>
#include <limits>

#include "measure_image_fixture.h"

#include <gtest/gtest.h>

namespace {

using VEXO::CMeasureConv;

using measure_image::PlainConv;

constexpr unsigned kAllTypes = 0x1FF;

CMIsotherm Make(MFIsoType type, int high, int low, unsigned id = 1, unsigned allowed = kAllTypes) {
    return CMIsotherm(nullptr, nullptr, SYSIMG_TYPE_FIRST, nullptr, id, type, MFISO_TRANSPARENT,
                      MFISO_COLOR_KEEP, nullptr, high, low, allowed, 308.15f, 303.15f);
}

TEST(Isotherm, NameTablesAndAllowedTypes) {
    Make(MFISO_ABOVE, -1, -1, 1, 0x3);
    EXPECT_EQ(CMIsotherm::StrToType("interval", false), MFISO_TYPE_KEEP);
    EXPECT_EQ(CMIsotherm::StrToType("interval", true), MFISO_INTERVAL);
    EXPECT_EQ(CMIsotherm::StrToType("above", false), MFISO_ABOVE);
    EXPECT_EQ(CMIsotherm::StrToType("Above", true), MFISO_TYPE_KEEP);
    EXPECT_EQ(CMIsotherm::StrToAttr("linked"), MFISO_LINKED);
    EXPECT_EQ(CMIsotherm::StrToAttr("x"), MFISO_ATTR_KEEP);
    EXPECT_EQ(CMIsotherm::StrToColor("ycbcr"), MFISO_YCBCR);
    EXPECT_EQ(CMIsotherm::StrToColor(nullptr), MFISO_COLOR_KEEP);
    EXPECT_STREQ(CMIsotherm::TypeName(9), "unknown");
    EXPECT_STREQ(CMIsotherm::TypeName(-1), "unknown");
    EXPECT_STREQ(CMIsotherm::AttrName(4), "unknown");
    EXPECT_STREQ(CMIsotherm::ColorName(10), "ycbcr");
    EXPECT_STREQ(CMIsotherm::ColorName(11), "unknown");

    // A type that is not allowed is ignored; the other arguments still apply.
    CMIsotherm iso = Make(MFISO_ABOVE, 1000, 900, 1, 0x3);
    EXPECT_TRUE(iso.SetIsotherm(MFISO_INTERVAL, MFISO_SOLID, MFISO_COLOR_KEEP, nullptr,
                                CMIsotherm::kKeepSignal, CMIsotherm::kKeepSignal, false));
    EXPECT_EQ(iso.GetType(), MFISO_ABOVE);
    EXPECT_EQ(iso.GetAttr(), MFISO_SOLID);
}

TEST(Isotherm, DefaultColourFollowsTheId) {
    EXPECT_EQ(Make(MFISO_ABOVE, -1, -1, 1).GetColor(), MFISO_PALETTE1);
    EXPECT_EQ(Make(MFISO_ABOVE, -1, -1, 3).GetColor(), MFISO_RED);
    EXPECT_EQ(Make(MFISO_ABOVE, -1, -1, 10).GetColor(), MFISO_PALETTE);
    const CMIsotherm eleven = Make(MFISO_ABOVE, -1, -1, 11);
    EXPECT_EQ(eleven.GetColor(), MFISO_COLOR_KEEP);
    EXPECT_STREQ(eleven.GetColorString(), "unknown");
}

TEST(Isotherm, SettersReportChanges) {
    CMIsotherm iso = Make(MFISO_ABOVE, 2000, 1000);
    const unsigned before = iso.GetChangedMode();
    EXPECT_FALSE(iso.SetIsotherm(MFISO_TYPE_KEEP, MFISO_ATTR_KEEP, MFISO_COLOR_KEEP, nullptr,
                                 CMIsotherm::kKeepSignal, CMIsotherm::kKeepSignal, false));
    EXPECT_EQ(iso.GetChangedMode(), before);
    const YCBCR_T same{16, 16, 16};
    EXPECT_TRUE(iso.SetIsotherm(MFISO_TYPE_KEEP, MFISO_ATTR_KEEP, MFISO_COLOR_KEEP, &same,
                                CMIsotherm::kKeepSignal, CMIsotherm::kKeepSignal, false));
    EXPECT_NE(iso.GetChangedMode() & CMIsotherm::kChangedColor, 0u);
}

TEST(Isotherm, IntervalLevelsKeepTheirOrder) {
    const CMeasureConv conv = PlainConv();
    struct Case {
        MFIsoType type;
        int expectLow;
    };
    for (const Case c : {Case{MFISO_INTERVAL, 899}, Case{MFISO_ABOVE, 1000}}) {
        CMIsotherm iso = Make(c.type, 2000, 1000);
        iso.RecalcLatchedLimits(const_cast<CMeasureConv*>(&conv));
        iso.CommitResult(false);
        ASSERT_EQ(iso.GetChangedMode() & CMIsotherm::kLevelChanges, 0u);
        iso.SetIsotherm(MFISO_TYPE_KEEP, MFISO_ATTR_KEEP, MFISO_COLOR_KEEP, nullptr, 900,
                        CMIsotherm::kKeepSignal, false);
        CMeasureConv work = conv;
        iso.RecalcLatchedLimits(&work);
        unsigned high = 0, low = 0;
        iso.GetIsoData(&high, &low, nullptr, nullptr, nullptr);
        EXPECT_EQ(high, 900u);
        EXPECT_EQ(static_cast<int>(low), c.expectLow) << c.type;
    }

    // Extreme levels from outside: the other end moves beside them without leaving int.
    for (const int extreme : {std::numeric_limits<int>::min(), std::numeric_limits<int>::max()}) {
        CMIsotherm edge = Make(MFISO_INTERVAL, 2000, 1000);
        const bool high = extreme == std::numeric_limits<int>::min();
        edge.SetIsotherm(MFISO_TYPE_KEEP, MFISO_ATTR_KEEP, MFISO_COLOR_KEEP, nullptr,
                         high ? extreme : CMIsotherm::kKeepSignal, high ? CMIsotherm::kKeepSignal : extreme,
                         false);
    }

    CMIsotherm iso = Make(MFISO_INTERVAL, 2000, 1000);
    iso.SetIsothermT(MFISO_TYPE_KEEP, MFISO_ATTR_KEEP, MFISO_COLOR_KEEP, nullptr, 350.0f, 340.0f, false);
    EXPECT_TRUE(iso.SetIsothermT(MFISO_TYPE_KEEP, MFISO_ATTR_KEEP, MFISO_COLOR_KEEP, nullptr,
                                 CMIsotherm::kKeepTemp, 352.0f, false));
    CMeasureConv work = PlainConv();
    iso.SetLatchMode(MF_LATCH_TEMPERATURE);
    iso.RecalcLatchedLimits(&work);
    VEXO::CTemperature high(0.0);
    iso.GetResult(MFR_MAX, high);
    EXPECT_NEAR(static_cast<double>(high), 352.1, 1e-4);
    // Within 0.08 K of the requested temperature: ignored.
    EXPECT_FALSE(iso.SetIsothermT(MFISO_TYPE_KEEP, MFISO_ATTR_KEEP, MFISO_COLOR_KEEP, nullptr, 352.15f,
                                  CMIsotherm::kKeepTemp, false));
}

TEST(Isotherm, PreCalcConvertsInitialTemperaturesAndLatchesSignals) {
    CMeasureConv conv = PlainConv();
    CMIsotherm iso = Make(MFISO_ABOVE, -1, -1);
    EXPECT_EQ(iso.PreCalc(nullptr, &conv, nullptr, nullptr), 3);
    int high = 0, low = 0;
    EXPECT_EQ(iso.GetResultSignal(MFR_MAX, high), MFR_STATE_VALID);
    EXPECT_EQ(iso.GetResultSignal(MFR_MIN, low), MFR_STATE_VALID);
    EXPECT_EQ(high, conv.TempToImg(308.15));
    EXPECT_EQ(low, conv.TempToImg(303.15));
    double kelvin = 0;
    iso.GetResult(MFR_VALUE, kelvin, true);
    EXPECT_NEAR(kelvin, conv.ImgToDblTemp(high, nullptr), 1e-9);
    iso.CommitResult(false);
    EXPECT_EQ(iso.PreCalc(nullptr, &conv, nullptr, nullptr), 2);
    // A converter initialised again triggers a recalculation.
    conv.Init(conv.AdjPar(), conv.ObjPar(), conv.CalibPar(), nullptr);
    EXPECT_EQ(iso.PreCalc(nullptr, &conv, nullptr, nullptr), 3);
}

TEST(Isotherm, ResultsFollowTheCalcMaskAndOverride) {
    CMeasureConv conv = PlainConv();
    CMIsotherm iso = Make(MFISO_ABOVE, 1500, 1200);
    iso.PreCalc(nullptr, &conv, nullptr, nullptr);
    iso.SetCalcMask(0x4);
    int out = -7;
    EXPECT_EQ(iso.GetResultSignal(MFR_MIN, out), MFR_STATE_UNDEF);
    EXPECT_EQ(out, -7);
    int a = 0, b = 0;
    iso.GetResultSignal(MFR_VALUE, a);
    iso.GetResultSignal(MFR_MAX, b);
    EXPECT_EQ(a, 1500);
    EXPECT_EQ(a, b);
    iso.SetMFROverride(MFR_STATE_APPROX);
    EXPECT_EQ(iso.GetResultSignal(MFR_MAX, a), MFR_STATE_APPROX);
}

TEST(Isotherm, GivesItsDefinitionToTheColouriser) {
    CMeasureConv conv = PlainConv();
    const YCBCR_T own{81, 90, 240};
    CMIsotherm iso(nullptr, nullptr, SYSIMG_TYPE_FIRST, nullptr, 2, MFISO_INTERVAL, MFISO_SOLID, MFISO_YCBCR,
                   &own, 1800, 1200, kAllTypes, 0.0f, 0.0f);
    iso.PreCalc(nullptr, &conv, nullptr, nullptr);
    iso.SetActive(true, nullptr);
    VEXO::ColorizerIsotherm def;
    iso.GetColorizerIsotherm(def);
    EXPECT_EQ(def.type, MFISO_INTERVAL);
    EXPECT_EQ(def.attr, MFISO_SOLID);
    EXPECT_EQ(def.color, MFISO_YCBCR);
    EXPECT_EQ(def.limit1, 1800u);
    EXPECT_EQ(def.limit2, 1200u);
    EXPECT_EQ(def.colorY, 81);
    EXPECT_EQ(def.colorCr, 240);
    EXPECT_TRUE(def.active);
}

}  // namespace

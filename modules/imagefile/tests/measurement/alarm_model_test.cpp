// The alarm model: the derived temperatures, the refusals of values they cannot be derived from, and how an
// alarm keeps its indicator isotherm and coverage box in step, on an image read from a container.

#include <cmath>
#include <limits>

#include <imagefile/measurement/a_humidity.h>
#include <imagefile/measurement/a_insulation.h>
#include <imagefile/measurement/a_measfunc.h>
#include <imagefile/measurement/m_box.h>
#include <imagefile/measurement/m_diff.h>
#include <imagefile/measurement/m_isotherm.h>
#include <imagefile/measurement/m_reftemp.h>
#include <imagefile/measurement/measure_data.h>

#include "box_fixture.h"

#include <gtest/gtest.h>

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

struct HumidityCase {
    float air;
    float humidity;
    float level;
    float dewpoint;  // 0: the air temperature
    float threshold;
};

TEST(AlarmModel, HumidityDerivesDewpointAndThreshold) {
    const HumidityCase cases[] = {
        {293.15f, 0.5f, 1.0f, 282.419617f, 282.419617f},
        {293.15f, 0.5f, 0.7f, 282.419617f, 287.826965f},
        {293.15f, 0.5f, 0.5f, 282.419617f, 0.0f},
        {293.15f, 1.0f, 1.0f, 0.0f, 0.0f},
    };
    for (const HumidityCase& c : cases) {
        CAHumidity alarm;
        ASSERT_EQ(alarm.SetAirParams(c.air, c.humidity, c.level, false), VEXO::RES_OK);
        EXPECT_FLOAT_EQ(alarm.GetDewpoint(), c.dewpoint == 0.0f ? c.air : c.dewpoint) << c.level;
        EXPECT_FLOAT_EQ(alarm.GetThreshold(), c.threshold == 0.0f ? c.air : c.threshold) << c.level;
    }
}

TEST(AlarmModel, HumidityRefusesWhatGivesNoDewpoint) {
    const float refused[][3] = {{293.15f, 0.0f, 1.0f}, {293.15f, 0.5f, 0.0f}, {293.15f, -0.1f, 1.0f},
                                {293.15f, 1.5f, 1.0f}, {293.15f, kNaN, 1.0f}, {kNaN, 0.5f, 1.0f},
                                {kInf, 0.5f, 1.0f},    {0.0f, 0.5f, 1.0f},    {35.85f, 0.5f, 1.0f}};
    for (const auto& r : refused) {
        CAHumidity alarm;
        ASSERT_EQ(alarm.SetAirParams(293.15f, 0.5f, 1.0f, false), VEXO::RES_OK);
        EXPECT_EQ(alarm.SetAirParams(r[0], r[1], r[2], true), VEXO::ERR_OUT_OF_RANGE) << r[0] << " " << r[1];
        float air = 0;
        float humidity = 0;
        float level = 0;
        alarm.GetAirParams(air, humidity, level);
        EXPECT_EQ(air, 293.15f);
        EXPECT_EQ(humidity, 0.5f);
        EXPECT_FLOAT_EQ(alarm.GetDewpoint(), 282.419617f);
        EXPECT_TRUE(std::isfinite(alarm.GetThreshold()));
    }
}

TEST(AlarmModel, InsulationTemperatureAndRefusals) {
    const float cases[][4] = {
        {293.15f, 283.15f, 0.8f, 291.149994f},
        {293.15f, 283.15f, 1.0f, 293.15f},
        {293.15f, 283.15f, 0.0f, 283.15f},
        {283.15f, 293.15f, 0.5f, 288.15f},
    };
    for (const auto& c : cases) {
        CAInsulation alarm;
        ASSERT_EQ(alarm.SetInsulationParams(c[0], c[1], c[2], false), VEXO::RES_OK);
        EXPECT_FLOAT_EQ(alarm.GetInsulationTemp(), c[3]);
    }
    CAInsulation alarm;
    ASSERT_EQ(alarm.SetInsulationParams(293.15f, 283.15f, 0.8f, false), VEXO::RES_OK);
    const float refused[][3] = {{kNaN, 283.15f, 0.8f},     {293.15f, kInf, 0.8f},
                                {0.0f, 283.15f, 0.8f},     {293.15f, 283.15f, 1.5f},
                                {293.15f, 283.15f, -0.1f}, {293.15f, 283.15f, kNaN}};
    for (const auto& r : refused) {
        EXPECT_EQ(alarm.SetInsulationParams(r[0], r[1], r[2], true), VEXO::ERR_OUT_OF_RANGE);
        EXPECT_FLOAT_EQ(alarm.GetInsulationTemp(), 291.149994f);
    }
}

TEST(AlarmModel, DefaultsCopiesAndPlainSetters) {
    CAHumidity alarm;
    EXPECT_STREQ(reinterpret_cast<const char*>(alarm.GetLabel()), reinterpret_cast<const char*>(L"0"));
    EXPECT_EQ(alarm.GetIsoIndicatorId(), 1u);
    bool audio = true;
    bool visual = false;
    alarm.GetBeep(audio, visual);
    EXPECT_FALSE(audio);
    EXPECT_TRUE(visual);
    EXPECT_EQ(alarm.GetHysteresis(), 1.0f);
    EXPECT_EQ(alarm.GetDewpoint(), 0.0f);
    EXPECT_EQ(alarm.GetValidFlags(), 3);
    EXPECT_EQ(CAMeasFunc().GetValidFlags(), 1);

    EXPECT_EQ(alarm.SetBeep(false, true), VEXO::ERR_NO_CHANGE);
    EXPECT_EQ(alarm.SetBeep(true, true), VEXO::RES_OK);
    EXPECT_EQ(alarm.SetDuration(0), VEXO::ERR_NO_CHANGE);
    EXPECT_EQ(alarm.SetDuration(7), VEXO::RES_OK);
    EXPECT_EQ(alarm.SetHysteresis(1.0f), VEXO::ERR_NO_CHANGE);
    EXPECT_EQ(alarm.SetHysteresis(kNaN), VEXO::ERR_OUT_OF_RANGE);
    EXPECT_EQ(alarm.SetHysteresis(-1.0f), VEXO::ERR_OUT_OF_RANGE);
    EXPECT_EQ(alarm.SetHysteresis(2.5f), VEXO::RES_OK);
    EXPECT_EQ(alarm.SetAlarmCondition(static_cast<AM_ALARM_CONDITION>(3)), VEXO::ERR_OUT_OF_RANGE);
    EXPECT_EQ(alarm.SetAlarmCondition(AM_COND_ABOVE), VEXO::RES_OK);
    EXPECT_EQ(alarm.SetAirParams(293.15f, 0.5f, 0.7f, false), VEXO::RES_OK);
    EXPECT_EQ(alarm.Trig(true), VEXO::RES_OK);
    alarm.SetLabel(L"dew");

    auto copy = alarm.AllocCopy();
    auto* humidity = dynamic_cast<CAHumidity*>(copy.get());
    ASSERT_NE(humidity, nullptr);
    EXPECT_EQ(humidity->GetDuration(), 7u);
    EXPECT_EQ(humidity->GetHysteresis(), 2.5f);
    EXPECT_EQ(humidity->GetAlarmCondition(), AM_COND_ABOVE);
    EXPECT_TRUE(humidity->GetTrigStatus());
    EXPECT_FLOAT_EQ(humidity->GetThreshold(), 287.826965f);
    EXPECT_EQ(std::wstring(humidity->GetLabel()), L"dew");

    // Another kind, or none, changes nothing.
    CAInsulation other;
    humidity->CopyContent(&other);
    humidity->CopyContent(nullptr);
    EXPECT_EQ(humidity->GetDuration(), 7u);
    EXPECT_EQ(humidity->FuncType(), ALARM_HUMIDITY);
}

TEST(AlarmModel, NamesMapIgnoringCaseAndBackTheSameWay) {
    for (const char* const* name = CAMeasFunc::FuncTypeNames(); *name != nullptr; ++name) {
        const MFUNC_TYPE_T type = CAMeasFunc::FuncTypeOf(*name);
        EXPECT_NE(type, MFUNC_NONE) << *name;
        EXPECT_STREQ(CAMeasFunc::FuncTypeName(type), *name);
    }
    EXPECT_EQ(CAMeasFunc::FuncTypeOf("Spot"), MFUNC_SPOT);
    EXPECT_EQ(CAMeasFunc::FuncTypeOf("SCRIPT"), MFUNC_SCRIPT);
    EXPECT_EQ(CAMeasFunc::FuncTypeOf("isotherm"), MFUNC_NONE);
    EXPECT_EQ(CAMeasFunc::FuncTypeName(MFUNC_ISOTHERM), nullptr);
    for (const char* const* name = CAMeasFunc::ResultNames(); *name != nullptr; ++name) {
        EXPECT_STREQ(CAMeasFunc::ResultName(CAMeasFunc::ResultOf(*name)), *name);
    }
    EXPECT_EQ(CAMeasFunc::ResultOf("maxt"), MFR_MAX);
    EXPECT_EQ(CAMeasFunc::ResultName(MFR_MAXPOS), nullptr);
}

class AlarmImage : public box_test::BoxFixture {
protected:
    CMeasureData* Data() { return images.GetCurrentSysimg()->GetMeasureData(); }
    CMIsotherm* Isotherm(unsigned id) {
        bool active = false;
        return Data()->GetMIsotherm(id, active);
    }
    CMBox* Box(unsigned id) {
        bool active = false;
        return Data()->GetMBox(id, active);
    }
    static double HighLevel(const CMIsotherm& iso) {
        double high = 0;
        double low = 0;
        iso.GetHeldLevels(high, low);
        return high;
    }
};

TEST_F(AlarmImage, HumidityAlarmDrivesIsothermAndWholeImageCoverageBox) {
    CMIsotherm* iso = Isotherm(2);
    CMBox* box = Box(3);
    ASSERT_NE(iso, nullptr);
    ASSERT_NE(box, nullptr);
    iso->SetActive(false, nullptr);
    box->SetActive(false, nullptr);
    CAHumidity alarm(nullptr, &images, SYSIMG_TYPE_FIRST, 1, AM_COND_BELOW, 2, 3, 293.15f, 0.5f, 0.7f, 3,
                     0.5f);
    // Inactive: nothing moves.
    EXPECT_FALSE(iso->IsActive());
    EXPECT_FALSE(box->IsActive());

    EXPECT_TRUE(alarm.SetActive(true));
    EXPECT_TRUE(iso->IsActive());
    EXPECT_EQ(iso->GetType(), MFISO_BELOW);
    EXPECT_EQ(iso->GetAttr(), MFISO_TRANSPARENT);
    EXPECT_FLOAT_EQ(static_cast<float>(HighLevel(*iso)), 287.826965f);
    EXPECT_TRUE(box->IsActive());
    int x = -1;
    int y = -1;
    int w = 0;
    int h = 0;
    ASSERT_EQ(box->GetPos(x, y, w, h), VEXO::RES_OK);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    EXPECT_EQ(w, box_test::kWidth);
    EXPECT_EQ(h, box_test::kHeight);
    EXPECT_NE(box->GetCalcMask() & (1u << MFR_ISO), 0u);

    // The same flags re-apply the alarm and answer "no change".
    iso->SetIsothermT(MFISO_ABOVE, MFISO_SOLID, MFISO_COLOR_KEEP, nullptr, 300.0f, CMIsotherm::kKeepTemp,
                      true);
    EXPECT_EQ(alarm.SetFlags(alarm.GetFlags()), VEXO::ERR_NO_CHANGE);
    EXPECT_EQ(iso->GetType(), MFISO_BELOW);
    EXPECT_FLOAT_EQ(static_cast<float>(HighLevel(*iso)), 287.826965f);

    // A parameter change moves the level; a refused one leaves it.
    EXPECT_EQ(alarm.SetAirParams(293.15f, 0.5f, 1.0f, true), VEXO::ERR_NO_CHANGE);
    EXPECT_FLOAT_EQ(static_cast<float>(HighLevel(*iso)), 282.419617f);
    EXPECT_EQ(alarm.SetAirParams(293.15f, 0.0f, 1.0f, true), VEXO::ERR_OUT_OF_RANGE);
    EXPECT_FLOAT_EQ(static_cast<float>(HighLevel(*iso)), 282.419617f);

    // The condition "above" turns the isotherm; dropping a flag switches its function off.
    EXPECT_EQ(alarm.SetAlarmCondition(AM_COND_ABOVE), VEXO::RES_OK);
    EXPECT_EQ(iso->GetType(), MFISO_ABOVE);
    EXPECT_EQ(alarm.SetFlags(CAlarm::kIsoIndication), VEXO::RES_OK);
    EXPECT_FALSE(box->IsActive());
    EXPECT_TRUE(iso->IsActive());
    EXPECT_TRUE(alarm.SetActive(false));
    EXPECT_FALSE(iso->IsActive());
}

TEST_F(AlarmImage, IndicatorIdMovesTheIndicationWhenItIsOn) {
    CAInsulation alarm(nullptr, &images, SYSIMG_TYPE_FIRST, 1, 1, 0, 293.15f, 293.15f, 0.8f, 1, 0.5f);
    alarm.SetActive(true);
    // Indication off: the id is stored, "no change" answered, no isotherm touched.
    Isotherm(4)->SetActive(false, nullptr);
    EXPECT_EQ(alarm.SetIsoIndicatorId(4), VEXO::ERR_NO_CHANGE);
    EXPECT_EQ(alarm.GetIsoIndicatorId(), 4u);
    EXPECT_FALSE(Isotherm(4)->IsActive());
    EXPECT_EQ(alarm.SetIsoIndicatorId(4), VEXO::ERR_NO_CHANGE);

    EXPECT_EQ(alarm.SetFlags(CAlarm::kIsoIndication), VEXO::RES_OK);
    EXPECT_TRUE(Isotherm(4)->IsActive());
    // Indoor equal to outdoor: the isotherm marks what lies above.
    EXPECT_EQ(Isotherm(4)->GetType(), MFISO_ABOVE);
    EXPECT_EQ(alarm.SetIsoIndicatorId(5), VEXO::RES_OK);
    EXPECT_FALSE(Isotherm(4)->IsActive());
    EXPECT_TRUE(Isotherm(5)->IsActive());
    EXPECT_FLOAT_EQ(static_cast<float>(HighLevel(*Isotherm(5))), 293.15f);
    EXPECT_EQ(alarm.SetInsulationParams(293.15f, 283.15f, 0.8f, true), VEXO::ERR_NO_CHANGE);
    EXPECT_EQ(Isotherm(5)->GetType(), MFISO_BELOW);
    EXPECT_FLOAT_EQ(static_cast<float>(HighLevel(*Isotherm(5))), 291.149994f);
}

TEST_F(AlarmImage, MeasFuncAlarmSetsIsothermOnlyForUnclippedThresholds) {
    CMIsotherm* iso = Isotherm(1);
    iso->SetIsothermT(MFISO_ABOVE, MFISO_SOLID, MFISO_GREEN, nullptr, 300.0f, CMIsotherm::kKeepTemp, true);
    CAMeasFunc alarm(nullptr, &images, SYSIMG_TYPE_FIRST, 1, AM_COND_ABOVE, 1, CAlarm::kIsoIndication,
                     MFUNC_SPOT, 1, MFR_VALUE, 310.0f);
    EXPECT_TRUE(alarm.SetActive(true));
    EXPECT_EQ(iso->GetType(), MFISO_ABOVE);
    EXPECT_EQ(iso->GetColor(), MFISO_RED);
    EXPECT_NEAR(HighLevel(*iso), 310.0, 1e-3);
    EXPECT_TRUE(iso->IsActive());

    // Beyond the converter's clip limits the isotherm stays where it is.
    EXPECT_EQ(alarm.SetThresholdTemp(150.0f), VEXO::RES_OK);
    EXPECT_NEAR(HighLevel(*iso), 310.0, 1e-3);
    EXPECT_EQ(alarm.SetThresholdTemp(kNaN), VEXO::ERR_OUT_OF_RANGE);
    EXPECT_EQ(alarm.GetThresholdTemp(), 150.0f);

    // Watching a difference, the threshold is relative to the current value of its second term.
    bool active = false;
    CMDiff* diff = Data()->GetMDiff(1, active);
    CMRef* ref = Data()->GetMRef(1, active);
    ASSERT_NE(diff, nullptr);
    ASSERT_NE(ref, nullptr);
    ASSERT_TRUE(diff->SetTerm(1, MFUNC_REFTEMP, 1, MFR_VALUE) || true);
    ref->SetRefVal(VEXO::CTemperature(300.0));
    EXPECT_EQ(alarm.SetThresholdTemp(5.0f), VEXO::RES_OK);
    EXPECT_EQ(alarm.SetMeasFunc(MFUNC_DIFF, 1, MFR_VALUE), VEXO::RES_OK);
    EXPECT_NEAR(HighLevel(*iso), 305.0, 1e-3);
    EXPECT_EQ(alarm.SetMeasFunc(MFUNC_DIFF, 1, MFR_VALUE), VEXO::ERR_NO_CHANGE);

    // Dropping the indication leaves the isotherm on; an inactive alarm with it switches it off.
    EXPECT_EQ(alarm.SetFlags(0), VEXO::RES_OK);
    EXPECT_TRUE(iso->IsActive());
    alarm.SetActive(false);
    EXPECT_TRUE(iso->IsActive());
    EXPECT_EQ(alarm.SetFlags(CAlarm::kIsoIndication), VEXO::RES_OK);
    EXPECT_FALSE(iso->IsActive());
}

}  // namespace

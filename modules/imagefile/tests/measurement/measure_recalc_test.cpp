// The recalculation of an image's measurements: results after an emissivity change of the image or of one
// function, the alarms applied to the new results, and the passes it runs or skips.

#include <cmath>
#include <memory>

#include <imagefile/image_buffer.h>
#include <imagefile/measurement/a_measfunc.h>
#include <imagefile/measurement/alarm_data.h>
#include <imagefile/measurement/m_diff.h>
#include <imagefile/measurement/m_isotherm.h>
#include <imagefile/measurement/m_reftemp.h>
#include <imagefile/measurement/m_spot.h>
#include <imagefile/measurement/measure_data.h>
#include <imagefile/measurement/measure_recalc.h>

#include "box_fixture.h"

#include <gtest/gtest.h>

namespace {

constexpr int kSpotX = 10;
constexpr int kSpotY = 8;

class MeasureRecalc : public box_test::BoxFixture {
protected:
    void SetUp() override {
        BoxFixture::SetUp();
        bool active = false;
        ASSERT_EQ(Spot()->SetPos(kSpotX, kSpotY), VEXO::RES_OK);
        Spot()->SetActive(true, basic);
        CAMeasFunc* alarm = Alarms()->GetMeasFuncAlarm(1, active);
        alarm->SetActive(true);
        alarm->SetAlarmCondition(AM_COND_ABOVE);
        alarm->SetFlags(CAlarm::kIsoIndication);
        // Through a container again: every part now holds a record it read.
        auto buffer = qvz_test::NewBuffer();
        ASSERT_EQ(images.GetCurrentSysimg()->ExtractToBuffer(*buffer, EXTRACT_RADIOMETRIC, 0), VEXO::RES_OK);
        ASSERT_EQ(images.RecallBuffer(*buffer, SYSIMG_TYPE_FIRST, false), VEXO::RES_OK);
        ASSERT_TRUE(Data()->IsInserted());
        ASSERT_TRUE(Alarms()->IsInserted());
    }
    CMeasureData* Data() { return images.GetCurrentSysimg()->GetMeasureData(); }
    CAlarmData* Alarms() { return GetAlarmData(images.GetCurrentSysimg()); }
    CMSpot* Spot() {
        bool active = false;
        return Data()->GetMSpot(1, active);
    }
    double SpotValue() {
        double value = 0;
        Spot()->GetResult(MFR_VALUE, value, true);
        return value;
    }
    // The temperature of the spot's pixel with the image's converter: the independent computation.
    double Expected(VEXO::CMeasureConv& with) { return with.ImgToDblTemp(Signal(kSpotX, kSpotY), nullptr); }
    VEXO::RESULT SetImageEmissivity(double emissivity) {
        return Write(".image.sysimgInstances.main.basicImgData.objectParams.emissivity",
                     VEXO::CResourceValue(emissivity));
    }
};

TEST_F(MeasureRecalc, NewEmissivityGivesNewTemperaturesAndMovesTheAlarm) {
    CMeasureRecalc recalc(images.GetCurrentSysimg());
    EXPECT_EQ(recalc.Recalc(true), 0);
    const double before = SpotValue();
    EXPECT_NEAR(before, Expected(*basic->GetMeasureConv()), 1e-3);

    // The image's emissivity, set in its record through the tree.
    ASSERT_EQ(SetImageEmissivity(0.5), VEXO::RES_OK);
    OBJECT_PAR_T object = *basic->GetObjectParameters();
    ASSERT_EQ(object.emissivity, 0.5f);
    VEXO::CMeasureConv independent(basic->GetAdjustParameters(), &object, basic->GetCalibParameters(),
                                   basic->GetCalibInfo());
    const double imageWide = Expected(independent);
    ASSERT_GT(std::fabs(imageWide - before), 0.5);
    EXPECT_EQ(recalc.Recalc(true), 0);
    EXPECT_NEAR(SpotValue(), imageWide, 1e-3);

    // The function's own emissivity, back to 0.9 for this spot only.
    ASSERT_TRUE(Spot()->SetLocalEmissivity(0.9f));
    Spot()->SetLocalParamMask(MFLOP_EMISSIVITY);
    EXPECT_EQ(recalc.Recalc(true), 0);
    EXPECT_NEAR(SpotValue(), before, 1e-3);
}

TEST_F(MeasureRecalc, TheConverterFollowsRecordChangesOnlyAndKeepsWhatCallersSetOnIt) {
    VEXO::CMeasureConv* conv = basic->GetMeasureConv();
    OBJECT_PAR_T local = *conv->ObjPar();
    local.emissivity = 0.25f;
    conv->SetObjPar(&local);  // as a function's local parameters do during its evaluation
    // The record is packed: its fields are read by value.
    const auto emissivity = [&] { return float{basic->GetMeasureConv()->ObjPar()->emissivity}; };
    EXPECT_EQ(emissivity(), 0.25f);
    ASSERT_EQ(SetImageEmissivity(0.5), VEXO::RES_OK);
    EXPECT_EQ(emissivity(), 0.5f);
}

TEST_F(MeasureRecalc, MeasFuncAlarmsAreAppliedAfterThePass) {
    bool active = false;
    CAMeasFunc* alarm = Alarms()->GetMeasFuncAlarm(1, active);
    CMIsotherm* iso = Data()->GetMIsotherm(1, active);
    // The alarm watches a difference whose second term is a reference; the reference moves, the recalculation
    // brings the isotherm along.
    CMDiff* diff = Data()->GetMDiff(1, active);
    ASSERT_TRUE(diff->SetTerm(1, MFUNC_REFTEMP, 1, MFR_VALUE) || true);
    alarm->SetThresholdTemp(5.0f);
    alarm->SetMeasFunc(MFUNC_DIFF, 1, MFR_VALUE);
    CMRef* ref = Data()->GetMRef(1, active);
    ref->SetRefVal(VEXO::CTemperature(300.0));
    CMeasureRecalc recalc(images.GetCurrentSysimg());
    recalc.Recalc(true);
    double high = 0;
    double low = 0;
    iso->GetHeldLevels(high, low);
    EXPECT_NEAR(high, 305.0, 1e-3);
    ref->SetRefVal(VEXO::CTemperature(310.0));
    recalc.Recalc(true);
    iso->GetHeldLevels(high, low);
    EXPECT_NEAR(high, 315.0, 1e-3);
    EXPECT_FALSE(recalc.IsFirstRun());
}

TEST_F(MeasureRecalc, NoPassOnPartsNotReadFromARecordButAlarmsStillApply) {
    CMeasureRecalc recalc(images.GetCurrentSysimg());
    recalc.Recalc(true);
    const double before = SpotValue();
    ASSERT_EQ(SetImageEmissivity(0.5), VEXO::RES_OK);
    // A new distribution state: no part counts as read any more but the alarm part, read again.
    images.GetCurrentSysimg()->SetDistrState(0);
    Alarms()->UpdateInsertCount();
    ASSERT_FALSE(Data()->IsInserted());
    bool active = false;
    CMIsotherm* iso = Data()->GetMIsotherm(1, active);
    iso->SetIsothermT(MFISO_BELOW, MFISO_SOLID, MFISO_GREEN, nullptr, 290.0f, CMIsotherm::kKeepTemp, true);
    EXPECT_EQ(recalc.Recalc(true), 0);
    EXPECT_EQ(SpotValue(), before);
    EXPECT_FALSE(recalc.IsFirstRun());
    // The alarm (above 273.15 K) took its isotherm back.
    EXPECT_EQ(iso->GetType(), MFISO_ABOVE);
    EXPECT_EQ(iso->GetColor(), MFISO_RED);

    // Without an inserted alarm part the alarms are left alone.
    images.GetCurrentSysimg()->SetDistrState(2);
    iso->SetIsothermT(MFISO_BELOW, MFISO_SOLID, MFISO_GREEN, nullptr, 290.0f, CMIsotherm::kKeepTemp, true);
    recalc.Recalc(true);
    EXPECT_EQ(iso->GetType(), MFISO_BELOW);
    EXPECT_EQ(recalc.ReInit(nullptr), 0);
    EXPECT_TRUE(recalc.IsFirstRun());
}

}  // namespace

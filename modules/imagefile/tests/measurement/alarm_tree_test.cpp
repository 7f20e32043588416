// The alarm leaves read and set by path on an image read from a container: each leaf's value, the refusals
// with their codes, the isotherm and box the sets move, and the subscribers a parameter set tells.

#include <cmath>
#include <string>
#include <vector>

#include <imagefile/measurement/a_humidity.h>
#include <imagefile/measurement/a_insulation.h>
#include <imagefile/measurement/a_measfunc.h>
#include <imagefile/measurement/alarm_data.h>
#include <imagefile/measurement/alarm_instr.h>
#include <imagefile/measurement/m_isotherm.h>
#include <imagefile/measurement/m_reftemp.h>
#include <imagefile/measurement/measure_data.h>
#include <imagefile/system_image/sysimg_instr.h>

#include "box_fixture.h"

#include <gtest/gtest.h>

namespace {

using VEXO::CResourceValue;

constexpr char kAlarms[] = ".image.sysimgInstances.main.alarms.";

class AlarmTree : public box_test::BoxFixture {
protected:
    CAlarmData* Part() { return GetAlarmData(images.GetCurrentSysimg()); }
    CAHumidity* Humidity(unsigned id) {
        bool active = false;
        return Part()->GetHumidityAlarm(id, active);
    }
    CAMeasFunc* MeasFunc(unsigned id) {
        bool active = false;
        return Part()->GetMeasFuncAlarm(id, active);
    }
    CAInsulation* Insulation(unsigned id) {
        bool active = false;
        return Part()->GetInsulationAlarm(id, active);
    }
    CMIsotherm* Isotherm(unsigned id) {
        bool active = false;
        return images.GetCurrentSysimg()->GetMeasureData()->GetMIsotherm(id, active);
    }
    VEXO::RESULT Set(const std::string& leaf, const CResourceValue& value) {
        return Write(kAlarms + leaf, value);
    }
    VEXO::RESULT Get(const std::string& leaf, CResourceValue& value) { return Read(kAlarms + leaf, value); }
};

// A set by path, its answer, and what a get of the same leaf then reads.
struct TreeCase {
    const char* leaf;
    CResourceValue value;
    VEXO::RESULT result;
    CResourceValue readBack;  // none: not compared
};

bool SameValue(const CResourceValue& a, const CResourceValue& b) {
    if (a.Type() != b.Type()) {
        return false;
    }
    switch (a.Type()) {
        case CResourceValue::RES_VAL_BOOL:
            return a.GetBool() == b.GetBool();
        case CResourceValue::RES_VAL_INT32:
            return a.GetInt() == b.GetInt();
        case CResourceValue::RES_VAL_DOUBLE:
            return std::fabs(a.GetDouble() - b.GetDouble()) < 1e-4;
        case CResourceValue::RES_VAL_ASCII:
            return std::string(a.GetAscii()) == b.GetAscii();
        case CResourceValue::RES_VAL_UNICODE:
            return std::wstring(a.GetUnicode()) == b.GetUnicode();
        default:
            return false;
    }
}

TEST_F(AlarmTree, LeavesSetAndReadByPath) {
    const TreeCase cases[] = {
        {"humidity.1.active", CResourceValue(true), VEXO::RES_OK, CResourceValue(true)},
        {"humidity.1.label", CResourceValue(L"wall"), VEXO::RES_OK, CResourceValue(L"wall")},
        {"humidity.1.type", CResourceValue("above"), VEXO::RES_OK, CResourceValue("ABOVE")},
        {"humidity.1.type", CResourceValue("sideways"), VEXO::ERR_OUT_OF_RANGE, CResourceValue("ABOVE")},
        {"humidity.1.isoIndicatorId", CResourceValue(1), VEXO::ERR_NO_CHANGE, CResourceValue(1)},
        {"humidity.1.isoIndicatorId", CResourceValue(3), VEXO::RES_OK, CResourceValue(3)},
        {"humidity.1.isoIndicatorId", CResourceValue(-2), VEXO::ERR_OUT_OF_RANGE, CResourceValue(3)},
        {"humidity.1.isoIndicationActive", CResourceValue(true), VEXO::ERR_NO_CHANGE, CResourceValue(true)},
        {"humidity.1.isoCoverageActive", CResourceValue(true), VEXO::RES_OK, CResourceValue(true)},
        {"humidity.1.audioBeep", CResourceValue(true), VEXO::RES_OK, CResourceValue(true)},
        {"humidity.1.visualBeep", CResourceValue(false), VEXO::RES_OK, CResourceValue(false)},
        {"humidity.1.duration", CResourceValue(30), VEXO::RES_OK, CResourceValue(30)},
        {"humidity.1.duration", CResourceValue(-1), VEXO::ERR_OUT_OF_RANGE, CResourceValue(30)},
        {"humidity.1.hysteresis", CResourceValue(0.5), VEXO::RES_OK, CResourceValue(0.5)},
        {"humidity.1.hysteresis", CResourceValue(std::nan("")), VEXO::ERR_OUT_OF_RANGE, CResourceValue(0.5)},
        {"humidity.1.isoCoverageMBoxId", CResourceValue(5), VEXO::RES_OK, CResourceValue(5)},
        {"humidity.1.isoCoverageThreshold", CResourceValue(0.25), VEXO::RES_OK, CResourceValue(0.25)},
        {"humidity.1.relAirHumidityLevel", CResourceValue(0.7), VEXO::RES_OK, CResourceValue(0.7)},
        {"humidity.1.thresholdTemp", CResourceValue(1.0), VEXO::ERR_UNSUPPORTED, CResourceValue(287.826965)},
        {"humidity.1.relAirHumidity", CResourceValue(1.5), VEXO::ERR_OUT_OF_RANGE, CResourceValue(0.5)},
        {"humidity.1.relAirHumidity", CResourceValue(0.0), VEXO::ERR_OUT_OF_RANGE, CResourceValue(0.5)},
        {"humidity.1.dewpoint", CResourceValue(1.0), VEXO::ERR_UNSUPPORTED, CResourceValue(282.419617)},
        {"humidity.1.trig", CResourceValue(true), VEXO::RES_OK, CResourceValue(true)},
        {"measfunc.1.measFuncType", CResourceValue("MBOX"), VEXO::RES_OK, CResourceValue("mbox")},
        {"measfunc.1.measFuncType", CResourceValue("script"), VEXO::RES_OK, CResourceValue("script")},
        {"measfunc.1.measFuncType", CResourceValue("isotherm"), VEXO::ERR_OUT_OF_RANGE,
         CResourceValue("script")},
        {"measfunc.1.measFuncId", CResourceValue(2), VEXO::RES_OK, CResourceValue(2)},
        {"measfunc.1.measFuncResType", CResourceValue("maxt"), VEXO::RES_OK, CResourceValue("maxT")},
        {"measfunc.1.measFuncResType", CResourceValue("hot"), VEXO::ERR_OUT_OF_RANGE, CResourceValue("maxT")},
        {"measfunc.1.measFuncThresholdTemp", CResourceValue(305.0), VEXO::RES_OK, CResourceValue(305.0)},
        {"measfunc.1.measFuncUpdated", CResourceValue(true), VEXO::RES_OK, CResourceValue(false)},
        {"insulation.2.insulationFactor", CResourceValue(0.5), VEXO::RES_OK, CResourceValue(0.5)},
        {"insulation.2.insulationFactor", CResourceValue(1.5), VEXO::ERR_OUT_OF_RANGE, CResourceValue(0.5)},
        {"insulation.2.insulationTemp", CResourceValue(1.0), VEXO::ERR_UNSUPPORTED, CResourceValue(288.15)},
        {"insulation.2.outdoorAirTemp", CResourceValue(std::nan("")), VEXO::ERR_OUT_OF_RANGE,
         CResourceValue(283.15)},
    };
    ASSERT_EQ(Set("humidity.1.relAirHumidityLevel", CResourceValue(0.7)), VEXO::RES_OK);
    for (const TreeCase& c : cases) {
        EXPECT_EQ(Set(c.leaf, c.value), c.result) << c.leaf;
        if (c.readBack.Type() != CResourceValue::RES_VAL_NONE) {
            CResourceValue value;
            ASSERT_EQ(Get(c.leaf, value), VEXO::RES_OK) << c.leaf;
            EXPECT_TRUE(SameValue(value, c.readBack)) << c.leaf;
        }
    }
    // What the sets did to the model.
    EXPECT_TRUE(Humidity(1)->IsActive());
    EXPECT_EQ(Humidity(1)->GetAlarmCondition(), AM_COND_ABOVE);
    EXPECT_EQ(Humidity(1)->GetIsoIndicatorId(), 3u);
    EXPECT_EQ(Isotherm(3)->GetType(), MFISO_ABOVE);
    EXPECT_EQ(std::wstring(Humidity(1)->GetLabel()), L"wall");
    MFUNC_TYPE_T type = MFUNC_NONE;
    unsigned id = 0;
    MFRidEnum result = MFR_NONE;
    MeasFunc(1)->GetMeasFunc(type, id, result);
    EXPECT_EQ(type, MFUNC_SCRIPT);
    EXPECT_EQ(id, 2u);
    EXPECT_EQ(result, MFR_MAX);
    EXPECT_EQ(MeasFunc(1)->GetThresholdTemp(), 305.0f);

    // The trigger status is no content of the part; the duration is.
    const unsigned changes = Part()->GetChangeCounter();
    ASSERT_EQ(Set("humidity.1.trig", CResourceValue(false)), VEXO::RES_OK);
    EXPECT_EQ(Part()->GetChangeCounter(), changes);
    ASSERT_EQ(Set("humidity.1.duration", CResourceValue(31)), VEXO::RES_OK);
    EXPECT_EQ(Part()->GetChangeCounter(), changes + 1);

    // Leaves outlive their alarm: without it a set changes nothing and a get leaves the value as it was.
    auto gone = Part()->GetAlarmList()->RemoveMarker(Humidity(2));
    ASSERT_NE(gone, nullptr);
    EXPECT_EQ(Set("humidity.2.duration", CResourceValue(1)), VEXO::ERR_NOT_FOUND);
    VEXO::OpenedNode node;
    ASSERT_EQ(tree.OpenResource(VEXO::CResourcePath((std::string(kAlarms) + "humidity.2.duration").c_str()),
                                node.out()),
              VEXO::RES_OK);
    CResourceValue untouched(7);
    EXPECT_EQ(
        static_cast<CResAlarmLeaf*>(static_cast<VEXO::CServerResource*>(node.get()))->GetImpl(untouched),
        VEXO::ERR_NOT_FOUND);
    EXPECT_EQ(untouched.GetInt(), 7);
}

TEST_F(AlarmTree, ParameterSetTellsTheLeavesWhoseValuesMoved) {
    ASSERT_EQ(Set("humidity.2.active", CResourceValue(true)), VEXO::RES_OK);
    const std::string base = std::string(kAlarms) + "humidity.2.";
    int calls[5] = {};
    const char* leaves[] = {"atmTemp", "dewpoint", "thresholdTemp", "relAirHumidity", "relAirHumidityLevel"};
    std::vector<VEXO::OpenedNode> held;
    for (int i = 0; i < 5; ++i) {
        VEXO::OpenedNode node;
        ASSERT_EQ(tree.OpenResource(VEXO::CResourcePath((base + leaves[i]).c_str()), node.out()),
                  VEXO::RES_OK);
        unsigned handle = 0;
        auto* leaf = static_cast<CResSysimgBase*>(static_cast<VEXO::CServerResource*>(node.get()));
        int* count = &calls[i];
        ASSERT_EQ(
            leaf->AddCallbackSubscr([count](const VEXO::CResource::SubscrMsg&) { ++*count; }, 0, handle),
            VEXO::RES_OK);
        held.push_back(std::move(node));
    }
    ASSERT_EQ(Set("humidity.2.atmTemp", CResourceValue(300.0)), VEXO::RES_OK);
    EXPECT_EQ(calls[0], 1);  // atmTemp
    EXPECT_EQ(calls[1], 1);  // dewpoint
    EXPECT_EQ(calls[2], 1);  // thresholdTemp
    EXPECT_EQ(calls[3], 0);
    EXPECT_EQ(calls[4], 0);
    // A refused value tells nobody.
    EXPECT_EQ(Set("humidity.2.relAirHumidity", CResourceValue(0.0)), VEXO::ERR_OUT_OF_RANGE);
    EXPECT_EQ(calls[3], 0);
    CResourceValue dew;
    ASSERT_EQ(Get("humidity.2.dewpoint", dew), VEXO::RES_OK);
    EXPECT_GT(dew.GetDouble(), 282.419617 + 1.0);
    EXPECT_FLOAT_EQ(Humidity(2)->GetDewpoint(), static_cast<float>(dew.GetDouble()));
}

TEST_F(AlarmTree, MeasFuncUpdatedFollowsTheWatchedDifference) {
    bool active = false;
    CMeasureData* data = images.GetCurrentSysimg()->GetMeasureData();
    data->GetMRef(1, active)->SetRefVal(VEXO::CTemperature(300.0));
    ASSERT_EQ(Set("measfunc.2.isoIndicationActive", CResourceValue(true)), VEXO::RES_OK);
    ASSERT_EQ(Set("measfunc.2.measFuncType", CResourceValue("diff")), VEXO::RES_OK);
    ASSERT_EQ(Set("measfunc.2.measFuncThresholdTemp", CResourceValue(5.0)), VEXO::RES_OK);
    ASSERT_EQ(Set("measfunc.2.active", CResourceValue(true)), VEXO::RES_OK);
    double high = 0;
    double low = 0;
    Isotherm(1)->GetHeldLevels(high, low);
    EXPECT_NEAR(high, 305.0, 1e-3);
    // The reference moves; the alarm follows once told.
    data->GetMRef(1, active)->SetRefVal(VEXO::CTemperature(310.0));
    ASSERT_EQ(Set("measfunc.2.measFuncUpdated", CResourceValue(true)), VEXO::RES_OK);
    Isotherm(1)->GetHeldLevels(high, low);
    EXPECT_NEAR(high, 315.0, 1e-3);
}

}  // namespace

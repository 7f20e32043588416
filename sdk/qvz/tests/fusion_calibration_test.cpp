#include <qvz/fusion_calibration.h>
#include <qvz/gain_offset_parameters.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <sstream>
#include <string>

namespace morva::qvz {
namespace {

FUSION_DATA_T zeroFusion() {
    FUSION_DATA_T fusion;
    std::memset(&fusion, 0, sizeof fusion);
    return fusion;
}

TEST(FusionCalibration, WithoutRowsGivesZeroPanAtDistanceThree) {
    const FusionCalibration calibration = parseFusionCalibration(CalibrationDataParser("x double 1\n"));
    EXPECT_EQ(calibration.C0X, 0.0);
    EXPECT_EQ(calibration.C0Y, 0.0);
    EXPECT_EQ(calibration.C1X, 0.0);
    EXPECT_EQ(calibration.C1Y, 0.0);
    EXPECT_EQ(calibration.fixFusionDistance, 3.0);
    FUSION_DATA_T fusion = zeroFusion();
    fusion.xpanVal = 5;
    fusion.ypanVal = 5;
    EXPECT_TRUE(calculatePanning(fusion, calibration));
    EXPECT_EQ(fusion.xpanVal, 0);
    EXPECT_EQ(fusion.ypanVal, 0);
}

TEST(FusionCalibration, GenericLensRowWinsOverLensSpecificOnes) {
    const FusionCalibration calibration = parseFusionCalibration(
        CalibrationDataParser(".calib.visual.fusion.leDQW2.C0X double 7\n"
                              ".calib.visual.fusion.le.C0X double 10\n"
                              ".calib.visual.fusion.leExDQW2.C1X double 2\n"
                              ".calib.visual.fusion.leDQW2.C1X double 99\n"
                              ".calib.visual.fusion.leDQW2.C0Y double -6\n"
                              ".calib.visual.fusion.le.C1Y text \"5\"\n"  // not a double
                              ".calib.visual.fusion.leDQW2.C1Y double 1\n"
                              ".calib.visual.fusion.le.fixFusionDistance double 2\n"));
    EXPECT_EQ(calibration.C0X, 10.0);
    EXPECT_EQ(calibration.C1X, 2.0);
    EXPECT_EQ(calibration.C0Y, -6.0);
    EXPECT_EQ(calibration.C1Y, 1.0);
    EXPECT_EQ(calibration.fixFusionDistance, 2.0);

    FUSION_DATA_T fusion = zeroFusion();
    fusion.zoomFactor = 1.5f;
    EXPECT_TRUE(calculatePanning(fusion, calibration));
    EXPECT_EQ(fusion.xpanVal, 7);
    EXPECT_EQ(fusion.ypanVal, -2);
    EXPECT_EQ(fusion.zoomFactor, 1.5f);  // nothing else changes

    std::ostringstream text;
    text << calibration;
    EXPECT_EQ(text.str(), "C0X 10.00, C1X 2.00, C0Y -6.00, C1Y 1.00, Fix fusion distance 2.00");
}

TEST(FusionCalibration, DistanceBelowOneExchangesAndScalesTheAxes) {
    const FusionCalibration calibration = parseFusionCalibration(
        CalibrationDataParser(".calib.visual.fusion.le.C0X double 64\n"
                              ".calib.visual.fusion.le.C0Y double 0\n"
                              ".calib.visual.fusion.le.C1X double 0\n"
                              ".calib.visual.fusion.le.C1Y double 6.4\n"
                              ".calib.visual.fusion.le.fixFusionDistance double 0.5\n"));
    EXPECT_DOUBLE_EQ(calibration.C0X, 0.0);
    EXPECT_DOUBLE_EQ(calibration.C0Y, -144.0);
    EXPECT_DOUBLE_EQ(calibration.C1X, 14.4);
    EXPECT_DOUBLE_EQ(calibration.C1Y, 0.0);
    EXPECT_EQ(calibration.fixFusionDistance, 3.0);

    // Exactly 1 is left alone; a distance of 0 or below is converted like any other below 1.
    EXPECT_EQ(
        parseFusionCalibration(CalibrationDataParser(".calib.visual.fusion.le.fixFusionDistance double 1\n"
                                                     ".calib.visual.fusion.le.C0X double 64\n"))
            .C0X,
        64.0);
    EXPECT_EQ(
        parseFusionCalibration(CalibrationDataParser(".calib.visual.fusion.le.fixFusionDistance double 0\n"))
            .fixFusionDistance,
        3.0);
}

TEST(CalculatePanning, TruncatesTowardZeroAndKeepsTheLow16Bits) {
    FUSION_DATA_T fusion = zeroFusion();
    EXPECT_TRUE(calculatePanning(fusion, FusionCalibration{-5.4, 8.1, 0.0, 0.0, 2.0}));
    EXPECT_EQ(fusion.xpanVal, -2);  // -2.7
    EXPECT_EQ(fusion.ypanVal, 4);   // 4.05
    EXPECT_TRUE(calculatePanning(fusion, FusionCalibration{0.0, 0.0, 70000.0, -32769.0, 3.0}));
    EXPECT_EQ(fusion.xpanVal, 4464);
    EXPECT_EQ(fusion.ypanVal, 32767);
}

// A caller may set any distance; pan values that cannot be computed keep the previous ones.
TEST(CalculatePanning, DistanceZeroOrSumsBeyond32BitsKeepThePanValues) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    for (const FusionCalibration& calibration :
         {FusionCalibration{10.0, 10.0, 1.0, 1.0, 0.0}, FusionCalibration{10.0, 10.0, 1.0, 1.0, -0.0},
          FusionCalibration{10.0, 10.0, 1.0, 1.0, nan}, FusionCalibration{10.0, 10.0, 1.0, 1.0, 1e-300},
          FusionCalibration{1.0, 1e10, 0.0, 0.0, 1.0}, FusionCalibration{-2147483649.0, 0.0, 0.0, 0.0, 1.0},
          FusionCalibration{inf, 0.0, 0.0, 0.0, 1.0}}) {
        FUSION_DATA_T fusion = zeroFusion();
        fusion.xpanVal = 11;
        fusion.ypanVal = -12;
        EXPECT_FALSE(calculatePanning(fusion, calibration)) << calibration;
        EXPECT_EQ(fusion.xpanVal, 11) << calibration;
        EXPECT_EQ(fusion.ypanVal, -12) << calibration;
    }
    // An infinite distance is a plain zero pan term.
    FUSION_DATA_T fusion = zeroFusion();
    EXPECT_TRUE(calculatePanning(fusion, FusionCalibration{10.0, 10.0, 1.0, -1.0, inf}));
    EXPECT_EQ(fusion.xpanVal, 1);
    EXPECT_EQ(fusion.ypanVal, -1);
}

TEST(ParseFusionData, RotationAndZoomOnlyFromDoubleRows) {
    FUSION_DATA_T fusion = zeroFusion();
    fusion.rotateDeg = 1.0f;
    fusion.zoomFactor = 2.0f;
    parseFusionData(fusion, CalibrationDataParser(".calib.visual.fusion.leExDQW2.rotAngle double -0.5\n"
                                                  ".calib.visual.fusion.le.magnQuote int32 3\n"));
    EXPECT_EQ(fusion.rotateDeg, -0.5f);
    EXPECT_EQ(fusion.zoomFactor, 2.0f);
    parseFusionData(fusion, CalibrationDataParser(".calib.visual.fusion.leDQW2.magnQuote double 1.25\n"));
    EXPECT_EQ(fusion.rotateDeg, -0.5f);
    EXPECT_EQ(fusion.zoomFactor, 1.25f);
}

TEST(GainOffsetParameters, MissingRowsTakeTheDefaults) {
    GainOffsetParameters parameters;
    parameters.p0Low = 9.0f;
    parameters.tempSensFpaValue = 31000.0f;
    parseGainOffsetParameters(
        parameters,
        CalibrationDataParser(".calib.detector.fpaGain.ds120C_we_ap_fi_le.expFunc.P0 double 0.01\n"
                              ".calib.detector.fpaGain.ds120C_we_ap_fi_le.expFunc.P1 int32 1\n"));
    GainOffsetParameters expected;
    expected.p0High = 0.01f;
    expected.tempSensFpaValue = 31000.0f;  // never parsed
    EXPECT_EQ(std::memcmp(&parameters, &expected, sizeof parameters), 0);
    EXPECT_EQ(parameters.p0Low, 0.00873434f);
    EXPECT_EQ(parameters.p1High, 1.414211e-20f);
    EXPECT_EQ(parameters.tempFpa, 313.15f);
    EXPECT_EQ(parameters.lagrangeValuesLow[3], 2027.0f);
}

TEST(GainOffsetParameters, EveryRowReachesItsMember) {
    struct Row {
        const char* name;
        float GainOffsetParameters::*member;
    };
    const Row scalars[] = {
        {".calib.detector.fpaGain.ds120C_we_ap_fi_le.expFunc.P0", &GainOffsetParameters::p0High},
        {".calib.detector.fpaGain.ds120C_we_ap_fi_le.expFunc.P1", &GainOffsetParameters::p1High},
        {".calib.detector.fpaGain.ds120C_we_ap_fi_le.expFunc.P2", &GainOffsetParameters::p2High},
        {".calib.detector.fpaGain.ds120C_we_ap_fi_le.expFunc.P3", &GainOffsetParameters::p3High},
        {".calib.detector.fpaGain.ds400C_we_ap_fi_le.expFunc.P0", &GainOffsetParameters::p0Low},
        {".calib.detector.fpaGain.ds400C_we_ap_fi_le.expFunc.P1", &GainOffsetParameters::p1Low},
        {".calib.detector.fpaGain.ds400C_we_ap_fi_le.expFunc.P2", &GainOffsetParameters::p2Low},
        {".calib.detector.fpaGain.ds400C_we_ap_fi_le.expFunc.P3", &GainOffsetParameters::p3Low},
        {"", &GainOffsetParameters::tempFpa},
    };
    CalibrationDataParser parser;
    float value = 1.0f;
    for (const Row& row : scalars) {
        parser.setRow(row.name, static_cast<double>(value++));
    }
    const char* const lagrange = ".calib.detector.fpaOffset.ds%s_we_ap_fi_le.lagrangeData.%d.%s";
    const auto arrayRow = [&](const char* range, int index, const char* what) {
        char name[128];
        std::snprintf(name, sizeof name, lagrange, range, index, what);
        parser.setRow(name, static_cast<double>(value++));
    };
    for (int i = 0; i < 2; ++i) {
        arrayRow("120C", i, "TSFpaRaw");
        arrayRow("120C", i, "value");
    }
    for (int i = 0; i < 4; ++i) {
        arrayRow("400C", i, "TSFpaRaw");
        arrayRow("400C", i, "value");
    }

    GainOffsetParameters parameters;
    parseGainOffsetParameters(parameters, parser);
    float expected = 1.0f;
    for (const Row& row : scalars) {
        EXPECT_EQ(parameters.*row.member, expected++) << row.name;
    }
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(parameters.tempSensFpaHigh[i], expected++);
        EXPECT_EQ(parameters.lagrangeValuesHigh[i], expected++);
    }
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(parameters.tempSensFpaLow[i], expected++);
        EXPECT_EQ(parameters.lagrangeValuesLow[i], expected++);
    }
}

}  // namespace
}  // namespace morva::qvz

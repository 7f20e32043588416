#include <qvz/calibration_records.h>

#include <gtest/gtest.h>

#include <ostream>

#include <cstring>
#include <stdexcept>
#include <string>

namespace morva::qvz {
namespace {

const CalibResourceNames& high = calibResourceNames(GainMode::high);

// A record whose every byte is a marker, so fields that a call must not touch are easy to check.
template <typename T>
T markedRecord() {
    T record;
    std::memset(&record, 0x5A, sizeof record);
    return record;
}

template <typename T>
bool sameBytes(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

TEST(CalibResourceNames, GainModesSelectTheirRangeAndRows) {
    EXPECT_STREQ(high.R, ".calib.extRBF.ds120C_weRB_apNOA_fiNOF_le.R");
    EXPECT_STREQ(high.J1Fallback, ".calib.extRBF.ds120C_we_ap_fiNOF_le.J1");
    EXPECT_STREQ(high.precision, ".calib.ccase.0.precision");
    EXPECT_EQ(high.defaultLow.value, -20.0);
    EXPECT_EQ(high.defaultHigh.value, 120.0);
    EXPECT_EQ(high.defaultHigh.unit, image::TemperatureUnit::Celsius);

    const CalibResourceNames& low = calibResourceNames(GainMode::low);
    EXPECT_STREQ(low.J0, ".calib.extRBF.ds400C_weRB_apNOA_fiNOF_le.J0");
    EXPECT_STREQ(low.FFallback, ".calib.extRBF.ds400C_we_ap_fiNOF_le.F");
    EXPECT_STREQ(low.TMinWarn, ".calib.ccase.1.TMinWarn");
    EXPECT_EQ(low.defaultLow.value, 0.0);
    EXPECT_EQ(low.defaultHigh.value, 400.0);

    EXPECT_THROW(calibResourceNames(GainMode{3}), std::invalid_argument);
}

TEST(GetRowWithFallback, FirstDoubleRowWinsAndOtherTypesCountAsAbsent) {
    CalibrationDataParser parser("a text \"1.0\"\nb double 2.5\nc double 3.5\nd int32 4\n");
    EXPECT_EQ(getRowWithFallback(parser, "a", "b", "c"), 2.5f);
    EXPECT_EQ(getRowWithFallback(parser, "c", "b", "a"), 3.5f);
    EXPECT_EQ(getRowWithFallback(parser, "x", "d", "c"), 3.5f);
    EXPECT_FALSE(getRowWithFallback(parser, "x", "d", "a").has_value());
    // The double form keeps what a float cannot.
    parser.setRow("e", 0.1);
    EXPECT_EQ(getRowWithFallback<double>(parser, "e", "e", "e"), 0.1);
    EXPECT_EQ(getRowWithFallback(parser, "e", "e", "e"), 0.1f);
}

TEST(ParseCalibInfo, PlanckConstantsLimitsAndPrecisionFromTheirRows) {
    const CalibrationDataParser parser(
        ".calib.extRBF.ds120C_weRB_apNOA_fiNOF_le.R text \"16000\"\r\n"  // not a double: falls back
        ".calib.extRBF.ds120C_we_ap_fiNOF_le.R double 15800.5\r\n"
        ".calib.extRBF.ds120C_weRB_apNOA_fiNOF_le.B double 1400\r\n"
        ".calib.extRBF.ds120C_we_ap_fiNOF_le.B double 9\r\n"  // the primary row wins
        ".calib.ccase.0.TMax double 400.5\r\n"
        ".calib.ccase.0.TBlue double 250\r\n"
        ".calib.ccase.0.precision int32 2\r\n");
    TEMP_CALIB_T calib = markedRecord<TEMP_CALIB_T>();
    TEMP_CALIB_T expected = calib;
    expected.R = 15800.5f;
    expected.B = 1400.0f;
    expected.TMax = 400.5f;
    expected.TBlue = 250.0f;
    expected.presPrec = 2;
    parseCalibInfo(calib, parser, high);
    EXPECT_TRUE(sameBytes(calib, expected)) << to_string(calib);
}

TEST(ParseCalibInfo, PrecisionOnlyFromAnInt32RowTruncatedTo16Bits) {
    TEMP_CALIB_T calib{};
    calib.presPrec = 7;
    parseCalibInfo(calib, CalibrationDataParser(".calib.ccase.0.precision double 3\n"), high);
    EXPECT_EQ(calib.presPrec, 7);
    parseCalibInfo(calib, CalibrationDataParser(".calib.ccase.0.precision int32 65539\n"), high);
    EXPECT_EQ(calib.presPrec, 3);
}

TEST(ParseCalibInfo, NullNameThrowsBeforeAnyFieldChanges) {
    CalibResourceNames names = high;
    names.TBlue = nullptr;
    TEMP_CALIB_T calib = markedRecord<TEMP_CALIB_T>();
    const TEMP_CALIB_T before = calib;
    EXPECT_THROW(
        parseCalibInfo(calib, CalibrationDataParser(".calib.extRBF.ds120C_weRB_apNOA_fiNOF_le.R double 1\n"),
                       names),
        std::logic_error);
    EXPECT_TRUE(sameBytes(calib, before));

    names = high;
    names.J1Fallback = nullptr;
    ADJUST_PAR_T adjust{};
    DISTR_DATA_T distr{};
    EXPECT_THROW(parseAdjustParams(adjust, CalibrationDataParser(""), names), std::logic_error);
    EXPECT_THROW(parseDistrData(distr, CalibrationDataParser(""), names), std::logic_error);
}

struct ObjectCase {
    const char* name;
    const char* text;
    float ambTemp;  // expected, starting from 300 K
    float extOptTemp;
    float extOptTransm;
    float emissivity;
};

void PrintTo(const ObjectCase& c, std::ostream* out) {
    *out << c.name;
}

class ParseObjectParameters : public testing::TestWithParam<ObjectCase> {};

TEST_P(ParseObjectParameters, ConvertsAndFloorsTemperatures) {
    const ObjectCase& c = GetParam();
    OBJECT_PAR_T object = markedRecord<OBJECT_PAR_T>();
    object.ambTemp = 300.0f;
    object.extOptTemp = 310.0f;
    object.extOptTransm = 0.9f;
    object.emissivity = 0.95f;
    OBJECT_PAR_T expected = object;
    expected.ambTemp = c.ambTemp;
    expected.extOptTemp = c.extOptTemp;
    expected.extOptTransm = c.extOptTransm;
    expected.emissivity = c.emissivity;
    parseObjectParameters(object, CalibrationDataParser(c.text));
    EXPECT_FLOAT_EQ(object.ambTemp, c.ambTemp);
    EXPECT_FLOAT_EQ(object.extOptTemp, c.extOptTemp);
    EXPECT_FLOAT_EQ(object.extOptTransm, c.extOptTransm);
    EXPECT_FLOAT_EQ(object.emissivity, c.emissivity);
    object.ambTemp = expected.ambTemp;  // float rounding aside, nothing else may change
    object.extOptTemp = expected.extOptTemp;
    EXPECT_TRUE(sameBytes(object, expected));
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ParseObjectParameters,
    testing::Values(
        ObjectCase{"NoRowsKeepFields", "", 300.0f, 310.0f, 0.9f, 0.95f},
        ObjectCase{"BackgroundBelowTheFloorIsRaised",
                   ".calib.extRBF.ds120C_weRB_apNOA_fiNOF_le.TBg double 20\n", 295.15f, 310.0f, 0.9f, 0.95f},
        ObjectCase{"BackgroundInCelsius", ".calib.extRBF.ds120C_weRB_apNOA_fiNOF_le.TBg double 25\n", 298.15f,
                   310.0f, 0.9f, 0.95f},
        ObjectCase{"WindowInKelvinStays", ".calib.extRBF.ds120C_weRB_apNOA_fiNOF_le.TWin double 300\n",
                   300.0f, 300.0f, 0.9f, 0.95f},
        ObjectCase{"WindowBelow273IsCelsius", ".calib.extRBF.ds120C_weRB_apNOA_fiNOF_le.TWin double 20\n",
                   300.0f, 293.15f, 0.9f, 0.95f},
        ObjectCase{"WindowFallbackRow", ".calib.window.refT double 21\n", 300.0f, 294.15f, 0.9f, 0.95f},
        ObjectCase{"TransmissionAndEmissivity",
                   ".calib.extRBF.ds120C_weRB_apNOA_fiNOF_le.tauWin double 0.8\n"
                   ".calib.extRBF.ds120C_weRB_apNOA_fiNOF_le.emissivity double 0.97\n",
                   300.0f, 310.0f, 0.8f, 0.97f},
        ObjectCase{
            "EmissivityFallbackRow",
            ".calib.extRBFCalc.curData.aProt.ds120C_we_ap_fiNOF_leDQW2.aMpnt.BB8.emissivity double 0.96\n",
            300.0f, 310.0f, 0.9f, 0.96f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ParseObjectParameters, FloorsApplyToValuesLeftFromBefore) {
    OBJECT_PAR_T object{};
    object.ambTemp = 290.0f;
    object.extOptTemp = 25.0f;
    parseObjectParameters(object, CalibrationDataParser(""));
    EXPECT_FLOAT_EQ(object.ambTemp, 295.15f);
    EXPECT_FLOAT_EQ(object.extOptTemp, 298.15f);
}

TEST(ParseAdjustParams, OffsetAndGainFromJ0AndJ1WithFallbacks) {
    const CalibrationDataParser parser(
        ".calib.extRBF.ds120C_weRB_apNOA_fiNOF_le.J0 double 23000.7\n"
        ".calib.extRBF.ds120C_we_ap_fiNOF_le.J1 double 80\n");
    ADJUST_PAR_T adjust = markedRecord<ADJUST_PAR_T>();
    ADJUST_PAR_T expected = adjust;
    expected.normOffset = -23000;
    expected.normGain = 0.0125f;
    parseAdjustParams(adjust, parser, high);
    EXPECT_TRUE(sameBytes(adjust, expected));

    DISTR_DATA_T distr = markedRecord<DISTR_DATA_T>();
    DISTR_DATA_T expectedDistr = distr;
    expectedDistr.curGlobalOffset = -23000;
    expectedDistr.curGlobalGain = 0.0125f;
    parseDistrData(distr, parser, high);
    EXPECT_TRUE(sameBytes(distr, expectedDistr));

    // A negative J0 truncates toward zero too.
    parseAdjustParams(
        adjust, CalibrationDataParser(".calib.extRBF.ds120C_weRB_apNOA_fiNOF_le.J0 double -12.9\n"), high);
    EXPECT_EQ(adjust.normOffset, 12);
}

// A J1 of 0 (or one so small that its reciprocal overflows) would give an infinite gain, and a J0 beyond
// 32 bits has no offset: such rows leave the fields as they were.
TEST(ParseAdjustParams, RowsWithoutAFiniteResultKeepTheFields) {
    for (const char* text : {".calib.extRBF.ds120C_weRB_apNOA_fiNOF_le.J1 double 0\n",
                             ".calib.extRBF.ds120C_weRB_apNOA_fiNOF_le.J1 double -0\n",
                             ".calib.extRBF.ds120C_weRB_apNOA_fiNOF_le.J1 double 1e-39\n",
                             ".calib.extRBF.ds120C_weRB_apNOA_fiNOF_le.J0 double 3e9\n",
                             ".calib.extRBF.ds120C_weRB_apNOA_fiNOF_le.J0 double -2147483648\n",
                             ".calib.extRBF.ds120C_weRB_apNOA_fiNOF_le.J0 double 1e300\n"}) {
        ADJUST_PAR_T adjust{};
        adjust.normOffset = -3000;
        adjust.normGain = 0.0125f;
        DISTR_DATA_T distr{};
        distr.curGlobalOffset = -3000;
        distr.curGlobalGain = 0.0125f;
        const CalibrationDataParser parser(text);
        parseAdjustParams(adjust, parser, high);
        parseDistrData(distr, parser, high);
        EXPECT_EQ(adjust.normOffset, -3000) << text;
        EXPECT_EQ(adjust.normGain, 0.0125f) << text;
        EXPECT_EQ(distr.curGlobalOffset, -3000) << text;
        EXPECT_EQ(distr.curGlobalGain, 0.0125f) << text;
    }
}

TEST(ParseCalibParameters, OnlyClearsTheLensOrientation) {
    CALIB_INFO_T info = markedRecord<CALIB_INFO_T>();
    CALIB_INFO_T expected = info;
    expected.lensHFoVOrientation = 0;
    parseCalibParameters(info, CalibrationDataParser("x double 1\n"));
    EXPECT_TRUE(sameBytes(info, expected));
}

TEST(SetDefaultCalibClipping, LimitsOfTheNameSetInKelvin) {
    TEMP_CALIB_T calib{};
    setDefaultCalibClipping(calib, high);
    for (float value : {calib.TMax, calib.TMaxClip, calib.TMaxWarn, calib.TRed}) {
        EXPECT_FLOAT_EQ(value, 393.15f);
    }
    for (float value : {calib.TMin, calib.TMinClip, calib.TMinWarn, calib.TBlue}) {
        EXPECT_FLOAT_EQ(value, 253.15f);
    }

    CalibResourceNames names = high;
    names.defaultHigh = {212.0, image::TemperatureUnit::Fahrenheit, 1};
    names.defaultLow = {250.0, image::TemperatureUnit::Kelvin, 1};
    setDefaultCalibClipping(calib, names);
    EXPECT_FLOAT_EQ(calib.TMax, 373.15f);
    EXPECT_FLOAT_EQ(calib.TBlue, 250.0f);
    names.defaultLow.unit = image::TemperatureUnit{7};  // unknown units are taken as they stand
    setDefaultCalibClipping(calib, names);
    EXPECT_FLOAT_EQ(calib.TMin, 250.0f);
}

TEST(CalibText, HighClippingAndSummaryLine) {
    TEMP_CALIB_T calib{};
    calib.R = 184300.0f;
    calib.B = 1436.5f;
    calib.F = 1.0f;
    calib.X = 1.9f;
    calib.presPrec = 1;
    setDefaultHighCalibClipping(calib);
    EXPECT_EQ(
        to_string(calib),
        "R: 184300.00, B: 1436.50, F: 1.00, alpha1: 0.00, alpha2: 0.00, beta1: 0.00, beta2: 0.00, X: 1.90, "
        "TMax: 393.15, TMin: 233.15, TMaxClip: 453.15, TMinClip: 223.15, TMaxWarn: 423.15, "
        "TMinWarn: 228.15, TRed: 473.15, TBlue: 218.15, precision: 1");
}

}  // namespace
}  // namespace morva::qvz

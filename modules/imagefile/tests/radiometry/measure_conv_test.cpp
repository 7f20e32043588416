#include <imagefile/radiometry/measure_conv.h>
#include <imagefile/radiometry/measure_conv_table.h>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

namespace {

using VEXO::CMeasureConv;
using VEXO::FastLog;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Method 0 constants of the fixtures: raw 1000 (gain 1) is about 381 K, the clip temperatures 200 and
// 1000 K lie at powers of about 27.7 and 14361, the warning temperatures 250 and 900 K at 124 and 11644.
constexpr double kR = 50000.0;
constexpr double kB = 1500.0;
constexpr double kF = 1.0;

// The calibration formula and its inverse, written out with the library logarithm.
double Rbf(double signal, double f = kF) {
    return kB / std::log(kR / signal + f);
}
double Sig(double kelvin) {
    return kR / (std::exp(kB / kelvin) - kF);
}

struct Records {
    ADJUST_PAR_T adjust{};
    OBJECT_PAR_T object{};
    TEMP_CALIB_T calib{};
    CALIB_INFO_T info{};
    bool hasCalib = true;
    bool hasInfo = true;
    bool clipOn = true;
    double measuredAmbient = -1.0;
};

Records Base() {
    Records r;
    r.adjust.normGain = 1.0f;
    r.adjust.ipixUnderflow = 1;
    r.adjust.ipixOverflow = 65534;
    r.object.emissivity = 1.0f;
    r.object.ambTemp = 293.15f;
    r.object.atmTemp = 293.15f;
    r.object.extOptTemp = 293.15f;
    r.object.extOptTransm = 1.0f;
    r.object.estAtmTransm = 1.0f;
    r.calib.R = static_cast<float>(kR);
    r.calib.B = static_cast<float>(kB);
    r.calib.F = static_cast<float>(kF);
    r.calib.TMaxClip = 1000.0f;
    r.calib.TMaxWarn = 900.0f;
    r.calib.TMinWarn = 250.0f;
    r.calib.TMinClip = 200.0f;
    r.calib.alpha1 = 0.01f;
    r.calib.alpha2 = 0.02f;
    r.calib.beta1 = -0.002f;
    r.calib.beta2 = -0.005f;
    r.calib.X = 0.7f;
    r.info.lensTransm = 0.8f;
    return r;
}

CMeasureConv Make(const Records& r) {
    CMeasureConv conv(&r.adjust, &r.object, r.hasCalib ? &r.calib : nullptr, r.hasInfo ? &r.info : nullptr);
    if (!r.clipOn) {
        conv.SetClipOn(false);
    }
    if (r.measuredAmbient != -1.0) {
        conv.SetMeasAmbObjSig(r.measuredAmbient);
        conv.SetObjPar(&r.object);
    }
    return conv;
}

// The atmospheric model's sum for root distance d, written out.
double Model(double x, double a, double b, double d) {
    return x * std::exp(-d * a) + (1.0 - x) * std::exp(-d * b);
}
double BaseModel(double h, double d) {
    const Records r = Base();
    return Model(r.calib.X, r.calib.alpha1 + r.calib.beta1 * h, r.calib.alpha2 + r.calib.beta2 * h, d);
}

// Packed record fields bind to no reference (EXPECT_EQ takes its arguments by reference).
template <typename T>
T Value(T field) {
    return field;
}

constexpr int kAny = -1;

struct ConvCase {
    const char* name;
    void (*setup)(Records&);
    long raw;
    double power;   // ImgToPow(raw); NaN: not checked
    int state;      // ImgToDblTemp's clip state; kAny: not checked
    double kelvin;  // ImgToDblTemp(raw) within 1e-6 relative; NaN: not checked (it is still finite)
    int roundTrip;  // raw -> temperature -> raw within this many counts; kAny: not checked
    double tau;     // the used atmospheric transmission; NaN: not checked
};

void Keep(Records&) {}

const double kClipLowPower = Sig(200.0f) - 0.01;
const double kClipHighPower = Sig(1000.0f) + 0.01;
const double kAmbient = Sig(293.15f);
const double kSaturated = kB / 0.00020000006893358829;  // B / FastLog(1.0002)

const ConvCase kCases[] = {
    {"base", Keep, 1000, 1000.0, 1, Rbf(1000.0), 0, 1.0},
    {"mode0_gain_offset",
     [](Records& r) {
         r.adjust.normGain = 2.0f;
         r.adjust.normOffset = 10;
     },
     1000, 2020.0, 1, Rbf(2020.0), 0, kNaN},
    {"mode0_raw_zero_underflows", Keep, 0, 0.0, 3, Rbf(kClipLowPower), kAny, kNaN},
    {"mode0_raw_above_range", [](Records& r) { r.clipOn = false; }, 70000, 65535.0, 1, Rbf(65535.0), kAny, kNaN},
    {"mode0_raw_negative", [](Records& r) { r.clipOn = false; }, -5, 1.0, 1, Rbf(1.0), kAny, kNaN},
    {"mode1",
     [](Records& r) {
         r.adjust.typeOfLcorr = 1;
         r.adjust.L = 1e-5f;
         r.adjust.Obas = 1000;
         r.adjust.normOffset = 5;
     },
     6000, 5000.0 / (1.0 - static_cast<double>(5000.0f * 1e-5f)) + 5.0, 1,
     Rbf(5000.0 / (1.0 - static_cast<double>(5000.0f * 1e-5f)) + 5.0), 1, kNaN},
    {"mode1_pole_overflows",
     [](Records& r) {
         r.adjust.typeOfLcorr = 1;
         r.adjust.L = 1e-4f;
     },
     10000, 1e11, 2, Rbf(kClipHighPower), kAny, kNaN},
    {"mode1_pole_of_negative_L_is_no_power",
     [](Records& r) {
         r.adjust.typeOfLcorr = 1;
         r.adjust.L = -0.5f;
         r.adjust.Obas = 10;
     },
     8, 0.0, 3, Rbf(kClipLowPower), kAny, kNaN},
    {"mode2",
     [](Records& r) {
         r.adjust.typeOfLcorr = 2;
         r.adjust.ATSintegrationTime = 0.5f;
         r.adjust.ATSintegrationTimeOffset = 0.5f;
         r.adjust.ATSoffsetDL = 100.0f;
     },
     900, 1000.0 / static_cast<double>(0.8f), 1, Rbf(1000.0 / static_cast<double>(0.8f)), 1, kNaN},
    {"mode2_without_calib_info",
     [](Records& r) {
         r.adjust.typeOfLcorr = 2;
         r.hasInfo = false;
     },
     900, 0.0, 0, 0.0, kAny, kNaN},
    {"mode_unknown", [](Records& r) { r.adjust.typeOfLcorr = 3; }, 900, 0.0, 0, 0.0, kAny, kNaN},
    {"method0_F_below_1_saturates",
     [](Records& r) {
         r.calib.F = 0.5f;
         r.adjust.normGain = 100.0f;
         r.clipOn = false;
     },
     20000, 2e6, 1, kSaturated, kAny, kNaN},
    {"method0_F_above_1",
     [](Records& r) {
         r.calib.F = 2.0f;
         r.clipOn = false;
     },
     1000, 1000.0, 1, Rbf(1000.0, 2.0), 0, kNaN},
    {"method0_F_above_1_floor",
     [](Records& r) {
         r.calib.F = 2.0f;
         r.adjust.normGain = 1e6f;
         r.clipOn = false;
     },
     1000, 1e9, 1, kB / std::log(2.0 * 1.0002), kAny, kNaN},
    {"method2",
     [](Records& r) {
         r.calib.typeOfConversion = 2;
         r.calib.hypercalSP0 = 0.5f;
         r.calib.hypercalSP2 = 1e-6f;
         r.calib.hypercalk1 = -2e-4f;
         r.calib.hypercalk2 = 0.004715f;
         r.clipOn = false;
     },
     1000, 1000.0, 1,
     1.0 / (static_cast<double>(-2e-4f) * std::log(static_cast<double>(1e-6f) * 1e6 + 1000.5) +
            static_cast<double>(0.004715f)),
     0, kNaN},
    {"method_unknown", [](Records& r) { r.calib.typeOfConversion = 5; }, 1000, 1000.0, 0, 0.0, kAny, kNaN},
    {"clip_off_passes_everything", [](Records& r) { r.clipOn = false; }, 20000, 20000.0, 1, Rbf(20000.0), 0,
     kNaN},
    {"clip_overflow", Keep, 20000, 20000.0, 2, Rbf(kClipHighPower), kAny, kNaN},
    {"clip_underflow", Keep, 10, 10.0, 3, Rbf(kClipLowPower), kAny, kNaN},
    {"clip_warning_high", Keep, 13000, 13000.0, 4, Rbf(13000.0), 0, kNaN},
    {"clip_warning_low", Keep, 50, 50.0, 4, Rbf(50.0), 0, kNaN},
    {"raw_limit_overflow", [](Records& r) { r.adjust.ipixOverflow = 5000; }, 6000, 6000.0, 2, Rbf(5000.0), kAny,
     kNaN},
    {"raw_limit_underflow", [](Records& r) { r.adjust.ipixUnderflow = 2000; }, 1500, 1500.0, 3, Rbf(2000.0),
     kAny, kNaN},
    {"raw_overflow_limit_zero_is_none", [](Records& r) { r.adjust.ipixOverflow = 0; }, 6000, 6000.0, 1,
     Rbf(6000.0), 0, kNaN},
    {"estimated_transmission", [](Records& r) { r.object.estAtmTransm = 0.85f; }, 1000, 1000.0, 1,
     Rbf((1000.0 - (1.0 - 0.85f) * kAmbient) / 0.85f), 0, static_cast<double>(0.85f)},
    {"measured_ambient",
     [](Records& r) {
         r.object.emissivity = 0.8f;
         r.measuredAmbient = 0.5;
     },
     1000, 1000.0, 1, Rbf((1000.0 - (1.0 - 0.8f) * 0.5) / 0.8f), 0, kNaN},
    {"window",
     [](Records& r) {
         r.object.extOptTransm = 0.5f;
         r.object.extOptTemp = 300.0f;
     },
     1000, 1000.0, 1, Rbf(2000.0 - Sig(300.0)), 0, kNaN},
    {"window_closed", [](Records& r) { r.object.extOptTransm = 0.0f; }, 1000, 1000.0, 1, Rbf(1000.0), 0, kNaN},
    {"window_negative", [](Records& r) { r.object.extOptTransm = -0.5f; }, 1000, 1000.0, 1, Rbf(1000.0), 0,
     kNaN},
    {"emissivity_zero_is_raised",
     [](Records& r) {
         r.object.emissivity = 0.0f;
         r.clipOn = false;
     },
     310, 310.0, 1, Rbf((310.0 - (1.0 - 0.001f) * kAmbient) / 0.001f), 0, kNaN},
    {"atm_no_distance", [](Records& r) { r.object.estAtmTransm = 0.0f; }, 1000, 1000.0, 1, kNaN, 0, 1.0},
    {"atm_dry",
     [](Records& r) {
         r.object.estAtmTransm = 0.0f;
         r.object.objectDistance = 100.0f;
     },
     1000, kNaN, kAny, kNaN, kAny, BaseModel(0.0, 10.0)},
    {"atm_humid",
     [](Records& r) {
         r.object.estAtmTransm = 0.0f;
         r.object.objectDistance = 100.0f;
         r.object.relHum = 0.5f;
     },
     1000, kNaN, kAny, kNaN, kAny, BaseModel(std::sqrt(std::exp(2.8407124) * 0.5), 10.0)},
    {"atm_cold_clamp",
     [](Records& r) {
         r.object.estAtmTransm = 0.0f;
         r.object.objectDistance = 100.0f;
         r.object.atmTemp = 233.15f;
         r.object.relHum = 1.0f;
     },
     1000, kNaN, kAny, kNaN, kAny, BaseModel(std::sqrt(std::exp(-0.7918268499999997)), 10.0)},
    {"atm_hot_clamp",
     [](Records& r) {
         r.object.estAtmTransm = 0.0f;
         r.object.objectDistance = 100.0f;
         r.object.atmTemp = 373.15f;
         r.object.relHum = 0.01f;
     },
     1000, kNaN, kAny, kNaN, kAny, BaseModel(std::sqrt(std::exp(6.049740949999999) * 0.01f), 10.0)},
    {"atm_humidity_cap",
     [](Records& r) {
         r.object.estAtmTransm = 0.0f;
         r.object.objectDistance = 100.0f;
         r.object.atmTemp = 363.15f;
         r.object.relHum = 1.0f;
         r.calib.beta1 = -0.0005f;
         r.calib.beta2 = -0.001f;
     },
     1000, kNaN, kAny, kNaN, kAny, Model(0.7f, 0.01f - 0.0005f * 6.2365, 0.02f - 0.001f * 6.2365, 10.0)},
    {"atm_below_minimum",
     [](Records& r) {
         r.object.estAtmTransm = 0.0f;
         r.object.objectDistance = 1e6f;
     },
     1000, kNaN, kAny, kNaN, kAny, 0.4},
    {"atm_rising_far_away",
     [](Records& r) {
         r.object.estAtmTransm = 0.0f;
         r.object.objectDistance = 1.0f;
         r.calib.X = 1.0f;
         r.calib.alpha1 = -0.01f;
         r.calib.beta1 = 0.0f;
     },
     1000, kNaN, kAny, kNaN, kAny, 0.4},
    {"atm_above_one_near_only",
     [](Records& r) {
         r.object.estAtmTransm = 0.0f;
         r.object.objectDistance = 1.0f;
         r.calib.X = 2.0f;
         r.calib.alpha1 = 0.1f;
         r.calib.alpha2 = 1.0f;
     },
     1000, kNaN, kAny, kNaN, kAny, 1.0},
    {"atm_negative_slope",
     [](Records& r) {
         r.object.estAtmTransm = 0.0f;
         r.object.objectDistance = 16.0f;
         r.calib.X = 0.5f;
         r.calib.alpha1 = -0.05f;
         r.calib.alpha2 = 3.0f;
     },
     1000, kNaN, kAny, kNaN, kAny, 0.4},
    {"atm_negative_slope_without_distance",
     [](Records& r) {
         r.object.estAtmTransm = 0.0f;
         r.calib.X = 0.5f;
         r.calib.alpha1 = -1.0f;
         r.calib.alpha2 = 0.5f;
     },
     1000, kNaN, kAny, kNaN, kAny, 1.0},
    {"atm_negative_distance_is_no_path",
     [](Records& r) {
         r.object.estAtmTransm = 0.0f;
         r.object.objectDistance = -100.0f;
         r.object.relHum = 0.5f;
     },
     1000, kNaN, kAny, kNaN, kAny, 1.0},
    {"atm_negative_humidity_is_dry",
     [](Records& r) {
         r.object.estAtmTransm = 0.0f;
         r.object.objectDistance = 100.0f;
         r.object.relHum = -0.5f;
     },
     1000, kNaN, kAny, kNaN, kAny, BaseModel(0.0, 10.0)},
    {"atm_without_calibration",
     [](Records& r) {
         r.object.estAtmTransm = 0.0f;
         r.hasCalib = false;
     },
     1000, 1000.0, 0, 0.0, kAny, 0.0},
};

class Conversion : public testing::TestWithParam<ConvCase> {};

TEST_P(Conversion, FollowsTheRecords) {
    const ConvCase& c = GetParam();
    Records records = Base();
    c.setup(records);
    const CMeasureConv conv = Make(records);

    if (!std::isnan(c.power)) {
        EXPECT_NEAR(conv.ImgToPow(c.raw), c.power, 1e-9 * std::abs(c.power));
    }
    int state = 99;
    const double kelvin = conv.ImgToDblTemp(c.raw, &state);
    EXPECT_TRUE(std::isfinite(kelvin));
    if (c.state != kAny) {
        EXPECT_EQ(state, c.state);
    }
    if (!std::isnan(c.kelvin)) {
        EXPECT_NEAR(kelvin, c.kelvin, 1e-6 * c.kelvin);
    }
    if (c.roundTrip != kAny) {
        const long back = conv.TempToImg(conv.ImgToDblTempNoClip(c.raw));
        EXPECT_LE(std::abs(back - c.raw), c.roundTrip) << "back " << back;
    }
    if (!std::isnan(c.tau)) {
        EXPECT_NEAR(conv.GetUsedAtmTao(), c.tau, 1e-7);
        double k1 = 0.0;
        ASSERT_TRUE(conv.GetK1(k1));
        EXPECT_TRUE(std::isfinite(k1));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, Conversion, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<ConvCase>& info) { return info.param.name; });

TEST(FastLog, GivesTheWorkedValues) {
    EXPECT_DOUBLE_EQ(FastLog(2.0), 0.6931472011975514);
    EXPECT_NEAR(FastLog(1.0), 2.0637606041847884e-8, 1e-20);
    EXPECT_DOUBLE_EQ(FastLog(1.0002), 0.00020000006893358829);
}

TEST(FastLog, StaysWithinItsErrorOverEveryBinade) {
    double worst = 0.0;
    for (int exponent = -1021; exponent <= 1023; ++exponent) {
        for (int step = 0; step < 512; ++step) {
            const double x = std::ldexp(0.5 + step / 1024.0, exponent);
            worst = std::max(worst, std::abs(FastLog(x) - std::log(x)));
        }
    }
    EXPECT_LT(worst, 2.1e-8);
    EXPECT_GT(worst, 2.0e-8);
}

// Method 0 with F = 1 and B = c2 / lambda is Planck's law solved for the brightness temperature.
TEST(MeasureConv, Method0IsPlancksBrightnessTemperature) {
    constexpr double h = 6.62607015e-34;
    constexpr double c = 299792458.0;
    constexpr double k = 1.380649e-23;
    for (const double lambda : {3.9e-6, 8e-6, 10e-6, 14e-6}) {
        const double c2 = h * c / k;
        // Spectral radiance per micrometre, so that R stays within a float.
        const double r = 2.0 * h * c * c / std::pow(lambda, 5) * 1e-6;
        Records records = Base();
        records.calib.R = static_cast<float>(r);
        records.calib.B = static_cast<float>(c2 / lambda);
        records.calib.F = 1.0f;
        const CMeasureConv conv = Make(records);
        for (const double kelvin : {250.0, 300.0, 500.0, 1500.0}) {
            const double radiance = r / (std::exp(c2 / (lambda * kelvin)) - 1.0);
            EXPECT_NEAR(conv.ObjSigToDblTemp(radiance), kelvin, 1e-6 * kelvin) << lambda << " m, " << kelvin;
            EXPECT_NEAR(conv.TempToObjSig(kelvin), radiance, 1e-6 * radiance);
        }
    }
}

TEST(MeasureConv, ConstructionAndInitFollowTheirRecords) {
    const CMeasureConv bare(nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(Value(bare.AdjPar()->normGain), 1.0f);
    EXPECT_EQ(Value(bare.AdjPar()->ipixUnderflow), 1);
    EXPECT_EQ(Value(bare.AdjPar()->ipixOverflow), 65534);
    EXPECT_EQ(bare.GetInitCount(), 1);
    EXPECT_TRUE(bare.IsClipOn());
    EXPECT_EQ(bare.GetMeasAmbObjSig(), -1.0);
    double k = 5.0;
    EXPECT_FALSE(bare.GetK1(k));
    EXPECT_FALSE(bare.GetK2(k));
    EXPECT_EQ(k, 5.0);
    OBJECT_PAR_T object{};
    EXPECT_FALSE(bare.GetObjPar(object));

    Records records = Base();
    records.adjust.typeOfLcorr = 2;
    records.adjust.ATSintegrationTime = 1.0f;
    CMeasureConv conv = Make(records);
    const double power = conv.ImgToPow(900);
    EXPECT_GT(conv.ImgToDblTemp(900, nullptr), 0.0);
    conv.SetClipOn(false);
    conv.SetMeasAmbObjSig(0.5);

    // Without an object record nothing converts, and the clip state says there are no limits.
    EXPECT_EQ(conv.Init(&records.adjust, nullptr, &records.calib, nullptr), 0);
    EXPECT_EQ(conv.GetInitCount(), 2);
    EXPECT_TRUE(conv.IsClipOn());
    EXPECT_EQ(conv.GetMeasAmbObjSig(), -1.0);
    EXPECT_FALSE(conv.GetK1(k));
    EXPECT_EQ(conv.GetPowOverflow(), 0.0);
    int state = 99;
    EXPECT_EQ(conv.ImgToDblTemp(900, &state), 0.0);
    EXPECT_EQ(state, CMeasureConv::CLIP_NO_LIMITS);
    EXPECT_EQ(conv.TempToImg(300.0), CMeasureConv::IPIX_UNDEF);
    // A null calibration-information record keeps the earlier one.
    EXPECT_EQ(conv.ImgToPow(900), power);

    conv.Init(&records.adjust, &records.object, &records.calib, nullptr);
    EXPECT_GT(conv.ImgToDblTemp(900, &state), 0.0);
    EXPECT_EQ(state, CMeasureConv::CLIP_IN_RANGE);
}

TEST(MeasureConv, SettersDeriveAgain) {
    Records records = Base();
    CMeasureConv conv = Make(records);
    const double before = conv.ImgToDblTemp(1000, nullptr);

    records.object.emissivity = 0.0f;
    conv.SetObjPar(&records.object);
    OBJECT_PAR_T object{};
    ASSERT_TRUE(conv.GetObjPar(object));
    EXPECT_EQ(Value(object.emissivity), 0.001f);
    double k1 = 0.0;
    ASSERT_TRUE(conv.GetK1(k1));
    EXPECT_NEAR(k1, 1.0 / 0.001f, 1e-9);

    conv.SetDefObjPar();
    ASSERT_TRUE(conv.GetObjPar(object));
    EXPECT_EQ(Value(object.emissivity), 1.0f);
    EXPECT_EQ(Value(object.ambTemp), 293.15f);
    EXPECT_EQ(Value(object.extOptTransm), 1.0f);
    EXPECT_EQ(Value(object.estAtmTransm), 0.0f);
    // Distance 0: the model gives 1, so power and object signal agree.
    EXPECT_EQ(conv.GetUsedAtmTao(), 1.0);
    EXPECT_EQ(conv.PowToObjSig(1000.0), 1000.0);
    EXPECT_DOUBLE_EQ(conv.ImgToDblTemp(1000, nullptr), before);

    // The measured ambient signal waits for the next derivation.
    records.object.emissivity = 0.5f;
    conv.SetObjPar(&records.object);
    double k2 = 0.0;
    ASSERT_TRUE(conv.GetK2(k2));
    EXPECT_EQ(conv.SetMeasAmbObjSig(0.5), -1.0);
    double unchanged = 0.0;
    conv.GetK2(unchanged);
    EXPECT_EQ(unchanged, k2);
    conv.SetClipOn(true);
    conv.GetK2(k2);
    EXPECT_DOUBLE_EQ(k2, 0.5);

    conv.SetCalibPar(nullptr);
    EXPECT_EQ(conv.ImgToDblTemp(1000, nullptr), 0.0);
    EXPECT_EQ(Value(conv.CalibPar()->R), 0.0f);
    conv.SetCalibPar(&records.calib);
    conv.SetObjPar(nullptr);
    EXPECT_FALSE(conv.GetObjPar(object));
    EXPECT_EQ(Value(conv.ObjPar()->emissivity), 0.0f);
    EXPECT_EQ(conv.TempToObjSig(300.0), 0.0);
    EXPECT_EQ(conv.PowToObjSig(1000.0), 0.0);
}

TEST(MeasureConv, ClippingOffLeavesOnlyTheRawLimits) {
    Records records = Base();
    records.adjust.normGain = 2.0f;
    records.adjust.ipixUnderflow = 100;
    records.adjust.ipixOverflow = 30000;
    records.clipOn = false;
    const CMeasureConv conv = Make(records);
    EXPECT_EQ(conv.GetPowOverflow(), 60000.0);
    EXPECT_EQ(conv.GetPowUnderflow(), 200.0);
    int state = 0;
    EXPECT_EQ(conv.ClipPow(1e9, &state), 1e9);
    EXPECT_EQ(state, CMeasureConv::CLIP_IN_RANGE);
    EXPECT_EQ(conv.ClipPow(5.0, nullptr), 5.0);

    records.clipOn = true;
    const CMeasureConv clipping = Make(records);
    EXPECT_NEAR(clipping.ClipPow(1e9, nullptr), Sig(1000.0f) + 0.01, 1e-9);
    EXPECT_EQ(clipping.ClipPow(5.0, &state), 200.0);
    EXPECT_EQ(state, CMeasureConv::CLIP_UNDERFLOW);
    EXPECT_EQ(clipping.ClipPow(Sig(900.0f) + 0.02, &state), Sig(900.0f) + 0.02);
    EXPECT_EQ(state, CMeasureConv::CLIP_WARNING);
}

// Spots where the formulas have no value answer a defined one: never NaN, infinity or an undefined cast.
TEST(MeasureConv, FragileSpotsAnswerDefinedValues) {
    Records records = Base();
    records.calib.typeOfConversion = 2;
    records.calib.hypercalSP0 = 0.5f;
    records.calib.hypercalSP2 = 0.0f;
    records.calib.hypercalk1 = -2e-4f;
    records.calib.hypercalk2 = 0.004715f;
    records.clipOn = false;
    CMeasureConv conv = Make(records);
    // SP2 = 0: the linear root E - SP0.
    const double e = std::exp((1.0 / 300.0 - records.calib.hypercalk2) / records.calib.hypercalk1);
    EXPECT_NEAR(conv.TempToObjSig(300.0), e - records.calib.hypercalSP0, 1e-9 * e);
    EXPECT_EQ(conv.TempToImg(conv.ImgToDblTemp(1000, nullptr)), 1000);
    // A logarithm of 0 or less has no temperature.
    records.calib.hypercalSP0 = -2000.0f;
    conv.SetCalibPar(&records.calib);
    EXPECT_EQ(conv.ObjSigToDblTemp(1000.0), 0.0);
    EXPECT_EQ(conv.ObjSigToDblTemp(2000.0), 0.0);
    // k1 = 0 has no inverse; a temperature whose exponential overflows has no signal, with or without SP2.
    records.calib.hypercalk1 = 0.0f;
    conv.SetCalibPar(&records.calib);
    EXPECT_EQ(conv.TempToObjSig(300.0), 0.0);
    records.calib.hypercalk1 = 2e-4f;
    records.calib.hypercalSP0 = 0.5f;
    conv.SetCalibPar(&records.calib);
    EXPECT_EQ(conv.TempToObjSig(1e-9), 0.0);
    records.calib.hypercalSP2 = 1e-6f;
    conv.SetCalibPar(&records.calib);
    EXPECT_EQ(conv.TempToObjSig(1e-9), 0.0);
    EXPECT_EQ(Make(Base()).TempToObjSig(1500.0 / 709.78), 0.0);
    EXPECT_EQ(Make(Base()).TempToObjSig(0.0), 0.0);
    EXPECT_EQ(Make(Base()).TempToObjSig(-5.0), 0.0);
    // A signal so small that R / S is infinite.
    EXPECT_EQ(Make(Base()).ObjSigToDblTemp(std::numeric_limits<double>::denorm_min()), 0.0);

    // Powers that no raw value holds.
    const CMeasureConv linear = Make(Base());
    EXPECT_EQ(linear.PowToImg(1e300), 65535);
    EXPECT_EQ(linear.PowToImg(kInf), 65535);
    EXPECT_EQ(linear.PowToImg(-1e300), 1);
    EXPECT_EQ(linear.PowToImg(-kInf), 1);
    EXPECT_EQ(linear.PowToImg(kNaN), CMeasureConv::IPIX_UNDEF);
    EXPECT_EQ(linear.PowToImg(1e300, 0, 0.0), 1);
    EXPECT_EQ(linear.TempToImg(kNaN), CMeasureConv::IPIX_UNDEF);
    EXPECT_EQ(linear.TempToImg(1e300), 65535);

    // Limits not derived yet: the state is written all the same.
    const CMeasureConv bare(nullptr, nullptr, nullptr, nullptr);
    int state = 99;
    EXPECT_EQ(bare.ClipPow(1000.0, &state), 0.0);
    EXPECT_EQ(state, CMeasureConv::CLIP_NO_LIMITS);
    EXPECT_EQ(bare.ClipPow(1000.0, nullptr), 0.0);

    // Records with NaN in them convert to nothing rather than NaN.
    Records broken = Base();
    broken.calib.B = std::numeric_limits<float>::quiet_NaN();
    broken.object.emissivity = std::numeric_limits<float>::quiet_NaN();
    broken.object.estAtmTransm = 0.0f;
    broken.calib.alpha1 = std::numeric_limits<float>::quiet_NaN();
    const CMeasureConv nan = Make(broken);
    EXPECT_EQ(Value(nan.ObjPar()->emissivity), 0.001f);
    EXPECT_EQ(nan.GetUsedAtmTao(), 0.4);
    EXPECT_EQ(nan.ImgToDblTemp(1000, &state), 0.0);
    EXPECT_EQ(nan.TempToObjSig(300.0), 0.0);
}

TEST(MeasureConvTable, HoldsEveryRawValuesTemperatureAndState) {
    Records records = Base();
    records.adjust.normGain = 0.25f;
    CMeasureConv conv = Make(records);
    VEXO::CMeasureConvTable table;
    EXPECT_FALSE(table.IsCurrent(conv));
    EXPECT_TRUE(table.Update(conv));
    EXPECT_FALSE(table.Update(conv));
    for (long raw = 0; raw < 65536; raw += 7) {
        int state = 99;
        EXPECT_EQ(table.Temp(static_cast<std::uint16_t>(raw)), conv.ImgToDblTemp(raw, &state));
        EXPECT_EQ(table.State(static_cast<std::uint16_t>(raw)), state);
    }
    EXPECT_EQ(table.State(65535), CMeasureConv::CLIP_OVERFLOW);

    // Long enough for the unrolled loop and its tail.
    std::array<std::uint16_t, 21> frame{0, 400, 4000, 65535};
    for (std::size_t i = 4; i < frame.size(); ++i) {
        frame[i] = static_cast<std::uint16_t>(i * 2999);
    }
    std::array<double, 21> kelvin{};
    std::array<float, 21> kelvinFloat{};
    table.ToTemp(frame.data(), frame.size(), kelvin.data());
    table.ToTemp(frame.data(), frame.size(), kelvinFloat.data());
    for (std::size_t i = 0; i < frame.size(); ++i) {
        EXPECT_EQ(kelvin[i], conv.ImgToDblTemp(frame[i], nullptr));
        EXPECT_EQ(kelvinFloat[i], static_cast<float>(kelvin[i]));
    }

    // Any change of the converter, and a copy's change, makes the table stale.
    records.object.emissivity = 0.9f;
    conv.SetObjPar(&records.object);
    EXPECT_FALSE(table.IsCurrent(conv));
    EXPECT_TRUE(table.Update(conv));
    EXPECT_EQ(table.Temp(4000), conv.ImgToDblTemp(4000, nullptr));
    CMeasureConv copy = conv;
    EXPECT_TRUE(table.IsCurrent(copy));
    copy.SetCalibPar(nullptr);
    EXPECT_FALSE(table.IsCurrent(copy));
    EXPECT_TRUE(table.IsCurrent(conv));
}

// A frame large enough to be split across threads, with a count no block size divides: every pixel is
// converted once, by its own index.
TEST(MeasureConvTable, SplitFramesConvertEveryPixel) {
    const CMeasureConv conv = Make(Base());
    VEXO::CMeasureConvTable table;
    table.Update(conv);
    std::vector<std::uint16_t> frame(5 * 65536 + 3);
    for (std::size_t i = 0; i < frame.size(); ++i) {
        frame[i] = static_cast<std::uint16_t>(i * 31);
    }
    std::vector<float> kelvin(frame.size() + 1, -1.0f);
    table.ToTemp(frame.data(), frame.size(), kelvin.data());
    std::size_t wrong = 0;
    for (std::size_t i = 0; i < frame.size(); ++i) {
        wrong += kelvin[i] != static_cast<float>(table.Temp(frame[i])) ? 1 : 0;
    }
    EXPECT_EQ(wrong, 0u);
    EXPECT_EQ(kelvin.back(), -1.0f);
}

}  // namespace

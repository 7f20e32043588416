// The measurement tree of a recalled 12 x 8 image, by path: the settings of an isotherm, a difference, a
// reference and a script, the grid nodes and "activeGlobal" of the measurement part, the sets' copy nodes,
// each with its refusals and their codes; the results part's leaves after an evaluation, and the read-only
// result views with theirs.

#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <imagefile/geometric_info.h>
#include <imagefile/measurement/m_diff.h>
#include <imagefile/measurement/m_result_views.h>
#include <imagefile/measurement/m_spot.h>
#include <imagefile/measurement/measure_data.h>
#include <imagefile/measurement/measure_func_result.h>
#include <imagefile/measurement/measure_result.h>
#include <imagefile/records/basic_image_data.h>
#include <imagefile/system_image/basic_image_data.h>
#include <imagefile/system_image/system_image_container.h>
#include <vexo/opened_node.h>
#include <vexo/resource_path.h>
#include <vexo/server_resource.h>
#include <vexo/server_resource_tree.h>

#include "../qvz_test_support.h"

#include <measure_geometry_fuzz.h>

#include <gtest/gtest.h>

namespace {

using VEXO::CResourceValue;
using VEXO::RESULT;

constexpr std::uint16_t kWidth = 12;
constexpr std::uint16_t kHeight = 8;
const std::string kRoot = ".image.sysimgInstances.main.";

qvz_test::Bytes ImageFile() {
    auto source = qvz_test::NewBuffer();
    qvz_test::AddTagged(*source, 32, 1, measure_fuzz::BasicRecord(kWidth, kHeight),
                        records::kBasicImageDataRevision);
    qvz_test::Bytes block = qvz_test::PixelBlock(kWidth, kHeight);
    for (int i = 0; i < kWidth * kHeight; ++i) {
        const auto signal = static_cast<std::uint16_t>(9000 + 37 * i);
        std::memcpy(block.data() + sizeof(GEOMETRIC_INFO_T) + 2 * i, &signal, 2);
    }
    qvz_test::AddTagged(*source, 1, 1, block);
    return qvz_test::WriteImage(*source, {.littleEndian = true});
}

class DataTreePathsTest : public ::testing::Test {
protected:
    void SetUp() override {
        CMeasureData::ResetProcessSettings();
        CMeasureResult::ResetProcessSettings();
        for (MFUNC_TYPE_T type :
             {MFUNC_SPOT, MFUNC_BOX, MFUNC_ISOTHERM, MFUNC_REFTEMP, MFUNC_DIFF, MFUNC_SCRIPT}) {
            CMeasureData::SetMFuncCount(type, 2);
        }
        CMeasureResult::SetMFuncCount(MFUNC_SPOT, 2);
        CMeasureResult::SetMFuncCount(MFUNC_BOX, 1);
        ASSERT_EQ(images.InitStandalone({}), VEXO::RES_OK);
        auto read = qvz_test::NewBuffer();
        const qvz_test::Bytes file = ImageFile();
        ASSERT_EQ(read->ReadBuffer(file.data(), static_cast<unsigned>(file.size())), VEXO::RES_OK);
        ASSERT_EQ(images.RecallBuffer(*read, SYSIMG_TYPE_FIRST, false), VEXO::RES_OK);
        ASSERT_NE(Data(), nullptr);
        ASSERT_NE(Results(), nullptr);
    }
    void TearDown() override {
        CMeasureData::ResetProcessSettings();
        CMeasureResult::ResetProcessSettings();
    }

    CSystemImage* Sysimg() { return images.GetCurrentSysimg(); }
    CMeasureData* Data() { return Sysimg()->GetMeasureData(); }
    CMeasureResult* Results() {
        return dynamic_cast<CMeasureResult*>(Sysimg()->GetPart(SYSIMG_MEASURE_RESULT));
    }

    RESULT Write(const std::string& path, const CResourceValue& value) {
        VEXO::OpenedNode node;
        const RESULT opened = tree.OpenResource(VEXO::CResourcePath((kRoot + path).c_str()), node.out());
        return opened != VEXO::RES_OK ? opened : node->Set(value);
    }
    RESULT Read(const std::string& path, CResourceValue& value) {
        VEXO::OpenedNode node;
        const RESULT opened = tree.OpenResource(VEXO::CResourcePath((kRoot + path).c_str()), node.out());
        return opened != VEXO::RES_OK ? opened : node->Get(value);
    }
    CResourceValue Read(const std::string& path) {
        CResourceValue value;
        EXPECT_EQ(Read(path, value), VEXO::RES_OK) << path;
        return value;
    }

    // Spot 1 placed and evaluated, its result written into the results block and read back as a file would.
    void EvaluateSpot() {
        bool active = false;
        CMSpot* spot = Data()->GetMSpot(1, active);
        ASSERT_NE(spot, nullptr);
        ASSERT_EQ(spot->SetPos(4, 3), VEXO::RES_OK);
        spot->SetActive(true);
        CBasicImageData* basic = Sysimg()->GetBasicImageData();
        const auto* pixels = reinterpret_cast<const unsigned short*>(
            static_cast<const char*>(Sysimg()->GetPart(SYSIMG_PIXEL_DATA)->GetDataBlockBasePtr()) +
            sizeof(GEOMETRIC_INFO_T));
        spot->PreCalc(basic, basic->GetMeasureConv(), pixels, nullptr);
        ASSERT_EQ(spot->FinalCalc(basic->GetMeasureConv(), nullptr), VEXO::RES_OK);
        CResourceValue block(CResourceValue::RES_VAL_TRANSPARENT);
        ASSERT_EQ(Results()->ExtractDataBlock(block, 0, EXTRACT_STATE_T{}), VEXO::RES_OK);
        ASSERT_EQ(Results()->InsertDataBlock(block, CSystemImagePart::LOCK_NOTIFY_NONE), VEXO::RES_OK);
    }

    VEXO::CServerResourceTree tree;
    CSystemImageContainer images{&tree};
};

using Expected = std::variant<std::monostate, int, double, std::string>;

struct SettingCase {
    const char* path;
    CResourceValue written;
    RESULT code;
    Expected after;  // what a read gives afterwards; monostate: not read
};

void ExpectValue(const CResourceValue& value, const Expected& expected, const char* path) {
    if (const int* i = std::get_if<int>(&expected)) {
        EXPECT_EQ(value.GetInt(), *i) << path;
    } else if (const double* d = std::get_if<double>(&expected)) {
        EXPECT_DOUBLE_EQ(value.GetDouble(), *d) << path;
    } else if (const std::string* s = std::get_if<std::string>(&expected)) {
        EXPECT_STREQ(value.GetAscii(), s->c_str()) << path;
    }
}

TEST_F(DataTreePathsTest, FunctionSettingsByPathWithTheirRefusals) {
    const SettingCase cases[] = {
        {"measureFuncs.isotherm.1.type", CResourceValue("no such type"), VEXO::ERR_BAD_DATA, {}},
        {"measureFuncs.isotherm.1.attr", CResourceValue("transparent"), VEXO::RES_OK,
         std::string("transparent")},
        {"measureFuncs.isotherm.1.attr", CResourceValue("bogus"), VEXO::RES_OK, std::string("transparent")},
        {"measureFuncs.isotherm.1.color", CResourceValue("red"), VEXO::RES_OK, std::string("red")},
        {"measureFuncs.isotherm.1.colorCb", CResourceValue(241), VEXO::ERR_OUT_OF_RANGE, {}},
        {"measureFuncs.isotherm.1.colorCb", CResourceValue(128), VEXO::RES_OK, 128},
        {"measureFuncs.isotherm.1.colorY", CResourceValue(15), VEXO::ERR_OUT_OF_RANGE, {}},
        {"measureFuncs.isotherm.1.highT",
         CResourceValue(std::numeric_limits<double>::infinity()),
         VEXO::ERR_BAD_DATA,
         {}},
        {"measureFuncs.diff.1.type1", CResourceValue("mbox"), VEXO::RES_OK, std::string("mbox")},
        {"measureFuncs.diff.1.id1", CResourceValue(2), VEXO::RES_OK, 2},
        {"measureFuncs.diff.1.res1", CResourceValue("max"), VEXO::RES_OK, std::string("max")},
        {"measureFuncs.diff.1.type1", CResourceValue("nothing known"), VEXO::RES_OK, std::string("none")},
        {"measureFuncs.reftemp.1.refT", CResourceValue(300.0), VEXO::RES_OK, 300.0},
        {"measureFuncs.reftemp.1.refT", CResourceValue(std::nan("")), VEXO::ERR_BAD_DATA, 300.0},
        {"measureFuncs.reftemp.2.incT", CResourceValue(-5.0), VEXO::ERR_BAD_DATA, {}},
        {"measureFuncs.script.1.scriptFile", CResourceValue("no_such_script.amx"), VEXO::ERR_NOT_FOUND,
         std::string("")},
    };
    for (const SettingCase& c : cases) {
        const RESULT written = Write(c.path, c.written);
        // The script's own code for a missing file is passed on: any refusal will do there.
        if (std::strstr(c.path, "scriptFile") != nullptr) {
            EXPECT_NE(written, VEXO::RES_OK) << c.path;
        } else {
            EXPECT_EQ(written, c.code) << c.path;
        }
        if (!std::holds_alternative<std::monostate>(c.after)) {
            ExpectValue(Read(c.path), c.after, c.path);
        }
    }
    // Term 1 kept its id and result while its type changed.
    bool active = false;
    MFUNC_TYPE_T type = MFUNC_NONE;
    unsigned id = 0;
    MFRidEnum res = MFR_NONE;
    Data()->GetMDiff(1, active)->GetTerm(1, type, id, res);
    EXPECT_EQ(id, 2u);
    EXPECT_EQ(res, MFR_MAX);
}

TEST_F(DataTreePathsTest, GridNodesForwardToThePartWithTheirLimits) {
    ASSERT_EQ(Write("measureFuncs.gridRows", CResourceValue(2)), VEXO::RES_OK);
    ASSERT_EQ(Write("measureFuncs.gridCols", CResourceValue(12)), VEXO::RES_OK);
    EXPECT_EQ(Read("measureFuncs.gridCols").GetInt(), 12);
    EXPECT_EQ(Read("measureFuncs.gridRows").GetInt(), 2) << "the other dimension is kept";
    EXPECT_FALSE(Read("measureFuncs.gridValid").GetBool()) << "no mask yet";

    const std::vector<char> tooLong(70000, 1);
    EXPECT_EQ(Write("measureFuncs.gridMask", CResourceValue(tooLong.data(), 70000, CResourceValue::COPY_OWN,
                                                            CResourceValue::HINT_NONE, 0)),
              VEXO::ERR_OUT_OF_RANGE);
    const char mask[3] = {'\xFF', '\x0F', '\x00'};
    ASSERT_EQ(Write("measureFuncs.gridMask",
                    CResourceValue(mask, 3, CResourceValue::COPY_OWN, CResourceValue::HINT_NONE, 0)),
              VEXO::RES_OK);
    EXPECT_EQ(Write("measureFuncs.gridMask",
                    CResourceValue(mask, 0, CResourceValue::COPY_OWN, CResourceValue::HINT_NONE, 0)),
              VEXO::RES_OK)
        << "an empty mask changes nothing";
    EXPECT_EQ(Data()->GetGridMask(), (std::vector<std::uint8_t>{0xFF, 0x0F, 0x00}));
    EXPECT_TRUE(Read("measureFuncs.gridValid").GetBool());
    EXPECT_EQ(qvz_test::PartBytes(Read("measureFuncs.gridMask")), qvz_test::Bytes(mask, mask + 3));
    EXPECT_NE(Write("measureFuncs.gridValid", CResourceValue(false)), VEXO::RES_OK) << "read only";
    EXPECT_TRUE(Data()->GridValid());
}

TEST_F(DataTreePathsTest, ActiveGlobalSwitchesEveryFunctionAndReadsFalse) {
    ASSERT_EQ(Write("measureFuncs.activeGlobal", CResourceValue(true)), VEXO::RES_OK);
    EXPECT_FALSE(Read("measureFuncs.activeGlobal").GetBool());
    for (const char* path :
         {"measureFuncs.spot.1.active", "measureFuncs.mbox.2.active", "measureFuncs.isotherm.1.active",
          "measureFuncs.diff.2.active", "measureFuncs.reftemp.1.active", "measureFuncs.script.2.active"}) {
        EXPECT_TRUE(Read(path).GetBool()) << path;
    }
    ASSERT_EQ(Write("measureFuncs.activeGlobal", CResourceValue(false)), VEXO::RES_OK);
    EXPECT_FALSE(Read("measureFuncs.spot.2.active").GetBool());
}

TEST_F(DataTreePathsTest, SetsNodesByPath) {
    EXPECT_NE(Write("measureSets.copyToActive", CResourceValue("unknown")), VEXO::RES_OK);
    EXPECT_STREQ(Read("measureSets.copyFromActive").GetAscii(), "");
}

TEST_F(DataTreePathsTest, ResultLeafShowsTheSpotsResultAfterAnEvaluation) {
    ASSERT_NO_FATAL_FAILURE(EvaluateSpot());
    bool active = false;
    double kelvin = 0.0;
    Data()->GetMSpot(1, active)->GetResult(MFR_VALUE, kelvin, true);
    // The block carries the temperature as a float; the leaf shows it unrounded.
    EXPECT_EQ(Read("measureResult.spot.1.valueT").GetDouble(),
              static_cast<double>(static_cast<float>(kelvin)));
    double raw = 0.0;
    Data()->GetMSpot(1, active)->GetResult(MFR_VALUE, raw, false);
    EXPECT_EQ(Read("measureResult.spot.1.valueS").GetInt(), static_cast<int>(raw));
}

TEST_F(DataTreePathsTest, ResultViewsReadTheResultEachTimeWithTheirRefusals) {
    VEXO::OpenedNode part;
    ASSERT_EQ(tree.OpenResource(VEXO::CResourcePath((kRoot + "measureResult").c_str()), part.out()),
              VEXO::RES_OK);
    auto* parent = dynamic_cast<VEXO::CServerResource*>(part.get());
    ASSERT_NE(parent, nullptr);
    CSystemImageContainer* c = &images;
    const SYSIMG_TYPE_T t = SYSIMG_TYPE_FIRST;
    using Coord = CResMFuncResultCoord;
    VEXO::CServerResource* const views[] = {
        new CResMFuncResultTemp("vTemp", MFUNC_SPOT, 1, MFR_VALUE, c, t),
        new CResMFuncResultDouble("vDouble", MFUNC_SPOT, 1, MFR_VALUE, c, t),
        new CResMFuncResultInt("vInt", MFUNC_SPOT, 1, MFR_VALUE, c, t),
        new CResMFuncResultUnicodeFilter("vMark", MFUNC_SPOT, 1, MFR_VALUE, c, t),
        new CResMFuncResultAsciiFilter("vAscii", MFUNC_SPOT, 1, MFR_VALUE, c, t),
        new CResMFuncResultUnicodeFilter("vNotHeld", MFUNC_SPOT, 1, MFR_MAX, c, t),
        new Coord("vSpotX", MFUNC_SPOT, 1, MFR_MAXPOS, Coord::kX, c, t),
        new Coord("vBoxY", MFUNC_BOX, 1, MFR_MAXPOS, Coord::kY, c, t),
        new CResMFuncResultTemp("vMissing", MFUNC_SPOT, 9, MFR_VALUE, c, t),
        new CResMFuncResultTemp("vNoImage", MFUNC_SPOT, 1, MFR_VALUE, nullptr, t),
    };
    for (VEXO::CServerResource* view : views) {
        ASSERT_EQ(VEXO::AddChild(parent, view), VEXO::RES_OK);
    }
    ASSERT_NO_FATAL_FAILURE(EvaluateSpot());
    const CMeasureFuncResult* result = Results()->GetMFunc(MFUNC_SPOT, 1);
    double kelvin = 0.0;
    double raw = 0.0;
    const MFR_RES_STATE_T state = result->GetResult(MFR_VALUE, kelvin, true);
    result->GetResult(MFR_VALUE, raw, false);
    EXPECT_DOUBLE_EQ(Read("measureResult.vTemp").GetDouble(), kelvin);
    EXPECT_DOUBLE_EQ(Read("measureResult.vDouble").GetDouble(), raw);
    EXPECT_EQ(Read("measureResult.vInt").GetInt(), static_cast<int>(std::trunc(raw)));
    EXPECT_EQ(std::wstring(Read("measureResult.vMark").GetUnicode()), CMeasureFunc::GetStatusWChar(state));
    EXPECT_STREQ(Read("measureResult.vAscii").GetAscii(), CMeasureFunc::GetStatusChar(state));
    EXPECT_EQ(std::wstring(Read("measureResult.vNotHeld").GetUnicode()), L"U");

    const struct {
        const char* path;
        RESULT code;
    } refused[] = {
        {"measureResult.vSpotX", VEXO::ERR_BAD_POINTER},
        {"measureResult.vBoxY", VEXO::ERR_UNDEFINED_STATE},
        {"measureResult.vMissing", VEXO::ERR_BAD_POINTER},
        {"measureResult.vNoImage", VEXO::ERR_BAD_POINTER},
    };
    for (const auto& r : refused) {
        CResourceValue value;
        EXPECT_EQ(Read(r.path, value), r.code) << r.path;
    }
    EXPECT_EQ(Write("measureResult.vTemp", CResourceValue(1.0)), VEXO::ERR_UNSUPPORTED) << "read only";
    EXPECT_DOUBLE_EQ(Read("measureResult.vTemp").GetDouble(), kelvin);
}

}  // namespace

// Script functions in the measurement record: their text and parameters are written, read into a fresh
// part's scripts and written again the same, and the scripts read compile and run as the originals.

#include <string>
#include <vector>

#include <imagefile/measurement/m_script.h>
#include <imagefile/measurement/m_spot.h>
#include <imagefile/measurement/measure_data.h>
#include <imagefile/records/measure_record_data.h>
#include <imagefile/system_image/system_image.h>
#include <imagefile/system_image/system_image_container.h>
#include <vexo/resource_value.h>
#include <vexo/resource_value_set.h>
#include <vexo/server_resource_tree.h>

#include "../pawn_standin/standin_fixture.h"

#include <measure_geometry_fuzz.h>
#include <measure_record_fuzz.h>

#include <gtest/gtest.h>

namespace {

using Bytes = std::vector<char>;

// Each entry point answers the length of its text argument.
constexpr const char* kProgram =
    "public MF_Init\nconst 1\nret\npublic MF_PreCalc\naddlen 0\nret\npublic MF_CommitResult\nconst 0\nret\n";

VEXO::RESULT Insert(CMeasureData& part, const Bytes& bytes) {
    VEXO::CResourceValue value(VEXO::CResourceValue::RES_VAL_TRANSPARENT);
    value.Set(bytes.data(), static_cast<unsigned>(bytes.size()), VEXO::CResourceValue::COPY_OWN,
              records::kMeasureRecordVersion);
    return part.InsertDataBlock(value, CSystemImagePart::LOCK_NOTIFY_NONE);
}

class MeasureRecordScripts : public script_test::ScriptTest {
protected:
    void SetUp() override {
        ScriptTest::SetUp();
        CMeasureData::ResetProcessSettings();
        CMScript::SetEngineFolder(script_test::kStandinFolder);
    }
    void TearDown() override {
        CMScript::SetEngineFolder("");
        CMeasureData::ResetProcessSettings();
        ScriptTest::TearDown();
    }
    // A fresh small image's measurement part.
    struct Image {
        VEXO::CServerResourceTree tree;
        CSystemImageContainer images{&tree};
        CMeasureData* part = nullptr;
        Image() {
            const std::vector<std::uint16_t> signals(32 * 24, 9000);
            EXPECT_EQ(measure_fuzz::RecallImage(images, 32, 24, signals), VEXO::RES_OK);
            part = images.GetCurrentSysimg()->GetMeasureData();
        }
    };
    static std::string TextOf(const CMScript& script) {
        CText text;
        script.GetScript(text);
        return text.AsChar();
    }
    static VEXO::RESULT Run(CMScript& script) {
        VEXO::CResourceValueSet arguments;
        arguments.AddVal(VEXO::CResourceValue("abcd"));
        return script.ExecuteScript(CText("MF_PreCalc"), arguments);
    }
};

TEST_F(MeasureRecordScripts, ScriptsRoundTripAndRunAsTheOriginals) {
    Image original;
    ASSERT_NE(original.part, nullptr);
    bool active = false;
    original.part->GetMSpot(1, active)->SetActive(true);
    CMScript* first = original.part->GetMScript(1, active);
    CMScript* second = original.part->GetMScript(2, active);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    first->SetActive(true);
    ASSERT_EQ(first->SetScript(CText(kProgram)), VEXO::RES_OK);
    second->SetActive(true);
    ASSERT_EQ(second->SetScript(CText("public MF_PreCalc\nconst 7\nret\n")), VEXO::RES_OK);
    const Bytes written = measure_fuzz::WriteRecord(*original.part);
    ASSERT_FALSE(written.empty());

    Image read;
    ASSERT_NE(read.part, nullptr);
    ASSERT_EQ(Insert(*read.part, written), VEXO::RES_OK);
    CMScript* firstRead = read.part->GetMScript(1, active);
    ASSERT_TRUE(active);
    CMScript* secondRead = read.part->GetMScript(2, active);
    ASSERT_TRUE(active);
    EXPECT_EQ(TextOf(*firstRead), TextOf(*first));
    EXPECT_EQ(TextOf(*secondRead), TextOf(*second));
    // Written again: the same bytes but for the time the parameters' dump was made, and once more read and
    // written, still the same.
    using measure_fuzz::WithoutDumpTimes;
    const Bytes again = measure_fuzz::WriteRecord(*read.part);
    EXPECT_EQ(WithoutDumpTimes(again), WithoutDumpTimes(written));
    ASSERT_EQ(Insert(*read.part, again), VEXO::RES_OK);
    EXPECT_EQ(WithoutDumpTimes(measure_fuzz::WriteRecord(*read.part)), WithoutDumpTimes(again));
    // The scripts read compile and answer as the ones they were written from.
    EXPECT_EQ(Run(*firstRead), Run(*first));
    EXPECT_EQ(Run(*secondRead), Run(*second));
}

}  // namespace

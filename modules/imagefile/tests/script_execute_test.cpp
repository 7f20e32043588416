#include <imagefile/measure_script.h>

#include <gtest/gtest.h>

#include <string>

#include <dlfcn.h>

#include <vexo/resource_value_set.h>

#include "pawn_standin/standin_fixture.h"

namespace {

using script_test::kStandinFolder;
using script_test::MachineJournal;
using script_test::ResetMachineJournal;
using VEXO::CResourceValue;
using VEXO::CResourceValueSet;
using VEXO::CScript;

// Returns the sum of its integer arguments and the lengths of its text arguments; "nap" sleeps twice first.
constexpr const char* kProgram =
    "public main\nconst 5\nret\n"
    "public sum\naddarg 0\naddarg 1\naddlen 2\naddlen 3\naddarg 4\nret\n"
    "public nap\nsleep\nsleep\naddlen 0\naddlen 1\nret\n"
    "public broken\nfail 7\n";

class ScriptExecute : public script_test::ScriptTest {
protected:
    void SetUp() override {
        ScriptTest::SetUp();
        ASSERT_EQ(mScript.Init(kStandinFolder.c_str()), VEXO::RES_OK);
        ASSERT_EQ(mScript.Compile(WriteSource("measure.p", kProgram).c_str()), VEXO::RES_OK);
        unsigned size = 0;
        const void* code = nullptr;
        ASSERT_EQ(mScript.GetCode(&code, size), VEXO::RES_OK);
        mHeap = (size + 3) & ~3u;
        ResetMachineJournal();
    }

    // The heap address of a text pushed after `cells` cells of earlier texts.
    std::string HeapAt(unsigned cells) const { return std::to_string(mHeap + 4 * cells); }

    CScript mScript{CScript::SCRIPT_TYPE_MEASUREMENT};
    unsigned mHeap = 0;  // where the stand-in puts the first pushed text
};

TEST_F(ScriptExecute, PushesIntegersBooleansAndTextsInOrder) {
    CResourceValueSet arguments;
    arguments.AddVal(CResourceValue(7));
    arguments.AddVal(CResourceValue(true));
    arguments.AddVal(CResourceValue("abc"));
    arguments.AddVal(CResourceValue(2.5));               // skipped
    arguments.AddVal(CResourceValue(L"\u00e9t\u00e9"));  // as UTF-8: 5 bytes
    arguments.AddVal(CResourceValue(-2));
    ASSERT_EQ(mScript.Execute("sum", arguments), VEXO::RES_OK);
    EXPECT_EQ(MachineJournal(), "ConsoleInit;CoreInit;FindPublic sum=1;Push 7;Push 1;PushString abc@" +
                                    HeapAt(0) + ";PushString \u00e9t\u00e9@" + HeapAt(4) +
                                    ";Push -2;Exec 1=0 ret 14;Release " + HeapAt(0) + ";Release " +
                                    HeapAt(4) + ";");
}

TEST_F(ScriptExecute, AnUnknownFunctionIsBadDataAndPushesNothing) {
    CResourceValueSet arguments;
    arguments.AddVal(CResourceValue("abc"));
    EXPECT_EQ(mScript.Execute("nope", arguments), VEXO::ERR_BAD_DATA);
    EXPECT_EQ(MachineJournal(), "ConsoleInit;CoreInit;FindPublic nope=none;");
}

TEST_F(ScriptExecute, ASleepingProgramIsResumedAndItsTextsReleasedOnceAtTheEnd) {
    CResourceValueSet arguments;
    arguments.AddVal(CResourceValue("zz"));
    arguments.AddVal(CResourceValue("y"));
    ASSERT_EQ(mScript.Execute("nap", arguments), VEXO::RES_OK);
    EXPECT_EQ(MachineJournal(), "ConsoleInit;CoreInit;FindPublic nap=2;PushString zz@" + HeapAt(0) +
                                    ";PushString y@" + HeapAt(3) +
                                    ";Exec 2=12 ret 0;Exec -2=12 ret 0;Exec -2=0 ret 3;Release " + HeapAt(0) +
                                    ";Release " + HeapAt(3) + ";");
}

TEST_F(ScriptExecute, MachineErrorsFailTheExecutionAndStillReleaseTexts) {
    CResourceValueSet arguments;
    arguments.AddVal(CResourceValue("abc"));
    EXPECT_EQ(mScript.Execute("broken", arguments), VEXO::ERR_EXECUTION_FAILED);
    EXPECT_EQ(MachineJournal(), "ConsoleInit;CoreInit;FindPublic broken=3;PushString abc@" + HeapAt(0) +
                                    ";Exec 3=7 ret 0;Release " + HeapAt(0) + ";");

    // The instance stays usable.
    CResourceValueSet none;
    EXPECT_EQ(mScript.Execute(nullptr, none), VEXO::RES_OK);
}

TEST_F(ScriptExecute, ArgumentsThatCannotBePushedFailWithoutRunning) {
    CResourceValueSet tooMany;
    tooMany.AddVal(CResourceValue("abc"));
    for (int i = 0; i < STANDIN_MAX_ARGUMENTS; ++i) {
        tooMany.AddVal(CResourceValue(i));
    }
    EXPECT_EQ(mScript.Execute("sum", tooMany), VEXO::ERR_EXECUTION_FAILED);
    const std::string journal = MachineJournal();
    EXPECT_EQ(journal.find("Exec"), std::string::npos) << journal;
    // The texts are released and the cells pushed before the failure dropped with a fresh machine.
    EXPECT_NE(journal.find("=full;Release " + HeapAt(0) + ";ConsoleCleanup;CoreCleanup;Cleanup;Init=0;"),
              std::string::npos)
        << journal;

    ResetMachineJournal();
    CResourceValueSet tooLong;
    tooLong.AddVal(CResourceValue("abc"));
    tooLong.AddVal(CResourceValue(std::string(STANDIN_DEFAULT_DATA, 'x').c_str()));
    EXPECT_EQ(mScript.Execute("sum", tooLong), VEXO::ERR_EXECUTION_FAILED);
    EXPECT_EQ(MachineJournal(), "ConsoleInit;CoreInit;FindPublic sum=1;PushString abc@" + HeapAt(0) +
                                    ";PushString " + std::string(STANDIN_DEFAULT_DATA, 'x') +
                                    "=heap;Release " + HeapAt(0) +
                                    ";ConsoleCleanup;CoreCleanup;Cleanup;Init=0;");

    ResetMachineJournal();
    CResourceValueSet fits;
    for (const int value : {1, 2}) {
        fits.AddVal(CResourceValue(value));
    }
    fits.AddVal(CResourceValue("abc"));
    fits.AddVal(CResourceValue("d"));
    fits.AddVal(CResourceValue(3));
    ASSERT_EQ(mScript.Execute("sum", fits), VEXO::RES_OK);
    EXPECT_NE(MachineJournal().find("Exec 1=0 ret 10;"), std::string::npos) << MachineJournal();
}

// The machine functions are looked up once for the process; they must stay valid after every script that
// loaded the machine library is gone.
using ScriptMachineCalls = script_test::ScriptTest;

TEST_F(ScriptMachineCalls, OutliveTheScriptsThatLoadedThem) {
    const std::string source = WriteSource("main.p", kProgram);
    CResourceValueSet none;
    {
        CScript first(CScript::SCRIPT_TYPE_MEASUREMENT);
        ASSERT_EQ(first.Init(kStandinFolder.c_str()), VEXO::RES_OK);
        ASSERT_EQ(first.Compile(source.c_str()), VEXO::RES_OK);
        ASSERT_EQ(first.Execute(nullptr, none), VEXO::RES_OK);
    }
    void* stillLoaded = ::dlopen((kStandinFolder + "/amx.so").c_str(), RTLD_LAZY | RTLD_NOLOAD);
    EXPECT_NE(stillLoaded, nullptr);
    if (stillLoaded != nullptr) {
        ::dlclose(stillLoaded);
    }

    CScript second(CScript::SCRIPT_TYPE_MEASUREMENT);
    ASSERT_EQ(second.Init(kStandinFolder.c_str()), VEXO::RES_OK);
    ASSERT_EQ(second.Compile(source.c_str()), VEXO::RES_OK);
    EXPECT_EQ(second.Execute(nullptr, none), VEXO::RES_OK);
}

}  // namespace

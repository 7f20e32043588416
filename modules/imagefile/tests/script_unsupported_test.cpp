#include <imagefile/measure_script.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <vexo/resource_value_set.h>

#include "pawn_standin/standin_fixture.h"

namespace {

namespace fs = std::filesystem;
using script_test::kStandinFolder;
using VEXO::CScript;

// Runs in a child process, since a missing library is remembered for the whole process. Lists what went
// wrong, one line each.
std::string MissingMachineScenario(const std::string& compilerOnlyFolder, const std::string& source) {
    std::string faults;
    const auto expect = [&faults](bool holds, const char* what) {
        if (!holds) {
            faults += std::string(what) + "\n";
        }
    };
    VEXO::CResourceValueSet none;

    CScript halfLoaded(CScript::SCRIPT_TYPE_MEASUREMENT);
    expect(halfLoaded.Init(compilerOnlyFolder.c_str()) == VEXO::ERR_UNSUPPORTED, "Init without amx.so");
    // The compiler that did load stays loaded and runs; its program cannot be loaded.
    expect(halfLoaded.Compile(source.c_str()) == VEXO::ERR_UNSUPPORTED, "Compile without the machine");
    expect(!halfLoaded.GetCompileErrorPath().IsEmpty(), "the compiler ran");
    expect(!halfLoaded.IsCompiled(), "nothing compiled");

    CScript later(CScript::SCRIPT_TYPE_MEASUREMENT);
    expect(later.Init(kStandinFolder.c_str()) == VEXO::ERR_UNSUPPORTED, "a later Init fails at once");
    expect(later.Compile(source.c_str()) == VEXO::ERR_UNSUPPORTED, "a later Compile");
    expect(later.GetCompileErrorPath().IsEmpty(), "no compiler in the later script");
    expect(later.LoadProgram("program.amx") == VEXO::ERR_UNSUPPORTED, "a later LoadProgram");
    expect(later.Execute(nullptr, none) == VEXO::ERR_UNSUPPORTED, "a later Execute");
    return faults;
}

using ScriptUnsupported = script_test::ScriptTest;

TEST_F(ScriptUnsupported, AMissingMachineLibraryIsRememberedForTheProcess) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const fs::path compilerOnly = mFolder / "compiler-only";
    fs::create_directory(compilerOnly);
    fs::create_symlink(fs::path(kStandinFolder) / "libpawnc.so", compilerOnly / "libpawnc.so");
    const std::string source = WriteSource("box.p", "public main\nret\n");

    EXPECT_EXIT(
        {
            const std::string faults = MissingMachineScenario(compilerOnly.string(), source);
            std::fputs(faults.c_str(), stderr);
            std::_Exit(faults.empty() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace

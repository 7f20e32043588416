#include <imagefile/measure_script.h>

#include <gtest/gtest.h>

#include <ostream>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <vexo/resource_value_set.h>
#include <vexo/system_config.h>

#include "pawn_standin/standin_fixture.h"

namespace {

namespace fs = std::filesystem;
using script_test::CompilerJournal;
using script_test::kStandinFolder;
using script_test::MachineJournal;
using script_test::ReadFile;
using script_test::ResetMachineJournal;
using script_test::WriteFile;
using VEXO::CScript;

constexpr const char* kReturnFive = "public main\nconst 5\nret\n";

std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find(separator, start)) != std::string::npos; start = end + 1) {
        parts.push_back(text.substr(start, end - start));
    }
    parts.push_back(text.substr(start));
    return parts;
}

std::vector<unsigned char> CodeOf(const CScript& script) {
    const void* code = nullptr;
    unsigned size = 0;
    EXPECT_EQ(script.GetCode(&code, size), VEXO::RES_OK);
    const auto* bytes = static_cast<const unsigned char*>(code);
    return bytes != nullptr ? std::vector<unsigned char>(bytes, bytes + size) : std::vector<unsigned char>{};
}

void Put32(std::vector<unsigned char>& image, std::size_t offset, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        image[offset + i] = static_cast<unsigned char>(value >> (8 * i));
    }
}

class ScriptProgram : public script_test::ScriptTest {
protected:
    void SetUp() override {
        ScriptTest::SetUp();
        ASSERT_EQ(mScript.Init(kStandinFolder.c_str()), VEXO::RES_OK);
    }

    CScript mScript{CScript::SCRIPT_TYPE_MEASUREMENT};
};

// A source compiled with a warning; the compiler's call and the message file it left.
class ScriptProgramCompiled : public ScriptProgram {
protected:
    void SetUp() override {
        ScriptProgram::SetUp();
        source = WriteSource("box.p", "warn symbol is never used\n" + std::string(kReturnFive));
        ASSERT_EQ(mScript.Compile(source.c_str()), VEXO::RES_OK);
        call = Split(CompilerJournal(), '|');
        ASSERT_EQ(call.size(), 7u) << CompilerJournal();
        errors = mScript.GetCompileErrorPath().AsChar();
    }

    std::string source;
    std::vector<std::string> call;
    fs::path errors;
};

TEST_F(ScriptProgramCompiled, AWarningStillGivesAProgramWithItsMessage) {
    EXPECT_TRUE(mScript.IsCompiled());
    EXPECT_EQ(mScript.Type(), CScript::SCRIPT_TYPE_MEASUREMENT);
    EXPECT_EQ(ReadFile(errors), source + "(1) : warning 200: symbol is never used\n");
}

// Program name, include folder, output and source, printing silenced, errors into the file.
TEST_F(ScriptProgramCompiled, CompilerCall) {
    EXPECT_EQ(call[0], "argc=4");
    EXPECT_EQ(call[1], std::string(getSysPath()) + "/dummy.exe");
    EXPECT_EQ(call[2], std::string("-i") + getIncludePath());
    EXPECT_EQ(call[3].rfind("-o", 0), 0u);
    EXPECT_EQ(call[4], source);
    EXPECT_EQ(call[5], "print=null");
    EXPECT_EQ(call[6], "errors=set");
}

// Output and messages live in one private folder of the temporary folder; the output is gone.
TEST_F(ScriptProgramCompiled, OutputAndMessagesLiveInOnePrivateFolder) {
    ASSERT_EQ(call[3].rfind("-o", 0), 0u);
    const fs::path output = call[3].substr(2);
    const fs::path privateFolder = errors.parent_path();
    EXPECT_EQ(output.parent_path(), privateFolder);
    EXPECT_EQ(output.extension(), ".amx");
    EXPECT_FALSE(fs::exists(output));
    EXPECT_EQ(privateFolder.parent_path(), mTmp);
    EXPECT_EQ(fs::status(privateFolder).permissions() & fs::perms::all, fs::perms::owner_all);
    EXPECT_EQ(errors.filename().string().rfind("script_compile_err_", 0), 0u);
    EXPECT_EQ(errors.extension(), ".txt");
}

// Nothing beside the source, nothing under a fixed name in the temporary folder.
TEST_F(ScriptProgramCompiled, NothingIsLeftUnderAFixedName) {
    EXPECT_FALSE(fs::exists(mFolder / "box.amx"));
    EXPECT_FALSE(fs::exists(mTmp / "script_compile_err.txt"));
    EXPECT_EQ(std::distance(fs::directory_iterator(mTmp), fs::directory_iterator()), 1);
}

TEST_F(ScriptProgramCompiled, TwoCompilesNeverShareFiles) {
    {
        CScript other(CScript::SCRIPT_TYPE_MEASUREMENT);
        ASSERT_EQ(other.Init(kStandinFolder.c_str()), VEXO::RES_OK);
        ASSERT_EQ(other.Compile(source.c_str()), VEXO::RES_OK);
        EXPECT_NE(other.GetCompileErrorPath().AsChar(), errors.string());
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(mTmp), fs::directory_iterator()), 1);
}

TEST_F(ScriptProgram, ASourcePathLikeAnOptionStaysAPath) {
    WriteSource("-box.p", kReturnFive);
    const fs::path before = fs::current_path();
    fs::current_path(mFolder);
    const VEXO::RESULT result = mScript.Compile("-box.p");
    fs::current_path(before);
    ASSERT_EQ(result, VEXO::RES_OK);
    const std::vector<std::string> call = Split(CompilerJournal(), '|');
    ASSERT_GE(call.size(), 5u) << CompilerJournal();
    EXPECT_EQ(call[4], "./-box.p");
}

TEST_F(ScriptProgram, CompileErrorsAreBadDataWithTheCompilerMessages) {
    const std::string source = WriteSource("bad.p", "public main\nbogus 1\nret\n");
    EXPECT_EQ(mScript.Compile(source.c_str()), VEXO::ERR_BAD_DATA);
    EXPECT_FALSE(mScript.IsCompiled());
    const fs::path firstErrors = mScript.GetCompileErrorPath().AsChar();
    EXPECT_EQ(ReadFile(firstErrors), source + "(2) : error 010: invalid function or declaration\n");

    const std::string missing = (mFolder / "missing.p").string();
    EXPECT_EQ(mScript.Compile(missing.c_str()), VEXO::ERR_BAD_DATA);
    EXPECT_EQ(ReadFile(mScript.GetCompileErrorPath().AsChar()),
              missing + "(0) : fatal error 100: cannot read from file\n");
    EXPECT_FALSE(fs::exists(firstErrors.parent_path()));  // the previous compile's folder is removed

    const void* code = nullptr;
    unsigned size = 0;
    EXPECT_EQ(mScript.GetCode(&code, size), VEXO::ERR_UNSUPPORTED);
}

TEST_F(ScriptProgram, TheCompileFolderGoesWithTheScript) {
    fs::path folder;
    {
        CScript script(CScript::SCRIPT_TYPE_MEASUREMENT);
        ASSERT_EQ(script.Init(kStandinFolder.c_str()), VEXO::RES_OK);
        EXPECT_TRUE(script.GetCompileErrorPath().IsEmpty());
        ASSERT_EQ(script.Compile(WriteSource("box.p", kReturnFive).c_str()), VEXO::RES_OK);
        folder = fs::path(script.GetCompileErrorPath().AsChar()).parent_path();
        EXPECT_TRUE(fs::is_directory(folder));
    }
    EXPECT_FALSE(fs::exists(folder));
}

TEST_F(ScriptProgram, TheProgramCopyLoadsFromMemoryAndFromAFile) {
    ASSERT_EQ(mScript.Compile(WriteSource("box.p", kReturnFive).c_str()), VEXO::RES_OK);
    std::vector<unsigned char> image = CodeOf(mScript);
    ASSERT_GE(image.size(), std::size_t{PAWN_HEADER_SIZE});
    EXPECT_EQ(image[0] | image[1] << 8 | image[2] << 16 | image[3] << 24, static_cast<int>(image.size()));
    EXPECT_EQ(image[4], 0xE0);
    EXPECT_EQ(image[5], 0xF1);

    void* mutableCode = nullptr;
    unsigned size = 0;
    ASSERT_EQ(mScript.GetCode(&mutableCode, size), VEXO::RES_OK);
    EXPECT_EQ(size, image.size());

    VEXO::CResourceValueSet none;
    CScript fromMemory(CScript::SCRIPT_TYPE_MEASUREMENT);
    ASSERT_EQ(fromMemory.Init(kStandinFolder.c_str()), VEXO::RES_OK);
    ASSERT_EQ(fromMemory.SetCode(image.data(), static_cast<unsigned>(image.size())), VEXO::RES_OK);
    EXPECT_EQ(CodeOf(fromMemory), image);
    ResetMachineJournal();
    EXPECT_EQ(fromMemory.Execute(nullptr, none), VEXO::RES_OK);
    EXPECT_EQ(MachineJournal(), "ConsoleInit;CoreInit;Exec -1=0 ret 5;");

    const fs::path file = mFolder / "copy.amx";
    WriteFile(file, image.data(), image.size());
    CScript fromFile(CScript::SCRIPT_TYPE_MEASUREMENT);
    ASSERT_EQ(fromFile.Init(kStandinFolder.c_str()), VEXO::RES_OK);
    ASSERT_EQ(fromFile.LoadProgram(file.c_str()), VEXO::RES_OK);
    EXPECT_EQ(CodeOf(fromFile), image);
    EXPECT_EQ(fromFile.Execute(nullptr, none), VEXO::RES_OK);

    ResetMachineJournal();
    fromFile.DeallocAMX();
    EXPECT_EQ(MachineJournal(), "ConsoleCleanup;CoreCleanup;Cleanup;");
    EXPECT_FALSE(fromFile.IsCompiled());
    EXPECT_EQ(fromFile.GetCode(&mutableCode, size), VEXO::ERR_UNSUPPORTED);
    EXPECT_EQ(fromFile.Execute(nullptr, none), VEXO::ERR_UNSUPPORTED);
}

struct DamagedImage {
    const char* name;
    std::function<void(std::vector<unsigned char>&)> damage;
    VEXO::RESULT expected;
};

void PrintTo(const DamagedImage& c, std::ostream* out) {
    *out << c.name;
}

class ScriptDamagedImage : public ScriptProgram, public ::testing::WithParamInterface<DamagedImage> {};

// A damaged image is refused from memory and from a file alike; a refused header leaves the loaded program in
// place, a program the machine refuses is gone.
TEST_P(ScriptDamagedImage, IsRefused) {
    ASSERT_EQ(mScript.Compile(WriteSource("box.p", kReturnFive).c_str()), VEXO::RES_OK);
    std::vector<unsigned char> image = CodeOf(mScript);
    GetParam().damage(image);
    const bool keepsProgram = GetParam().expected != 1;

    EXPECT_EQ(mScript.SetCode(image.data(), static_cast<unsigned>(image.size())), GetParam().expected);
    EXPECT_EQ(mScript.IsCompiled(), keepsProgram);

    ASSERT_EQ(mScript.Compile(WriteSource("box.p", kReturnFive).c_str()), VEXO::RES_OK);
    const fs::path file = mFolder / "damaged.amx";
    WriteFile(file, image.data(), image.size());
    EXPECT_EQ(mScript.LoadProgram(file.c_str()), GetParam().expected);
    EXPECT_EQ(mScript.IsCompiled(), keepsProgram);
}

INSTANTIATE_TEST_SUITE_P(
    Images, ScriptDamagedImage,
    ::testing::Values(
        DamagedImage{"BadMagic",
                     [](auto& image) {
                         image[4] = 0xF1;
                         image[5] = 0xE0;
                     },
                     VEXO::ERR_BAD_DATA},
        // Refused by its header alone: nothing of this size may be allocated.
        DamagedImage{"BadMagicHugeStack",
                     [](auto& image) {
                         image[5] = 0;
                         Put32(image, PAWN_OFFSET_STACK_TOP, 0xFFFFFFFFu);
                     },
                     VEXO::ERR_BAD_DATA},
        DamagedImage{"StackTopAboveLimit",
                     [](auto& image) { Put32(image, PAWN_OFFSET_STACK_TOP, CScript::kMaxProgramMemory + 1); },
                     VEXO::ERR_BAD_DATA},
        DamagedImage{"StackTopBelowSize",
                     [](auto& image) {
                         Put32(image, PAWN_OFFSET_STACK_TOP, static_cast<std::uint32_t>(image.size() - 1));
                     },
                     VEXO::ERR_BAD_DATA},
        DamagedImage{"SizeBelowHeader", [](auto& image) { Put32(image, PAWN_OFFSET_SIZE, 8); },
                     VEXO::ERR_BAD_DATA},
        DamagedImage{"Truncated", [](auto& image) { image.pop_back(); }, VEXO::ERR_BAD_DATA},
        DamagedImage{"HeaderCut", [](auto& image) { image.resize(PAWN_HEADER_SIZE - 1); },
                     VEXO::ERR_BAD_DATA},
        DamagedImage{"Empty", [](auto& image) { image.clear(); }, VEXO::ERR_BAD_DATA},
        DamagedImage{"RefusedByTheMachine", [](auto& image) { image[STANDIN_OFFSET_VERSION] = 2; }, 1u}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ScriptProgram, AnImageLongerThanItsMemoryIsRefused) {
    ASSERT_EQ(mScript.Compile(WriteSource("box.p", kReturnFive).c_str()), VEXO::RES_OK);
    std::vector<unsigned char> image = CodeOf(mScript);
    const std::uint32_t stackTop = static_cast<std::uint32_t>(image.size()) + STANDIN_DEFAULT_DATA;
    image.resize(stackTop + 1);
    EXPECT_EQ(mScript.SetCode(image.data(), stackTop + 1), VEXO::ERR_BAD_DATA);
    EXPECT_EQ(mScript.SetCode(image.data(), stackTop), VEXO::RES_OK);  // trailing data up to the stack top
    EXPECT_EQ(mScript.SetCode(nullptr, stackTop), VEXO::ERR_BAD_DATA);
}

TEST_F(ScriptProgram, AMissingProgramFileIsNotFound) {
    EXPECT_EQ(mScript.LoadProgram((mFolder / "none.amx").c_str()), VEXO::ERR_NOT_FOUND);
    EXPECT_EQ(mScript.LoadProgram(nullptr), VEXO::ERR_NOT_FOUND);
}

TEST(Script, NothingWorksBeforeInit) {
    CScript script(CScript::SCRIPT_TYPE_NONE);
    VEXO::CResourceValueSet none;
    unsigned char image[PAWN_HEADER_SIZE] = {};
    const void* code = nullptr;
    unsigned size = 0;
    EXPECT_FALSE(script.IsCompiled());
    EXPECT_EQ(script.Compile("box.p"), VEXO::ERR_UNSUPPORTED);
    EXPECT_EQ(script.LoadProgram("box.amx"), VEXO::ERR_UNSUPPORTED);
    EXPECT_EQ(script.SetCode(image, sizeof image), VEXO::ERR_UNSUPPORTED);
    EXPECT_EQ(script.GetCode(&code, size), VEXO::ERR_UNSUPPORTED);
    EXPECT_EQ(script.Execute(nullptr, none), VEXO::ERR_UNSUPPORTED);
    script.DeallocAMX();
}

}  // namespace

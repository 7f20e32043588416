// The script function over the stand-in Pawn engine: compiling and running its entry points, its parameter
// folders, and the safety rules: private source files, image scripts only when allowed, script files only
// from the script folder.

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include <imagefile/measurement/m_script.h>
#include <imagefile/system_image/system_image_container.h>
#include <vexo/opened_node.h>
#include <vexo/resource_path.h>
#include <vexo/resource_value_set.h>
#include <vexo/server_resource.h>
#include <vexo/server_resource_tree.h>
#include <vexo/system_config.h>

#include "../pawn_standin/standin_fixture.h"

#include "func_tree_support.h"

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;
using script_test::kStandinFolder;
using VEXO::CResourceValue;

// Each entry point answers the length of its text argument.
constexpr const char* kProgram =
    "public MF_Init\nconst 1\nret\npublic MF_PreCalc\naddlen 0\nret\npublic MF_CommitResult\nconst 0\nret\n";
constexpr const char* kPath = "image.sysimg.measureFuncs.script.1";

class ScriptMeasure : public script_test::ScriptTest {
protected:
    void SetUp() override {
        ScriptTest::SetUp();
        CMScript::SetEngineFolder(kStandinFolder);
        mOldSys = getSysPath();
        fs::create_directories(mFolder / "sys" / "script.d");
        setSysPath((mFolder / "sys").c_str());
        ASSERT_EQ(images.InitStandalone({}), VEXO::RES_OK);
        root = images.OpenTreeRoot();
        folder = AddFolder(root, "script");
        VEXO::CResource* existing = nullptr;
        registry = root->OpenChild(VEXO::CResourcePath("registry"), &existing) == VEXO::RES_OK
                       ? static_cast<VEXO::CServerResource*>(existing)
                       : AddFolder(root, "registry");
    }
    void TearDown() override {
        CMScript::SetImageScriptsAllowed(false);
        registry->Close();
        folder->Close();
        root->Close();
        setSysPath(mOldSys.c_str());
        ScriptTest::TearDown();
    }
    static VEXO::CServerResource* AddFolder(VEXO::CServerResource* parent, const char* name) {
        auto* node =
            new VEXO::CServerResource(name, VEXO::CResource::RES_ENTRY, VEXO::CResource::RES_DEFAULT);
        EXPECT_EQ(VEXO::AddChildAndOpen(parent, node), VEXO::RES_OK);
        return node;
    }
    VEXO::RESULT Write(const std::string& path, const CResourceValue& value) {
        return func_tree::Write(tree, path, value);
    }
    CResourceValue Read(const std::string& path) { return func_tree::Read(tree, path); }
    bool Exists(const std::string& path) {
        VEXO::OpenedNode node;
        return tree.OpenResource(VEXO::CResourcePath(path.c_str()), node.out()) == VEXO::RES_OK;
    }
    void AddParam(const std::string& path, const char* name, int value) {
        VEXO::OpenedNode node;
        ASSERT_EQ(tree.OpenResource(VEXO::CResourcePath(path.c_str()), node.out()), VEXO::RES_OK);
        ASSERT_EQ(VEXO::AddChild(static_cast<VEXO::CServerResource*>(node.get()),
                                 new VEXO::CServerResource(
                                     name, CResourceValue(value),
                                     VEXO::CResource::RES_DEFAULT | VEXO::CResource::RES_PERSISTENT)),
                  VEXO::RES_OK);
    }
    static VEXO::RESULT Run(CMScript& script, const char* entry) {
        VEXO::CResourceValueSet arguments;
        arguments.AddVal(CResourceValue(kPath));
        return script.ExecuteScript(entry, arguments);
    }
    CMScript* MakeScript(unsigned id, const char* text = "", const void* code = nullptr, unsigned length = 0,
                         const char* parameters = "") {
        mScripts.push_back(std::make_unique<CMScript>(folder, &images, SYSIMG_TYPE_FIRST, nullptr, id, text,
                                                      code, length, parameters, nullptr));
        return mScripts.back().get();
    }

    std::string mOldSys;
    VEXO::CServerResourceTree tree;
    CSystemImageContainer images{&tree};
    VEXO::CServerResource* root = nullptr;
    VEXO::CServerResource* folder = nullptr;
    VEXO::CServerResource* registry = nullptr;
    std::vector<std::unique_ptr<CMScript>> mScripts;
};

TEST_F(ScriptMeasure, CompilesIntoAPrivateFolderAndRunsItsEntryPoints) {
    CMScript& script = *MakeScript(1);
    EXPECT_FALSE(Read(".script.1.scriptValid").GetBool());
    ASSERT_EQ(script.SetScript(kProgram), VEXO::RES_OK);
    EXPECT_TRUE(Read(".script.1.scriptValid").GetBool());
    EXPECT_FALSE(Read(".script.1.scriptInitDone").GetBool());

    // The source lies in a folder of its own below the temporary folder, readable by the owner only, under
    // a name nobody can guess.
    CText file;
    script.GetScriptFile(file);
    const fs::path source(file.AsChar());
    EXPECT_EQ(source.parent_path().parent_path(), mTmp);
    struct stat info {};
    ASSERT_EQ(::stat(source.parent_path().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_NE(source.filename(), "mfunc_script_1.p");
    EXPECT_EQ(script_test::ReadFile(source), kProgram);

    script_test::ResetMachineJournal();
    ASSERT_EQ(Run(script, "MF_PreCalc"), VEXO::RES_OK);
    EXPECT_NE(script_test::MachineJournal().find("ret 34;"), std::string::npos)
        << script_test::MachineJournal();
    EXPECT_EQ(Run(script, "MF_FinalCalc"), VEXO::ERR_BAD_DATA);

    // A script that does not compile keeps its text and is marked invalid.
    EXPECT_EQ(script.SetScript("nonsense here\n"), VEXO::ERR_BAD_DATA);
    EXPECT_FALSE(Read(".script.1.scriptValid").GetBool());
    CText text;
    script.GetScript(text);
    EXPECT_STREQ(text.AsChar(), "nonsense here\n");

    // The folder goes with the function.
    const fs::path privateFolder = fs::path(file.AsChar()).parent_path();
    mScripts.clear();
    EXPECT_FALSE(fs::exists(privateFolder));
}

TEST_F(ScriptMeasure, ParametersLiveInParamInAndParamOut) {
    CMScript& script = *MakeScript(1, "", nullptr, 0, "gain int32 3\n");
    EXPECT_EQ(script.SetScriptParameters(""), VEXO::RES_OK);
    // Replacing the script applies the pushed parameters to the mirror of "paramIn".
    ASSERT_EQ(script.SetScript(kProgram), VEXO::RES_OK);
    EXPECT_EQ(Read(".registry.script.1.paramIn.gain").GetInt(), 3);
    ASSERT_EQ(script.SetScriptParameters("bias int32 4\n"), VEXO::RES_OK);
    EXPECT_EQ(Read(".registry.script.1.paramIn.bias").GetInt(), 4);
    EXPECT_FALSE(Exists(".registry.script.1.paramIn.gain"));

    // What the script reads and writes: the live folders.
    AddParam(".script.1.paramIn", "offset", 5);
    AddParam(".script.1.paramOut", "result", 9);
    CText parameters;
    ASSERT_EQ(script.GetScriptParameters(parameters), VEXO::RES_OK);
    EXPECT_NE(std::string(parameters.AsChar()).find("offset"), std::string::npos) << parameters.AsChar();
    EXPECT_NE(std::string(parameters.AsChar()).find("5"), std::string::npos) << parameters.AsChar();
    ASSERT_EQ(script.CleanParameters(), VEXO::RES_OK);
    EXPECT_FALSE(Exists(".script.1.paramIn.offset"));
    EXPECT_FALSE(Exists(".script.1.paramOut.result"));

    CMScript detached;
    EXPECT_EQ(detached.CleanParameters(), VEXO::ERR_UNSUPPORTED);
    EXPECT_EQ(detached.SetScriptParameters("a int32 1\n"), VEXO::ERR_UNSUPPORTED);
}

TEST_F(ScriptMeasure, ImageScriptsRunOnlyWhenTheApplicationAllowsThem) {
    // The program of a script the application set, as an image file would carry it.
    CMScript& own = *MakeScript(1);
    ASSERT_EQ(own.SetScript(kProgram), VEXO::RES_OK);
    CResourceValue code;
    ASSERT_EQ(own.GetScriptCode(code), VEXO::RES_OK);
    char* bytes = nullptr;
    unsigned size = 0;
    unsigned revision = 0;
    ASSERT_EQ(code.GetTransparent(&bytes, size, revision, CResourceValue::COPY_OWN), VEXO::RES_OK);
    const std::vector<char> program(bytes, bytes + size);
    delete[] bytes;
    ASSERT_FALSE(program.empty());

    const std::string compilerBefore = script_test::CompilerJournal();
    CMScript& fromText = *MakeScript(2, kProgram);
    CMScript& fromCode = *MakeScript(3, "", program.data(), static_cast<unsigned>(program.size()));
    EXPECT_EQ(script_test::CompilerJournal(), compilerBefore);  // nothing of the image was compiled
    for (CMScript* script : {&fromText, &fromCode}) {
        EXPECT_TRUE(script->IsFromImage());
        EXPECT_FALSE(script->IsCompiled());
        EXPECT_EQ(Run(*script, "MF_PreCalc"), VEXO::ERR_PERMISSION_DENIED);
    }
    // The image's code is kept for storing it again.
    CResourceValue kept;
    ASSERT_EQ(fromCode.GetScriptCode(kept), VEXO::RES_OK);
    EXPECT_EQ(kept.Compare(code), 0);

    CMScript::SetImageScriptsAllowed(true);
    for (CMScript* script : {&fromText, &fromCode}) {
        EXPECT_EQ(Run(*script, "MF_PreCalc"), VEXO::RES_OK);
        EXPECT_TRUE(script->IsCompiled());
    }
    CText file;
    fromCode.GetScriptFile(file);
    EXPECT_TRUE(file.IsEmpty());

    // Withdrawn again: compiled or not, image scripts stop.
    CMScript::SetImageScriptsAllowed(false);
    EXPECT_EQ(Run(fromText, "MF_PreCalc"), VEXO::ERR_PERMISSION_DENIED);
    // A script the application sets is its own.
    ASSERT_EQ(fromText.SetScript(kProgram), VEXO::RES_OK);
    EXPECT_FALSE(fromText.IsFromImage());
    EXPECT_EQ(Run(fromText, "MF_PreCalc"), VEXO::RES_OK);
}

TEST_F(ScriptMeasure, ScriptFilesComeOnlyFromTheScriptFolder) {
    const fs::path scripts = mFolder / "sys" / "script.d";
    script_test::WriteFile(scripts / "good.p", kProgram, std::string(kProgram).size());
    fs::create_directory(scripts / "sub");
    script_test::WriteFile(scripts / "sub" / "inner.p", kProgram, std::string(kProgram).size());
    script_test::WriteFile(mFolder / "outside.p", kProgram, std::string(kProgram).size());
    fs::create_symlink(mFolder / "outside.p", scripts / "link.p");
    script_test::WriteFile(scripts / "empty.p", "", 0);

    func_tree::TestRecord record;
    CMScript script(folder, &images, SYSIMG_TYPE_FIRST, &record, 4, "", nullptr, 0, "", nullptr);
    record.funcs = {&script};
    struct Case {
        std::string name;
        VEXO::RESULT expected;
    };
    const Case cases[] = {
        {"good.p", VEXO::RES_OK},
        {"sub/inner.p", VEXO::RES_OK},
        {(scripts / "good.p").string(), VEXO::RES_OK},
        {"../../outside.p", VEXO::ERR_PERMISSION_DENIED},
        {"sub/../good.p", VEXO::ERR_PERMISSION_DENIED},
        {(mFolder / "outside.p").string(), VEXO::ERR_PERMISSION_DENIED},
        {"link.p", VEXO::ERR_PERMISSION_DENIED},
        {"missing.p", VEXO::ERR_BAD_DATA},
        {"empty.p", VEXO::ERR_BAD_DATA},
        {"", VEXO::ERR_BAD_DATA},
    };
    for (const Case& c : cases) {
        CText before;
        script.GetScriptFile(before);
        EXPECT_EQ(Write(".script.4.scriptFile", CResourceValue(c.name.c_str())), c.expected) << c.name;
        CText after;
        script.GetScriptFile(after);
        if (c.expected == VEXO::RES_OK) {
            EXPECT_STREQ(Read(".script.4.scriptFile").GetAscii(), c.name.c_str());
            EXPECT_EQ(std::string(after.AsChar()).rfind(fs::canonical(scripts).string() + "/", 0), 0u)
                << c.name;
        } else {
            EXPECT_STREQ(after.AsChar(), before.AsChar()) << c.name;
        }
    }
}

}  // namespace

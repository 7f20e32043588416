#pragma once
// Test support for the script tests: the folder of the stand-in Pawn libraries, their call journals, and a
// fixture with a private temporary folder that also serves as the system's temporary folder.

#include <gtest/gtest.h>

#include <tkv_testing/temp_folder.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <dlfcn.h>

#include <imagefile/measurement/m_script.h>
#include <vexo/system_config.h>

#include "standin_program.h"

namespace script_test {

inline const std::string kStandinFolder = TKV_PAWN_STANDIN_DIR;

// Calls a journal function of a stand-in library without keeping the library open afterwards.
inline std::string CallJournal(const char* library, const char* function, bool reset = false) {
    void* handle = ::dlopen((kStandinFolder + "/" + library).c_str(), RTLD_LAZY);
    if (handle == nullptr) {
        ADD_FAILURE() << "cannot open " << library;
        return {};
    }
    std::string text;
    void* symbol = ::dlsym(handle, function);
    if (reset) {
        void (*resetJournal)() = nullptr;
        std::memcpy(&resetJournal, &symbol, sizeof symbol);
        resetJournal();
    } else {
        const char* (*readJournal)() = nullptr;
        std::memcpy(&readJournal, &symbol, sizeof symbol);
        text = readJournal();
    }
    ::dlclose(handle);
    return text;
}

inline std::string MachineJournal() {
    return CallJournal("amx.so", "standin_amx_journal");
}
inline void ResetMachineJournal() {
    CallJournal("amx.so", "standin_amx_journal_reset", true);
}
inline std::string CompilerJournal() {
    return CallJournal("libpawnc.so", "standin_pawnc_journal");
}

inline std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteFile(const std::filesystem::path& path, const void* bytes, std::size_t size) {
    std::ofstream out(path, std::ios::binary);
    out.write(static_cast<const char*>(bytes), static_cast<std::streamsize>(size));
}

// The script engine's process-wide settings as a process starts with them, for the guard's lifetime and after
// it: an earlier test that found no engine library (or allowed image scripts) does not reach into the next.
class ScriptProcessScope {
public:
    ScriptProcessScope() { CMScript::ResetProcessSettings(); }
    ~ScriptProcessScope() { CMScript::ResetProcessSettings(); }
    ScriptProcessScope(const ScriptProcessScope&) = delete;
    ScriptProcessScope& operator=(const ScriptProcessScope&) = delete;
};

class ScriptTest : public ::testing::Test {
protected:
    void SetUp() override {
        mTmp = mFolder / "tmp";
        std::filesystem::create_directory(mTmp);
        mOldTmp = getTmpPath();
        setTmpPath(mTmp.c_str());
        ResetMachineJournal();
    }
    void TearDown() override { setTmpPath(mOldTmp.c_str()); }

    // Writes a stand-in source into the test folder; its path.
    std::string WriteSource(const std::string& name, const std::string& text) const {
        const std::filesystem::path path = mFolder / name;
        WriteFile(path, text.data(), text.size());
        return path.string();
    }

    ScriptProcessScope mScriptScope;
    tkv_test::TempFolder mTemp;
    const std::filesystem::path& mFolder = mTemp.path();
    std::filesystem::path mTmp;  // the system's temporary folder during the test
    std::string mOldTmp;
};

}  // namespace script_test

// Compiling Pawn sources. The compiler writes its program and its messages into a private folder made with
// mkdtemp below the temporary folder, each file made with mkstemps, so nothing uses a fixed name in a shared
// folder and concurrent compiles never meet.

#include <imagefile/measure_script.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <system_error>
#include <vector>

#include <unistd.h>

#include <vexo/failure_log.h>
#include <vexo/system_config.h>

#include "script_internal.h"

namespace VEXO {

namespace {

constexpr const char* kErrorFileTemplate = "/script_compile_err_XXXXXX.txt";
constexpr const char* kProgramFileTemplate = "/program_XXXXXX.amx";
constexpr int kSuffixLength = 4;  // ".txt", ".amx"

// The compiler keeps its print and error handlers in globals, so one compile runs at a time.
std::mutex& CompilerMutex() {
    static std::mutex mutex;
    return mutex;
}

// Makes a new empty file from the template (its XXXXXX replaced) and opens it; -1 on failure.
int MakeFile(std::string& path) {
    return ::mkstemps(path.data(), kSuffixLength);
}

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

}  // namespace

void CScript::RemoveCompileFolder() {
    if (mCompileFolder.IsEmpty()) {
        return;
    }
    std::error_code ignored;
    std::filesystem::remove_all(mCompileFolder.AsChar(), ignored);
    mCompileFolder.Empty();
    mCompileErrorPath.Empty();
}

RESULT CScript::Compile(const CText& sourcePath) {
    if (mCompilerLibrary == nullptr) {
        return VEXO_FAIL(ERR_UNSUPPORTED, "no script compiler loaded");
    }
    const auto compile = script::LookUp<pc_compile_fn>(mCompilerLibrary, "pc_compile");
    if (compile == nullptr) {
        return VEXO_FAIL(ERR_UNSUPPORTED, "the script compiler lacks pc_compile");
    }
    const auto setPrint = script::LookUp<pc_set_pcprintf_fn>(mCompilerLibrary, "pc_set_pcprintf");
    const auto setErrors = script::LookUp<pc_set_pcerror_fn>(mCompilerLibrary, "pc_set_pcerror");

    RemoveCompileFolder();
    std::string folder = std::string(getTmpPath()) + "/script_XXXXXX";
    if (::mkdtemp(folder.data()) == nullptr) {
        return VEXO_FAIL(ERR_CANT_OPEN_FOR_WRITING, "cannot make a compile folder in %s", getTmpPath());
    }
    mCompileFolder = folder.c_str();

    std::string errorPath = folder + kErrorFileTemplate;
    std::string programPath = folder + kProgramFileTemplate;
    const int errorDescriptor = MakeFile(errorPath);
    std::unique_ptr<std::FILE, FileCloser> errors(errorDescriptor >= 0 ? ::fdopen(errorDescriptor, "w")
                                                                       : nullptr);
    if (errors == nullptr) {
        if (errorDescriptor >= 0) {
            ::close(errorDescriptor);
        }
        return VEXO_FAIL(ERR_CANT_OPEN_FOR_WRITING, "cannot make the error file in %s", folder.c_str());
    }
    mCompileErrorPath = errorPath.c_str();
    const int programDescriptor = MakeFile(programPath);
    if (programDescriptor < 0) {
        return VEXO_FAIL(ERR_CANT_OPEN_FOR_WRITING, "cannot make the program file in %s", folder.c_str());
    }
    ::close(programDescriptor);  // the compiler writes it by name

    // A source path starting with '-' would be read as a compiler option: "./" keeps it a path.
    std::string source = sourcePath.AsChar();
    if (!source.empty() && source.front() == '-') {
        source.insert(0, "./");
    }
    std::vector<std::string> arguments{std::string(getSysPath()) + "/dummy.exe",
                                       std::string("-i") + getIncludePath(), "-o" + programPath, source};
    std::vector<char*> argumentVector;
    for (std::string& argument : arguments) {
        argumentVector.push_back(argument.data());
    }
    argumentVector.push_back(nullptr);

    int compiled = 0;
    {
        const std::lock_guard lock(CompilerMutex());
        if (setPrint != nullptr) {
            setPrint(nullptr);
        }
        if (setErrors != nullptr) {
            setErrors(errors.get());
        }
        compiled = compile(static_cast<int>(arguments.size()), argumentVector.data());
        if (setErrors != nullptr) {
            setErrors(nullptr);  // the file closes below; the compiler must not keep it
        }
    }
    errors.reset();

    RESULT result = RES_OK;
    if (compiled != 0 && compiled != 1) {
        result = VEXO_FAIL(ERR_BAD_DATA, "%s did not compile (%d); messages in %s", sourcePath.AsChar(),
                           compiled, errorPath.c_str());
    } else {
        result = LoadProgram(programPath.c_str());
    }
    ::unlink(programPath.c_str());
    return result;
}

}  // namespace VEXO

// CScript life cycle: loading the outside libraries, the machine instance and the program copy.

#include <imagefile/measure_script.h>

#include <atomic>
#include <utility>

#include <dlfcn.h>

#include <vexo/failure_log.h>
#include <vexo/platform/syslog.h>

#include "script_internal.h"

namespace VEXO {

namespace {

// Set the first time a library is missing; scripting then stays unsupported for the process.
std::atomic<bool> gUnsupported{false};

std::string LibraryPath(const char* folder, const char* name) {
    if (folder == nullptr || *folder == '\0') {
        return name;  // the loader's search path decides
    }
    return std::string(folder) + "/" + name;
}

}  // namespace

void* script::LoadLibraryNamed(const std::string& name) {
    const CText wide(name);
    return FLoadLibrary(wide.AsWChar());
}

CScript::CScript(SCRIPT_TYPE_T type) : mType(type) {}

CScript::~CScript() {
    DeallocAMX();
    mInstance.reset();
    mMemory.reset();
    RemoveCompileFolder();
    if (mCompilerLibrary != nullptr) {
        FFreeLibrary(mCompilerLibrary);
    }
    if (mMachineLibrary != nullptr) {
        FFreeLibrary(mMachineLibrary);
    }
}

RESULT CScript::Init() {
    return Init(nullptr);
}

RESULT CScript::Init(const char* libraryFolder) {
    if (gUnsupported.load()) {
        return ERR_UNSUPPORTED;
    }
    if (mCompilerLibrary == nullptr) {
        mCompilerLibrary = script::LoadLibraryNamed(LibraryPath(libraryFolder, script::kCompilerLibrary));
    }
    if (mMachineLibrary == nullptr) {
        const std::string name = LibraryPath(libraryFolder, script::kMachineLibrary);
        mMachineLibrary = script::LoadLibraryNamed(name);
        if (mMachineLibrary != nullptr) {
            mMachineLibraryName = name;
        }
    }
    if (mCompilerLibrary != nullptr && mMachineLibrary != nullptr) {
        return RES_OK;
    }
    if (!gUnsupported.exchange(true)) {
        const char* reason = dlerror();
        SysLogExt::PrintF(3, "%s: scripts unsupported, %s missing (%s)", __PRETTY_FUNCTION__,
                          mCompilerLibrary == nullptr ? script::kCompilerLibrary : script::kMachineLibrary,
                          reason != nullptr ? reason : "not loadable");
    }
    return ERR_UNSUPPORTED;
}

void CScript::ResetProcessSupport() {
    gUnsupported.store(false);
}

bool CScript::IsCompiled() const {
    return mInstance != nullptr && mMachineLibrary != nullptr;
}

RESULT CScript::GetCode(const void** image, unsigned int& size) const {
    if (mInstance == nullptr || mProgramCopy == nullptr) {
        return ERR_UNSUPPORTED;
    }
    if (image != nullptr) {
        *image = mProgramCopy.get();
    }
    size = mProgramSize;
    return RES_OK;
}

RESULT CScript::GetCode(void** image, unsigned int& size) {
    const void* code = nullptr;
    const RESULT result = std::as_const(*this).GetCode(&code, size);
    if (result == RES_OK && image != nullptr) {
        *image = const_cast<void*>(code);
    }
    return result;
}

void CScript::DeallocAMX() {
    if (mInstance == nullptr || mMachineLibrary == nullptr) {
        return;
    }
    const auto consoleCleanup = script::LookUp<amx_Instance_fn>(mMachineLibrary, "amx_ConsoleCleanup");
    const auto coreCleanup = script::LookUp<amx_Instance_fn>(mMachineLibrary, "amx_CoreCleanup");
    const auto cleanup = script::LookUp<amx_Instance_fn>(mMachineLibrary, "amx_Cleanup");
    if (consoleCleanup == nullptr || coreCleanup == nullptr || cleanup == nullptr) {
        return;
    }
    consoleCleanup(mInstance->bytes);
    coreCleanup(mInstance->bytes);
    cleanup(mInstance->bytes);
    mInstance.reset();
    mMemory.reset();
}

RESULT CScript::StartInstance(Memory memory) {
    DeallocAMX();
    mInstance.reset();
    mMemory.reset();
    const auto init = script::LookUp<amx_Init_fn>(mMachineLibrary, "amx_Init");
    if (init == nullptr) {
        return VEXO_FAIL(ERR_UNSUPPORTED, "amx_Init missing");
    }
    auto instance = std::make_unique<AmxRecord>();
    const int status = init(instance->bytes, memory.get());
    if (status != 0) {
        SysLogExt::PrintF(1, "%s: the machine refused the program (%d)", __PRETTY_FUNCTION__, status);
        return 1;
    }
    mInstance = std::move(instance);
    mMemory = std::move(memory);
    return RES_OK;
}

}  // namespace VEXO

#pragma once
// Helpers shared by the script sources: symbol look-up in the outside libraries and the record the machine
// works on.

#include <imagefile/measure_script.h>

#include <cstring>
#include <type_traits>

#include <vexo/platform/library.h>

#include "pawn_abi.h"

namespace VEXO {

struct CScript::AmxRecord {
    alignas(16) unsigned char bytes[PAWN_AMX_RECORD_SIZE] = {};
};

namespace script {

inline constexpr const char* kCompilerLibrary = "libpawnc.so";
inline constexpr const char* kMachineLibrary = "amx.so";

// The exported function of that name in the library as a typed pointer, or null.
template <typename Function>
Function LookUp(void* library, const char* name) {
    static_assert(std::is_pointer_v<Function> && sizeof(Function) == sizeof(void*));
    void* symbol = library != nullptr ? FGetProcAddress(library, name) : nullptr;
    Function function = nullptr;
    std::memcpy(&function, &symbol, sizeof function);  // object to function pointer without a cast warning
    return function;
}

// Opens a library by file name or path through the platform loader; null when it cannot be loaded.
void* LoadLibraryNamed(const std::string& name);

}  // namespace script
}  // namespace VEXO

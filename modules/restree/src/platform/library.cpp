#include <vexo/platform/library.h>

#include <string>

#include <dlfcn.h>

#include "utf8_codec.h"

void* FLoadLibrary(const wchar_t* fileName) {
    std::string utf8;
    if (!VEXO::platform::WidePathToUtf8(fileName, utf8)) {
        return nullptr;
    }
    return dlopen(utf8.c_str(), RTLD_LAZY);
}

void* FGetProcAddress(void* library, const char* symbol) {
    if (library == nullptr || symbol == nullptr) {
        return nullptr;
    }
    return dlsym(library, symbol);
}

int FFreeLibrary(void* library) {
    return (library != nullptr && dlclose(library) == 0) ? 1 : 0;
}

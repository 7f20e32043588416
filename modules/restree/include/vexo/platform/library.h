#pragma once
// Shared-library loading of the portability layer over the dynamic loader.

// Converts the name to UTF-8 and opens the library with lazy binding through the loader's search path; the
// handle, or null (dlerror() then describes the failure; also for a null or over-long name).
void* FLoadLibrary(const wchar_t* fileName);
// The address of a symbol, or null.
void* FGetProcAddress(void* library, const char* symbol);
// Closes the library; 1 on success, 0 otherwise.
int FFreeLibrary(void* library);

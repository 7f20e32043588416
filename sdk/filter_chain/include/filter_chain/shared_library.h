#pragma once
// A loaded shared library: movable, not copyable; the destructor unloads it. Opening binds every symbol at
// once and keeps the library's symbols to itself (RTLD_NOW | RTLD_LOCAL).

#include <filesystem>
#include <string>

namespace morva::filterChain {

class SharedLibrary {
public:
    SharedLibrary() noexcept = default;
    SharedLibrary(SharedLibrary&& other) noexcept;
    SharedLibrary& operator=(SharedLibrary&& other) noexcept;
    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;
    ~SharedLibrary();

    // An unloaded library when the file cannot be opened; error (when not null) then gets the loader's text.
    static SharedLibrary open(const std::filesystem::path& file, std::string* error = nullptr);

    bool isLoaded() const noexcept { return handle_ != nullptr; }
    // Null when the library is not loaded or has no such symbol.
    void* getSymbol(const char* name) const noexcept;
    // True when the address lies in this library's mapped image.
    bool contains(const void* address) const noexcept;

private:
    explicit SharedLibrary(void* handle) noexcept : handle_(handle) {}
    void* handle_ = nullptr;
};

}  // namespace morva::filterChain

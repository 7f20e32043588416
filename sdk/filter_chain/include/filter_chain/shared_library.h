#pragma once
// One loaded native library: opened by name or path, symbols looked up, closed on destruction. Move-only.
// A load that fails is silent: the object keeps the name it tried and reports not loaded.

#include <memory>
#include <string>
#include <vector>

namespace morva::filterChain {

class SharedLibrary {
public:
    // Lazy: RTLD_LAZY | RTLD_GLOBAL, for process-wide optional libraries whose symbols later libraries may
    // need. Now: RTLD_NOW alone, every symbol bound at load and kept local (plug-ins). Any value but Now
    // counts as Lazy.
    enum class Binding { Lazy = 0, Now = 1 };

    SharedLibrary() noexcept;
    // Loads with Binding::Now; a failure leaves the object not loaded. A null name leaves it empty.
    explicit SharedLibrary(const std::string& name);
    explicit SharedLibrary(const char* name);
    SharedLibrary(SharedLibrary&& other) noexcept;
    // Takes over the argument's library and closes the one held before.
    SharedLibrary& operator=(SharedLibrary other) noexcept;
    ~SharedLibrary();

    // Closes what the object held (also when the new load then fails), loads name and returns isLoaded().
    bool load(const std::string& name, Binding binding);
    // A null name returns false and changes nothing.
    bool load(const char* name, Binding binding);
    // Closes the library and empties the object.
    void free() noexcept;

    // Null when not loaded or when the library has no such symbol.
    void* getSymbol(const char* name) const noexcept;
    // The name of the last load, also a failed one; "" when the object is empty. Valid while it is held.
    const char* getName() const noexcept;
    bool isLoaded() const noexcept;
    explicit operator bool() const noexcept { return isLoaded(); }
    // True when the address lies in this library's mapped image.
    bool contains(const void* address) const noexcept;

    static const char* getFilePrefix() noexcept { return "lib"; }
    static const char* getFileExtension() noexcept { return ".so"; }
    // The dynamic loader's text for the last failure on this thread ("" when none); loads neither read nor
    // clear it, so a caller that wants the reason asks right after the failed load.
    static std::string takeLoaderError();

    // Every "*.so" entry of the folder that loads (Binding::Now), in listing order; versioned names (.so.1)
    // are skipped, as are entries that fail to load. Nothing is checked about who may write the folder or
    // its files: callers that take folders from outside check them first (the filter factory does, file by
    // file). A folder that cannot be listed, or a null name, gives an empty list.
    static std::vector<SharedLibrary> loadFromDirectory(const std::string& directory);
    static std::vector<SharedLibrary> loadFromDirectory(const char* directory);

private:
    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

}  // namespace morva::filterChain

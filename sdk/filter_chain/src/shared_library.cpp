#include <filter_chain/shared_library.h>

#include <utility>

#include <dlfcn.h>
#include <link.h>

namespace morva::filterChain {

SharedLibrary::SharedLibrary(SharedLibrary&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)) {}

SharedLibrary& SharedLibrary::operator=(SharedLibrary&& other) noexcept {
    if (this != &other) {
        SharedLibrary dropped(std::move(*this));
        handle_ = std::exchange(other.handle_, nullptr);
    }
    return *this;
}

SharedLibrary::~SharedLibrary() {
    if (handle_ != nullptr) {
        dlclose(handle_);
    }
}

SharedLibrary SharedLibrary::open(const std::filesystem::path& file, std::string* error) {
    void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr && error != nullptr) {
        const char* text = dlerror();
        *error = text != nullptr ? text : "cannot be loaded";
    }
    return SharedLibrary(handle);
}

void* SharedLibrary::getSymbol(const char* name) const noexcept {
    if (handle_ == nullptr || name == nullptr) {
        return nullptr;
    }
    return dlsym(handle_, name);
}

bool SharedLibrary::contains(const void* address) const noexcept {
    if (handle_ == nullptr || address == nullptr) {
        return false;
    }
    // The object the address belongs to, compared by the loader's own record of it.
    link_map* ours = nullptr;
    link_map* theirs = nullptr;
    Dl_info info{};
    if (dlinfo(handle_, RTLD_DI_LINKMAP, &ours) != 0 ||
        dladdr1(address, &info, reinterpret_cast<void**>(&theirs), RTLD_DL_LINKMAP) == 0) {
        return false;
    }
    return ours != nullptr && ours == theirs;
}

}  // namespace morva::filterChain

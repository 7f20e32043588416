#include <filter_chain/shared_library.h>

#include <utility>

#include <morva/filesystem.h>

#include <dlfcn.h>
#include <link.h>

namespace morva::filterChain {

struct SharedLibrary::Impl_ {
    explicit Impl_(std::string libraryName) : name(std::move(libraryName)) {}
    Impl_(const Impl_&) = delete;
    Impl_& operator=(const Impl_&) = delete;
    ~Impl_() {
        if (handle != nullptr) {
            dlclose(handle);
        }
    }

    void* handle = nullptr;
    std::string name;
};

SharedLibrary::SharedLibrary() noexcept = default;

SharedLibrary::SharedLibrary(const std::string& name) {
    load(name, Binding::Now);
}

SharedLibrary::SharedLibrary(const char* name) {
    load(name, Binding::Now);
}

SharedLibrary::SharedLibrary(SharedLibrary&& other) noexcept = default;

SharedLibrary& SharedLibrary::operator=(SharedLibrary other) noexcept {
    impl_ = std::move(other.impl_);
    return *this;
}

SharedLibrary::~SharedLibrary() = default;

bool SharedLibrary::load(const std::string& name, Binding binding) {
    // The old library goes first, so a failed load never leaves it open behind the new name.
    impl_.reset();
    impl_ = std::make_unique<Impl_>(name);
    const int flags = binding == Binding::Now ? RTLD_NOW : RTLD_LAZY | RTLD_GLOBAL;
    impl_->handle = dlopen(impl_->name.c_str(), flags);
    return isLoaded();
}

bool SharedLibrary::load(const char* name, Binding binding) {
    return name != nullptr && load(std::string(name), binding);
}

void SharedLibrary::free() noexcept {
    impl_.reset();
}

void* SharedLibrary::getSymbol(const char* name) const noexcept {
    if (!isLoaded() || name == nullptr) {
        return nullptr;
    }
    dlerror();  // a null result then means "absent", not a stale error
    return dlsym(impl_->handle, name);
}

const char* SharedLibrary::getName() const noexcept {
    return impl_ != nullptr ? impl_->name.c_str() : "";
}

bool SharedLibrary::isLoaded() const noexcept {
    return impl_ != nullptr && impl_->handle != nullptr;
}

bool SharedLibrary::contains(const void* address) const noexcept {
    if (!isLoaded() || address == nullptr) {
        return false;
    }
    // The object the address belongs to, compared by the loader's own record of it.
    link_map* ours = nullptr;
    link_map* theirs = nullptr;
    Dl_info info{};
    if (dlinfo(impl_->handle, RTLD_DI_LINKMAP, &ours) != 0 ||
        dladdr1(address, &info, reinterpret_cast<void**>(&theirs), RTLD_DL_LINKMAP) == 0) {
        return false;
    }
    return ours != nullptr && ours == theirs;
}

std::string SharedLibrary::takeLoaderError() {
    const char* text = dlerror();
    return text != nullptr ? text : "";
}

std::vector<SharedLibrary> SharedLibrary::loadFromDirectory(const std::string& directory) {
    std::vector<SharedLibrary> libraries;
    auto entries = filesystem::getFilesInDirectory(directory);
    if (!entries) {
        return libraries;
    }
    for (const filesystem::FileInfo& entry : *entries) {
        if (filesystem::getFileExtension(entry.name) != getFileExtension()) {
            continue;
        }
        SharedLibrary library(entry.path.string());
        if (library.isLoaded()) {
            libraries.push_back(std::move(library));
        }
    }
    return libraries;
}

std::vector<SharedLibrary> SharedLibrary::loadFromDirectory(const char* directory) {
    return directory != nullptr ? loadFromDirectory(std::string(directory)) : std::vector<SharedLibrary>{};
}

}  // namespace morva::filterChain

#include <filter_chain/global_shared_library.h>

#include <atomic>
#include <stdexcept>
#include <utility>

#include <morva/annotated_mutex.h>
#include <morva/format.h>
#include <morva/strings.h>

namespace morva::filterChain {

struct GlobalSharedLibrary::Impl_ {
    explicit Impl_(std::vector<std::string> paths) : searchPaths(std::move(paths)) {}

    // Serialises loads and guards the list; readers of a loaded library never take it.
    mutable Mutex mutex;
    std::vector<std::string> searchPaths MORVA_GUARDED_BY(mutex);
    // Written once, under the mutex, before loaded is set; read without the lock only after loaded is seen.
    SharedLibrary library;
    std::atomic<bool> loaded{false};
    // What fetch returns while nothing is loaded: never written, so no holder sees it change.
    SharedLibrary missing;

    bool isLoaded() const noexcept { return loaded.load(std::memory_order_acquire); }

    void throwIfLoaded(const char* message) const {
        if (isLoaded()) {
            throw std::logic_error(message);
        }
    }

    // Each attempt replaces the one before; only a success is kept.
    bool tryLoad(const std::vector<std::string>& paths) MORVA_REQUIRES(mutex) {
        for (const std::string& path : paths) {
            if (tryLoadOne(path)) {
                return true;
            }
        }
        return false;
    }

    bool tryLoadOne(const std::string& path) MORVA_REQUIRES(mutex) {
        SharedLibrary candidate;
        if (!candidate.load(path, SharedLibrary::Binding::Lazy)) {
            return false;
        }
        library = std::move(candidate);
        loaded.store(true, std::memory_order_release);
        return true;
    }
};

namespace {
constexpr const char* alreadyLoaded = "Library has already been loaded";
}  // namespace

GlobalSharedLibrary::GlobalSharedLibrary() : GlobalSharedLibrary(std::vector<std::string>{}) {}

GlobalSharedLibrary::GlobalSharedLibrary(std::vector<std::string> searchPaths)
    : impl_(std::make_unique<Impl_>(std::move(searchPaths))) {}

GlobalSharedLibrary::~GlobalSharedLibrary() = default;

SharedLibrary& GlobalSharedLibrary::fetch() {
    if (!impl_->isLoaded()) {
        MutexLock lock(impl_->mutex);
        if (!impl_->isLoaded() && !impl_->tryLoad(impl_->searchPaths)) {
            return impl_->missing;
        }
    }
    return impl_->library;
}

void GlobalSharedLibrary::load() {
    MutexLock lock(impl_->mutex);
    impl_->throwIfLoaded(alreadyLoaded);
    if (!impl_->tryLoad(impl_->searchPaths)) {
        throw std::runtime_error("Could not load library from any of the search paths: " +
                                 formatRange(impl_->searchPaths));
    }
}

void GlobalSharedLibrary::loadFrom(const std::string& path) {
    MutexLock lock(impl_->mutex);
    impl_->throwIfLoaded(alreadyLoaded);
    if (!impl_->tryLoadOne(path)) {
        throw std::runtime_error("Could not load library " + path);
    }
}

std::vector<std::string> GlobalSharedLibrary::getSearchPaths() const {
    MutexLock lock(impl_->mutex);
    return impl_->searchPaths;
}

void GlobalSharedLibrary::prependSearchPath(const std::string& path) {
    MutexLock lock(impl_->mutex);
    impl_->throwIfLoaded(
        "Library has already been loaded - search paths should be prepended before first usage");
    impl_->searchPaths.insert(impl_->searchPaths.begin(), path);
}

void GlobalSharedLibrary::appendSearchPath(const std::string& path) {
    MutexLock lock(impl_->mutex);
    impl_->throwIfLoaded(
        "Library has already been loaded - search paths should be appended before first usage");
    impl_->searchPaths.push_back(path);
}

std::vector<std::string> GlobalSharedLibrary::getDefaultSearchDirectories() {
    return {"/usr/lib",
            "/usr/local/lib",
            "/usr/lib64",
            "/usr/lib32",
            "/usr/lib/x86_64-linux-gnu",
            "/usr/lib/i386-linux-gnu",
            "/usr/lib/arm-linux-gnueabihf",
            "./"};
}

std::vector<std::string> GlobalSharedLibrary::getDefaultSearchPathsFor(const std::string& name) {
    std::vector<std::string> paths;
    for (std::string& directory : getDefaultSearchDirectories()) {
        paths.push_back(enforceEndingSlash(std::move(directory)) + SharedLibrary::getFilePrefix() + name +
                        SharedLibrary::getFileExtension());
    }
    return paths;
}

}  // namespace morva::filterChain

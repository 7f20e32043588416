#pragma once
// A process-wide optional library: an ordered list of candidate paths, tried on first use until one loads.
// Once loaded it stays loaded until the object is destroyed; while it is missing every fetch tries again.

#include <filter_chain/shared_library.h>

#include <memory>
#include <string>
#include <vector>

namespace morva::filterChain {

class GlobalSharedLibrary {
public:
    GlobalSharedLibrary();
    // Each candidate goes to dlopen unchanged: one without a slash gets the loader's own search.
    explicit GlobalSharedLibrary(std::vector<std::string> searchPaths);
    GlobalSharedLibrary(const GlobalSharedLibrary&) = delete;
    GlobalSharedLibrary& operator=(const GlobalSharedLibrary&) = delete;
    ~GlobalSharedLibrary();

    // The library, after one more pass over the candidates when it is not loaded yet; never throws for a
    // missing library: callers ask isLoaded(). Once loaded this is one atomic test, no system call.
    // A library that is not loaded is returned empty (the failed attempts are not kept), so that a
    // reference handed out earlier never changes under its holder.
    SharedLibrary& fetch();
    // std::logic_error when already loaded; std::runtime_error "Could not load library from any of the
    // search paths: [...]" when no candidate loads.
    void load();
    // Loads this path alone (Binding::Lazy); std::logic_error when already loaded, std::runtime_error
    // "Could not load library <path>" when it does not load.
    void loadFrom(const std::string& path);

    std::vector<std::string> getSearchPaths() const;
    // Both throw std::logic_error once the library is loaded.
    void prependSearchPath(const std::string& path);
    void appendSearchPath(const std::string& path);

    // The usual Linux library folders, ending with "./" (the working directory at load time). Lists that
    // load code into this process should not use the last one.
    static std::vector<std::string> getDefaultSearchDirectories();
    // One candidate per default folder: folder, "/", "lib", name, ".so".
    static std::vector<std::string> getDefaultSearchPathsFor(const std::string& name);

private:
    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

}  // namespace morva::filterChain

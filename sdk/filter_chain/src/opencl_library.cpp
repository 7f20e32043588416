#include <filter_chain/opencl_library.h>

#include <mutex>
#include <optional>
#include <utility>

#include <morva/annotated_mutex.h>

namespace morva::filterChain {

namespace {

struct SearchPathChoice {
    morva::Mutex mutex;
    bool taken MORVA_GUARDED_BY(mutex) = false;
    std::optional<std::vector<std::string>> replacement MORVA_GUARDED_BY(mutex);
};

SearchPathChoice& searchPathChoice() {
    static SearchPathChoice choice;
    return choice;
}

std::vector<std::string> takeSearchPaths() {
    SearchPathChoice& choice = searchPathChoice();
    const morva::MutexLock lock(choice.mutex);
    choice.taken = true;
    return choice.replacement ? std::move(*choice.replacement) : getOpenClLibrarySearchPaths();
}

}  // namespace

std::vector<std::string> getOpenClLibrarySearchPaths() {
    return {"/usr/lib/libOpenCL.so",
            "/usr/local/lib/libOpenCL.so",
            "/usr/local/lib/libpocl.so",
            "/usr/lib64/libOpenCL.so",
            "/usr/lib32/libOpenCL.so",
            "/usr/lib/x86_64-linux-gnu/libOpenCL.so.1",
            "/usr/lib/x86_64-linux-gnu/libOpenCL.so",
            "libOpenCL.so"};
}

GlobalSharedLibrary& getOpenClLibrary() {
    // Never destroyed, so the runtime stays mapped until the process ends: OpenCL objects held by other
    // statics are released after ours are gone, and the runtime's own allocations stay reachable.
    static GlobalSharedLibrary& library = *new GlobalSharedLibrary(takeSearchPaths());
    return library;
}

SharedLibrary& fetchOpenClLibrary() {
    // Entry points may first be called from several threads at once; one search at a time.
    static morva::Mutex mutex;
    const morva::MutexLock lock(mutex);
    return getOpenClLibrary().fetch();
}

bool replaceOpenClLibrarySearchPathsBeforeFirstUse(std::vector<std::string> searchPaths) {
    SearchPathChoice& choice = searchPathChoice();
    const morva::MutexLock lock(choice.mutex);
    if (choice.taken) {
        return false;
    }
    choice.replacement = std::move(searchPaths);
    return true;
}

}  // namespace morva::filterChain

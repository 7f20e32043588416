#pragma once
// The OpenCL runtime, loaded at run time. This library defines the OpenCL API functions itself (hidden, never
// exported); each forwards to the function of the same name in the runtime found here, resolved on its first
// call. Without a runtime a function returning a status gives clLibraryMissingError and one returning a
// handle or pointer gives null; out-parameters are left untouched.

#include <filter_chain/global_shared_library.h>

#include <string>
#include <vector>

namespace morva::filterChain {

// Outside OpenCL's own statuses (0 and negative).
inline constexpr int clLibraryMissingError = 9999;

// The candidates, in the order they are tried: fixed paths first, then the bare name for the loader's own
// search.
std::vector<std::string> getOpenClLibrarySearchPaths();

// The process-wide OpenCL library, built on first use from the candidates above (nothing is loaded then).
GlobalSharedLibrary& getOpenClLibrary();

// The library after one more search when it is not loaded yet; searches never overlap.
SharedLibrary& fetchOpenClLibrary();

// Test seam: the candidates the process-wide library is built from. Takes effect only before the first
// getOpenClLibrary(); false afterwards.
bool replaceOpenClLibrarySearchPathsBeforeFirstUse(std::vector<std::string> searchPaths);

}  // namespace morva::filterChain

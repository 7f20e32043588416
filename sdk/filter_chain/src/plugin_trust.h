#pragma once
// The checks a plug-in folder or library passes before anything of it is loaded.

#include <filesystem>
#include <string>
#include <system_error>

namespace morva::filterChain {

// The path resolved (links and "..", as realpath does); on failure error is set and message gives the
// reason ("it cannot be resolved: ...").
std::filesystem::path resolvePluginPath(const std::filesystem::path& path, std::error_code& error,
                                        std::string& message);

// Refuses (permission_denied, with the reason "it is ..." in message) a resolved path that anyone may write,
// or that belongs to a user other than root and this process's user, so that nobody else can slip code into
// it.
std::error_code checkPluginOwnership(const std::filesystem::path& resolved, std::string& message);

}  // namespace morva::filterChain

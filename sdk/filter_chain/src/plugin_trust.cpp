#include "plugin_trust.h"

#include <fmt/core.h>

#include <sys/stat.h>
#include <unistd.h>

namespace morva::filterChain {

std::filesystem::path resolvePluginPath(const std::filesystem::path& path, std::error_code& error,
                                        std::string& message) {
    std::filesystem::path resolved = std::filesystem::canonical(path, error);
    if (error) {
        message = fmt::format("it cannot be resolved: {}", error.message());
        resolved.clear();
    }
    return resolved;
}

std::error_code checkPluginOwnership(const std::filesystem::path& resolved, std::string& message) {
    struct stat info {};
    if (::stat(resolved.c_str(), &info) != 0) {
        const std::error_code error(errno, std::generic_category());
        message = fmt::format("it cannot be examined: {}", error.message());
        return error;
    }
    if ((info.st_mode & S_IWOTH) != 0) {
        message = "it is world-writable";
        return std::make_error_code(std::errc::permission_denied);
    }
    if (info.st_uid != 0 && info.st_uid != ::geteuid()) {
        message = fmt::format("it is owned by another user (uid {})", info.st_uid);
        return std::make_error_code(std::errc::permission_denied);
    }
    return {};
}

}  // namespace morva::filterChain

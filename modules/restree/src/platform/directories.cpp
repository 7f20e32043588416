// Directory helpers: create with parents, copy, delete recursively, delete a path upwards.

#include <vexo/platform/files.h>

#include <morva/filesystem.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <system_error>

#include <sys/stat.h>
#include <unistd.h>

#include "utf8_codec.h"

namespace {

namespace fs = std::filesystem;
using VEXO::platform::WidePathToUtf8;

constexpr fs::perms kDirectoryMode = fs::perms::owner_all;

int MakeDirectories(const std::string& path) {
    return morva::filesystem::createDirectories(path, kDirectoryMode).value();
}

int MakeDirectories(const wchar_t* path) {
    std::string utf8;
    return WidePathToUtf8(path, utf8) ? MakeDirectories(utf8) : errno;
}

bool IsRootDirectory(const std::string& path) {
    std::error_code error;
    const fs::path canonical = fs::weakly_canonical(path, error);
    return !error && canonical == canonical.root_path();
}

// True when inner is outer or lies below it (after resolving links and dots).
bool IsWithin(const std::string& inner, const std::string& outer) {
    std::error_code innerError;
    std::error_code outerError;
    const fs::path innerPath = fs::weakly_canonical(inner, innerError);
    const fs::path outerPath = fs::weakly_canonical(outer, outerError);
    if (innerError || outerError) {
        return false;
    }
    auto outerPart = outerPath.begin();
    auto innerPart = innerPath.begin();
    for (; outerPart != outerPath.end() && !outerPart->empty(); ++outerPart, ++innerPart) {
        if (innerPart == innerPath.end() || *innerPart != *outerPart) {
            return false;
        }
    }
    return true;
}

std::string WithoutTrailingSlashes(std::string path) {
    while (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
    return path;
}

}  // namespace

int _wfmkdir(const wchar_t* path) {
    return MakeDirectories(path);
}

int _wfcreatedir(const wchar_t* path) {
    return MakeDirectories(path);
}

int _wfcopydir(const wchar_t* from, const wchar_t* to) {
    std::string source;
    std::string target;
    if (!WidePathToUtf8(from, source) || !WidePathToUtf8(to, target)) {
        return errno;
    }
    std::error_code error;
    if (!fs::is_directory(source, error)) {
        return error ? error.value() : ENOTDIR;
    }
    if (IsWithin(target, source)) {
        return EINVAL;  // a copy into itself would never end
    }
    if (const int made = MakeDirectories(target); made != 0) {
        return made;
    }
    fs::copy(
        source, target,
        fs::copy_options::recursive | fs::copy_options::copy_symlinks | fs::copy_options::overwrite_existing,
        error);
    return error.value();
}

int _wfdeletedir(const wchar_t* path) {
    std::string utf8;
    if (!WidePathToUtf8(path, utf8)) {
        return errno;
    }
    std::error_code error;
    const auto status = fs::symlink_status(utf8, error);
    if (error) {
        return error.value();
    }
    if (!fs::is_directory(status)) {
        return ENOTDIR;
    }
    if (IsRootDirectory(utf8)) {
        return EPERM;  // never wipe a whole file system
    }
    return morva::filesystem::deleteDirectory(utf8).value();
}

int _wfdeletepath(const wchar_t* path, bool isDirectory) {
    std::string utf8;
    if (!WidePathToUtf8(path, utf8)) {
        return errno;
    }
    utf8 = WithoutTrailingSlashes(utf8);
    if ((isDirectory ? rmdir(utf8.c_str()) : unlink(utf8.c_str())) != 0) {
        return errno;
    }
    for (fs::path parent = fs::path(utf8).parent_path(); !parent.empty() && parent != parent.root_path();
         parent = parent.parent_path()) {
        if (rmdir(parent.c_str()) != 0) {
            break;
        }
    }
    return 0;
}

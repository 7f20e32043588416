#include <morva/filesystem.h>

#include "posix_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <memory>

namespace morva::filesystem {

namespace {

bool hasUpperCaseExtension(const std::string& lastComponent, span<const char* const> extensions) {
    std::string extension = std::filesystem::path(lastComponent).extension().string();
    if (extension.empty()) {
        return false;
    }
    for (char& c : extension) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    for (const char* candidate : extensions) {
        if (candidate != nullptr && extension == candidate) {
            return true;
        }
    }
    return false;
}

template <typename Container>
Result<Container> readWhole(const std::filesystem::path& path) {
    std::error_code error;
    auto file = detail::FileDescriptor::openForReading(path, error);
    if (error) {
        return error;
    }
    Container content;
    std::uint64_t expected = 0;
    if (!file.size(expected) && expected < content.max_size()) {
        content.reserve(static_cast<std::size_t>(expected) + 1);
    }
    if (const auto readError = file.readToEnd(content)) {
        return readError;
    }
    return content;
}

struct DirectoryCloser {
    void operator()(DIR* directory) const noexcept { ::closedir(directory); }
};

FileInfo describeEntry(int folderDescriptor, const std::filesystem::path& folder, const dirent& entry) {
    FileInfo info;
    info.name = entry.d_name;
    info.path = join(folder, info.name);
    struct stat status {};
    // The entry's target for size and time; a dangling link falls back to the link itself.
    if (::fstatat(folderDescriptor, entry.d_name, &status, 0) != 0 &&
        ::fstatat(folderDescriptor, entry.d_name, &status, AT_SYMLINK_NOFOLLOW) != 0) {
        status = {};
    }
    info.size = status.st_size > 0 ? static_cast<std::uint64_t>(status.st_size) : 0;
    info.modificationTime = decltype(info.modificationTime)(std::chrono::seconds(status.st_mtim.tv_sec));
    if (entry.d_type == DT_UNKNOWN) {
        struct stat own {};
        info.isDirectory =
            ::fstatat(folderDescriptor, entry.d_name, &own, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(own.st_mode);
    } else {
        info.isDirectory = entry.d_type == DT_DIR;
    }
    return info;
}

}  // namespace

std::filesystem::path getFileExtension(const std::filesystem::path& path) {
    return path.extension();
}

bool hasExtension(const std::string& path, span<const char* const> extensions) {
    return hasUpperCaseExtension(std::filesystem::path(path).filename().string(), extensions);
}

bool hasExtension(const std::string& path, std::initializer_list<const char*> extensions) {
    return hasExtension(path, span<const char* const>(extensions.begin(), extensions.size()));
}

bool hasExtension(const AnyPath& path, span<const char* const> extensions) {
    return hasUpperCaseExtension(path.getFilename().string(), extensions);
}

bool hasExtension(const Filename& name, span<const char* const> extensions) {
    return hasUpperCaseExtension(name.string(), extensions);
}

std::filesystem::path removeFileExtension(const std::filesystem::path& path) {
    std::filesystem::path result = path;
    result.replace_extension();
    return result;
}

std::filesystem::path getExecutableDirectory() {
    std::error_code error;
    const auto executable = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path() : executable.parent_path();
}

std::filesystem::path getTempDirectory() {
    for (const char* name : {"TMPDIR", "TMP", "TEMP"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && *value != '\0') {
            return value;
        }
    }
    return "/tmp";
}

std::error_code createDirectories(const std::filesystem::path& path, std::filesystem::perms mode) {
    const std::string text = path.native();
    if (text.empty()) {
        return std::make_error_code(std::errc::no_such_file_or_directory);
    }
    // Each prefix in turn; one that exists already (perhaps made meanwhile by another process) is fine.
    std::size_t end = 0;
    do {
        end = text.find('/', end + 1);
        const std::string partial = text.substr(0, end);
        if (::mkdir(partial.c_str(), static_cast<mode_t>(mode)) != 0 && errno != EEXIST) {
            return detail::lastErrno();
        }
    } while (end != std::string::npos);
    struct stat status {};
    if (::stat(text.c_str(), &status) != 0) {
        return detail::lastErrno();
    }
    return S_ISDIR(status.st_mode) ? std::error_code{} : std::make_error_code(std::errc::not_a_directory);
}

std::error_code deleteDirectory(const std::filesystem::path& path) {
    std::error_code error;
    std::filesystem::remove_all(path, error);
    return error;
}

Result<std::vector<FileInfo>> getFilesInDirectory(const std::filesystem::path& folder) {
    std::unique_ptr<DIR, DirectoryCloser> directory(::opendir(folder.c_str()));
    if (!directory) {
        return detail::lastErrno();
    }
    const int folderDescriptor = ::dirfd(directory.get());
    std::vector<FileInfo> entries;
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(directory.get());
        if (entry == nullptr) {
            if (errno != 0) {
                return detail::lastErrno();
            }
            return entries;
        }
        entries.push_back(describeEntry(folderDescriptor, folder, *entry));
    }
}

Result<std::vector<char>> readFile(const std::filesystem::path& path) {
    return readWhole<std::vector<char>>(path);
}

Result<std::vector<std::uint8_t>> readFileU8(const std::filesystem::path& path) {
    return readWhole<std::vector<std::uint8_t>>(path);
}

Result<std::string> readFileString(const std::filesystem::path& path) {
    return readWhole<std::string>(path);
}

std::error_code writeFile(const std::filesystem::path& path, Bytes data) {
    std::error_code error;
    auto file = detail::FileDescriptor::createForWriting(path, error);
    if (error) {
        return error;
    }
    const auto writeError = file.writeAll(data);
    const auto closeError = file.close();
    return writeError ? writeError : closeError;
}

}  // namespace morva::filesystem

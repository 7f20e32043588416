#pragma once
// Host file-system helpers: path texts, directories and whole-file reads and writes.
// Errors come back as errno values of the generic category; nothing here throws for a failing file.

#include <morva/path.h>
#include <morva/result.h>
#include <morva/span.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

namespace morva::filesystem {

// The UTF-8 text as a path, unchanged (no separator conversion).
std::filesystem::path toPath(std::string_view utf8);
std::string toUtf8(const std::filesystem::path& path);

// The two texts with exactly one '/' between them; an empty side gives the other one.
std::filesystem::path join(std::filesystem::path base, const std::filesystem::path& tail);
// The same with the separators of a format: a separator at both ends of the seam is kept once,
// a missing one is inserted as the format's preferred separator.
std::string join(PathFormat format, std::string base, const std::string& leaf);

// Directory and file name, split at the last separator of the format (which belongs to neither).
// "" gives {"", ""}; no separator gives {"", text}; a lone separator gives {separator, ""}.
std::pair<std::string, std::string> splitPath(const std::string& text, PathFormat format);
// The same for a host path, splitting at the last '/' or '\'.
std::pair<std::string, std::string> splitPath(const std::filesystem::path& path);

// The extension of the last component with its dot, by the standard path rule; empty when there is none.
std::filesystem::path getFileExtension(const std::filesystem::path& path);
// True when the upper-cased extension of the last component equals one of the entries (written in upper case,
// dot included, for example ".JPG"). Dot files, "." and ".." have no extension.
bool hasExtension(const std::string& path, span<const char* const> extensions);
bool hasExtension(const std::string& path, std::initializer_list<const char*> extensions);
bool hasExtension(const AnyPath& path, span<const char* const> extensions);
bool hasExtension(const Filename& name, span<const char* const> extensions);
std::filesystem::path removeFileExtension(const std::filesystem::path& path);

// The text without any trailing separators of the format.
std::string removeTrailingSlash(std::string text, PathFormat format);
// The text with the format's preferred separator appended when it does not end with a separator.
std::string enforceEndingSlash(std::string&& text, PathFormat format);
// True when any component, split at the format's separators, is "..".
bool isAccessingParentDirectory(const std::string& text, PathFormat format);

// The folder of the running executable; empty when it cannot be found.
std::filesystem::path getExecutableDirectory();
// TMPDIR, else TMP, else TEMP (unset or empty variables are skipped), else "/tmp".
std::filesystem::path getTempDirectory();
// Creates the folder and its missing parents with the given permissions (less the process's umask); an
// existing folder is success, an empty path ENOENT, a non-folder in the way ENOTDIR or the error of mkdir.
std::error_code createDirectories(const std::filesystem::path& path,
                                  std::filesystem::perms mode = std::filesystem::perms::all);
// Removes the path and everything below it; a missing path is success.
std::error_code deleteDirectory(const std::filesystem::path& path);

struct FileInfo {
    std::filesystem::path name;  // the bare entry name
    std::filesystem::path path;  // the folder joined with the name
    std::chrono::time_point<std::chrono::system_clock, std::chrono::seconds> modificationTime;
    std::uint64_t size = 0;
    bool isDirectory = false;  // the entry's own type: a link to a folder is no folder
};

// One entry per directory entry in the order the directory yields them, "." and ".." included.
Result<std::vector<FileInfo>> getFilesInDirectory(const std::filesystem::path& folder);

// The whole file, read in binary mode.
Result<std::vector<char>> readFile(const std::filesystem::path& path);
Result<std::vector<std::uint8_t>> readFileU8(const std::filesystem::path& path);
Result<std::string> readFileString(const std::filesystem::path& path);

// Writes every byte to an open descriptor, resuming after interruptions and partial writes.
std::error_code writeAll(int descriptor, Bytes data) noexcept;

// Creates or truncates the file, writes every byte and closes it. Zero only when every write and the close
// succeeded; a failure never comes back as success.
std::error_code writeFile(const std::filesystem::path& path, Bytes data);

}  // namespace morva::filesystem

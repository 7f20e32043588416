#pragma once
// Temporary folders for tests and fuzz targets. ctest runs every test case as its own process, many at once,
// so a folder's name carries the process id and a counter: no two processes or folders ever share one.

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace tkv_test {

// A fresh, empty folder below the system's temporary folder, removed with everything in it.
class TempFolder {
public:
    explicit TempFolder(std::string_view prefix = "tkv-test");
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const noexcept { return path_; }
    std::filesystem::path operator/(std::string_view name) const { return path_ / name; }
    // The path of name inside the folder, as narrow text.
    std::string file(std::string_view name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

// The path of name inside a folder of this process that lives until the process ends.
std::string TempPath(std::string_view name);

// Writes size bytes to TempPath(name), replacing what was there (for readers that take paths only); returns
// the path, or an empty text when the bytes could not all be written.
std::string WriteTempFile(std::string_view name, const void* data, std::size_t size);

}  // namespace tkv_test

#pragma once
// Test helper: a fresh directory under the system temporary directory, removed with its contents.

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>

namespace vexo_test {

class TempDir {
public:
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "vexo-platform-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("mkdtemp failed");
        }
        path_ = pattern;
    }
    ~TempDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const noexcept { return path_; }
    std::string Narrow(const std::string& name) const { return (path_ / name).string(); }
    // The path widened byte by byte: for ASCII names (the directory itself is ASCII).
    std::wstring Wide(const std::string& name) const {
        const std::string narrow = Narrow(name);
        return std::wstring(narrow.begin(), narrow.end());
    }

private:
    std::filesystem::path path_;
};

}  // namespace vexo_test

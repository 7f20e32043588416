#pragma once
// A fresh folder below the temporary directory, removed with everything in it at the end of the test.

#include <morva/filesystem.h>

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <string>

namespace morva::qvz::test {

class TempFolder {
public:
    TempFolder() {
        static std::atomic<int> counter{0};
        path_ = filesystem::getTempDirectory() /
                ("qvz_test_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const noexcept { return path_; }

private:
    std::filesystem::path path_;
};

}  // namespace morva::qvz::test

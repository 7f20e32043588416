#include <tkv_testing/temp_folder.h>

#include <unistd.h>

#include <atomic>
#include <fstream>
#include <system_error>

namespace tkv_test {

TempFolder::TempFolder(std::string_view prefix) {
    static std::atomic<unsigned> counter{0};
    path_ = std::filesystem::temp_directory_path() /
            (std::string(prefix) + "-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    // A folder left by an earlier process with the same id would hold its files.
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
}

TempFolder::~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::string TempPath(std::string_view name) {
    static const TempFolder folder("tkv-process");
    return folder.file(name);
}

std::string WriteTempFile(std::string_view name, const void* data, std::size_t size) {
    std::string path = TempPath(name);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    return out.flush() ? path : std::string();
}

}  // namespace tkv_test

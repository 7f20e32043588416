// Extracts arbitrary bytes as a zip archive into a fresh folder and checks that nothing was written outside
// it, whatever the entry names hold ("..", absolute paths, separators of either kind, NUL bytes). The target
// folder sits three levels below a folder of its own, so names that climb land where the check sees them;
// a name that would reach further is checked by whether its lexical target appeared during extraction.

#include <qvz/crzip.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include <tkv_testing/temp_folder.h>

namespace {

namespace fs = std::filesystem;

constexpr std::uint64_t kEntryLimit = 1 << 16;
constexpr std::size_t kMaxInput = 1 << 16;
constexpr int kMaxEntries = 256;

// Where an entry name would end up when resolved lexically below the target, with either separator.
fs::path LexicalTarget(const fs::path& target, std::string name) {
    for (char& c : name) {
        if (c == '\\') {
            c = '/';
        }
    }
    return (target / fs::path(name).relative_path()).lexically_normal();
}

bool IsBelow(const fs::path& folder, const fs::path& path) {
    const fs::path relative = path.lexically_normal().lexically_relative(folder);
    return !relative.empty() && *relative.begin() != "..";
}

// The names in the archive, read from memory before anything is extracted.
std::vector<std::string> EntryNames(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> names;
    morva::CRZip zip(data, size, kEntryLimit);
    if (!zip.isOpened()) {
        return names;
    }
    for (int i = 0; i < kMaxEntries; ++i) {
        const auto entry = zip.unzipNextFile();
        if (!entry) {
            break;
        }
        names.push_back(entry->name);
    }
    return names;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > kMaxInput) {
        return 0;
    }
    const std::vector<std::string> names = EntryNames(data, size);
    const tkv_test::TempFolder base("tkv-fuzz-zip");
    const fs::path target = base / "a/b/out";
    fs::create_directories(target);

    // Targets outside the base folder that exist already are not ours to judge.
    std::vector<fs::path> outside;
    for (const std::string& name : names) {
        const fs::path lexical = LexicalTarget(target, name);
        std::error_code error;
        if (!IsBelow(base.path(), lexical) && !fs::exists(fs::symlink_status(lexical, error))) {
            outside.push_back(lexical);
        }
    }

    morva::CRZip zip(data, size, kEntryLimit);
    if (zip.isOpened()) {
        zip.unzipFileTo(target);
    }

    // Below the base: only the folders above the target, and below the target no links.
    for (auto it = fs::recursive_directory_iterator(base.path()); it != fs::recursive_directory_iterator();
         ++it) {
        const fs::path& path = it->path();
        if (it->is_symlink()) {
            std::abort();
        }
        if (!IsBelow(target, path) && path != base / "a" && path != base / "a/b" && path != target) {
            std::abort();  // written outside the target folder
        }
    }
    for (const fs::path& path : outside) {
        std::error_code error;
        if (fs::exists(fs::symlink_status(path, error))) {
            std::abort();
        }
    }
    return 0;
}

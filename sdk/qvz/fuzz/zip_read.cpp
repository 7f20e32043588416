// Reads arbitrary bytes as a zip archive in memory: every entry, twice, under a small entry limit.

#include <qvz/crzip.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    constexpr std::uint64_t kEntryLimit = 1 << 20;
    constexpr int kMaxEntries = 1000;
    morva::CRZip zip(data, size, kEntryLimit);
    if (!zip.isOpened()) {
        return 0;
    }
    for (int pass = 0; pass < 2; ++pass) {
        if (!zip.unzipGoToFirstFile()) {
            break;
        }
        for (int entries = 0; entries < kMaxEntries; ++entries) {
            const auto entry = zip.unzipNextFile();
            if (!entry) {
                break;
            }
            if (entry->data.size() > kEntryLimit ||
                (morva::hasTrailingSlash(entry->name) && !entry->data.empty())) {
                std::abort();
            }
        }
    }
    return 0;
}

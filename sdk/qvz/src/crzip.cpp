#include <qvz/crzip.h>

#include "zip_empty_archive.h"
#include "zip_extract.h"
#include "zip_memory_stream.h"

#include <morva/log.h>

#include <unzip.h>

#include <algorithm>
#include <array>
#include <iterator>
#include <map>
#include <string_view>

namespace morva {

namespace {

enum class Step { entry, end, failed };

constexpr std::size_t kChunkSize = 4096;
// The declared size of an entry is only reserved up to this; beyond it the data has to prove itself.
constexpr std::uint64_t kReserveLimit = std::uint64_t{16} << 20;

}  // namespace

bool hasTrailingSlash(const std::filesystem::path& path) {
    const auto& text = path.native();
    return !text.empty() && (text.back() == '/' || text.back() == '\\');
}

struct CRZip::Impl_ {
    explicit Impl_(std::uint64_t limit) : maxEntrySize(limit) {}
    ~Impl_() {
        if (zip != nullptr) {
            unzClose(zip);
        }
    }
    Impl_(const Impl_&) = delete;
    Impl_& operator=(const Impl_&) = delete;

    std::unique_ptr<filesystem::memory_streambuf> memory;
    unzFile zip = nullptr;
    bool end = false;         // no entries, or the last one has been read
    bool positioned = false;  // on the first entry with nothing read since
    bool walkBroken = false;  // the central directory ended before its last entry
    bool lastEntryFailed = false;
    bool emptyArchive = false;  // opened without a handle: minizip refuses archives of no entries
    std::uint64_t maxEntrySize;
    // Compressed data of the entries read since the first one: start to end, never overlapping.
    std::map<std::uint64_t, std::uint64_t> readRanges;

    std::uint64_t entryCount() const {
        unz_global_info64 info{};
        return zip != nullptr && unzGetGlobalInfo64(zip, &info) == UNZ_OK ? info.number_entry : 0;
    }

    // An archive without entries counts as positioned, at its end.
    bool goToFirst() {
        walkBroken = false;
        readRanges.clear();
        end = entryCount() == 0;
        return end || unzGoToFirstFile(zip) == UNZ_OK;
    }

    Step refuse(std::string_view name, std::string_view reason) {
        log::warn("Zip entry \"{}\" not read: {}", name, reason);
        lastEntryFailed = true;
        return Step::failed;
    }

    Step next(UnzippedFile& out) {
        lastEntryFailed = false;
        if (zip == nullptr || end) {
            lastEntryFailed = walkBroken;
            return Step::end;
        }
        unz_file_info64 info{};
        if (unzGetCurrentFileInfo64(zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) {
            return refuse({}, "no entry information");
        }
        // One byte more than the name, for the NUL that minizip appends.
        std::string name(info.size_filename + 1, '\0');
        if (unzGetCurrentFileInfo64(zip, nullptr, name.data(), static_cast<uLong>(name.size()), nullptr, 0,
                                    nullptr, 0) != UNZ_OK) {
            return refuse({}, "no entry name");
        }
        name.resize(info.size_filename);
        std::vector<std::uint8_t> data;
        if (!hasTrailingSlash(name)) {
            if (const char* reason = readData(info, data)) {
                return refuse(name, reason);
            }
        }
        advance();
        out = {std::move(name), std::move(data)};
        return Step::entry;
    }

    // The reason the entry's bytes were refused, or null when they were read whole and their CRC matched.
    const char* readData(const unz_file_info64& info, std::vector<std::uint8_t>& data) {
        if ((info.flag & 1U) != 0) {
            return "encrypted";
        }
        if (info.uncompressed_size > maxEntrySize) {
            return "larger than the entry size limit";
        }
        if (unzOpenCurrentFile(zip) != UNZ_OK) {
            return "cannot be opened";
        }
        // Sound archives never share data between entries; archives that do expand without bound.
        const std::uint64_t start = unzGetCurrentFileZStreamPos64(zip);
        const std::uint64_t end = start + std::min<std::uint64_t>(info.compressed_size, ~start);
        if (overlapsEarlierEntry(start, end)) {
            unzCloseCurrentFile(zip);
            return "its data overlaps that of an earlier entry";
        }
        data.reserve(
            static_cast<std::size_t>(std::min<std::uint64_t>(info.uncompressed_size, kReserveLimit)));
        std::array<std::uint8_t, kChunkSize> chunk{};
        int count = 0;
        bool tooLarge = false;
        while ((count = unzReadCurrentFile(zip, chunk.data(), kChunkSize)) > 0) {
            const auto size = static_cast<std::size_t>(count);
            if (data.size() + size > maxEntrySize) {
                tooLarge = true;
                break;
            }
            data.insert(data.end(), chunk.begin(), chunk.begin() + count);
        }
        // minizip checks the CRC when the entry is closed after its last byte.
        const int closed = unzCloseCurrentFile(zip);
        if (tooLarge) {
            return "larger than the entry size limit";
        }
        if (count < 0) {
            return "damaged data";
        }
        if (closed == UNZ_CRCERROR) {
            return "CRC mismatch";
        }
        if (closed != UNZ_OK) {
            return "cannot be closed";
        }
        if (data.size() != info.uncompressed_size) {
            return "data shorter than its declared size";
        }
        if (end > start) {
            readRanges.emplace(start, end);
        }
        return nullptr;
    }
    bool overlapsEarlierEntry(std::uint64_t start, std::uint64_t end) const {
        if (end <= start) {
            return false;
        }
        const auto after = readRanges.upper_bound(start);
        if (after != readRanges.end() && after->first < end) {
            return true;
        }
        return after != readRanges.begin() && std::prev(after)->second > start;
    }

    void advance() {
        const int moved = unzGoToNextFile(zip);
        if (moved != UNZ_OK) {
            end = true;
            if (moved != UNZ_END_OF_LIST_OF_FILE) {
                log::warn("Zip central directory ends early: {}", moved);
                walkBroken = true;
            }
        }
        positioned = false;
    }
};

CRZip::CRZip(const std::filesystem::path& path, std::uint64_t maxEntrySize)
    : impl_(std::make_unique<Impl_>(maxEntrySize)) {
    impl_->zip = unzOpen64(path.c_str());
    if (impl_->zip == nullptr) {
        impl_->emptyArchive = zip_detail::isEmptyArchiveFile(path);
        if (!impl_->emptyArchive) {
            log::debug("Cannot open zip archive {}", path.string());
        }
    }
    impl_->end = impl_->entryCount() == 0;
}

CRZip::CRZip(const void* data, std::size_t size, std::uint64_t maxEntrySize)
    : impl_(std::make_unique<Impl_>(maxEntrySize)) {
    if (data == nullptr) {
        return;
    }
    const Bytes bytes(static_cast<const std::uint8_t*>(data), size);
    impl_->memory = std::make_unique<filesystem::memory_streambuf>(bytes);
    auto functions = zip_detail::memoryFileFunctions(*impl_->memory);
    impl_->zip = unzOpen2_64("memory", &functions);
    if (impl_->zip == nullptr) {
        impl_->emptyArchive = zip_detail::isEmptyArchive(bytes);
        if (!impl_->emptyArchive) {
            log::debug("Memory block of {} bytes is no zip archive", size);
            return;
        }
    }
    impl_->positioned = impl_->goToFirst();
}

CRZip::~CRZip() = default;
CRZip::CRZip(CRZip&&) noexcept = default;
CRZip& CRZip::operator=(CRZip&&) noexcept = default;

bool CRZip::isOpened() const noexcept {
    return impl_ && (impl_->zip != nullptr || impl_->emptyArchive);
}

bool CRZip::unzipGoToFirstFile() {
    if (!isOpened()) {
        return false;
    }
    return impl_->positioned || impl_->goToFirst();
}

std::optional<UnzippedFile> CRZip::unzipNextFile() {
    if (!impl_) {
        return std::nullopt;
    }
    UnzippedFile entry;
    if (impl_->next(entry) != Step::entry) {
        return std::nullopt;
    }
    return entry;
}

bool CRZip::unzipFileTo(const std::filesystem::path& folder) {
    if (!isOpened() || (!impl_->positioned && !impl_->goToFirst())) {
        return false;
    }
    for (;;) {
        UnzippedFile entry;
        switch (impl_->next(entry)) {
            case Step::end:
                return !impl_->walkBroken;
            case Step::failed:
                return false;
            case Step::entry:
                if (!zip_detail::writeEntryBelow(folder, entry)) {
                    return false;
                }
                break;
        }
    }
}

bool CRZip::lastEntryFailed() const noexcept {
    return impl_ && impl_->lastEntryFailed;
}

std::uint64_t CRZip::maxEntrySize() const noexcept {
    return impl_ ? impl_->maxEntrySize : 0;
}

void CRZip::setMaxEntrySize(std::uint64_t bytes) noexcept {
    if (impl_) {
        impl_->maxEntrySize = bytes;
    }
}

}  // namespace morva

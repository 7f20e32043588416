#pragma once
// A read-only reader of zip archives held in a file or in a block of memory: walks the entries in stored
// order, hands out their names and bytes, or extracts them below a folder.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace morva {

// One entry of an archive: its stored name and its uncompressed bytes (empty for a folder entry).
struct UnzippedFile {
    std::string name;
    std::vector<std::uint8_t> data;
};

// True when the text is not empty and ends in '/' or '\', the mark of a folder entry.
bool hasTrailingSlash(const std::filesystem::path& path);

class CRZip {
public:
    // Entries whose bytes exceed this are refused, so that a small archive cannot exhaust memory.
    static constexpr std::uint64_t defaultMaxEntrySize = std::uint64_t{1} << 30;

    // Opens the archive file; a missing or damaged file leaves the reader not opened (nothing is thrown).
    explicit CRZip(const std::filesystem::path& path, std::uint64_t maxEntrySize = defaultMaxEntrySize);
    // Reads the archive in the caller's block, which is not copied and must outlive the reader. The reader
    // then stands on the first entry.
    CRZip(const void* data, std::size_t size, std::uint64_t maxEntrySize = defaultMaxEntrySize);
    ~CRZip();
    CRZip(CRZip&&) noexcept;
    CRZip& operator=(CRZip&&) noexcept;
    CRZip(const CRZip&) = delete;
    CRZip& operator=(const CRZip&) = delete;

    bool isOpened() const noexcept;

    // Moves to the first entry, unless the reader already stands there with nothing read since. False
    // when the archive cannot be positioned.
    bool unzipGoToFirstFile();
    // The current entry, after which the reader moves on. Nothing at the end of the archive, or when the
    // entry cannot be read (bad CRC, truncated or encrypted data, larger than the limit); the reader then
    // stays on that entry and lastEntryFailed() tells the two apart. An entry whose compressed data overlaps
    // that of an entry read before it (since the first entry) is refused as damaged.
    std::optional<UnzippedFile> unzipNextFile();
    // Extracts every remaining entry below the folder. False when any entry could not be read or written,
    // or when its name would leave the folder ("..", NUL bytes); entries before it stay written.
    bool unzipFileTo(const std::filesystem::path& folder);

    // True when the last unzipNextFile returned nothing because of a damaged entry rather than the end.
    bool lastEntryFailed() const noexcept;

    std::uint64_t maxEntrySize() const noexcept;
    void setMaxEntrySize(std::uint64_t bytes) noexcept;

private:
    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

}  // namespace morva

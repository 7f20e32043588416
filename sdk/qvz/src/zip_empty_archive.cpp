#include "zip_empty_archive.h"

#include <morva/filesystem.h>

#include <cstdint>
#include <system_error>

namespace morva::zip_detail {

namespace {

constexpr std::size_t kEndRecordSize = 22;
constexpr std::size_t kMaxCommentSize = 0xFFFF;

std::uint32_t littleEndianAt(Bytes bytes, std::size_t offset, std::size_t width) noexcept {
    std::uint32_t value = 0;
    for (std::size_t i = width; i-- > 0;) {
        value = (value << 8) | bytes[offset + i];
    }
    return value;
}

}  // namespace

bool isEmptyArchive(Bytes bytes) noexcept {
    if (bytes.size() < kEndRecordSize || bytes.size() > kEndRecordSize + kMaxCommentSize) {
        return false;
    }
    const bool isEndRecord = littleEndianAt(bytes, 0, 4) == 0x06054B50;
    // Disk numbers, entry counts, directory size and offset: all zero.
    for (std::size_t offset = 4; offset < 20; ++offset) {
        if (bytes[offset] != 0) {
            return false;
        }
    }
    return isEndRecord && littleEndianAt(bytes, 20, 2) == bytes.size() - kEndRecordSize;
}

bool isEmptyArchiveFile(const std::filesystem::path& path) {
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    if (error || size < kEndRecordSize || size > kEndRecordSize + kMaxCommentSize) {
        return false;
    }
    const auto bytes = filesystem::readFileU8(path);
    return bytes && isEmptyArchive(*bytes);
}

}  // namespace morva::zip_detail

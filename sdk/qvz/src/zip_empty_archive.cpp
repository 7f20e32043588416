#include "zip_empty_archive.h"

#include <morva/endian.h>
#include <morva/filesystem.h>

#include <cstdint>
#include <system_error>

namespace morva::zip_detail {

namespace {

constexpr std::size_t kEndRecordSize = 22;
constexpr std::size_t kMaxCommentSize = 0xFFFF;

}  // namespace

bool isEmptyArchive(Bytes bytes) noexcept {
    if (bytes.size() < kEndRecordSize || bytes.size() > kEndRecordSize + kMaxCommentSize) {
        return false;
    }
    const bool isEndRecord = filesystem::loadLittleEndian<std::uint32_t>(bytes.data()) == 0x06054B50;
    // Disk numbers, entry counts, directory size and offset: all zero.
    for (std::size_t offset = 4; offset < 20; ++offset) {
        if (bytes[offset] != 0) {
            return false;
        }
    }
    return isEndRecord &&
           filesystem::loadLittleEndian<std::uint16_t>(bytes.data() + 20) == bytes.size() - kEndRecordSize;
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

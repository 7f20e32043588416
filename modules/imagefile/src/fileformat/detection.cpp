// Recognising a file's format from its first bytes.

#include <imagefile/fileformat.h>

#include <array>
#include <cstring>
#include <fstream>
#include <istream>

namespace VEXO {

namespace {

bool StartsWith(const unsigned char* bytes, const char* magic, std::size_t length) {
    return std::memcmp(bytes, magic, length) == 0;
}

}  // namespace

CFileFormat::FILEFORMAT_T CFileFormat::GetFileFormat(const void* bytes, std::size_t size, RESULT& error) {
    error = RES_OK;
    if (bytes == nullptr || size < kDetectBytes) {
        error = ERR_FILE_TRUNCATED;
        return FILEFORMAT_NONE;
    }
    const auto* head = static_cast<const unsigned char*>(bytes);
    if (StartsWith(head, "QVZ\0", 4)) {
        return FILEFORMAT_QVZ;
    }
    if (head[0] == 0xFF && head[1] == 0xD8) {
        return FILEFORMAT_JPEG;
    }
    if (StartsWith(head, "\x89PNG", 4)) {
        return FILEFORMAT_PNG_READ;
    }
    if (StartsWith(head, "JQD\0", 4)) {
        return FILEFORMAT_JQD;
    }
    error = ERR_UNSUPPORTED;
    return FILEFORMAT_NONE;
}

CFileFormat::FILEFORMAT_T CFileFormat::GetFileFormat(std::istream& in, RESULT& error) {
    std::array<char, kDetectBytes> head{};
    in.read(head.data(), head.size());
    if (in.gcount() != static_cast<std::streamsize>(head.size())) {
        error = ERR_FILE_TRUNCATED;
        return FILEFORMAT_NONE;
    }
    return GetFileFormat(head.data(), head.size(), error);
}

CFileFormat::FILEFORMAT_T CFileFormat::GetFileFormat(const char* path, RESULT& error) {
    std::ifstream in;
    if (path != nullptr) {
        in.open(path, std::ios::binary);
    }
    if (!in.is_open()) {
        error = ERR_CANT_OPEN_FOR_READING;
        return FILEFORMAT_NONE;
    }
    return GetFileFormat(in, error);
}

}  // namespace VEXO

#include <vexo/streams.h>

#include <vexo/hash.h>

#include <array>

namespace VEXO {

CFileInputStream::CFileInputStream(const char* path)
    : mPath(path != nullptr ? path : ""), mStream(mPath, std::ios::binary) {
    if (mStream.is_open()) {
        mStream.seekg(0, std::ios::end);
        const std::streamoff end = mStream.tellg();
        mSize = end > 0 ? static_cast<std::uint64_t>(end) : 0;
        mStream.seekg(0, std::ios::beg);
    }
}

CFileOutputStream::CFileOutputStream(const char* path)
    : mPath(path != nullptr ? path : ""), mStream(mPath, std::ios::binary | std::ios::trunc) {}

RESULT CFileOutputStream::AppendHash(CHashFunc& hash, HashWriter writer, void* userData) {
    if (writer == nullptr) {
        return ERR_BAD_POINTER;
    }
    mStream.flush();
    if (!mStream) {
        return ERR_CANT_WRITE_FILE;
    }
    std::ifstream written(mPath, std::ios::binary);
    if (!written) {
        return ERR_CANT_OPEN_FOR_READING;
    }
    hash.Reset();
    std::uint32_t checksum = hash.Update(nullptr, 0);
    std::array<char, 65536> chunk{};
    while (written.read(chunk.data(), chunk.size()) || written.gcount() > 0) {
        checksum = hash.Update(chunk.data(), static_cast<std::size_t>(written.gcount()));
    }
    return writer(*this, checksum, userData);
}

RESULT CFileOutputStream::Finish() {
    mStream.flush();
    const bool good = static_cast<bool>(mStream);
    mStream.close();
    return good && !mStream.fail() ? RES_OK : ERR_CANT_WRITE_FILE;
}

RESULT CStringOutputStream::AppendHash(CHashFunc& hash, HashWriter writer, void* userData) {
    if (writer == nullptr) {
        return ERR_BAD_POINTER;
    }
    const std::string text = mStream.str();
    const std::uint32_t checksum = hash.Calc(text.data(), text.size());
    return writer(*this, checksum, userData);
}

}  // namespace VEXO

// The path and memory forms of reading and writing, built on each format's stream form.

#include <imagefile/fileformat.h>
#include <imagefile/output_file_handler.h>
#include <vexo/failure_log.h>
#include <vexo/memory_streams.h>

#include <cstring>
#include <fstream>
#include <istream>
#include <limits>
#include <new>
#include <ostream>

namespace VEXO {

RESULT CFileFormat::ReadFile(CImageBuffer& buffer, const char* path, unsigned imageIndex) {
    std::ifstream in;
    if (path != nullptr) {
        in.open(path, std::ios::binary);
    }
    if (!in.is_open()) {
        return VEXO_FAIL(ERR_CANT_OPEN_FOR_READING, "cannot open %s", path != nullptr ? path : "(null)");
    }
    try {
        return ReadFile(buffer, in, imageIndex);
    } catch (...) {
        return ToErrorCode(std::current_exception());
    }
}

RESULT CFileFormat::ReadFile(CImageBuffer& buffer, const char* bytes, unsigned size, unsigned imageIndex) {
    if (bytes == nullptr && size != 0) {
        return ERR_BAD_POINTER;
    }
    CMemoryInputStreambuf memory(bytes, bytes != nullptr ? bytes + size : nullptr);
    std::istream in(&memory);
    try {
        return ReadFile(buffer, in, imageIndex);
    } catch (...) {
        return ToErrorCode(std::current_exception());
    }
}

RESULT CFileFormat::WriteFile(const CImageBuffer& buffer, const char* path, OVERWRITE_T overwrite) {
    if (overwrite == OVERWRITE_FORMAT) {
        return ERR_UNSUPPORTED;
    }
    COutputFileHandler out;
    const RESULT opened = out.OpenCheckFile(path, overwrite);
    if (opened != RES_OK) {
        return opened;
    }
    RESULT result = RES_OK;
    try {
        result = WriteFile(buffer, static_cast<std::ostream&>(out));
    } catch (...) {
        result = ToErrorCode(std::current_exception());
    }
    if (result == RES_OK && out.fail()) {
        result = ERR_CANT_WRITE_FILE;  // the writer missed a failed write
    }
    if (result != RES_OK) {
        out.Rollback();
        return result;
    }
    return out.Commit();
}

RESULT CFileFormat::WriteFile(const CImageBuffer& buffer, char** block, unsigned& size) {
    if (block == nullptr) {
        return ERR_BAD_DATA;
    }
    try {
        CMemoryOutputStreambuf memory;
        std::ostream out(&memory);
        const RESULT result = WriteFile(buffer, out);
        if (result != RES_OK) {
            return result;
        }
        if (out.fail()) {
            return ERR_CANT_WRITE_FILE;
        }
        if (memory.size() > std::numeric_limits<unsigned>::max()) {
            return ERR_OUT_OF_RANGE;
        }
        auto* bytes = new char[memory.size() > 0 ? memory.size() : 1];
        if (memory.size() > 0) {
            std::memcpy(bytes, memory.buffer(), memory.size());
        }
        *block = bytes;
        size = static_cast<unsigned>(memory.size());
        return RES_OK;
    } catch (...) {
        return ToErrorCode(std::current_exception());
    }
}

}  // namespace VEXO

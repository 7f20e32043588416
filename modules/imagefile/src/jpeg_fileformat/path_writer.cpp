// Writing a radiometric JPEG to a path: through the safe output handler, rewriting an existing file in place
// (cut to its new length), or patching the identifiers of an existing file where the reader found them.

#include <imagefile/jpeg_fileformat.h>

#include <morva/endian.h>

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <fstream>

#include <imagefile/output_file_handler.h>
#include <vexo/failure_log.h>

namespace VEXO {

namespace {

constexpr std::streamsize kIdBytes = 33;
// The handler's mode for writing into the existing file where it lies.
constexpr auto kInPlace = static_cast<CFileFormat::OVERWRITE_T>(CFileFormat::OVERWRITE_APPEND + 1);

bool HasPart(const CImageBuffer& buffer, CImageBuffer::PART_TYPE_T type, unsigned largerThan) {
    CResourceValue* value = nullptr;
    return buffer.GetPartValue(type, value) == RES_OK && value != nullptr && value->GetSize() > largerThan;
}

// An EXIF record and no picture at all: the write only patches the file's identifiers.
bool PatchesOnly(const CImageBuffer& buffer) {
    const bool stream = HasPart(buffer, CImageBuffer::PART_JPEG_STREAM, kGeometricInfoSize) &&
                        buffer.GetFileMode() != CFileFormat::FILEFORMAT_JPEG_VISUAL_PREVIEW;
    return HasPart(buffer, CImageBuffer::PART_EXIF, 0) &&
           !HasPart(buffer, CImageBuffer::PART_VISUAL_PIXELS, kGeometricInfoSize) && !stream &&
           !HasPart(buffer, CImageBuffer::PART_JPEG_DECODER, 0);
}

// Replaces the 33-byte identifier at position when both the record's and the file's are valid.
RESULT PatchIdentifier(std::fstream& file, const char (&text)[33], std::uint64_t position) {
    if (position == 0 || CJPEGfileFormat::CheckIDString(text) != RES_OK) {
        return RES_OK;
    }
    file.clear();
    file.seekg(static_cast<std::streamoff>(position));
    if (file.fail()) {
        return VEXO_FAIL(ERR_NOT_FOUND, "cannot reach the identifier at %llu",
                         static_cast<unsigned long long>(position));
    }
    char found[kIdBytes] = {};
    file.read(found, kIdBytes);
    if (file.gcount() != kIdBytes || CJPEGfileFormat::CheckIDString(found) != RES_OK) {
        file.clear();
        return RES_OK;
    }
    file.clear();
    file.seekp(static_cast<std::streamoff>(position));
    file.write(text, kIdBytes);
    return file.fail() ? VEXO_FAIL(ERR_CANT_WRITE_FILE, "identifier not written") : RES_OK;
}

RESULT PatchLastOfSeries(std::fstream& file, bool last, std::uint64_t position) {
    if (position == 0) {
        return RES_OK;
    }
    file.clear();
    file.seekg(static_cast<std::streamoff>(position));
    if (file.fail()) {
        return VEXO_FAIL(ERR_NOT_FOUND, "cannot reach the series flag at %llu",
                         static_cast<unsigned long long>(position));
    }
    unsigned char bytes[4] = {};
    file.read(reinterpret_cast<char*>(bytes), sizeof bytes);
    const auto value = morva::filesystem::loadLittleEndian<std::uint32_t>(bytes);
    if (file.gcount() != sizeof bytes || value > 1) {
        file.clear();
        return RES_OK;
    }
    file.clear();
    file.seekp(static_cast<std::streamoff>(position));
    const char flag[4] = {static_cast<char>(last ? 1 : 0), 0, 0, 0};
    file.write(flag, sizeof flag);
    return file.fail() ? VEXO_FAIL(ERR_CANT_WRITE_FILE, "series flag not written") : RES_OK;
}

}  // namespace

RESULT CJPEGfileFormat::CheckIDString(const char (&text)[33]) {
    if (text[32] != '\0' || std::strlen(text) != 32) {
        return ERR_BAD_DATA;
    }
    const bool hex =
        std::all_of(text, text + 32, [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
    return hex ? RES_OK : ERR_BAD_DATA;
}

RESULT CJPEGfileFormat::PatchEXIFData(std::fstream& file) {
    const struct {
        const char (&text)[33];
        std::uint64_t position;
    } identifiers[] = {{mExifData.imageID, mExifData.imageIDPos},
                       {mExifData.groupID, mExifData.groupIDPos},
                       {mExifData.siteID, mExifData.siteIDPos}};
    for (const auto& identifier : identifiers) {
        if (const RESULT result = PatchIdentifier(file, identifier.text, identifier.position);
            result != RES_OK) {
            return result;
        }
    }
    if (const RESULT result = PatchLastOfSeries(file, mExifData.stitchLast != 0, mExifData.stitchLastPos);
        result != RES_OK) {
        return result;
    }
    file.flush();
    return file.fail() ? VEXO_FAIL(ERR_CANT_WRITE_FILE, "patched bytes not stored") : RES_OK;
}

RESULT CJPEGfileFormat::WriteFile(const CImageBuffer& buffer, const char* path, OVERWRITE_T overwrite) {
    if (overwrite == OVERWRITE_FORMAT && PatchesOnly(buffer)) {
        return PatchOnly(buffer, path);
    }
    if (overwrite == OVERWRITE_FORMAT || overwrite > OVERWRITE_APPEND) {
        return WriteInPlace(buffer, path, overwrite);
    }
    COutputFileHandler out;
    RESULT result = out.OpenCheckFile(path, overwrite);
    if (result != RES_OK) {
        return result;
    }
    result = WriteFileCommon(buffer, &out, nullptr);
    if (result == RES_OK && out.fail()) {
        result = ERR_CANT_WRITE_FILE;
    }
    if (result != RES_OK) {
        out.Rollback();
        return result;
    }
    return out.Commit();
}

RESULT CJPEGfileFormat::WriteInPlace(const CImageBuffer& buffer, const char* path, OVERWRITE_T overwrite) {
    COutputFileHandler out;
    RESULT result = out.OpenCheckFile(path, overwrite == OVERWRITE_FORMAT ? kInPlace : overwrite);
    if (result != RES_OK) {
        return result;
    }
    result = WriteFileCommon(buffer, &out, nullptr);
    const std::streamoff end = result == RES_OK ? static_cast<std::streamoff>(out.tellp()) : -1;
    if (result == RES_OK && (end < 0 || out.fail())) {
        result = ERR_CANT_WRITE_FILE;
    }
    if (result != RES_OK) {
        out.Rollback();
        return result;
    }
    result = out.Commit();
    if (result != RES_OK) {
        return result;
    }
    // The old file may have been longer: what lies beyond the new JPEG is not part of it.
    if (::truncate(path, static_cast<off_t>(end)) != 0) {
        return VEXO_FAIL(ERR_CANT_WRITE_FILE, "cannot cut %s to %lld bytes", path,
                         static_cast<long long>(end));
    }
    return RES_OK;
}

RESULT CJPEGfileFormat::PatchOnly(const CImageBuffer& buffer, const char* path) {
    CResourceValue* value = nullptr;
    char* bytes = nullptr;
    unsigned size = 0;
    unsigned revision = 0;
    if (buffer.GetPartValue(CImageBuffer::PART_EXIF, value) != RES_OK ||
        value->GetTransparent(&bytes, size, revision, CResourceValue::COPY_REFERENCE) != RES_OK ||
        bytes == nullptr) {
        return ERR_BAD_DATA;
    }
    std::memcpy(&mExifData, bytes, std::min<std::size_t>(size, kExifDataSize));
    std::fstream file;
    if (path != nullptr) {
        file.open(path, std::ios::in | std::ios::out | std::ios::binary);
    }
    if (!file.is_open()) {
        return VEXO_FAIL(ERR_CANT_OPEN_FOR_WRITING, "cannot open %s to patch it",
                         path != nullptr ? path : "(null)");
    }
    RESULT result = PatchEXIFData(file);
    file.clear();
    file.close();
    if (file.fail() && result == RES_OK) {
        result = VEXO_FAIL(ERR_CANT_WRITE_FILE, "closing %s failed", path);
    }
    return result;
}

}  // namespace VEXO

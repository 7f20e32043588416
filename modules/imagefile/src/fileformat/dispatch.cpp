// Format objects by file mode, and the conversion of exceptions into result codes.

#include <imagefile/fileformat.h>

#include <new>

namespace VEXO {

namespace {

using Maker = CFileFormat* (*)();

// The maker of a mode's format, or null for a mode no format serves.
Maker MakerOf(CFileFormat::FILEFORMAT_T mode) {
    if (mode >= CFileFormat::FILEFORMAT_QVZ && mode <= CFileFormat::FILEFORMAT_QVZ_QUANT) {
        return &NewQVZfileFormat;
    }
    if (mode >= CFileFormat::FILEFORMAT_JPEG && mode <= CFileFormat::FILEFORMAT_JPEG_IR_DUAL) {
        return &NewJPEGfileFormat;
    }
    if (mode == CFileFormat::FILEFORMAT_PNG_READ || mode == CFileFormat::FILEFORMAT_PNG) {
        return &NewPNGfileFormat;
    }
    if (mode == CFileFormat::FILEFORMAT_JQD) {
        return &NewJQDfileFormat;
    }
    return nullptr;
}

}  // namespace

CFileFormat* CFileFormat::GetFileObject(FILEFORMAT_T mode, RESULT& error) {
    const Maker maker = MakerOf(mode);
    if (maker == nullptr) {
        error = ERR_UNSUPPORTED_TYPE;
        return nullptr;
    }
    CFileFormat* object = nullptr;
    try {
        object = maker();
    } catch (...) {
        error = ToErrorCode(std::current_exception());
        return nullptr;
    }
    error = object != nullptr ? RES_OK : ERR_UNSUPPORTED;
    return object;
}

unsigned CFileFormat::GetNoOfImages(std::istream& /*in*/, CImageBuffer* /*buffer*/) {
    return 1;
}

RESULT ToErrorCode(const std::exception_ptr& error) noexcept {
    if (!error) {
        return RES_OK;
    }
    try {
        std::rethrow_exception(error);
    } catch (const std::bad_alloc&) {
        return ERR_OUT_OF_MEMORY;
    } catch (...) {
        return ERR_UNDEFINED;
    }
}

}  // namespace VEXO

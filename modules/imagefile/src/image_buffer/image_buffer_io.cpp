// Reading and writing an image buffer through the format object of its file mode; naming.

#include <imagefile/image_buffer.h>

#include <vexo/memory_streams.h>

#include <fstream>
#include <istream>
#include <memory>
#include <mutex>
#include <ostream>

namespace VEXO {

namespace {

std::unique_ptr<CFileFormat> MakeFormat(CFileFormat::FILEFORMAT_T mode, RESULT& error) {
    return std::unique_ptr<CFileFormat>(CFileFormat::GetFileObject(mode, error));
}

}  // namespace

RESULT CImageBuffer::ReadFile(const char* path, unsigned imageIndex) {
    if (path == nullptr) {
        return ERR_BAD_POINTER;
    }
    try {
        if (mCachedFormat && mCachedPath == path) {
            // The next image of the same file: the format object keeps what it learnt of the sequence.
            RemoveParts(true);
            return mCachedFormat->ReadFile(*this, path, imageIndex);
        }
        RESULT error = RES_OK;
        const CFileFormat::FILEFORMAT_T mode = CFileFormat::GetFileFormat(path, error);
        if (error != RES_OK) {
            return error;
        }
        mFileMode = mode;
        mCachedPath.clear();
        mCachedFormat = MakeFormat(mode, error);
        if (!mCachedFormat) {
            return error;
        }
        RemoveParts(false);
        const RESULT result = mCachedFormat->ReadFile(*this, path, imageIndex);
        if (result != RES_OK) {
            mCachedFormat.reset();  // a failed first read teaches the object nothing worth keeping
            return result;
        }
        mCachedPath = path;
        SetPath(path);
        return result;
    } catch (...) {
        return ToErrorCode(std::current_exception());
    }
}

void CImageBuffer::ForgetSequenceState() {
    mCachedFormat.reset();
    mCachedPath.clear();
    CResourceValue* table = nullptr;
    while (GetPartValue(PART_IMAGE_OFFSETS, table) == RES_OK) {
        RemovePart(PART_IMAGE_OFFSETS);
    }
}

RESULT CImageBuffer::ReadBuffer(const char* bytes, unsigned size, unsigned imageIndex) {
    try {
        // Counting this image may leave its offset table, which a cached path read would take for its own.
        ForgetSequenceState();
        RESULT error = RES_OK;
        const CFileFormat::FILEFORMAT_T mode = CFileFormat::GetFileFormat(bytes, size, error);
        if (error != RES_OK) {
            return error;
        }
        mFileMode = mode;
        const std::unique_ptr<CFileFormat> format = MakeFormat(mode, error);
        if (!format) {
            return error;
        }
        RemoveParts(false);
        const RESULT result = format->ReadFile(*this, bytes, size, imageIndex);
        if (result == RES_OK) {
            SetPath("<memory>");
        }
        return result;
    } catch (...) {
        return ToErrorCode(std::current_exception());
    }
}

RESULT CImageBuffer::ReadStream(std::istream& in, unsigned imageIndex) {
    try {
        ForgetSequenceState();
        const std::istream::pos_type start = in.tellg();
        RESULT error = RES_OK;
        const CFileFormat::FILEFORMAT_T mode = CFileFormat::GetFileFormat(in, error);
        if (error != RES_OK) {
            return error;
        }
        if (start == std::istream::pos_type(-1) || !in.seekg(start)) {
            return ERR_CANT_READ_FILE;
        }
        mFileMode = mode;
        const std::unique_ptr<CFileFormat> format = MakeFormat(mode, error);
        if (!format) {
            return error;
        }
        RemoveParts(false);
        const RESULT result = format->ReadFile(*this, in, imageIndex);
        if (result == RES_OK) {
            SetPath("<stream>");
        }
        return result;
    } catch (...) {
        return ToErrorCode(std::current_exception());
    }
}

RESULT CImageBuffer::WriteFile(const char* path, CFileFormat::OVERWRITE_T overwrite) {
    try {
        RESULT error = RES_OK;
        const std::unique_ptr<CFileFormat> format = MakeFormat(mFileMode, error);
        if (!format) {
            return error;
        }
        const RESULT result = format->WriteFile(*this, path, overwrite);
        if (path != nullptr && mCachedFormat && mCachedPath == path) {
            // The file read last has changed: its image starts and counts are no longer known.
            ForgetSequenceState();
        }
        if (result == RES_OK) {
            SetPath(path);
        }
        return result;
    } catch (...) {
        return ToErrorCode(std::current_exception());
    }
}

RESULT CImageBuffer::WriteBuffer(char** block, unsigned& size) const {
    try {
        RESULT error = RES_OK;
        const std::unique_ptr<CFileFormat> format = MakeFormat(mFileMode, error);
        return format ? format->WriteFile(*this, block, size) : error;
    } catch (...) {
        return ToErrorCode(std::current_exception());
    }
}

RESULT CImageBuffer::WriteStream(std::ostream& out) const {
    try {
        RESULT error = RES_OK;
        const std::unique_ptr<CFileFormat> format = MakeFormat(mFileMode, error);
        return format ? format->WriteFile(*this, out) : error;
    } catch (...) {
        return ToErrorCode(std::current_exception());
    }
}

unsigned CImageBuffer::GetNoOfImages(std::istream& in) {
    // Any stream may be another file than the one whose table the buffer holds.
    ForgetSequenceState();
    return CountImages(in);
}

unsigned CImageBuffer::CountImages(std::istream& in) {
    try {
        const std::istream::pos_type start = in.tellg();
        RESULT error = RES_OK;
        const CFileFormat::FILEFORMAT_T mode = CFileFormat::GetFileFormat(in, error);
        if (error != RES_OK) {
            return 0;
        }
        if (mode != CFileFormat::FILEFORMAT_QVZ) {
            return 1;
        }
        in.clear();
        if (start != std::istream::pos_type(-1)) {
            in.seekg(start);
        }
        const std::unique_ptr<CFileFormat> format = MakeFormat(mode, error);
        return format ? format->GetNoOfImages(in, this) : 0;
    } catch (...) {
        return 0;
    }
}

unsigned CImageBuffer::GetNoOfImages(const char* path) {
    std::ifstream in;
    if (path != nullptr) {
        in.open(path, std::ios::binary);
    }
    if (!in.is_open()) {
        return 0;
    }
    // The path read last keeps its table: counting it again needs no walk.
    if (!mCachedFormat || mCachedPath != path) {
        ForgetSequenceState();
    }
    return CountImages(in);
}

// ---- Naming ----

void CImageBuffer::SetPath(const CText& path) {
    mPath = path;
    int separator = path.ReverseFind('\\');
    if (separator < 0) {
        separator = path.ReverseFind('/');
    }
    mName = separator < 0 ? path : path.Mid(static_cast<std::size_t>(separator));
}

void CImageBuffer::SetName(const CText& name) {
    mName = name;
    mPath.Empty();
}

namespace {

std::mutex versionMutex;

CText& VersionString() {
    static CText version("Common_fileformat");
    return version;
}

}  // namespace

CText CImageBuffer::GetVersionString() {
    const std::lock_guard lock(versionMutex);
    return VersionString();
}

void CImageBuffer::SetVersionString(const CText& version) {
    const std::lock_guard lock(versionMutex);
    VersionString() = version;
}

}  // namespace VEXO

// File modes of an image buffer: which modes it may be written in, and their names.

#include <imagefile/image_buffer.h>

#include <cstring>

namespace VEXO {

namespace {

const CImageBuffer::FORMAT_LOOKUP_T* FirstRowOf(CFileFormat::FILEFORMAT_T mode) {
    for (const CImageBuffer::FORMAT_LOOKUP_T* row = CImageBuffer::gpFormatLookup; row->name != nullptr;
         ++row) {
        if (row->mode == mode) {
            return row;
        }
    }
    return nullptr;
}

}  // namespace

RESULT CImageBuffer::SetFileMode(CFileFormat::FILEFORMAT_T mode) {
    if (FirstRowOf(mode) == nullptr || !IsFormatAllowed(mode)) {
        return ERR_UNSUPPORTED_TYPE;
    }
    mFileMode = mode;
    return RES_OK;
}

RESULT CImageBuffer::SetFileMode(const char* name) {
    if (name != nullptr) {
        for (const FORMAT_LOOKUP_T* row = gpFormatLookup; row->name != nullptr; ++row) {
            if (std::strcmp(row->name, name) == 0) {
                return SetFileMode(row->mode);
            }
        }
    }
    return ERR_LOOKUP_FAILED;
}

RESULT CImageBuffer::GetFileMode(CText& name) const {
    const FORMAT_LOOKUP_T* row = FirstRowOf(mFileMode);
    if (row == nullptr) {
        return ERR_LOOKUP_FAILED;
    }
    name = row->name;
    return RES_OK;
}

const char* CImageBuffer::GetFileModeName(CFileFormat::FILEFORMAT_T mode) {
    const FORMAT_LOOKUP_T* row = FirstRowOf(mode);
    return row != nullptr ? row->name : "Unknown";
}

bool CImageBuffer::IsFormatAllowed(CFileFormat::FILEFORMAT_T mode) const {
    return mode < CFileFormat::kModeCount && mAllowed[mode];
}

RESULT CImageBuffer::AllowFormat(CFileFormat::FILEFORMAT_T mode, bool allowed) {
    if (FirstRowOf(mode) == nullptr || mode >= CFileFormat::kModeCount) {
        return ERR_LOOKUP_FAILED;
    }
    mAllowed[mode] = allowed;
    UpdateSupportedArray();
    return RES_OK;
}

void CImageBuffer::AllowRadiometricFormats(bool allowed) {
    for (const FORMAT_LOOKUP_T* row = gpFormatLookup; row->name != nullptr; ++row) {
        if (row->radiometric && row->mode < CFileFormat::kModeCount) {
            mAllowed[row->mode] = allowed;
        }
    }
    UpdateSupportedArray();
}

void CImageBuffer::UpdateSupportedArray() {
    std::vector<std::string> texts;
    for (const FORMAT_LOOKUP_T* row = gpFormatLookup; row->name != nullptr; ++row) {
        if (IsFormatAllowed(row->mode)) {
            texts.emplace_back(row->name);
        }
    }
    std::vector<const char*> names;
    names.reserve(texts.size() + 1);
    for (const std::string& text : texts) {
        names.push_back(text.c_str());
    }
    names.push_back(nullptr);
    // The strings' storage moves with the vector, so the pointers stay valid.
    mSupportedNameTexts.swap(texts);
    mSupportedNames.swap(names);
}

}  // namespace VEXO

#include <vexo/resource_value.h>

#include <vexo/platform/strutil.h>
#include <vexo/platform/textconv.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cwchar>
#include <new>

namespace VEXO {
namespace {

constexpr unsigned kMaxBlockSize = 0xFFFFFFFCU;

unsigned RoundUp4(unsigned size) {
    return (size + 3U) & ~3U;
}

// An own array for size bytes (rounded up to 4), or null when it cannot be had.
char* AllocateBlock(unsigned size) {
    if (size == 0 || size > kMaxBlockSize) {
        return nullptr;
    }
    return new (std::nothrow) char[RoundUp4(size)]();
}

// Cuts a UTF-8 text to at most maxBytes bytes without splitting a character.
void CutUtf8(std::string& text, unsigned maxBytes) {
    if (text.size() <= maxBytes) {
        return;
    }
    std::size_t end = maxBytes;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0U) == 0x80U) {
        --end;
    }
    text.resize(end);
}

bool EqualText(const std::string& a, const char* b, bool caseSensitive) {
    return caseSensitive ? a == b : strcmp_ncase(a.c_str(), b) == 0;
}

}  // namespace

CResourceValue::CResourceValue(VALUE_TYPE_T type) : mType(type) {}

CResourceValue::CResourceValue(bool value, VALUE_HINT_T hint)
    : mType(RES_VAL_BOOL), mHint(hint), mBool(value) {}

CResourceValue::CResourceValue(int value, VALUE_HINT_T hint)
    : mType(RES_VAL_INT32), mHint(hint), mInt(value) {}

CResourceValue::CResourceValue(unsigned value, VALUE_HINT_T hint)
    : mType(RES_VAL_INT32), mHint(hint), mInt(static_cast<std::int32_t>(value)) {}

CResourceValue::CResourceValue(int value, int minimum, int maximum, VALUE_HINT_T hint)
    : mType(RES_VAL_INT32),
      mHint(hint),
      mInt(value),
      mHasIntLimits(true),
      mIntMin(minimum),
      mIntMax(maximum) {}

CResourceValue::CResourceValue(double value, VALUE_HINT_T hint)
    : mType(RES_VAL_DOUBLE), mHint(hint), mDouble(value) {}

CResourceValue::CResourceValue(double value, double minimum, double maximum, VALUE_HINT_T hint)
    : mType(RES_VAL_DOUBLE),
      mHint(hint),
      mDouble(value),
      mHasDoubleLimits(true),
      mDoubleMin(minimum),
      mDoubleMax(maximum) {}

CResourceValue::CResourceValue(const char* text, VALUE_HINT_T hint)
    : mType(RES_VAL_ASCII), mHint(hint), mAscii(text != nullptr ? text : "") {}

CResourceValue::CResourceValue(const char* text, unsigned maxLength, VALUE_HINT_T hint)
    : mType(RES_VAL_ASCII), mHint(hint), mAscii(text != nullptr ? text : ""), mMaxLength(maxLength) {
    if (mMaxLength > 0) {
        CutUtf8(mAscii, mMaxLength);
    }
}

CResourceValue::CResourceValue(const char* text, const char* const* allowed, VALUE_HINT_T hint,
                               bool caseSensitive)
    : mType(RES_VAL_ASCII), mHint(hint), mAscii(text != nullptr ? text : ""), mCaseSensitive(caseSensitive) {
    for (const char* const* entry = allowed; entry != nullptr && *entry != nullptr; ++entry) {
        mAllowedAscii.emplace_back(*entry);
        if (EqualText(mAllowedAscii.back(), mAscii.c_str(), caseSensitive)) {
            mAscii = mAllowedAscii.back();
        }
    }
    RebuildAllowedArrays();
}

CResourceValue::CResourceValue(const wchar_t* text, VALUE_HINT_T hint)
    : mType(RES_VAL_UNICODE), mHint(hint), mWide(text != nullptr ? text : L"") {}

CResourceValue::CResourceValue(const wchar_t* text, unsigned capacity, VALUE_HINT_T hint)
    : mType(RES_VAL_UNICODE), mHint(hint), mWide(text != nullptr ? text : L""), mMaxLength(capacity) {
    if (mMaxLength > 0 && mWide.size() > mMaxLength) {
        mWide.resize(mMaxLength);
    }
}

CResourceValue::CResourceValue(const char* bytes, unsigned size, COPY_TYPE_T copyType, VALUE_HINT_T hint,
                               unsigned revision)
    : mType(RES_VAL_TRANSPARENT), mHint(hint), mCopyType(copyType), mRevision(revision) {
    if (copyType == COPY_OWN) {
        if (size > 0 && bytes != nullptr) {
            char* copy = AllocateBlock(size);
            if (copy != nullptr) {
                std::memcpy(copy, bytes, size);
                mFragments.push_back({copy, size, size, true});
            }
        }
    } else if (bytes != nullptr) {
        mFragments.push_back({const_cast<char*>(bytes), size, size, copyType == COPY_TAKE_OVER});
    }
}

CResourceValue::CResourceValue(const CResourceValue& other) {
    CopyFrom(other);
}

CResourceValue::CResourceValue(CResourceValue&& other) noexcept {
    MoveFrom(other);
}

CResourceValue& CResourceValue::operator=(const CResourceValue& other) {
    if (this != &other) {
        // Copied aside first: a copy that fails leaves this value as it was.
        CResourceValue copy(other);
        *this = std::move(copy);
    }
    return *this;
}

CResourceValue& CResourceValue::operator=(CResourceValue&& other) noexcept {
    if (this != &other) {
        ReleaseBytes();
        MoveFrom(other);
    }
    return *this;
}

CResourceValue::~CResourceValue() {
    ReleaseBytes();
}

void CResourceValue::ReleaseBytes() {
    for (Fragment& fragment : mFragments) {
        if (fragment.owned) {
            delete[] fragment.data;
        }
    }
    mFragments.clear();
}

void CResourceValue::CopyFrom(const CResourceValue& other) {
    mType = other.mType;
    mHint = other.mHint;
    mCopyType = COPY_OWN;
    mBool = other.mBool;
    mInt = other.mInt;
    mDouble = other.mDouble;
    mAscii = other.mAscii;
    mWide = other.mWide;
    mRevision = other.mRevision;
    mOriginator = other.mOriginator;
    mHasIntLimits = other.mHasIntLimits;
    mIntMin = other.mIntMin;
    mIntMax = other.mIntMax;
    mHasDoubleLimits = other.mHasDoubleLimits;
    mDoubleMin = other.mDoubleMin;
    mDoubleMax = other.mDoubleMax;
    mMaxLength = other.mMaxLength;
    mAllowedAscii = other.mAllowedAscii;
    mAllowedWide = other.mAllowedWide;
    mCaseSensitive = other.mCaseSensitive;
    RebuildAllowedArrays();
    // The bytes are always copied into one own fragment, whatever the source held.
    const unsigned total = other.TransparentSize();
    if (total > 0) {
        char* copy = AllocateBlock(total);
        if (copy == nullptr) {
            throw std::bad_alloc();
        }
        other.GatherBytes(copy);
        mFragments.push_back({copy, total, total, true});
    }
}

void CResourceValue::MoveFrom(CResourceValue& other) noexcept {
    mType = other.mType;
    mHint = other.mHint;
    mCopyType = other.mCopyType;
    mBool = other.mBool;
    mInt = other.mInt;
    mDouble = other.mDouble;
    mAscii = std::move(other.mAscii);
    mWide = std::move(other.mWide);
    mFragments = std::move(other.mFragments);
    other.mFragments.clear();
    mRevision = other.mRevision;
    mOriginator = other.mOriginator;
    mHasIntLimits = other.mHasIntLimits;
    mIntMin = other.mIntMin;
    mIntMax = other.mIntMax;
    mHasDoubleLimits = other.mHasDoubleLimits;
    mDoubleMin = other.mDoubleMin;
    mDoubleMax = other.mDoubleMax;
    mMaxLength = other.mMaxLength;
    mAllowedAscii = std::move(other.mAllowedAscii);
    mAllowedWide = std::move(other.mAllowedWide);
    mCaseSensitive = other.mCaseSensitive;
    RebuildAllowedArrays();
    other.mType = RES_VAL_NONE;
}

void CResourceValue::ClearContent() {
    ReleaseBytes();
    mBool = false;
    mInt = 0;
    mDouble = 0.0;
    mAscii.clear();
    mWide.clear();
    mRevision = 0;
}

void CResourceValue::SetType(VALUE_TYPE_T type) {
    ClearContent();
    mType = type;
    mHasIntLimits = false;
    mHasDoubleLimits = false;
    mMaxLength = 0;
    mAllowedAscii.clear();
    mAllowedWide.clear();
    RebuildAllowedArrays();
}

void CResourceValue::TakeShape(const CResourceValue& model) {
    SetType(model.mType);
    mHint = model.mHint;
    mHasIntLimits = model.mHasIntLimits;
    mIntMin = model.mIntMin;
    mIntMax = model.mIntMax;
    mHasDoubleLimits = model.mHasDoubleLimits;
    mDoubleMin = model.mDoubleMin;
    mDoubleMax = model.mDoubleMax;
    mMaxLength = model.mMaxLength;
    mAllowedAscii = model.mAllowedAscii;
    mAllowedWide = model.mAllowedWide;
    mCaseSensitive = model.mCaseSensitive;
    RebuildAllowedArrays();
}

RESULT CResourceValue::ReinterpretCopyType(COPY_TYPE_T copyType) {
    const bool owned = copyType == COPY_OWN || copyType == COPY_TAKE_OVER;
    for (Fragment& fragment : mFragments) {
        fragment.owned = owned;
    }
    mCopyType = copyType;
    return RES_OK;
}

RESULT CResourceValue::Set(bool value) {
    if (mType != RES_VAL_BOOL && mType != RES_VAL_NONE) {
        return ERR_BAD_DATA;
    }
    mType = RES_VAL_BOOL;
    mBool = value;
    return RES_OK;
}

RESULT CResourceValue::Set(int value) {
    if (mType != RES_VAL_INT32 && mType != RES_VAL_NONE) {
        return ERR_BAD_DATA;
    }
    if (mHasIntLimits && (value < mIntMin || value > mIntMax)) {
        return ERR_OUT_OF_RANGE;
    }
    mType = RES_VAL_INT32;
    mInt = value;
    return RES_OK;
}

RESULT CResourceValue::Set(unsigned value) {
    return Set(static_cast<int>(value));
}

RESULT CResourceValue::Set(double value) {
    if (mType != RES_VAL_DOUBLE && mType != RES_VAL_NONE) {
        return ERR_BAD_DATA;
    }
    if (mHasDoubleLimits && (std::isnan(value) || value < mDoubleMin || value > mDoubleMax)) {
        return ERR_OUT_OF_RANGE;
    }
    mType = RES_VAL_DOUBLE;
    mDouble = value;
    return RES_OK;
}

RESULT CResourceValue::StoreAscii(const char* text) {
    const char* source = text != nullptr ? text : "";
    if (!mAllowedAscii.empty()) {
        for (const std::string& entry : mAllowedAscii) {
            if (EqualText(entry, source, mCaseSensitive)) {
                mAscii = entry;
                return RES_OK;
            }
        }
        return ERR_OUT_OF_RANGE;
    }
    mAscii = source;
    if (mMaxLength > 0) {
        CutUtf8(mAscii, mMaxLength);
    }
    return RES_OK;
}

RESULT CResourceValue::StoreWide(const wchar_t* text) {
    const wchar_t* source = text != nullptr ? text : L"";
    if (!mAllowedWide.empty()) {
        for (const std::wstring& entry : mAllowedWide) {
            if (entry == source) {
                mWide = entry;
                return RES_OK;
            }
        }
        return ERR_OUT_OF_RANGE;
    }
    mWide = source;
    if (mMaxLength > 0 && mWide.size() > mMaxLength) {
        mWide.resize(mMaxLength);
    }
    return RES_OK;
}

RESULT CResourceValue::Set(const char* text) {
    switch (mType) {
        case RES_VAL_NONE:
            mType = RES_VAL_ASCII;
            return StoreAscii(text);
        case RES_VAL_ASCII:
            return StoreAscii(text);
        case RES_VAL_UNICODE:
            return StoreWide(CText(text).AsWChar());
        default:
            return ERR_BAD_DATA;
    }
}

RESULT CResourceValue::Set(const wchar_t* text) {
    switch (mType) {
        case RES_VAL_NONE:
            mType = RES_VAL_UNICODE;
            return StoreWide(text);
        case RES_VAL_UNICODE:
            return StoreWide(text);
        case RES_VAL_ASCII:
            return StoreAscii(CText(text).AsChar());
        default:
            return ERR_BAD_DATA;
    }
}

RESULT CResourceValue::SetUTF16(const std::uint16_t* text) {
    if (text == nullptr) {
        return ERR_BAD_POINTER;
    }
    const std::size_t units = utf16len(text);
    std::vector<UTF32> wide(units + 1, 0);
    const UTF16* source = text;
    UTF32* target = wide.data();
    if (ConvertUTF16toUTF32(&source, text + units, &target, wide.data() + units, strictConversion) !=
        conversionOK) {
        return ERR_BAD_DATA;
    }
    *target = 0;
    return Set(reinterpret_cast<const wchar_t*>(wide.data()));
}

RESULT CResourceValue::GetUTF16(std::uint16_t* destination, unsigned units) const {
    if (destination == nullptr || units == 0) {
        return ERR_BAD_POINTER;
    }
    if (mType != RES_VAL_UNICODE) {
        return ERR_BAD_DATA;
    }
    const auto* source = reinterpret_cast<const UTF32*>(mWide.c_str());
    UTF16* target = destination;
    if (ConvertUTF32toUTF16(&source, source + mWide.size(), &target, destination + units - 1,
                            strictConversion) != conversionOK) {
        destination[0] = 0;
        return ERR_BAD_DATA;
    }
    *target = 0;
    return RES_OK;
}

RESULT CResourceValue::Set(const char* bytes, unsigned size, COPY_TYPE_T copyType, unsigned revision) {
    if (mType != RES_VAL_TRANSPARENT) {
        return ERR_BAD_DATA;
    }
    if (size == 0) {
        ReleaseBytes();
        mRevision = revision;
        return RES_OK;
    }
    if (bytes == nullptr) {
        return ERR_BAD_POINTER;
    }
    switch (copyType) {
        case COPY_OWN: {
            char* copy = AllocateBlock(size);
            if (copy == nullptr) {
                return ERR_OUT_OF_MEMORY;
            }
            std::memcpy(copy, bytes, size);
            ReleaseBytes();
            mFragments.push_back({copy, size, size, true});
            break;
        }
        case COPY_INTO_EXISTING: {
            unsigned capacity = 0;
            for (const Fragment& fragment : mFragments) {
                capacity += fragment.capacity;
            }
            if (capacity < size) {
                return ERR_BAD_DATA;
            }
            unsigned done = 0;
            for (Fragment& fragment : mFragments) {
                const unsigned part = std::min(fragment.capacity, size - done);
                std::memcpy(fragment.data, bytes + done, part);
                fragment.size = part;
                done += part;
            }
            break;
        }
        case COPY_REFERENCE:
        case COPY_TAKE_OVER:
            ReleaseBytes();
            mFragments.push_back({const_cast<char*>(bytes), size, size, copyType == COPY_TAKE_OVER});
            break;
    }
    mCopyType = copyType;
    mRevision = revision;
    return RES_OK;
}

RESULT CResourceValue::AddFragment(const char* bytes, unsigned size, COPY_TYPE_T copyType) {
    if (mType != RES_VAL_TRANSPARENT) {
        return ERR_BAD_DATA;
    }
    if (bytes == nullptr || size == 0) {
        return ERR_BAD_PARAMETER;
    }
    if (size > kMaxBlockSize - TransparentSize()) {
        return ERR_OUT_OF_MEMORY;
    }
    if (copyType == COPY_OWN || copyType == COPY_INTO_EXISTING) {
        char* copy = AllocateBlock(size);
        if (copy == nullptr) {
            return ERR_OUT_OF_MEMORY;
        }
        std::memcpy(copy, bytes, size);
        mFragments.push_back({copy, size, size, true});
    } else {
        mFragments.push_back({const_cast<char*>(bytes), size, size, copyType == COPY_TAKE_OVER});
    }
    return RES_OK;
}

RESULT CResourceValue::Set(const CResourceValue& other, bool full) {
    if (this == &other) {
        return RES_OK;
    }
    if (full) {
        try {
            *this = other;
        } catch (const std::bad_alloc&) {
            return ERR_OUT_OF_MEMORY;
        }
        return RES_OK;
    }
    if (mType != other.mType && mType != RES_VAL_NONE) {
        return ERR_BAD_DATA;
    }
    RESULT result = RES_OK;
    switch (other.mType) {
        case RES_VAL_NONE:
            break;
        case RES_VAL_BOOL:
            result = Set(other.mBool);
            break;
        case RES_VAL_INT32:
            result = Set(static_cast<int>(other.mInt));
            break;
        case RES_VAL_DOUBLE:
            result = Set(other.mDouble);
            break;
        case RES_VAL_ASCII:
            result = Set(other.mAscii.c_str());
            break;
        case RES_VAL_UNICODE:
            result = Set(other.mWide.c_str());
            break;
        case RES_VAL_TRANSPARENT: {
            mType = RES_VAL_TRANSPARENT;
            const unsigned total = other.TransparentSize();
            if (total == 0) {
                result = Set(nullptr, 0, COPY_OWN, other.mRevision);
                break;
            }
            char* copy = AllocateBlock(total);
            if (copy == nullptr) {
                return ERR_OUT_OF_MEMORY;
            }
            other.GatherBytes(copy);
            result = Set(copy, total, COPY_TAKE_OVER, other.mRevision);
            if (result != RES_OK) {
                delete[] copy;
            }
            mCopyType = COPY_OWN;
            break;
        }
    }
    if (result == RES_OK) {
        mOriginator = other.mOriginator;
    }
    return result;
}

bool CResourceValue::GetBool() const {
    switch (mType) {
        case RES_VAL_BOOL:
            return mBool;
        case RES_VAL_INT32:
            return mInt != 0;
        default:
            return false;
    }
}

int CResourceValue::GetInt() const {
    switch (mType) {
        case RES_VAL_INT32:
            return mInt;
        case RES_VAL_BOOL:
            return mBool ? 1 : 0;
        default:
            return 0;
    }
}

double CResourceValue::GetDouble() const {
    return mType == RES_VAL_DOUBLE ? mDouble : 0.0;
}

const char* CResourceValue::GetAscii() const {
    return mType == RES_VAL_ASCII ? mAscii.c_str() : "";
}

const wchar_t* CResourceValue::GetUnicode() const {
    return mType == RES_VAL_UNICODE ? mWide.c_str() : L"";
}

unsigned CResourceValue::GetLength() const {
    switch (mType) {
        case RES_VAL_ASCII:
            return static_cast<unsigned>(mAscii.size());
        case RES_VAL_UNICODE:
            return static_cast<unsigned>(mWide.size());
        default:
            return 0;
    }
}

unsigned CResourceValue::TransparentSize() const {
    unsigned total = 0;
    for (const Fragment& fragment : mFragments) {
        total += fragment.size;
    }
    return total;
}

void CResourceValue::GatherBytes(char* target) const {
    for (const Fragment& fragment : mFragments) {
        if (fragment.size > 0) {
            std::memcpy(target, fragment.data, fragment.size);
            target += fragment.size;
        }
    }
}

unsigned CResourceValue::GetSize() const {
    switch (mType) {
        case RES_VAL_BOOL:
            return 1;
        case RES_VAL_INT32:
            return sizeof(std::int32_t);
        case RES_VAL_DOUBLE:
            return sizeof(double);
        case RES_VAL_ASCII:
            return static_cast<unsigned>(mAscii.size() + 1);
        case RES_VAL_UNICODE:
            return static_cast<unsigned>((mWide.size() + 1) * sizeof(wchar_t));
        case RES_VAL_TRANSPARENT:
            return TransparentSize();
        default:
            return 0;
    }
}

RESULT CResourceValue::CopyBytesOut(const char* source, unsigned total, char** bytes, unsigned& size,
                                    COPY_TYPE_T copyType) const {
    if (copyType == COPY_INTO_EXISTING) {
        if (*bytes == nullptr || size < total) {
            return ERR_BAD_DATA;
        }
        if (total > 0) {
            std::memcpy(*bytes, source, total);
        }
        size = total;
        return RES_OK;
    }
    if (total == 0) {
        *bytes = nullptr;
        size = 0;
        return RES_OK;
    }
    if (copyType == COPY_REFERENCE) {
        *bytes = const_cast<char*>(source);
        size = total;
        return RES_OK;
    }
    char* copy = AllocateBlock(total);
    if (copy == nullptr) {
        return ERR_OUT_OF_MEMORY;
    }
    std::memcpy(copy, source, total);
    *bytes = copy;
    size = total;
    return RES_OK;
}

RESULT CResourceValue::GetTransparent(char** bytes, unsigned& size, unsigned& revision,
                                      COPY_TYPE_T copyType) const {
    if (mType != RES_VAL_TRANSPARENT) {
        return ERR_ILLEGAL_MODE;
    }
    if (bytes == nullptr) {
        return ERR_BAD_POINTER;
    }
    const unsigned total = TransparentSize();
    if (copyType == COPY_REFERENCE) {
        const bool single = mFragments.size() == 1;
        *bytes = single ? mFragments.front().data : nullptr;
        size = single ? mFragments.front().size : 0;
    } else if (copyType == COPY_INTO_EXISTING) {
        if (*bytes == nullptr || size < total) {
            return ERR_BAD_DATA;
        }
        GatherBytes(*bytes);
        size = total;
    } else if (total == 0) {
        *bytes = nullptr;
        size = 0;
    } else {
        char* copy = AllocateBlock(total);
        if (copy == nullptr) {
            return ERR_OUT_OF_MEMORY;
        }
        GatherBytes(copy);
        *bytes = copy;
        size = total;
    }
    revision = mRevision;
    return RES_OK;
}

RESULT CResourceValue::GetAsTransparent(char** bytes, unsigned& size, COPY_TYPE_T copyType) const {
    if (bytes == nullptr) {
        return ERR_BAD_POINTER;
    }
    switch (mType) {
        case RES_VAL_TRANSPARENT: {
            unsigned revision = 0;
            return GetTransparent(bytes, size, revision, copyType);
        }
        case RES_VAL_BOOL:
            return CopyBytesOut(reinterpret_cast<const char*>(&mBool), 1, bytes, size, copyType);
        case RES_VAL_INT32:
            return CopyBytesOut(reinterpret_cast<const char*>(&mInt), sizeof mInt, bytes, size, copyType);
        case RES_VAL_DOUBLE:
            return CopyBytesOut(reinterpret_cast<const char*>(&mDouble), sizeof mDouble, bytes, size,
                                copyType);
        case RES_VAL_ASCII:
            return CopyBytesOut(mAscii.c_str(), GetSize(), bytes, size, copyType);
        case RES_VAL_UNICODE:
            return CopyBytesOut(reinterpret_cast<const char*>(mWide.c_str()), GetSize(), bytes, size,
                                copyType);
        default:
            return ERR_ILLEGAL_MODE;
    }
}

RESULT CResourceValue::GetLimits(int& minimum, int& maximum) const {
    if (!mHasIntLimits) {
        return ERR_NOT_FOUND;
    }
    minimum = mIntMin;
    maximum = mIntMax;
    return RES_OK;
}

RESULT CResourceValue::GetLimits(double& minimum, double& maximum) const {
    if (!mHasDoubleLimits) {
        return ERR_NOT_FOUND;
    }
    minimum = mDoubleMin;
    maximum = mDoubleMax;
    return RES_OK;
}

RESULT CResourceValue::GetLimits(unsigned& maxLength) const {
    if (mMaxLength == 0) {
        return ERR_NOT_FOUND;
    }
    maxLength = mMaxLength;
    return RES_OK;
}

void CResourceValue::RebuildAllowedArrays() {
    mAllowedAsciiArray.clear();
    for (const std::string& entry : mAllowedAscii) {
        mAllowedAsciiArray.push_back(const_cast<char*>(entry.c_str()));
    }
    mAllowedAsciiArray.push_back(nullptr);
    mAllowedWideArray.clear();
    for (const std::wstring& entry : mAllowedWide) {
        mAllowedWideArray.push_back(const_cast<wchar_t*>(entry.c_str()));
    }
    mAllowedWideArray.push_back(nullptr);
}

RESULT CResourceValue::GetLimits(char*** allowed, bool& caseSensitive) const {
    if (allowed == nullptr) {
        return ERR_BAD_POINTER;
    }
    if (mAllowedAscii.empty()) {
        return ERR_NOT_FOUND;
    }
    *allowed = const_cast<char**>(mAllowedAsciiArray.data());
    caseSensitive = mCaseSensitive;
    return RES_OK;
}

RESULT CResourceValue::GetLimits(wchar_t*** allowed, bool& caseSensitive) const {
    if (allowed == nullptr) {
        return ERR_BAD_POINTER;
    }
    if (mAllowedWide.empty()) {
        return ERR_NOT_FOUND;
    }
    *allowed = const_cast<wchar_t**>(mAllowedWideArray.data());
    caseSensitive = mCaseSensitive;
    return RES_OK;
}

RESULT CResourceValue::SetLimits(int minimum, int maximum) {
    if (minimum > maximum) {
        return ERR_BAD_PARAMETER;
    }
    mHasIntLimits = true;
    mIntMin = minimum;
    mIntMax = maximum;
    return RES_OK;
}

RESULT CResourceValue::SetLimits(double minimum, double maximum) {
    if (!(minimum <= maximum)) {
        return ERR_BAD_PARAMETER;
    }
    mHasDoubleLimits = true;
    mDoubleMin = minimum;
    mDoubleMax = maximum;
    return RES_OK;
}

RESULT CResourceValue::SetLimits(unsigned maxLength) {
    mMaxLength = maxLength;
    return RES_OK;
}

RESULT CResourceValue::SetLimits(const char* const* allowed, bool caseSensitive) {
    mAllowedAscii.clear();
    for (const char* const* entry = allowed; entry != nullptr && *entry != nullptr; ++entry) {
        mAllowedAscii.emplace_back(*entry);
    }
    mCaseSensitive = caseSensitive;
    RebuildAllowedArrays();
    return RES_OK;
}

bool CResourceValue::HasLimits() const {
    return mHasIntLimits || mHasDoubleLimits || mMaxLength > 0 || !mAllowedAscii.empty() ||
           !mAllowedWide.empty();
}

int CResourceValue::Compare(const CResourceValue& other) const {
    if (mType != other.mType) {
        return static_cast<int>(ERR_RES_WRONG_TYPE);
    }
    switch (mType) {
        case RES_VAL_BOOL:
            return mBool == other.mBool ? 0 : 1;
        case RES_VAL_INT32:
            return mInt == other.mInt ? 0 : 1;
        case RES_VAL_DOUBLE:
            return mDouble == other.mDouble ? 0 : 1;
        case RES_VAL_ASCII: {
            const int order = std::strcmp(mAscii.c_str(), other.mAscii.c_str());
            return (order > 0) - (order < 0);
        }
        case RES_VAL_UNICODE: {
            const int order = std::wcscmp(mWide.c_str(), other.mWide.c_str());
            return (order > 0) - (order < 0);
        }
        case RES_VAL_TRANSPARENT: {
            if (mFragments.size() > 1 || other.mFragments.size() > 1) {
                return 1;
            }
            const unsigned size = TransparentSize();
            if (size != other.TransparentSize() || mRevision != other.mRevision) {
                return 1;
            }
            if (size == 0) {
                return 0;
            }
            const int order = std::memcmp(mFragments.front().data, other.mFragments.front().data, size);
            return (order > 0) - (order < 0);
        }
        default:
            return 0;
    }
}

void CResourceValue::SetOriginator(std::uint32_t address, std::uint16_t port, std::uint32_t value) {
    mOriginator = ORIGINATOR_T{address, port, value};
}

}  // namespace VEXO

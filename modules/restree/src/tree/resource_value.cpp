// Construction, copies, typed stores and reads, limits and comparison of values.

#include <vexo/resource_value.h>

#include <vexo/platform/textconv.h>

#include <cstring>
#include <cwchar>
#include <new>
#include <optional>
#include <string>
#include <vector>

namespace VEXO {
namespace {

template <typename Number>
RESULT CopyRange(const std::optional<CValueRange<Number>>& range, Number& minimum, Number& maximum) {
    if (!range) {
        return ERR_NOT_FOUND;
    }
    minimum = range->minimum;
    maximum = range->maximum;
    return RES_OK;
}

template <typename Char>
RESULT CopyAllowed(const CAllowedTexts<Char>& list, bool listCaseSensitive, Char*** allowed,
                   bool& caseSensitive) {
    if (allowed == nullptr) {
        return ERR_BAD_POINTER;
    }
    if (list.Empty()) {
        return ERR_NOT_FOUND;
    }
    *allowed = list.Pointers();
    caseSensitive = listCaseSensitive;
    return RES_OK;
}

}  // namespace

CResourceValue::Content CResourceValue::EmptyContent(VALUE_TYPE_T type) {
    switch (type) {
        case RES_VAL_BOOL:
            return Content(std::in_place_type<bool>, false);
        case RES_VAL_INT32:
            return Content(std::in_place_type<std::int32_t>, 0);
        case RES_VAL_DOUBLE:
            return Content(std::in_place_type<double>, 0.0);
        case RES_VAL_ASCII:
            return Content(std::in_place_type<std::string>);
        case RES_VAL_UNICODE:
            return Content(std::in_place_type<std::wstring>);
        case RES_VAL_TRANSPARENT:
            return Content(std::in_place_type<CByteBlock>);
        default:
            return Content();
    }
}

CResourceValue::CResourceValue(VALUE_TYPE_T type) : mContent(EmptyContent(type)) {}

CResourceValue::CResourceValue(bool value, VALUE_HINT_T hint)
    : mContent(std::in_place_type<bool>, value), mHint(hint) {}

CResourceValue::CResourceValue(int value, VALUE_HINT_T hint)
    : mContent(std::in_place_type<std::int32_t>, value), mHint(hint) {}

CResourceValue::CResourceValue(unsigned value, VALUE_HINT_T hint)
    : mContent(std::in_place_type<std::int32_t>, static_cast<std::int32_t>(value)), mHint(hint) {}

CResourceValue::CResourceValue(int value, int minimum, int maximum, VALUE_HINT_T hint)
    : mContent(std::in_place_type<std::int32_t>, value), mHint(hint) {
    mLimits.SetRange(minimum, maximum);
}

CResourceValue::CResourceValue(double value, VALUE_HINT_T hint)
    : mContent(std::in_place_type<double>, value), mHint(hint) {}

CResourceValue::CResourceValue(double value, double minimum, double maximum, VALUE_HINT_T hint)
    : mContent(std::in_place_type<double>, value), mHint(hint) {
    mLimits.SetRange(minimum, maximum);
}

CResourceValue::CResourceValue(const char* text, VALUE_HINT_T hint)
    : mContent(std::in_place_type<std::string>, text != nullptr ? text : ""), mHint(hint) {}

CResourceValue::CResourceValue(const char* text, unsigned maxLength, VALUE_HINT_T hint)
    : mContent(std::in_place_type<std::string>), mHint(hint) {
    mLimits.SetMaxLength(maxLength);
    StoreAscii(text);
}

CResourceValue::CResourceValue(const char* text, const char* const* allowed, VALUE_HINT_T hint,
                               bool caseSensitive)
    : mContent(std::in_place_type<std::string>, text != nullptr ? text : ""), mHint(hint) {
    mLimits.SetAllowed(allowed, caseSensitive);
    // A text outside the list is kept as given.
    std::string& stored = std::get<std::string>(mContent);
    if (const std::string* entry = mLimits.LastAllowedMatch(stored.c_str())) {
        stored = *entry;
    }
}

CResourceValue::CResourceValue(const wchar_t* text, VALUE_HINT_T hint)
    : mContent(std::in_place_type<std::wstring>, text != nullptr ? text : L""), mHint(hint) {}

CResourceValue::CResourceValue(const wchar_t* text, unsigned capacity, VALUE_HINT_T hint)
    : mContent(std::in_place_type<std::wstring>), mHint(hint) {
    mLimits.SetMaxLength(capacity);
    StoreWide(text);
}

CResourceValue::CResourceValue(const char* bytes, unsigned size, COPY_TYPE_T copyType, VALUE_HINT_T hint,
                               unsigned revision)
    : mContent(std::in_place_type<CByteBlock>), mHint(hint), mCopyType(copyType), mRevision(revision) {
    CByteBlock& block = std::get<CByteBlock>(mContent);
    if (copyType == COPY_OWN) {
        if (size > 0 && bytes != nullptr) {
            block.AssignCopy(bytes, size);  // no memory: an empty block
        }
    } else if (bytes != nullptr) {
        block.AssignForeign(const_cast<char*>(bytes), size, copyType == COPY_TAKE_OVER);
    }
}

CResourceValue::CResourceValue(const CResourceValue& other)
    : mContent(other.mContent),
      mHint(other.mHint),
      mCopyType(COPY_OWN),
      mRevision(other.mRevision),
      mOriginator(other.mOriginator),
      mLimits(other.mLimits) {}

CResourceValue::CResourceValue(CResourceValue&& other) noexcept
    : mContent(std::move(other.mContent)),
      mHint(other.mHint),
      mCopyType(other.mCopyType),
      mRevision(other.mRevision),
      mOriginator(other.mOriginator),
      mLimits(std::move(other.mLimits)) {
    other.mContent.emplace<std::monostate>();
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
        mContent = std::move(other.mContent);
        mHint = other.mHint;
        mCopyType = other.mCopyType;
        mRevision = other.mRevision;
        mOriginator = other.mOriginator;
        mLimits = std::move(other.mLimits);
        other.mContent.emplace<std::monostate>();
    }
    return *this;
}

CResourceValue::~CResourceValue() = default;

void CResourceValue::SetType(VALUE_TYPE_T type) {
    mContent = EmptyContent(type);
    mRevision = 0;
    mLimits = CValueLimits();
}

void CResourceValue::TakeShape(const CResourceValue& model) {
    SetType(model.Type());
    mHint = model.mHint;
    mLimits = model.mLimits;
}

RESULT CResourceValue::Set(bool value) {
    const VALUE_TYPE_T type = Type();
    if (type != RES_VAL_BOOL && type != RES_VAL_NONE) {
        return ERR_BAD_DATA;
    }
    mContent.emplace<bool>(value);
    return RES_OK;
}

RESULT CResourceValue::Set(int value) {
    const VALUE_TYPE_T type = Type();
    if (type != RES_VAL_INT32 && type != RES_VAL_NONE) {
        return ERR_BAD_DATA;
    }
    if (!mLimits.Admits(value)) {
        return ERR_OUT_OF_RANGE;
    }
    mContent.emplace<std::int32_t>(value);
    return RES_OK;
}

RESULT CResourceValue::Set(unsigned value) {
    return Set(static_cast<int>(value));
}

RESULT CResourceValue::Set(double value) {
    const VALUE_TYPE_T type = Type();
    if (type != RES_VAL_DOUBLE && type != RES_VAL_NONE) {
        return ERR_BAD_DATA;
    }
    if (!mLimits.Admits(value)) {
        return ERR_OUT_OF_RANGE;
    }
    mContent.emplace<double>(value);
    return RES_OK;
}

RESULT CResourceValue::StoreAscii(const char* text) {
    return mLimits.Fit(text != nullptr ? text : "", std::get<std::string>(mContent));
}

RESULT CResourceValue::StoreWide(const wchar_t* text) {
    return mLimits.Fit(text != nullptr ? text : L"", std::get<std::wstring>(mContent));
}

RESULT CResourceValue::Set(const char* text) {
    switch (Type()) {
        case RES_VAL_NONE:
            mContent.emplace<std::string>();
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
    switch (Type()) {
        case RES_VAL_NONE:
            mContent.emplace<std::wstring>();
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
    const auto* wide = std::get_if<std::wstring>(&mContent);
    if (wide == nullptr) {
        return ERR_BAD_DATA;
    }
    const auto* source = reinterpret_cast<const UTF32*>(wide->c_str());
    UTF16* target = destination;
    if (ConvertUTF32toUTF16(&source, source + wide->size(), &target, destination + units - 1,
                            strictConversion) != conversionOK) {
        destination[0] = 0;
        return ERR_BAD_DATA;
    }
    *target = 0;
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
    const VALUE_TYPE_T type = Type();
    if (type != other.Type() && type != RES_VAL_NONE) {
        return ERR_BAD_DATA;
    }
    RESULT result = RES_OK;
    switch (other.Type()) {
        case RES_VAL_BOOL:
            result = Set(std::get<bool>(other.mContent));
            break;
        case RES_VAL_INT32:
            result = Set(static_cast<int>(std::get<std::int32_t>(other.mContent)));
            break;
        case RES_VAL_DOUBLE:
            result = Set(std::get<double>(other.mContent));
            break;
        case RES_VAL_ASCII:
            result = Set(std::get<std::string>(other.mContent).c_str());
            break;
        case RES_VAL_UNICODE:
            result = Set(std::get<std::wstring>(other.mContent).c_str());
            break;
        case RES_VAL_TRANSPARENT:
            result = CopyBytesFrom(other);
            break;
        default:
            break;
    }
    if (result == RES_OK) {
        mOriginator = other.mOriginator;
    }
    return result;
}

bool CResourceValue::GetBool() const {
    if (const auto* value = std::get_if<bool>(&mContent)) {
        return *value;
    }
    if (const auto* value = std::get_if<std::int32_t>(&mContent)) {
        return *value != 0;
    }
    return false;
}

int CResourceValue::GetInt() const {
    if (const auto* value = std::get_if<std::int32_t>(&mContent)) {
        return *value;
    }
    if (const auto* value = std::get_if<bool>(&mContent)) {
        return *value ? 1 : 0;
    }
    return 0;
}

double CResourceValue::GetDouble() const {
    const auto* value = std::get_if<double>(&mContent);
    return value != nullptr ? *value : 0.0;
}

const char* CResourceValue::GetAscii() const {
    const auto* text = std::get_if<std::string>(&mContent);
    return text != nullptr ? text->c_str() : "";
}

const wchar_t* CResourceValue::GetUnicode() const {
    const auto* text = std::get_if<std::wstring>(&mContent);
    return text != nullptr ? text->c_str() : L"";
}

unsigned CResourceValue::GetLength() const {
    if (const auto* text = std::get_if<std::string>(&mContent)) {
        return static_cast<unsigned>(text->size());
    }
    if (const auto* text = std::get_if<std::wstring>(&mContent)) {
        return static_cast<unsigned>(text->size());
    }
    return 0;
}

unsigned CResourceValue::GetSize() const {
    switch (Type()) {
        case RES_VAL_BOOL:
            return 1;
        case RES_VAL_INT32:
            return sizeof(std::int32_t);
        case RES_VAL_DOUBLE:
            return sizeof(double);
        case RES_VAL_ASCII:
            return static_cast<unsigned>(std::get<std::string>(mContent).size() + 1);
        case RES_VAL_UNICODE:
            return static_cast<unsigned>((std::get<std::wstring>(mContent).size() + 1) * sizeof(wchar_t));
        case RES_VAL_TRANSPARENT:
            return std::get<CByteBlock>(mContent).Size();
        default:
            return 0;
    }
}

RESULT CResourceValue::GetLimits(int& minimum, int& maximum) const {
    return CopyRange(mLimits.IntRange(), minimum, maximum);
}

RESULT CResourceValue::GetLimits(double& minimum, double& maximum) const {
    return CopyRange(mLimits.DoubleRange(), minimum, maximum);
}

RESULT CResourceValue::GetLimits(unsigned& maxLength) const {
    if (mLimits.MaxLength() == 0) {
        return ERR_NOT_FOUND;
    }
    maxLength = mLimits.MaxLength();
    return RES_OK;
}

RESULT CResourceValue::GetLimits(char*** allowed, bool& caseSensitive) const {
    return CopyAllowed(mLimits.AllowedAscii(), mLimits.CaseSensitive(), allowed, caseSensitive);
}

RESULT CResourceValue::GetLimits(wchar_t*** allowed, bool& caseSensitive) const {
    return CopyAllowed(mLimits.AllowedWide(), mLimits.CaseSensitive(), allowed, caseSensitive);
}

RESULT CResourceValue::SetLimits(int minimum, int maximum) {
    if (minimum > maximum) {
        return ERR_BAD_PARAMETER;
    }
    mLimits.SetRange(minimum, maximum);
    return RES_OK;
}

RESULT CResourceValue::SetLimits(double minimum, double maximum) {
    if (!(minimum <= maximum)) {
        return ERR_BAD_PARAMETER;
    }
    mLimits.SetRange(minimum, maximum);
    return RES_OK;
}

RESULT CResourceValue::SetLimits(unsigned maxLength) {
    mLimits.SetMaxLength(maxLength);
    return RES_OK;
}

RESULT CResourceValue::SetLimits(const char* const* allowed, bool caseSensitive) {
    mLimits.SetAllowed(allowed, caseSensitive);
    return RES_OK;
}

bool CResourceValue::HasLimits() const {
    return mLimits.Any();
}

int CResourceValue::Compare(const CResourceValue& other) const {
    const VALUE_TYPE_T type = Type();
    if (type != other.Type()) {
        return static_cast<int>(ERR_RES_WRONG_TYPE);
    }
    switch (type) {
        case RES_VAL_BOOL:
            return std::get<bool>(mContent) == std::get<bool>(other.mContent) ? 0 : 1;
        case RES_VAL_INT32:
            return std::get<std::int32_t>(mContent) == std::get<std::int32_t>(other.mContent) ? 0 : 1;
        case RES_VAL_DOUBLE:
            return std::get<double>(mContent) == std::get<double>(other.mContent) ? 0 : 1;
        case RES_VAL_ASCII: {
            const int order = std::strcmp(std::get<std::string>(mContent).c_str(),
                                          std::get<std::string>(other.mContent).c_str());
            return (order > 0) - (order < 0);
        }
        case RES_VAL_UNICODE: {
            const int order = std::wcscmp(std::get<std::wstring>(mContent).c_str(),
                                          std::get<std::wstring>(other.mContent).c_str());
            return (order > 0) - (order < 0);
        }
        case RES_VAL_TRANSPARENT:
            if (mRevision != other.mRevision) {
                return 1;
            }
            return std::get<CByteBlock>(mContent).Compare(std::get<CByteBlock>(other.mContent));
        default:
            return 0;
    }
}

void CResourceValue::SetOriginator(std::uint32_t address, std::uint16_t port, std::uint32_t value) {
    mOriginator = ORIGINATOR_T{address, port, value};
}

}  // namespace VEXO

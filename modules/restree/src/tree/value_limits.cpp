#include <vexo/value_limits.h>

#include <vexo/platform/strutil.h>

namespace VEXO {
namespace {

bool Matches(const std::string& entry, const char* text, bool caseSensitive) {
    return caseSensitive ? entry == text : strcmp_ncase(entry.c_str(), text) == 0;
}

bool Matches(const std::wstring& entry, const wchar_t* text, bool /*caseSensitive*/) {
    return entry == text;
}

// Cuts a UTF-8 text to at most maxBytes bytes without splitting a character.
void CutToLength(std::string& text, unsigned maxBytes) {
    if (text.size() <= maxBytes) {
        return;
    }
    std::size_t end = maxBytes;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0U) == 0x80U) {
        --end;
    }
    text.resize(end);
}

void CutToLength(std::wstring& text, unsigned maxLength) {
    if (text.size() > maxLength) {
        text.resize(maxLength);
    }
}

template <typename Char>
RESULT FitText(const Char* text, std::basic_string<Char>& target, const CAllowedTexts<Char>& allowed,
               bool caseSensitive, unsigned maxLength) {
    if (!allowed.Empty()) {
        for (const auto& entry : allowed.Entries()) {
            if (Matches(entry, text, caseSensitive)) {
                target = entry;
                return RES_OK;
            }
        }
        return ERR_OUT_OF_RANGE;
    }
    target = text;
    if (maxLength > 0) {
        CutToLength(target, maxLength);
    }
    return RES_OK;
}

}  // namespace

bool CValueLimits::Any() const {
    return mIntRange || mDoubleRange || mMaxLength > 0 || !mAllowedAscii.Empty() || !mAllowedWide.Empty();
}

void CValueLimits::SetAllowed(const char* const* allowed, bool caseSensitive) {
    mAllowedAscii.Assign(allowed);
    mCaseSensitive = caseSensitive;
}

RESULT CValueLimits::Fit(const char* text, std::string& target) const {
    return FitText(text, target, mAllowedAscii, mCaseSensitive, mMaxLength);
}

RESULT CValueLimits::Fit(const wchar_t* text, std::wstring& target) const {
    return FitText(text, target, mAllowedWide, mCaseSensitive, mMaxLength);
}

const std::string* CValueLimits::LastAllowedMatch(const char* text) const {
    const std::string* match = nullptr;
    for (const std::string& entry : mAllowedAscii.Entries()) {
        if (Matches(entry, text, mCaseSensitive)) {
            match = &entry;
        }
    }
    return match;
}

}  // namespace VEXO

#include <vexo/text.h>

#include <vexo/platform/textconv.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <vector>

namespace {

int Sign(int value) {
    return (value > 0) - (value < 0);
}

char LowerAscii(char ch) {
    return (ch >= 'A' && ch <= 'Z') ? static_cast<char>(ch - 'A' + 'a') : ch;
}

int CompareNoCaseBytes(std::string_view a, std::string_view b) {
    const std::size_t common = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < common; ++i) {
        const auto ca = static_cast<unsigned char>(LowerAscii(a[i]));
        const auto cb = static_cast<unsigned char>(LowerAscii(b[i]));
        if (ca != cb) {
            return ca < cb ? -1 : 1;
        }
    }
    return (a.size() > b.size()) - (a.size() < b.size());
}

// UTF-8 to wide; bytes that are no valid UTF-8 are taken one by one (Latin-1), so no text is lost.
std::wstring Widen(const std::string& narrow) {
    const std::size_t needed = wutf8towcs(nullptr, narrow.c_str(), 0);
    if (needed != kConversionError && narrow.find('\0') == std::string::npos) {
        std::wstring wide(needed, L'\0');
        wutf8towcs(wide.data(), narrow.c_str(), needed + 1);
        return wide;
    }
    std::wstring wide;
    wide.reserve(narrow.size());
    for (char ch : narrow) {
        wide.push_back(static_cast<wchar_t>(static_cast<unsigned char>(ch)));
    }
    return wide;
}

// Wide to UTF-8; a character that has no UTF-8 form (a surrogate, a value beyond U+10FFFF) becomes '?'.
std::string Narrow(const std::wstring& wide) {
    const std::size_t needed = wcstoutf8(nullptr, wide.c_str(), 0);
    if (needed != kConversionError) {
        std::string narrow(needed, '\0');
        wcstoutf8(narrow.data(), wide.c_str(), needed + 1);
        return narrow;
    }
    std::string narrow;
    for (wchar_t ch : wide) {
        const wchar_t one[2] = {ch, L'\0'};
        char buffer[8];
        const std::size_t n = wcstoutf8(buffer, one, sizeof buffer);
        narrow.append(n == kConversionError ? std::string_view("?") : std::string_view(buffer, n));
    }
    return narrow;
}

}  // namespace

CText::CText(const char* text) : mNarrow(text != nullptr ? text : "") {}

CText::CText(const wchar_t* text)
    : mContent(Form::wide), mWide(text != nullptr ? text : L""), mNarrowValid(false), mWideValid(true) {}

CText::CText(const char* text, std::size_t length)
    : mNarrow(text != nullptr ? std::string(text, length) : "") {}

CText::CText(const wchar_t* text, std::size_t length)
    : mContent(Form::wide),
      mWide(text != nullptr ? std::wstring(text, length) : L""),
      mNarrowValid(false),
      mWideValid(true) {}

CText::CText(std::string_view text) : mNarrow(text) {}

CText::CText(std::wstring_view text)
    : mContent(Form::wide), mWide(text), mNarrowValid(false), mWideValid(true) {}

CText::CText(CText&& other) noexcept
    : mContent(other.mContent),
      mNarrow(std::move(other.mNarrow)),
      mWide(std::move(other.mWide)),
      mNarrowValid(other.mNarrowValid),
      mWideValid(other.mWideValid) {
    other.Empty();
}

CText& CText::operator=(CText&& other) noexcept {
    if (this != &other) {
        mContent = other.mContent;
        mNarrow = std::move(other.mNarrow);
        mWide = std::move(other.mWide);
        mNarrowValid = other.mNarrowValid;
        mWideValid = other.mWideValid;
        other.Empty();
    }
    return *this;
}

CText& CText::operator=(const char* text) {
    mNarrow = text != nullptr ? text : "";
    SetNarrowContent();
    return *this;
}

CText& CText::operator=(const wchar_t* text) {
    mWide = text != nullptr ? text : L"";
    SetWideContent();
    return *this;
}

void CText::SetNarrowContent() {
    mContent = Form::narrow;
    mNarrowValid = true;
    mWideValid = false;
    mWide.clear();
}

void CText::SetWideContent() {
    mContent = Form::wide;
    mWideValid = true;
    mNarrowValid = false;
    mNarrow.clear();
}

void CText::MakeNarrow() const {
    if (!mNarrowValid) {
        mNarrow = Narrow(mWide);
        mNarrowValid = true;
    }
}

void CText::MakeWide() const {
    if (!mWideValid) {
        mWide = Widen(mNarrow);
        mWideValid = true;
    }
}

void CText::Empty() {
    mNarrow.clear();
    SetNarrowContent();
}

const char* CText::AsChar() const {
    MakeNarrow();
    return mNarrow.c_str();
}

const wchar_t* CText::AsWChar() const {
    MakeWide();
    return mWide.c_str();
}

std::size_t CText::GetLength() const {
    return mContent == Form::wide ? mWide.size() : mNarrow.size();
}

int CText::Compare(const char* text) const {
    if (text == nullptr) {
        return -1;
    }
    MakeNarrow();
    return Sign(std::strcmp(mNarrow.c_str(), text));
}

int CText::Compare(const wchar_t* text) const {
    if (text == nullptr) {
        return -1;
    }
    MakeWide();
    return Sign(std::wcscmp(mWide.c_str(), text));
}

int CText::Compare(const CText& other) const {
    // Wide content on both sides compares as wide text; anything else in the narrow form.
    if (mContent == Form::wide && other.mContent == Form::wide) {
        return Sign(mWide.compare(other.mWide));
    }
    MakeNarrow();
    other.MakeNarrow();
    return Sign(mNarrow.compare(other.mNarrow));
}

int CText::CompareNoCase(const char* text) const {
    if (text == nullptr) {
        return -1;
    }
    MakeNarrow();
    return CompareNoCaseBytes(mNarrow, text);
}

int CText::CompareNoCase(const CText& other) const {
    MakeNarrow();
    other.MakeNarrow();
    return CompareNoCaseBytes(mNarrow, other.mNarrow);
}

CText& CText::Format(const char* format, ...) {
    if (format == nullptr) {
        Empty();
        return *this;
    }
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    const int needed = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string result;
    if (needed > 0) {
        result.resize(static_cast<std::size_t>(needed));
        std::vsnprintf(result.data(), result.size() + 1, format, args);
    }
    va_end(args);
    mNarrow = std::move(result);
    SetNarrowContent();
    return *this;
}

CText& CText::FromNumber(int number) {
    return Format("%d", number);
}

int CText::Replace(const char* from, const char* to) {
    if (from == nullptr || *from == '\0') {
        return 0;
    }
    MakeNarrow();
    const std::string_view old(from);
    const std::string_view replacement(to != nullptr ? to : "");
    std::string result;
    int count = 0;
    std::size_t start = 0;
    for (std::size_t hit = mNarrow.find(old); hit != std::string::npos; hit = mNarrow.find(old, start)) {
        result.append(mNarrow, start, hit - start);
        result.append(replacement);
        start = hit + old.size();
        ++count;
    }
    if (count > 0) {
        result.append(mNarrow, start, std::string::npos);
        mNarrow = std::move(result);
        SetNarrowContent();
    }
    return count;
}

CText CText::Mid(std::size_t start, std::size_t count) const {
    if (mContent == Form::wide) {
        return start >= mWide.size() ? CText(L"") : CText(std::wstring_view(mWide).substr(start, count));
    }
    return start >= mNarrow.size() ? CText() : CText(std::string_view(mNarrow).substr(start, count));
}

CText CText::Left(std::size_t count) const {
    return Mid(0, count);
}

int CText::Find(char ch, std::size_t start) const {
    MakeNarrow();
    const std::size_t at = mNarrow.find(ch, start);
    return at == std::string::npos ? -1 : static_cast<int>(at);
}

int CText::Find(const char* text, std::size_t start) const {
    if (text == nullptr) {
        return -1;
    }
    MakeNarrow();
    const std::size_t at = mNarrow.find(text, start);
    return at == std::string::npos ? -1 : static_cast<int>(at);
}

int CText::ReverseFind(char ch) const {
    if (mContent == Form::wide) {
        const std::size_t at = mWide.rfind(static_cast<wchar_t>(static_cast<unsigned char>(ch)));
        return at == std::wstring::npos ? -1 : static_cast<int>(at);
    }
    const std::size_t at = mNarrow.rfind(ch);
    return at == std::string::npos ? -1 : static_cast<int>(at);
}

void CText::TrimRight(std::size_t count) {
    if (mContent == Form::wide) {
        mWide.resize(mWide.size() - std::min(count, mWide.size()));
        SetWideContent();
    } else {
        mNarrow.resize(mNarrow.size() - std::min(count, mNarrow.size()));
        SetNarrowContent();
    }
}

void CText::TrimWhitespace() {
    MakeNarrow();
    const auto isSpace = [](char ch) { return ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n'; };
    std::size_t begin = 0;
    std::size_t end = mNarrow.size();
    while (begin < end && isSpace(mNarrow[begin])) {
        ++begin;
    }
    while (end > begin && isSpace(mNarrow[end - 1])) {
        --end;
    }
    mNarrow = mNarrow.substr(begin, end - begin);
    SetNarrowContent();
}

CText& CText::operator+=(const char* text) {
    if (text == nullptr) {
        return *this;
    }
    if (mContent == Form::wide) {
        mWide += Widen(text);
        SetWideContent();
    } else {
        mNarrow += text;
        SetNarrowContent();
    }
    return *this;
}

CText& CText::operator+=(const wchar_t* text) {
    if (text == nullptr) {
        return *this;
    }
    if (mContent == Form::wide) {
        mWide += text;
        SetWideContent();
    } else {
        mNarrow += Narrow(text);
        SetNarrowContent();
    }
    return *this;
}

CText& CText::operator+=(const CText& other) {
    if (this == &other) {
        const CText copy(other);
        return *this += copy;
    }
    return mContent == Form::wide ? (*this += other.AsWChar()) : (*this += other.AsChar());
}

CText& CText::operator+=(char ch) {
    const char text[2] = {ch, '\0'};
    return *this += text;
}

CText operator+(const CText& left, const CText& right) {
    CText result(left);
    result += right;
    return result;
}

CText operator+(const CText& left, const char* right) {
    CText result(left);
    result += right;
    return result;
}

CText operator+(const char* left, const CText& right) {
    CText result(left);
    result += right;
    return result;
}

CText operator+(const CText& left, const wchar_t* right) {
    CText result(left);
    result += right;
    return result;
}

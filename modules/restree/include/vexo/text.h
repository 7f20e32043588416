#pragma once
// CText: the library's text. It holds a narrow (UTF-8) or a wide (32-bit) form as its content and makes the
// other form on demand; changing the text drops the converted form. Not safe for concurrent use of one
// object.

#include <cstddef>
#include <string>
#include <string_view>

class CText {
public:
    CText() = default;
    CText(const char* text);  // NOLINT(google-explicit-constructor): texts convert freely, as callers expect
    CText(const wchar_t* text);
    CText(const char* text, std::size_t length);
    CText(const wchar_t* text, std::size_t length);
    explicit CText(std::string_view text);
    explicit CText(std::wstring_view text);
    CText(const CText& other) = default;
    CText(CText&& other) noexcept;
    ~CText() = default;

    CText& operator=(const CText& other) = default;
    CText& operator=(CText&& other) noexcept;
    CText& operator=(const char* text);  // null makes the text empty
    CText& operator=(const wchar_t* text);

    // 0 when equal, otherwise the sign of the first difference; a null argument compares as -1.
    int Compare(const char* text) const;
    int Compare(const wchar_t* text) const;
    int Compare(const CText& other) const;
    int CompareNoCase(const char* text) const;
    int CompareNoCase(const CText& other) const;

    CText& Format(const char* format, ...) __attribute__((format(printf, 2, 3)));
    CText& FromNumber(int number);
    // Replaces every occurrence of `from` with `to`; answers the number of replacements.
    int Replace(const char* from, const char* to);
    // Up to `count` characters from `start` (the rest when count is npos).
    CText Mid(std::size_t start, std::size_t count = std::string::npos) const;
    CText Left(std::size_t count) const;
    int Find(char ch, std::size_t start = 0) const;
    int Find(const char* text, std::size_t start = 0) const;
    int ReverseFind(char ch) const;     // -1 when absent
    void TrimRight(std::size_t count);  // removes count characters from the end
    void TrimWhitespace();
    void Empty();

    const char* AsChar() const;  // valid until the text next changes
    const wchar_t* AsWChar() const;
    std::string_view View() const { return AsChar(); }
    std::size_t GetLength() const;  // characters of the content form
    bool IsEmpty() const { return GetLength() == 0; }
    bool IsWide() const { return mContent == Form::wide; }

    CText& operator+=(const char* text);
    CText& operator+=(const wchar_t* text);
    CText& operator+=(const CText& other);
    CText& operator+=(char ch);

    friend CText operator+(const CText& left, const CText& right);
    friend CText operator+(const CText& left, const char* right);
    friend CText operator+(const char* left, const CText& right);
    friend CText operator+(const CText& left, const wchar_t* right);
    friend bool operator==(const CText& left, const CText& right) { return left.Compare(right) == 0; }
    friend bool operator==(const CText& left, const char* right) { return left.Compare(right) == 0; }

private:
    enum class Form { narrow, wide };
    void MakeNarrow() const;
    void MakeWide() const;
    void SetNarrowContent();
    void SetWideContent();

    Form mContent = Form::narrow;
    mutable std::string mNarrow;
    mutable std::wstring mWide;
    mutable bool mNarrowValid = true;
    mutable bool mWideValid = false;
};

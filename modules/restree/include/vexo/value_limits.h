#pragma once
// CValueLimits: the limits a value checks its stores against. Each kind is set on its own and several may
// be set at once (a value answers for each kind separately and lists all it has): an integer range, a
// double range, a maximum text length and lists of allowed texts sharing one case flag.

#include <cmath>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include <vexo/result_codes.h>

namespace VEXO {

template <typename Number>
struct CValueRange {
    Number minimum;
    Number maximum;

    // False for a NaN.
    bool Contains(Number value) const {
        if constexpr (std::is_floating_point_v<Number>) {
            if (std::isnan(value)) {
                return false;
            }
        }
        return !(value < minimum) && !(value > maximum);
    }
};

// An ordered list of allowed texts with the null-ended pointer array handed out for it. The array is made
// whenever the list changes, so that readers of a const list never write.
template <typename Char>
class CAllowedTexts {
public:
    using String = std::basic_string<Char>;

    CAllowedTexts() = default;
    CAllowedTexts(const CAllowedTexts& other) : mEntries(other.mEntries) { RebuildPointers(); }
    // The strings stay where they are when the vectors move, and so do the pointers to them.
    CAllowedTexts(CAllowedTexts&& other) noexcept = default;
    CAllowedTexts& operator=(const CAllowedTexts& other) {
        if (this != &other) {
            *this = CAllowedTexts(other);
        }
        return *this;
    }
    CAllowedTexts& operator=(CAllowedTexts&& other) noexcept = default;

    // Takes a null-ended list; a null list empties it.
    void Assign(const Char* const* list) {
        std::vector<String> entries;
        for (const Char* const* entry = list; entry != nullptr && *entry != nullptr; ++entry) {
            entries.emplace_back(*entry);
        }
        mEntries = std::move(entries);
        RebuildPointers();
    }
    bool Empty() const { return mEntries.empty(); }
    const std::vector<String>& Entries() const { return mEntries; }
    // The null-ended array of the entries, owned by the list.
    Char** Pointers() const { return const_cast<Char**>(mPointers.data()); }

private:
    void RebuildPointers() {
        mPointers.clear();
        for (const String& entry : mEntries) {
            mPointers.push_back(const_cast<Char*>(entry.c_str()));
        }
        mPointers.push_back(nullptr);
    }

    std::vector<String> mEntries;
    std::vector<Char*> mPointers;
};

class CValueLimits {
public:
    const std::optional<CValueRange<int>>& IntRange() const { return mIntRange; }
    const std::optional<CValueRange<double>>& DoubleRange() const { return mDoubleRange; }
    unsigned MaxLength() const { return mMaxLength; }  // 0: no limit
    const CAllowedTexts<char>& AllowedAscii() const { return mAllowedAscii; }
    const CAllowedTexts<wchar_t>& AllowedWide() const { return mAllowedWide; }
    bool CaseSensitive() const { return mCaseSensitive; }
    bool Any() const;

    // Stored as given: the value's setters refuse an upside-down range, its constructors do not.
    void SetRange(int minimum, int maximum) { mIntRange = CValueRange<int>{minimum, maximum}; }
    void SetRange(double minimum, double maximum) { mDoubleRange = CValueRange<double>{minimum, maximum}; }
    void SetMaxLength(unsigned maxLength) { mMaxLength = maxLength; }
    void SetAllowed(const char* const* allowed, bool caseSensitive);

    // Whether a number passes the range of its kind; true when that range is not set.
    bool Admits(int value) const { return !mIntRange || mIntRange->Contains(value); }
    bool Admits(double value) const { return !mDoubleRange || mDoubleRange->Contains(value); }

    // The text a store keeps: with an allowed list the matching entry (ERR_OUT_OF_RANGE, target unchanged,
    // when none matches; ASCII ignores case unless the list is case-sensitive, wide texts match exactly),
    // else the text cut to the maximum length (ASCII without splitting a UTF-8 character).
    RESULT Fit(const char* text, std::string& target) const;
    RESULT Fit(const wchar_t* text, std::wstring& target) const;
    // The allowed ASCII entry an enumerated value starts from: the last one matching text, or null.
    const std::string* LastAllowedMatch(const char* text) const;

private:
    std::optional<CValueRange<int>> mIntRange;
    std::optional<CValueRange<double>> mDoubleRange;
    unsigned mMaxLength = 0;
    CAllowedTexts<char> mAllowedAscii;
    CAllowedTexts<wchar_t> mAllowedWide;
    bool mCaseSensitive = false;
};

}  // namespace VEXO

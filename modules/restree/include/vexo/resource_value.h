#pragma once
// CResourceValue: the typed value of a resource-tree node, with its display hint, optional limits (integer or
// double range, maximum text length, allowed texts) and, for transparent byte blocks, fragments and a
// revision. Copies are deep; a value releases what it owns. The content is one variant alternative per type;
// the limits (CValueLimits) and the bytes of a transparent value (CByteBlock) have classes of their own.

#include <cstdint>
#include <iterator>
#include <string>
#include <utility>
#include <variant>

#include <vexo/byte_block.h>
#include <vexo/result_codes.h>
#include <vexo/text.h>
#include <vexo/value_limits.h>

namespace VEXO {

class CResourceValue {
public:
    enum VALUE_TYPE_T {
        RES_VAL_NONE = 0,
        RES_VAL_BOOL = 1,
        RES_VAL_INT32 = 2,
        RES_VAL_DOUBLE = 3,
        RES_VAL_ASCII = 4,
        RES_VAL_UNICODE = 7,
        RES_VAL_TRANSPARENT = 8,
    };
    enum VALUE_HINT_T {
        HINT_NONE = 0,
        HINT_ON_OFF = 1,  // bools as on/off
        HINT_HEX = 2,     // integers in hexadecimal
        HINT_BINARY = 3,  // integers in groups of 8 bits
        HINT_TIME = 4,    // integers as local date and time
        HINT_KELVIN = 5,  // a Kelvin double shown in Celsius
    };
    enum COPY_TYPE_T {
        COPY_REFERENCE = 0,      // refer to the caller's bytes
        COPY_OWN = 1,            // keep an own copy
        COPY_TAKE_OVER = 2,      // take over the caller's new[] array
        COPY_INTO_EXISTING = 3,  // copy into storage that exists already
    };
    // Who made a change: IPv4 address (network order), port and a free value.
    struct ORIGINATOR_T {
        std::uint32_t address = 0;
        std::uint16_t port = 0;
        std::uint32_t value = 0;
    };

    CResourceValue() = default;
    explicit CResourceValue(VALUE_TYPE_T type);
    CResourceValue(bool value, VALUE_HINT_T hint = HINT_NONE);
    CResourceValue(int value, VALUE_HINT_T hint = HINT_NONE);
    CResourceValue(unsigned value, VALUE_HINT_T hint = HINT_NONE);
    CResourceValue(int value, int minimum, int maximum, VALUE_HINT_T hint = HINT_NONE);
    CResourceValue(double value, VALUE_HINT_T hint = HINT_NONE);
    CResourceValue(double value, double minimum, double maximum, VALUE_HINT_T hint = HINT_NONE);
    CResourceValue(const char* text, VALUE_HINT_T hint = HINT_NONE);
    CResourceValue(const char* text, unsigned maxLength, VALUE_HINT_T hint);
    // An enumerated text: allowed is a null-ended list; the stored text is the matching list entry.
    CResourceValue(const char* text, const char* const* allowed, VALUE_HINT_T hint, bool caseSensitive);
    CResourceValue(const wchar_t* text, VALUE_HINT_T hint = HINT_NONE);
    CResourceValue(const wchar_t* text, unsigned capacity, VALUE_HINT_T hint);
    // A transparent block: copy type 1 copies size bytes into one fragment; other copy types keep the
    // caller's pointer (2 also takes over its ownership); null bytes with a copy type other than 1 give an
    // empty block.
    CResourceValue(const char* bytes, unsigned size, COPY_TYPE_T copyType, VALUE_HINT_T hint,
                   unsigned revision = 0);

    CResourceValue(const CResourceValue& other);
    CResourceValue(CResourceValue&& other) noexcept;
    CResourceValue& operator=(const CResourceValue& other);
    CResourceValue& operator=(CResourceValue&& other) noexcept;
    ~CResourceValue();

    VALUE_TYPE_T Type() const { return kContentTypes[mContent.index()]; }
    // Changes the type and drops content and limits.
    void SetType(VALUE_TYPE_T type);
    VALUE_HINT_T Hint() const { return mHint; }
    void SetHint(VALUE_HINT_T hint) { mHint = hint; }
    COPY_TYPE_T CopyType() const { return mCopyType; }
    void SetCopyType(COPY_TYPE_T copyType) { mCopyType = copyType; }
    // Changes only the ownership mark of the held bytes: with 0 the value stops releasing them.
    RESULT ReinterpretCopyType(COPY_TYPE_T copyType);
    // Type, hint and limits of model, with empty content.
    void TakeShape(const CResourceValue& model);

    // Typed stores. Integer and double limits give ERR_OUT_OF_RANGE, a type that does not take the value
    // ERR_BAD_DATA; a text longer than the maximum length is cut; an enumerated text must match an entry.
    RESULT Set(bool value);
    RESULT Set(int value);
    RESULT Set(unsigned value);
    RESULT Set(double value);
    RESULT Set(const char* text);
    RESULT Set(const wchar_t* text);
    RESULT SetUTF16(const std::uint16_t* text);
    // A transparent block (see COPY_TYPE_T); size 0 empties it. ERR_BAD_DATA for other types.
    RESULT Set(const char* bytes, unsigned size, COPY_TYPE_T copyType, unsigned revision);
    // Appends one fragment to a transparent block.
    RESULT AddFragment(const char* bytes, unsigned size, COPY_TYPE_T copyType);
    // full: a deep copy of everything. Otherwise only the content, checked against this value's limits.
    RESULT Set(const CResourceValue& other, bool full = true);
    // Set(other, false), taking over the bytes of a transparent other that owns them (see OwnsContent)
    // instead of copying them; other's block is then left empty. Any other value is copied and left alone.
    RESULT SetTaking(CResourceValue& other);
    // True unless the value is a transparent block with a borrowed fragment or several fragments: a move of
    // such a value gives what a copy gives.
    bool OwnsContent() const;
    void SetRevision(unsigned revision) { mRevision = revision; }

    bool GetBool() const;
    int GetInt() const;
    double GetDouble() const;           // 0 for a value that is not a double
    const char* GetAscii() const;       // "" for a value that is not ASCII text
    const wchar_t* GetUnicode() const;  // L"" for a value that is not Unicode text
    // The Unicode text in UTF-16 units, terminated, at most units units; ERR_BAD_DATA when it does not fit.
    RESULT GetUTF16(std::uint16_t* destination, unsigned units) const;
    unsigned GetLength() const;  // characters of a text without terminator; 0 for other types
    unsigned GetSize() const;    // bytes (ASCII: with terminator)
    unsigned GetRevision() const { return mRevision; }
    unsigned GetFragmentCount() const;
    // The bytes of a transparent block: 0 borrows a single fragment (null and 0 otherwise), 1 gives a new[]
    // array rounded up to 4 bytes, 3 copies into *bytes whose capacity comes in through size.
    RESULT GetTransparent(char** bytes, unsigned& size, unsigned& revision, COPY_TYPE_T copyType) const;
    // The value's bytes in transparent form (a double gives its 8 bytes), same copy types.
    RESULT GetAsTransparent(char** bytes, unsigned& size, COPY_TYPE_T copyType) const;

    // Any value as text; with the hint, bools as on/off, integers in hex, binary or time, Kelvin as Celsius.
    RESULT GetAsAscii(CText& text, bool withHint) const;
    CText GetAsAscii(bool withHint = false) const;
    CText GetAsUnicode(bool withHint = false) const;
    // Conversion 0: one letter ("b", "i", "d", "a", "u", "t", "?"); 1: the type word of the tree text form.
    RESULT TypeAsAscii(int conversion, CText& text) const;
    // The limits as text; ERR_NOT_FOUND when the value has none.
    RESULT GetLimitsAsAscii(CText& text, bool withHint) const;

    // Each RES_OK only when that form of limit is set, else ERR_NOT_FOUND.
    RESULT GetLimits(int& minimum, int& maximum) const;
    RESULT GetLimits(double& minimum, double& maximum) const;
    RESULT GetLimits(unsigned& maxLength) const;
    // A null-ended array owned by the value, valid until the value changes.
    RESULT GetLimits(char*** allowed, bool& caseSensitive) const;
    RESULT GetLimits(wchar_t*** allowed, bool& caseSensitive) const;
    RESULT SetLimits(int minimum, int maximum);
    RESULT SetLimits(double minimum, double maximum);
    RESULT SetLimits(unsigned maxLength);
    RESULT SetLimits(const char* const* allowed, bool caseSensitive);
    bool HasLimits() const;

    // 0 when equal. Different types give ERR_RES_WRONG_TYPE (as int); bool, integer and double 1 when
    // different; texts the sign of the comparison; blocks differ unless size, revision and bytes agree and
    // neither is fragmented.
    int Compare(const CResourceValue& other) const;

    void SetOriginator(std::uint32_t address, std::uint16_t port, std::uint32_t value);
    const ORIGINATOR_T& GetOriginator() const { return mOriginator; }

private:
    // One alternative per value type, in the order of kContentTypes.
    using Content =
        std::variant<std::monostate, bool, std::int32_t, double, std::string, std::wstring, CByteBlock>;
    static constexpr VALUE_TYPE_T kContentTypes[] = {RES_VAL_NONE,       RES_VAL_BOOL,  RES_VAL_INT32,
                                                     RES_VAL_DOUBLE,     RES_VAL_ASCII, RES_VAL_UNICODE,
                                                     RES_VAL_TRANSPARENT};
    static_assert(std::variant_size_v<Content> == std::size(kContentTypes));

    // The empty content of a type; a type without content gives none.
    static Content EmptyContent(VALUE_TYPE_T type);
    RESULT StoreAscii(const char* text);
    RESULT StoreWide(const wchar_t* text);
    // A partial copy of other's bytes and revision (other is transparent, this one transparent or empty).
    RESULT CopyBytesFrom(const CResourceValue& other);

    Content mContent;
    VALUE_HINT_T mHint = HINT_NONE;
    COPY_TYPE_T mCopyType = COPY_OWN;
    unsigned mRevision = 0;  // kept beside the content: any type may carry one
    ORIGINATOR_T mOriginator;
    CValueLimits mLimits;
};

// A value of the type made from text: bools true for "true", "yes", "on" (any case), else false; integers
// hexadecimal after "0x", else decimal; doubles; ASCII unchanged; Unicode widened; transparent data as a
// list of "0x" bytes. ERR_BAD_DATA for a number that cannot be read.
std::pair<RESULT, CResourceValue> CharArrayToResourceValue(const char* text,
                                                           CResourceValue::VALUE_TYPE_T type);

}  // namespace VEXO

#pragma once
// The tree text form shared by Dump, Reload and Replay: escapes, value lines and the parser that turns a
// whole text into records before anything touches a tree. The grammar is written down in the module README.

#include <vexo/resource_tree.h>
#include <vexo/resource_value.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace VEXO::treetext {

// Bounds on outside input.
inline constexpr std::size_t kMaxTextBytes = 64U << 20;
inline constexpr std::size_t kMaxLineBytes = 1U << 20;
inline constexpr std::size_t kMaxPathBytes = 4096;
inline constexpr std::size_t kMaxNameBytes = 255;
inline constexpr std::size_t kMaxDepth = 256;
inline constexpr unsigned kMaxTransparentBytes = 16U << 20;
inline constexpr unsigned kBytesPerTrLine = 32;
// A record costs some 300 bytes once parsed, so a text of short lines could otherwise ask for gigabytes.
inline constexpr std::size_t kMaxRecords = std::size_t{1} << 20;

inline constexpr const char* kLineEnd = "\r\n";

// Text values between double quotes: backslash, quote, CR, LF and TAB escaped with a backslash, other control
// and non-ASCII bytes as \xHH.
std::string EscapeAscii(std::string_view text);
// Reverses EscapeAscii; any other backslash stands for itself.
std::string UnescapeAscii(std::string_view text);
// Unicode values: "\\" and \hhhh (characters above U+FFFF as an escaped surrogate pair); false for a
// character that has no such form.
bool EscapeUnicode(std::wstring_view text, std::string& escaped);
std::wstring UnescapeUnicode(std::string_view text);
// The shortest text that reads back as the same double.
std::string FormatDouble(double value);
// A node name the text form can carry: no blanks, control characters or leading '#'.
bool IsWritableName(std::string_view name);

// Appends the line(s) of a value record: path, type word, value, CR LF (transparent data in "# TR" lines).
// ERR_UNSUPPORTED_TYPE for a value without type, ERR_OUT_OF_RANGE for a line the reader would refuse.
RESULT AppendValueRecord(std::string& out, const std::string& path, const CResourceValue& value);

struct Record {
    enum class Kind { entry, index, remove, value };
    Kind kind = Kind::entry;
    std::vector<std::string> path;  // elements below the reload node; empty: the node itself
    CResourceValue value;
    std::size_t line = 0;
};

struct ParseOptions {
    CResourceTree::HASH_TYPE_T hashType = CResourceTree::HASH_NONE;
    const char* id = nullptr;  // when given, an "# ID" line must carry it
    const char* debugName = "<text>";
    std::size_t maxRecords = kMaxRecords;
};

// Parses a whole text into records. A failure is logged with the line number and answered; no record is
// handed out then.
RESULT Parse(std::string_view text, const ParseOptions& options, std::vector<Record>& records);

// Reads a whole stream, at most kMaxTextBytes.
RESULT ReadAll(CResourceTree::CInputStream& in, std::string& text);

}  // namespace VEXO::treetext

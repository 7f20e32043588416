#pragma once
// CResourcePath: a dotted node path. A leading dot makes it absolute (".a.b"); "." alone is the root; without
// a leading dot ("a.b") it is relative to some node.

#include <string_view>

#include <vexo/result_codes.h>
#include <vexo/text.h>

namespace VEXO {

class CResourceValue;

class CResourcePath : public CText {
public:
    enum PATH_TYPE_T { ABSOLUTE_PATH = 0, RELATIVE_PATH = 1 };

    CResourcePath() = default;
    CResourcePath(const char* path) : CText(path) {}            // NOLINT(google-explicit-constructor)
    CResourcePath(const CText& path) : CText(path.AsChar()) {}  // NOLINT(google-explicit-constructor)
    explicit CResourcePath(std::string_view path) : CText(path) {}
    // One element holding the number in decimal.
    explicit CResourcePath(unsigned number);
    // The text of an ASCII value (empty for any other value).
    explicit CResourcePath(const CResourceValue& value);

    PATH_TYPE_T Type() const { return AsChar()[0] == '.' ? ABSOLUTE_PATH : RELATIVE_PATH; }
    bool IsRoot() const { return Compare(".") == 0; }

    // Adds other below this path: a joining dot goes only between a path other than "." and a non-empty path
    // without a leading dot; "." followed by an absolute path gives that path; otherwise the texts join.
    RESULT Append(const CResourcePath& other);
    // Puts prefix in front: relative prefix and absolute own path give "." + prefix + own path.
    RESULT Insert(const CResourcePath& prefix);
    // Removes the first occurrence of other's text, and one joining dot when it stands between two dots.
    RESULT Subtract(const CResourcePath& other);
    // Drops the last dot and what follows (a path without a dot becomes empty).
    RESULT StripName();
    // Keeps what follows the last dot.
    RESULT StripPath();
    // Drops count leading elements; an absolute path stays absolute.
    RESULT StripBeginning(unsigned count);
    RESULT MakeAbsolute();
    RESULT MakeRelative();

    // The number of dots; 0 for ".".
    unsigned GetLevelsDown() const;
    // The index-th element (a leading dot skipped) and its byte position: RES_OK while it exists,
    // ERR_NOT_FOUND beyond the last element.
    RESULT GetPathChunk(unsigned index, CText& element, unsigned& position) const;
    // Compares over the length of the shorter text: 0 when they agree there (so also for an empty path).
    int CompareStart(const CResourcePath& other) const;
};

}  // namespace VEXO

#pragma once
// Paths in either POSIX or Windows syntax (camera-side paths, independent of the host's file system).

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <string>
#include <string_view>

namespace morva {

enum class PathFormat : std::int32_t {
    generic = 0,  // '/' is the only separator
    windows = 1,  // '\' (preferred) and '/'
};

// "PathFormat::generic", "PathFormat::windows", else "Unknown PathFormat <value>".
std::ostream& operator<<(std::ostream& out, PathFormat format);

namespace filesystem {
// The separators of a format, the preferred one first. Throws std::invalid_argument "Invalid path format".
std::string_view getValidPathSeparators(PathFormat format);
}  // namespace filesystem

// One path component (a file or folder name). It is checked against a format when joined to a path.
class Filename {
public:
    Filename() = default;
    explicit Filename(std::string text) : text_(std::move(text)) {}

    const std::string& string() const& noexcept { return text_; }
    std::string string() && noexcept { return std::move(text_); }

    friend bool operator==(const Filename&, const Filename&) = default;

private:
    std::string text_;
};

// Writes the text unchanged.
std::ostream& operator<<(std::ostream& out, const Filename& name);

// A path text with its syntax. A plain value: nothing touches the file system.
class AnyPath {
public:
    AnyPath() = default;
    // Keeps both unchanged, without a check.
    AnyPath(std::string text, PathFormat format) : text_(std::move(text)), format_(format) {}
    // Throws std::invalid_argument "Invalid filename, contains character '<c>'" when the name holds a
    // separator.
    AnyPath(Filename name, PathFormat format);

    // Windows when the text starts with '\' or with a drive ("C:\", "C:/"), generic when it starts with '/';
    // otherwise the kind of the first separator in the text; otherwise the fallback. The text is kept.
    static AnyPath guessFrom(std::string text, PathFormat fallback);
    // The format's preferred separator alone. Throws std::invalid_argument "Invalid path format".
    static AnyPath root(PathFormat format);

    // Every separator of the current format replaced by the preferred one of the new format.
    AnyPath convertFormat(PathFormat format) const;

    // The part before the last separator, same format.
    AnyPath getBasepath() const;
    // The part after the last separator.
    Filename getFilename() const;

    const std::string& string() const& noexcept { return text_; }
    std::string string() && noexcept { return std::move(text_); }
    PathFormat getFormat() const noexcept { return format_; }
    std::filesystem::path native() const;

    // Joins with exactly one separator at the seam, in this path's format (the right side is converted
    // first).
    AnyPath operator/(const AnyPath& tail) const&;
    AnyPath operator/(const AnyPath& tail) &&;
    AnyPath& operator/=(const AnyPath& tail);
    // Checks the name against this path's format, then joins as above.
    AnyPath operator/(const Filename& name) const&;
    AnyPath operator/(const Filename& name) &&;
    AnyPath& operator/=(const Filename& name);

    friend bool operator==(const AnyPath&, const AnyPath&) = default;

private:
    std::string text_;
    PathFormat format_ = PathFormat::generic;
};

// Writes the text between double quotes.
std::ostream& operator<<(std::ostream& out, const AnyPath& path);

}  // namespace morva

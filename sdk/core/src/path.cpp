#include <morva/filesystem.h>
#include <morva/path.h>

#include <fmt/core.h>

#include <ostream>
#include <stdexcept>

namespace morva {

namespace {

void checkFilename(const std::string& name, PathFormat format) {
    const auto position = name.find_first_of(filesystem::getValidPathSeparators(format));
    if (position != std::string::npos) {
        throw std::invalid_argument(fmt::format("Invalid filename, contains character '{}'", name[position]));
    }
}

bool isAsciiLetter(char c) noexcept {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

std::string convertSeparators(std::string text, PathFormat from, PathFormat to) {
    const auto oldSeparators = filesystem::getValidPathSeparators(from);
    const char preferred = filesystem::getValidPathSeparators(to).front();
    for (char& c : text) {
        if (oldSeparators.find(c) != std::string_view::npos) {
            c = preferred;
        }
    }
    return text;
}

}  // namespace

std::ostream& operator<<(std::ostream& out, PathFormat format) {
    switch (format) {
        case PathFormat::generic:
            return out << "PathFormat::generic";
        case PathFormat::windows:
            return out << "PathFormat::windows";
    }
    return out << "Unknown PathFormat " << static_cast<std::int32_t>(format);
}

std::ostream& operator<<(std::ostream& out, const Filename& name) {
    return out << name.string();
}

std::ostream& operator<<(std::ostream& out, const AnyPath& path) {
    return out << '"' << path.string() << '"';
}

AnyPath::AnyPath(Filename name, PathFormat format) : format_(format) {
    checkFilename(name.string(), format);
    text_ = std::move(name).string();
}

AnyPath AnyPath::guessFrom(std::string text, PathFormat fallback) {
    PathFormat format = fallback;
    const bool drivePrefix =
        text.size() >= 3 && isAsciiLetter(text[0]) && text[1] == ':' && (text[2] == '\\' || text[2] == '/');
    if (!text.empty() && (text.front() == '\\' || drivePrefix)) {
        format = PathFormat::windows;
    } else if (!text.empty() && text.front() == '/') {
        format = PathFormat::generic;
    } else if (const auto position = text.find_first_of("/\\"); position != std::string::npos) {
        format = text[position] == '\\' ? PathFormat::windows : PathFormat::generic;
    }
    return AnyPath(std::move(text), format);
}

AnyPath AnyPath::root(PathFormat format) {
    return AnyPath(std::string(1, filesystem::getValidPathSeparators(format).front()), format);
}

AnyPath AnyPath::convertFormat(PathFormat format) const {
    if (format == format_) {
        return *this;
    }
    return AnyPath(convertSeparators(text_, format_, format), format);
}

AnyPath AnyPath::getBasepath() const {
    return AnyPath(filesystem::splitPath(text_, format_).first, format_);
}

Filename AnyPath::getFilename() const {
    return Filename(filesystem::splitPath(text_, format_).second);
}

std::filesystem::path AnyPath::native() const {
    return filesystem::toPath(text_);
}

AnyPath& AnyPath::operator/=(const AnyPath& tail) {
    if (tail.format_ == format_) {
        text_ = filesystem::join(format_, std::move(text_), tail.text_);
    } else {
        text_ =
            filesystem::join(format_, std::move(text_), convertSeparators(tail.text_, tail.format_, format_));
    }
    return *this;
}

AnyPath& AnyPath::operator/=(const Filename& name) {
    checkFilename(name.string(), format_);
    text_ = filesystem::join(format_, std::move(text_), name.string());
    return *this;
}

AnyPath AnyPath::operator/(const AnyPath& tail) const& {
    AnyPath joined(*this);
    joined /= tail;
    return joined;
}

AnyPath AnyPath::operator/(const AnyPath& tail) && {
    return std::move(*this /= tail);
}

AnyPath AnyPath::operator/(const Filename& name) const& {
    AnyPath joined(*this);
    joined /= name;
    return joined;
}

AnyPath AnyPath::operator/(const Filename& name) && {
    return std::move(*this /= name);
}

}  // namespace morva

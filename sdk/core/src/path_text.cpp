// Path texts of a given format; nothing here touches the file system.
#include <morva/filesystem.h>
#include <morva/path.h>

#include <stdexcept>

namespace morva::filesystem {

namespace {

bool endsWithAnyOf(const std::string& text, std::string_view characters) noexcept {
    return !text.empty() && characters.find(text.back()) != std::string_view::npos;
}

bool startsWithAnyOf(const std::string& text, std::string_view characters) noexcept {
    return !text.empty() && characters.find(text.front()) != std::string_view::npos;
}

// The shared seam rule of every join: one separator, kept once when both sides have one.
std::string joinWithSeparators(std::string base, const std::string& leaf, std::string_view separators) {
    if (base.empty()) {
        return leaf;
    }
    if (leaf.empty()) {
        return base;
    }
    const bool baseHas = endsWithAnyOf(base, separators);
    const bool leafHas = startsWithAnyOf(leaf, separators);
    if (baseHas && leafHas) {
        base.append(leaf, 1, std::string::npos);
    } else {
        if (!baseHas && !leafHas) {
            base.push_back(separators.front());
        }
        base.append(leaf);
    }
    return base;
}

std::pair<std::string, std::string> splitAtLastOf(const std::string& text, std::string_view separators) {
    if (text.size() == 1 && separators.find(text.front()) != std::string_view::npos) {
        return {text, {}};
    }
    const auto position = text.find_last_of(separators);
    if (position == std::string::npos) {
        return {{}, text};
    }
    return {text.substr(0, position), text.substr(position + 1)};
}

}  // namespace

std::string_view getValidPathSeparators(PathFormat format) {
    switch (format) {
        case PathFormat::generic:
            return "/";
        case PathFormat::windows:
            return "\\/";
    }
    throw std::invalid_argument("Invalid path format");
}

std::filesystem::path toPath(std::string_view utf8) {
    return std::filesystem::path(std::string(utf8));
}

std::string toUtf8(const std::filesystem::path& path) {
    return path.string();
}

std::filesystem::path join(std::filesystem::path base, const std::filesystem::path& tail) {
    return joinWithSeparators(std::move(base).string(), tail.string(), "/");
}

std::string join(PathFormat format, std::string base, const std::string& leaf) {
    return joinWithSeparators(std::move(base), leaf, getValidPathSeparators(format));
}

std::pair<std::string, std::string> splitPath(const std::string& text, PathFormat format) {
    return splitAtLastOf(text, getValidPathSeparators(format));
}

std::pair<std::string, std::string> splitPath(const std::filesystem::path& path) {
    return splitAtLastOf(path.string(), "/\\");
}

std::string removeTrailingSlash(std::string text, PathFormat format) {
    const auto separators = getValidPathSeparators(format);
    while (endsWithAnyOf(text, separators)) {
        text.pop_back();
    }
    return text;
}

std::string enforceEndingSlash(std::string&& text, PathFormat format) {
    const auto separators = getValidPathSeparators(format);
    if (!endsWithAnyOf(text, separators)) {
        text.push_back(separators.front());
    }
    return std::move(text);
}

bool isAccessingParentDirectory(const std::string& text, PathFormat format) {
    const auto separators = getValidPathSeparators(format);
    std::size_t start = 0;
    for (;;) {
        const auto end = text.find_first_of(separators, start);
        const auto component = std::string_view(text).substr(start, end - start);
        if (component == "..") {
            return true;
        }
        if (end == std::string::npos) {
            return false;
        }
        start = end + 1;
    }
}

}  // namespace morva::filesystem

#include <vexo/resource_path.h>

#include <vexo/resource_value.h>

#include <algorithm>
#include <string>

namespace VEXO {

CResourcePath::CResourcePath(unsigned number) {
    Format("%u", number);
}

CResourcePath::CResourcePath(const CResourceValue& value) : CText(value.GetAscii()) {}

RESULT CResourcePath::Append(const CResourcePath& other) {
    const std::string base(AsChar());
    const std::string_view tail(other.AsChar());
    std::string result;
    if (tail == ".") {
        return RES_OK;  // the root path adds nothing
    }
    if (base.empty()) {
        result = tail;
    } else if (base == ".") {
        result = tail.empty() ? base : (tail.front() == '.' ? std::string(tail) : "." + std::string(tail));
    } else if (!tail.empty() && tail.front() != '.') {
        result = base + "." + std::string(tail);
    } else {
        result = base + std::string(tail);
    }
    *this = result.c_str();
    return RES_OK;
}

RESULT CResourcePath::Insert(const CResourcePath& prefix) {
    if (prefix.IsEmpty()) {
        return RES_OK;
    }
    if (IsRoot()) {
        *this = prefix;
        return MakeAbsolute();
    }
    const bool ownAbsolute = Type() == ABSOLUTE_PATH;
    CResourcePath result(prefix);
    result.Append(*this);
    if (ownAbsolute && prefix.Type() == RELATIVE_PATH) {
        result = ("." + std::string(result.AsChar())).c_str();
    }
    *this = result;
    return RES_OK;
}

RESULT CResourcePath::Subtract(const CResourcePath& other) {
    const std::string_view part(other.AsChar());
    std::string text(AsChar());
    if (part.empty()) {
        return RES_OK;
    }
    const std::size_t at = text.find(part);
    if (at == std::string::npos) {
        return ERR_NOT_FOUND;
    }
    const std::size_t end = at + part.size();
    const bool betweenDots = at > 0 && text[at - 1] == '.' && end < text.size() && text[end] == '.';
    text.erase(at, part.size() + (betweenDots ? 1 : 0));
    *this = text.c_str();
    return RES_OK;
}

RESULT CResourcePath::StripName() {
    const int dot = ReverseFind('.');
    *this = dot < 0 ? "" : std::string(AsChar(), static_cast<std::size_t>(dot)).c_str();
    return RES_OK;
}

RESULT CResourcePath::StripPath() {
    const int dot = ReverseFind('.');
    if (dot >= 0) {
        *this = std::string(AsChar() + dot + 1).c_str();
    }
    return RES_OK;
}

RESULT CResourcePath::StripBeginning(unsigned count) {
    const bool absolute = Type() == ABSOLUTE_PATH;
    std::string_view rest(AsChar());
    if (absolute) {
        rest.remove_prefix(1);
    }
    for (unsigned i = 0; i < count && !rest.empty(); ++i) {
        const std::size_t dot = rest.find('.');
        rest = dot == std::string_view::npos ? std::string_view() : rest.substr(dot + 1);
    }
    const std::string result = (absolute ? "." : "") + std::string(rest);
    *this = result.c_str();
    return RES_OK;
}

RESULT CResourcePath::MakeAbsolute() {
    if (Type() == RELATIVE_PATH) {
        *this = ("." + std::string(AsChar())).c_str();
    }
    return RES_OK;
}

RESULT CResourcePath::MakeRelative() {
    if (Type() == ABSOLUTE_PATH) {
        *this = std::string(AsChar() + 1).c_str();
    }
    return RES_OK;
}

unsigned CResourcePath::GetLevelsDown() const {
    if (IsRoot()) {
        return 0;
    }
    unsigned dots = 0;
    for (const char* p = AsChar(); *p != '\0'; ++p) {
        dots += *p == '.' ? 1U : 0U;
    }
    return dots;
}

RESULT CResourcePath::GetPathChunk(unsigned index, CText& element, unsigned& position) const {
    const std::string_view text(AsChar());
    std::size_t start = (!text.empty() && text.front() == '.') ? 1 : 0;
    if (start >= text.size()) {
        return ERR_NOT_FOUND;
    }
    for (unsigned i = 0;; ++i) {
        const std::size_t dot = text.find('.', start);
        const std::size_t end = dot == std::string_view::npos ? text.size() : dot;
        if (i == index) {
            element = CText(text.substr(start, end - start));
            position = static_cast<unsigned>(start);
            return RES_OK;
        }
        if (dot == std::string_view::npos) {
            return ERR_NOT_FOUND;
        }
        start = dot + 1;
    }
}

int CResourcePath::CompareStart(const CResourcePath& other) const {
    const std::string_view a(AsChar());
    const std::string_view b(other.AsChar());
    const std::size_t common = std::min(a.size(), b.size());
    const int order = a.substr(0, common).compare(b.substr(0, common));
    return (order > 0) - (order < 0);
}

}  // namespace VEXO

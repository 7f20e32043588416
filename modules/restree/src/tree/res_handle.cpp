// Path resolution, fuzzy child matching and setting a node from text.

#include <vexo/res_handle.h>

#include <vexo/failure_log.h>
#include <vexo/platform/strutil.h>
#include <vexo/platform/textconv.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

using VEXO::CResource;
using VEXO::CResourcePath;
using VEXO::CResourceValue;
using VEXO::RESULT;

constexpr std::size_t kMaxElementChars = 99;
constexpr int kMinFuzzyScore = 75;

std::string NameOf(const CResource& node) {
    CResourcePath name;
    node.GetName(name);
    return name.AsChar();
}

void PrintFuzzyPath(VEXO::CResourceTree& tree, const CResource& node) {
    CResourcePath path;
    if (tree.GetAbsolutePath(&node, path, nullptr) == VEXO::RES_OK) {
        // A tool function: the resolved path goes to standard output by design.
        std::printf("fuzzy: %s\n", path.AsChar());
    }
}

// Numbers read as sscanf's "%u", "%x" and "%d" would (blanks and trailing text allowed), except that one
// beyond 32 bits does not read: sscanf cut it to its low bits, so "4294967298" became 2.
bool ReadUnsigned32(const char* text, int base, unsigned& number) {
    char* end = nullptr;
    const unsigned long long read = std::strtoull(text, &end, base);
    if (end == text || read > std::numeric_limits<unsigned>::max()) {
        return false;
    }
    number = static_cast<unsigned>(read);
    return true;
}

bool ReadInt32(const char* text, int& number) {
    char* end = nullptr;
    const long long read = std::strtoll(text, &end, 10);
    if (end == text || read < std::numeric_limits<int>::min() || read > std::numeric_limits<int>::max()) {
        return false;
    }
    number = static_cast<int>(read);
    return true;
}

RESULT ParseBool(const char* text, CResourceValue& value) {
    for (const char* yes : {"true", "yes", "on"}) {
        if (strcmp_ncase(text, yes) == 0) {
            value = CResourceValue(true, CResourceValue::HINT_NONE);
            return VEXO::RES_OK;
        }
    }
    for (const char* no : {"false", "no", "off"}) {
        if (strcmp_ncase(text, no) == 0) {
            value = CResourceValue(false, CResourceValue::HINT_NONE);
            return VEXO::RES_OK;
        }
    }
    return VEXO::ERR_BAD_DATA;
}

RESULT ParseBytes(const char* text, CResourceValue& value) {
    // Items read as " 0x%x" would, but walked by hand: sscanf measures the rest of its input on every call,
    // which made a long list cost the square of its length.
    std::string bytes;
    const char* at = text;
    for (;;) {
        while (std::isspace(static_cast<unsigned char>(*at)) != 0) {
            ++at;
        }
        if (*at == '\0') {
            break;
        }
        if (at[0] != '0' || at[1] != 'x') {
            return VEXO::ERR_BAD_DATA;
        }
        char* end = nullptr;
        const unsigned long item = std::strtoul(at + 2, &end, 16);
        if (end == at + 2) {
            return VEXO::ERR_BAD_DATA;
        }
        bytes.push_back(static_cast<char>(item & 0xFFU));
        at = end;
    }
    value = CResourceValue(bytes.data(), static_cast<unsigned>(bytes.size()), CResourceValue::COPY_OWN,
                           CResourceValue::HINT_NONE);
    return VEXO::RES_OK;
}

RESULT TextToValue(const char* text, CResourceValue::VALUE_TYPE_T type, CResourceValue& value) {
    switch (type) {
        case CResourceValue::RES_VAL_BOOL:
            return ParseBool(text, value);
        case CResourceValue::RES_VAL_INT32: {
            int number = 0;
            unsigned hex = 0;
            const bool isHex = text[0] == '0' && text[1] == 'x';
            if (isHex ? !ReadUnsigned32(text + 2, 16, hex) : !ReadInt32(text, number)) {
                return VEXO::ERR_BAD_DATA;
            }
            value = CResourceValue(isHex ? static_cast<int>(hex) : number, CResourceValue::HINT_NONE);
            return VEXO::RES_OK;
        }
        case CResourceValue::RES_VAL_DOUBLE: {
            double number = 0.0;
            if (std::sscanf(text, "%lf", &number) != 1) {
                return VEXO::ERR_BAD_DATA;
            }
            value = CResourceValue(number, CResourceValue::HINT_NONE);
            return VEXO::RES_OK;
        }
        case CResourceValue::RES_VAL_ASCII:
            value = CResourceValue(text, CResourceValue::HINT_NONE);
            return VEXO::RES_OK;
        case CResourceValue::RES_VAL_UNICODE: {
            wchar_t* wide = nullptr;
            const RESULT result = ASCIIToUnicode(text, &wide);
            const std::unique_ptr<wchar_t[]> owned(wide);
            if (result != VEXO::RES_OK) {
                return VEXO::ERR_BAD_DATA;
            }
            value = CResourceValue(wide, CResourceValue::HINT_NONE);
            return VEXO::RES_OK;
        }
        case CResourceValue::RES_VAL_TRANSPARENT:
            return ParseBytes(text, value);
        default:
            return VEXO::ERR_BAD_DATA;
    }
}

}  // namespace

extern "C" {

int res_name_score(const char* childName, const char* wantedName) {
    const std::string child = childName != nullptr ? childName : "";
    const std::string wanted = wantedName != nullptr ? wantedName : "";
    if (strcmp_ncase(child.c_str(), wanted.c_str()) == 0) {
        return 95;
    }
    const bool childLonger = child.size() >= wanted.size();
    const std::string& longer = childLonger ? child : wanted;
    const std::string& shorter = childLonger ? wanted : child;
    const std::size_t bigL = longer.size();
    const std::size_t smallL = shorter.size();
    if (bigL == 0) {
        return 0;
    }
    const std::size_t window = bigL / 3 + (bigL - smallL);
    // One flag per position of the longer name and its terminator, and one more for the look-back below.
    std::vector<bool> flags(bigL + 2, false);
    const auto charAt = [](const std::string& text, std::size_t at) {
        return at < text.size() ? text[at] : '\0';
    };
    std::size_t matches = 0;
    std::size_t i = 0;
    std::size_t j = 0;
    while (j <= smallL) {
        const std::size_t distance = i > j ? i - j : j - i;
        if (!flags[i] && charAt(longer, i) == charAt(shorter, j) && distance <= window) {
            ++matches;
            flags[i] = true;
            ++j;
            i = i + 1 > bigL ? 0 : i + 1;
        } else if (flags[i]) {
            if (i < bigL) {
                ++i;
            } else {
                ++j;
            }
        } else if (i < bigL) {
            ++i;
        } else {
            ++j;
            i = 1;
            for (std::size_t k = bigL + 1; k >= 2; --k) {
                if (flags[k]) {
                    i = k;
                    break;
                }
            }
        }
    }
    return static_cast<int>(matches * 100 / bigL);
}

RESULT res_open_best_child(CResource* parent, const CText& name, CResource** node) {
    if (parent == nullptr || node == nullptr) {
        return VEXO::ERR_BAD_POINTER;
    }
    CResource* child = nullptr;
    const RESULT opened = parent->OpenChild(CResource::RES_FIRST_CHILD, &child, nullptr);
    if (opened != VEXO::RES_OK) {
        return opened;
    }
    if (child == nullptr) {
        return VEXO::ERR_BAD_DATA;
    }
    std::string bestName = NameOf(*child);
    int bestScore = 0;
    while (child != nullptr) {
        const std::string childName = NameOf(*child);
        const int score = res_name_score(childName.c_str(), name.AsChar());
        if (score > bestScore) {
            bestScore = score;
            bestName = childName;
        }
        CResource* next = nullptr;
        if (child->Iterate(&next, nullptr) != VEXO::RES_OK) {
            next = nullptr;
        }
        child->Close();
        child = next;
    }
    if (bestScore < kMinFuzzyScore) {
        return VEXO::ERR_BAD_DATA;
    }
    return parent->OpenChild(CResourcePath(bestName.c_str()), node, nullptr);
}

RESULT res_path_parse(VEXO::CResourceTree* tree, const char* path, CResource** node, bool fuzzy) {
    if (tree == nullptr || node == nullptr) {
        return VEXO::ERR_BAD_POINTER;
    }
    if (path == nullptr || *path == '\0') {
        return VEXO::ERR_BAD_DATA;
    }
    const std::string text(path);
    if (text == ".") {
        return tree->OpenResource(CResourcePath("."), node, nullptr);
    }
    CResource* current = nullptr;
    if (const RESULT opened = tree->OpenResource(CResourcePath("."), &current, nullptr);
        opened != VEXO::RES_OK) {
        return opened;
    }
    bool wasFuzzy = false;
    std::size_t at = 0;
    while (at < text.size()) {
        CResource* next = nullptr;
        RESULT result = VEXO::RES_OK;
        if (text.compare(at, 2, "..") == 0) {
            result = current->OpenParent(&next, nullptr);
            at += 2;
        } else {
            if (text[at] == '.') {
                ++at;
                if (at >= text.size()) {
                    break;  // a trailing dot names nothing more
                }
            }
            std::size_t end = text.find('.', at + 1);
            end = end == std::string::npos ? text.size() : end;
            const std::string element = text.substr(at, end - at);
            at = end;
            if (element.size() > kMaxElementChars) {
                current->Close();
                return VEXO_FAIL(VEXO::ERR_BAD_PARAMETER, "path element of %zu characters", element.size());
            }
            unsigned index = 0;
            if (element.size() > 2 && element.compare(0, 2, "##") == 0 &&
                ReadUnsigned32(element.c_str() + 2, 10, index)) {
                result = current->OpenChild(index, &next, nullptr);
            } else {
                result = current->OpenChild(CResourcePath(element.c_str()), &next, nullptr);
            }
            if (result != VEXO::RES_OK && fuzzy &&
                res_open_best_child(current, CText(element.c_str()), &next) == VEXO::RES_OK) {
                result = VEXO::RES_OK;
                wasFuzzy = true;
            }
        }
        current->Close();
        if (result != VEXO::RES_OK) {
            return result;
        }
        current = next;
    }
    *node = current;
    if (wasFuzzy) {
        PrintFuzzyPath(*tree, *current);
    }
    return VEXO::RES_OK;
}

RESULT res_handle_set(CResource* node, const char* text, CResource::RES_WAIT_T wait) {
    if (node == nullptr || text == nullptr) {
        return VEXO::ERR_BAD_POINTER;
    }
    CResourceValue::VALUE_TYPE_T type = CResourceValue::RES_VAL_NONE;
    if (const RESULT result = node->ValueType(type); result != VEXO::RES_OK) {
        return result;
    }
    if (type == 0 || type == 5 || type == 6 || type > 8) {
        return VEXO::ERR_BAD_DATA;
    }
    CResourceValue value;
    if (TextToValue(text, type, value) != VEXO::RES_OK) {
        return VEXO::ERR_BAD_DATA;
    }
    return node->Set(value, wait, 0, nullptr);
}

}  // extern "C"

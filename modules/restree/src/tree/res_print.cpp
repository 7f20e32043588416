// Printing nodes for tools: one formatter for standard output and for malloc'd strings.

#include <vexo/res_handle.h>

#include <vexo/platform/result_text.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

using VEXO::CResource;
using VEXO::CResourcePath;
using VEXO::CResourceValue;
using VEXO::RESULT;

constexpr std::size_t kLongText = 511;
constexpr std::size_t kLongTextKept = 506;
constexpr std::size_t kNameColumns = 16;
constexpr std::size_t kAttributeColumns = 20;
constexpr const char* kDetailIndent = "                 ";  // 17 blanks

std::string Printf(const char* format, ...) __attribute__((format(printf, 1, 2)));

std::string Printf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    const int needed = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string text(needed > 0 ? static_cast<std::size_t>(needed) : 0, '\0');
    if (needed > 0) {
        std::vsnprintf(text.data(), text.size() + 1, format, args);
    }
    va_end(args);
    return text;
}

std::string RightAligned(const std::string& text, std::size_t columns) {
    return text.size() >= columns ? text : std::string(columns - text.size(), ' ') + text;
}

std::string LeftAligned(const std::string& text, std::size_t columns) {
    return text.size() >= columns ? text : text + std::string(columns - text.size(), ' ');
}

struct Entry {
    std::string value;   // V
    std::string marker;  // T
    std::string detail;  // D
    bool hasDetail = false;
};

std::string TextValue(const CResourceValue& value, int format, bool raw) {
    std::string text = value.GetAsAscii(!raw).AsChar();
    if (format >= RES_PRINT_DETAIL) {
        return "\"" + text + "\"";
    }
    if (value.GetLength() >= kLongText) {
        text = text.substr(0, kLongTextKept) + " ...";
    }
    return format == RES_PRINT_NAME_VALUE ? "\"" + text + "\"" : text;
}

std::string HexDetail(const CResourceValue& value) {
    char* bytes = nullptr;
    unsigned size = 0;
    unsigned revision = 0;
    if (value.GetTransparent(&bytes, size, revision, CResourceValue::COPY_REFERENCE) != VEXO::RES_OK) {
        return "size: 0 bytes";
    }
    std::string text = Printf("size: %u bytes, rev: %u\n", size, revision);
    for (unsigned i = 0; i < size; ++i) {
        text += Printf("%02x ", static_cast<unsigned char>(bytes[i]));
        if ((i + 1) % 16 == 0) {
            text += "\n";
        }
    }
    return text;
}

void DescribeValueNode(CResource& node, int format, bool raw, bool copyValue, bool hexDump, Entry& entry) {
    CResourceValue value;
    value.SetCopyType(copyValue ? CResourceValue::COPY_OWN : CResourceValue::COPY_REFERENCE);
    const RESULT result = node.Get(value, nullptr);
    if (result != VEXO::RES_OK) {
        entry.marker = "<?>";
        const char* text = nullptr;
        entry.value =
            res_interpret_errcode(result, &text) == VEXO::RES_OK ? std::string("(") + text + ")" : "(error)";
        return;
    }
    const auto type = value.Type();
    if (type == CResourceValue::RES_VAL_ASCII || type == CResourceValue::RES_VAL_UNICODE) {
        entry.value = TextValue(value, format, raw);
    } else if (type == CResourceValue::RES_VAL_DOUBLE && format >= RES_PRINT_FULL) {
        entry.value = Printf("%lf", value.GetDouble());
    } else {
        entry.value = value.GetAsAscii(!raw).AsChar();
    }
    CText letter;
    value.TypeAsAscii(0, letter);
    entry.marker = std::string("<") + letter.AsChar() + ">";
    if (format < RES_PRINT_DETAIL) {
        return;
    }
    if (type == CResourceValue::RES_VAL_TRANSPARENT) {
        entry.detail = hexDump ? HexDetail(value)
                               : Printf("size: %u bytes, rev: %u", value.GetSize(), value.GetRevision());
        entry.hasDetail = true;
        return;
    }
    CText limits;
    if (value.GetLimitsAsAscii(limits, !raw) == VEXO::RES_OK) {
        entry.detail = limits.AsChar();
        entry.hasDetail = true;
    }
}

Entry Describe(CResource& node, int format, bool raw, bool copyValue, bool hexDump) {
    Entry entry;
    switch (node.Type()) {
        case CResource::RES_VALUE:
            DescribeValueNode(node, format, raw, copyValue, hexDump, entry);
            break;
        case CResource::RES_ENTRY:
            entry.marker = "<e>";
            break;
        case CResource::RES_INDEX:
            entry.marker = "<x>";
            break;
        case CResource::RES_MOUNT: {
            entry.marker = "<m>";
            CResourceValue value;
            if (format >= RES_PRINT_FULL && node.Get(value, nullptr) == VEXO::RES_OK) {
                entry.value = std::string("(") + value.GetAsAscii(false).AsChar() + ")";
            }
            break;
        }
        default:
            entry.marker = "<?>";
            entry.value = "(?)";
            break;
    }
    return entry;
}

std::string AttributeColumn(const CResource& node) {
    const unsigned attributes = node.GetAttr();
    std::string column;
    for (unsigned bit = 0; bit < 12; ++bit) {
        column += (attributes & (1U << bit)) != 0 ? "rwcd"[bit % 4] : '-';
    }
    if (node.IsNotifyParent()) {
        column += "n";
    } else if (node.IsSubscrSupported()) {
        column += std::to_string(node.GetNumSubscr());
    } else {
        column += "-";
    }
    column += node.IsPersistent() ? "p" : "-";
    const bool changedPersistentValue = node.IsPersistent() && node.Type() == CResource::RES_VALUE &&
                                        (attributes & CResource::RES_DEFAULT_HINTED) == 0;
    column += changedPersistentValue ? "*" : " ";
    column += Printf("%u ", static_cast<unsigned>(node.GetOpenCount() - 1));
    return column.substr(0, kAttributeColumns);
}

// The width of the value field after a name longer than the name column by `overrun` characters.
std::size_t ValueWidth(const std::string& value, std::size_t overrun) {
    if (value.size() > 14) {
        return kNameColumns;
    }
    return kNameColumns - std::min(15 - value.size(), overrun);
}

std::string Render(const CResource& node, const std::string& name, const Entry& entry, int format,
                   bool toStdout) {
    std::string out;
    if (format >= RES_PRINT_DETAIL) {
        out += AttributeColumn(node);
        const std::string owner = std::to_string(node.OwnerUID());
        const std::string group = std::to_string(node.OwnerGID());
        if (toStdout) {
            out += LeftAligned(owner, 6) + " " + LeftAligned(group, 6) + " " + RightAligned(entry.marker, 3) +
                   " ";
        } else {
            out +=
                RightAligned(owner, 6) + " " + RightAligned(group, 6) + " " + RightAligned(entry.marker, 3);
        }
    }
    if (format == RES_PRINT_VALUE) {
        out += entry.value;
    } else {
        out += toStdout ? LeftAligned(name, kNameColumns) : RightAligned(name, kNameColumns);
        const std::size_t width =
            name.size() <= kNameColumns ? kNameColumns : ValueWidth(entry.value, name.size() - kNameColumns);
        out += RightAligned(entry.value, width) + (toStdout ? " " : "");
    }
    if (format >= RES_PRINT_DETAIL && entry.hasDetail) {
        out += "\n";
        out += kDetailIndent;
        out += entry.detail;
    }
    out += "\n";
    return out;
}

void WriteStdout(const std::string& text) {
    // These functions exist to show nodes on a console; standard output is their destination.
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

}  // namespace

extern "C" {

RESULT res_print_internal(CResource* node, int format, bool raw, bool copyValue, bool hexDump, bool toStdout,
                          char** text) {
    if (node == nullptr) {
        return VEXO::ERR_BAD_DATA;
    }
    if (!toStdout && text == nullptr) {
        return VEXO::ERR_BAD_POINTER;
    }
    if ((node->GetAttr() & CResource::RES_HIDDEN) != 0) {
        return VEXO::RES_OK;
    }
    CResourcePath name;
    if (const RESULT result = node->GetName(name); result != VEXO::RES_OK) {
        return result;
    }
    const Entry entry = Describe(*node, format, raw, copyValue, hexDump);
    const std::string rendered = Render(*node, name.AsChar(), entry, format, toStdout);
    if (toStdout) {
        WriteStdout(rendered);
        return VEXO::RES_OK;
    }
    auto* copy = static_cast<char*>(std::malloc(rendered.size() + 1));
    if (copy == nullptr) {
        return VEXO::ERR_OUT_OF_MEMORY;
    }
    std::memcpy(copy, rendered.c_str(), rendered.size() + 1);
    *text = copy;
    return VEXO::RES_OK;
}

RESULT res_print(CResource* node, int format, bool raw, bool copyValue, bool hexDump) {
    return res_print_internal(node, format, raw, copyValue, hexDump, true, nullptr);
}

RESULT res_sprint(CResource* node, int format, bool raw, bool copyValue, bool hexDump, char** text) {
    return res_print_internal(node, format, raw, copyValue, hexDump, false, text);
}

RESULT res_handle_get(VEXO::CResourceTree* tree, CResource* node, int format, bool raw, bool recursive,
                      bool copyValue, bool hexDump) {
    if (node == nullptr) {
        return VEXO::ERR_BAD_DATA;
    }
    if (node->Type() == CResource::RES_VALUE) {
        return res_print(node, format, raw, copyValue, hexDump);
    }
    if (format > RES_PRINT_NAME_VALUE || recursive) {
        if (tree == nullptr) {
            return VEXO::ERR_BAD_POINTER;
        }
        CResourcePath path;
        if (const RESULT result = tree->GetAbsolutePath(node, path, nullptr); result != VEXO::RES_OK) {
            return result;
        }
        std::string heading = Printf("%s:", path.AsChar());
        if (node->GetChildCount() != -1) {
            heading += Printf(" (%u)", static_cast<unsigned>(node->GetChildCount()));
        }
        WriteStdout(heading + "\n");
    }
    CResource* child = nullptr;
    if (node->OpenChild(CResource::RES_FIRST_CHILD, &child, nullptr) != VEXO::RES_OK || child == nullptr) {
        return VEXO::RES_OK;
    }
    while (child != nullptr) {
        res_print(child, format, raw, copyValue, hexDump);
        CResource* next = nullptr;
        if (child->Iterate(&next, nullptr) != VEXO::RES_OK) {
            next = nullptr;
        }
        child->Close();
        child = next;
    }
    if (!recursive) {
        return VEXO::RES_OK;
    }
    RESULT last = VEXO::RES_OK;
    if (node->OpenChild(CResource::RES_FIRST_CHILD, &child, nullptr) != VEXO::RES_OK) {
        return last;
    }
    while (child != nullptr) {
        if (child->Type() != CResource::RES_VALUE) {
            WriteStdout("\n");
            last = res_handle_get(tree, child, format, raw, true, copyValue, hexDump);
        }
        CResource* next = nullptr;
        if (child->Iterate(&next, nullptr) != VEXO::RES_OK) {
            next = nullptr;
        }
        child->Close();
        child = next;
    }
    return last;
}

}  // extern "C"

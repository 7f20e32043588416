// The field-descriptor walks of the part base: a record's fields as tree nodes (CreateSubtree), the status
// nodes of a part (CreatePart) and the readable dump of a record (PrintData).

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include <imagefile/system_image/sysimg_instr.h>
#include <imagefile/system_image/system_image_part.h>
#include <vexo/server_resource.h>

using VEXO::CResource;
using VEXO::CResourceValue;
using VEXO::CServerResource;
using VEXO::RESULT;

CSystemImagePart::Printer CSystemImagePart::mDoPrint = PrintToStdout;

namespace {

constexpr unsigned kSubtreeAttributes =
    CResource::RES_READ | CResource::RES_WRITE | CResource::RES_SUBSCR | CResource::RES_NOTIFY_PARENT;

bool IsKnownType(std::uint32_t type) {
    return type >= SI_SCHAR && type <= SI_ASCII_HEX;
}

bool IsPadding(const SI_STRUCT_METADATA_T& entry) {
    return std::strcmp(entry.name, SI_PAD_NAME) == 0;
}

// Bytes an entry moves the running offset on, given the current element size.
unsigned Advance(const SI_STRUCT_METADATA_T& entry, unsigned elementSize) {
    if (entry.count != 0 && !records::SiIsText(entry.type)) {
        return entry.count * elementSize;
    }
    return records::SiIsText(entry.type) ? entry.count : elementSize;
}

CResourceValue::VALUE_TYPE_T TreeValueType(std::uint32_t type) {
    if (records::SiIsText(type)) {
        return CResourceValue::RES_VAL_ASCII;
    }
    return type == SI_FLOAT || type == SI_DOUBLE ? CResourceValue::RES_VAL_DOUBLE
                                                 : CResourceValue::RES_VAL_INT32;
}

unsigned MemberAttributes(std::uint32_t flags) {
    unsigned attributes = CResource::RES_READ;
    if ((flags & SI_FLAG_WRITE) != 0) {
        attributes |= CResource::RES_WRITE;
    }
    if ((flags & SI_FLAG_PERSISTENT) != 0) {
        attributes |= CResource::RES_PERSISTENT | CResource::RES_SYNC;
    } else if ((flags & SI_FLAG_SYNC) != 0) {
        attributes |= CResource::RES_SYNC;
    }
    return attributes;
}

// Values as they travel through "...": small integers widened with their sign, floats as double.
template <typename T>
auto Promoted(T value) {
    if constexpr (std::is_floating_point_v<T>) {
        return static_cast<double>(value);
    } else if constexpr (std::is_signed_v<T>) {
        return static_cast<int>(value);
    } else {
        return static_cast<unsigned>(value);
    }
}

}  // namespace

RESULT CSystemImagePart::CreateSubtree(unsigned offset, LOCK_SYSIMG_T lock, const char* name,
                                       const SI_STRUCT_METADATA_T* table, CServerResource** subtree) {
    if (mPartNode == nullptr) {
        return VEXO::RES_OK;
    }
    auto* node = new CServerResource(name, CResource::RES_ENTRY, kSubtreeAttributes);
    if (const RESULT added = VEXO::AddChildAndOpen(mPartNode, node); added != VEXO::RES_OK) {
        return added;
    }
    unsigned elementSize = 0;
    bool persistent = false;
    RESULT result = VEXO::RES_OK;
    for (const SI_STRUCT_METADATA_T* entry = table; entry->name != nullptr; ++entry) {
        if (IsKnownType(entry->type)) {
            elementSize = records::SiIsText(entry->type)
                              ? 1
                              : static_cast<unsigned>(records::SiElementSize(entry->type));
        }
        persistent = persistent || (entry->flags & SI_FLAG_PERSISTENT) != 0;
        const bool text = records::SiIsText(entry->type);
        CServerResource* field = nullptr;
        if (IsPadding(*entry)) {
            // no node
        } else if (entry->count != 0 && !text) {
            field = new CResSysimgChunkMember(entry->name, entry->count * elementSize, offset, lock,
                                              mPartName, mContainer, mImageType);
        } else if (IsKnownType(entry->type)) {
            const unsigned limit = text && entry->count != 0 ? entry->count - 1 : 0;
            field = new CResSysimgSingleMember(entry->name, TreeValueType(entry->type), limit, entry->type,
                                               MemberAttributes(entry->flags), offset,
                                               (entry->flags & SI_FLAG_WRITE_UNCHANGED) == 0, lock, mPartName,
                                               mContainer, mImageType);
        } else {
            continue;  // an unknown type without a count covers no bytes
        }
        offset += Advance(*entry, elementSize);
        if (field != nullptr) {
            result = VEXO::AddChild(node, field);
            if (result != VEXO::RES_OK) {
                break;
            }
        }
    }
    if (persistent) {
        static const CResource::USER_IDENT_T kServer{};
        node->SetAttr(CResource::RES_PERSISTENT, CResource::RES_NOT_RECURSIVE, CResource::RES_OP_ADD,
                      &kServer);
    }
    if (result != VEXO::RES_OK) {
        node->Close();
        return result;
    }
    *subtree = node;
    return VEXO::RES_OK;
}

RESULT CSystemImagePart::CreatePart(LOCK_NOTIFY_T lockAndNotify, FORCE_COPY_T forceCopy) {
    if (mPartNode == nullptr) {
        return VEXO::RES_OK;
    }
    VEXO::AddChild(mPartNode, new CResSysimgDataBlock("rawData", mPartName, forceCopy, lockAndNotify,
                                                      mContainer, mImageType));
    VEXO::AddChild(mPartNode,
                   new CResSysimgChangeCount("modCount", mPartName, lockAndNotify, mContainer, mImageType));
    VEXO::AddChild(mPartNode,
                   new CResSysimgIsPushed("isPushed", mPartName, lockAndNotify, mContainer, mImageType));
    VEXO::AddChild(mPartNode, new CResSysimgDistrPushed("distrPushed", mPartName, lockAndNotify, mContainer,
                                                        mImageType));
    VEXO::AddChild(mPartNode, new CResSysimgResetPushed("resetPushed", mPartName, lockAndNotify, mContainer,
                                                        mImageType));
    VEXO::AddChild(mPartNode,
                   new CResSysimgIsInserted("isInserted", mPartName, lockAndNotify, mContainer, mImageType));
    VEXO::AddChild(mPartNode, new CResSysimgDistrInserted("distrInserted", mPartName, lockAndNotify,
                                                          mContainer, mImageType));
    return VEXO::RES_OK;
}

template <typename T>
RESULT CSystemImagePart::PrintDataTyped(T /*selector*/, unsigned indent, const char* format,
                                        const char* label, char* field, const SI_STRUCT_METADATA_T& entry,
                                        Printer printer) {
    if (printer == nullptr) {
        printer = mDoPrint;
    }
    const auto element = [field](unsigned index) {
        T value;
        std::memcpy(&value, field + index * sizeof(T), sizeof(T));
        return Promoted(value);
    };
    if (entry.count <= 1) {
        printer(indent, (std::string("%s %s = ") + format).c_str(), label, entry.name, element(0));
        return VEXO::RES_OK;
    }
    printer(indent, "%s %s[%u] = {", label, entry.name, entry.count);
    const std::string middle = std::string(format) + ",";
    for (unsigned i = 0; i + 1 < entry.count; ++i) {
        printer(indent, middle.c_str(), element(i));
    }
    printer(indent, (std::string(format) + "}").c_str(), element(entry.count - 1));
    return VEXO::RES_OK;
}

template RESULT CSystemImagePart::PrintDataTyped(std::int8_t, unsigned, const char*, const char*, char*,
                                                 const SI_STRUCT_METADATA_T&, Printer);
template RESULT CSystemImagePart::PrintDataTyped(std::uint8_t, unsigned, const char*, const char*, char*,
                                                 const SI_STRUCT_METADATA_T&, Printer);
template RESULT CSystemImagePart::PrintDataTyped(std::int16_t, unsigned, const char*, const char*, char*,
                                                 const SI_STRUCT_METADATA_T&, Printer);
template RESULT CSystemImagePart::PrintDataTyped(std::uint16_t, unsigned, const char*, const char*, char*,
                                                 const SI_STRUCT_METADATA_T&, Printer);
template RESULT CSystemImagePart::PrintDataTyped(std::int32_t, unsigned, const char*, const char*, char*,
                                                 const SI_STRUCT_METADATA_T&, Printer);
template RESULT CSystemImagePart::PrintDataTyped(std::uint32_t, unsigned, const char*, const char*, char*,
                                                 const SI_STRUCT_METADATA_T&, Printer);
template RESULT CSystemImagePart::PrintDataTyped(float, unsigned, const char*, const char*, char*,
                                                 const SI_STRUCT_METADATA_T&, Printer);
template RESULT CSystemImagePart::PrintDataTyped(double, unsigned, const char*, const char*, char*,
                                                 const SI_STRUCT_METADATA_T&, Printer);

RESULT CSystemImagePart::PrintData(unsigned indent, char* record, const SI_STRUCT_METADATA_T* table,
                                   Printer printer) {
    if (printer == nullptr) {
        printer = mDoPrint;
    }
    unsigned offset = 0;
    unsigned elementSize = 0;
    for (const SI_STRUCT_METADATA_T* entry = table; entry->name != nullptr; ++entry) {
        if (records::SiIsText(entry->type)) {
            elementSize = entry->count;
        } else if (IsKnownType(entry->type)) {
            elementSize = static_cast<unsigned>(records::SiElementSize(entry->type));
        }
        char* field = record + offset;
        switch (entry->type) {
            case SI_SCHAR:
                PrintDataTyped(std::int8_t{}, indent, "%i", "SCHAR", field, *entry, printer);
                break;
            case SI_UCHAR:
                PrintDataTyped(std::uint8_t{}, indent, "%u", "UCHAR", field, *entry, printer);
                break;
            case SI_SLONG:
                PrintDataTyped(std::int32_t{}, indent, "%i", "SLONG", field, *entry, printer);
                break;
            case SI_ULONG:
                PrintDataTyped(std::uint32_t{}, indent, "%u", "ULONG", field, *entry, printer);
                break;
            case SI_USHORT:
                PrintDataTyped(std::uint16_t{}, indent, "%u", "USHORT", field, *entry, printer);
                break;
            case SI_SSHORT:
                PrintDataTyped(std::int16_t{}, indent, "%i", "SSHORT", field, *entry, printer);
                break;
            case SI_FLOAT:
                PrintDataTyped(float{}, indent, "%f", "float", field, *entry, printer);
                break;
            case SI_DOUBLE:
                PrintDataTyped(double{}, indent, "%f", "double", field, *entry, printer);
                break;
            case SI_ASCII:
            case SI_ASCII_HEX: {
                // A text that fills its field without a terminator is printed up to the field's end.
                const std::string text(field, strnlen(field, entry->count));
                printer(indent, "%s %s = %s", "ascii", entry->name, text.c_str());
                break;
            }
            default:
                break;
        }
        offset += Advance(*entry, elementSize);
    }
    return VEXO::RES_OK;
}

// The dump's default destination: a console helper, so it writes to standard output by design.
void PrintToStdout(unsigned indent, const char* format, ...) {
    const std::string line = std::string(indent, '\t') + format + "\n";
    va_list arguments;
    va_start(arguments, format);
    std::vprintf(line.c_str(), arguments);
    va_end(arguments);
}

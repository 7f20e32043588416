#pragma once
// Field descriptors: one static table per packed record names its fields in storage order with type and
// count. The tables drive the tree nodes, the dumps and the byte-order swap of a record; offsets are not
// stored but follow from the sizes of the entries before.

#include <cstddef>
#include <cstdint>

struct SI_STRUCT_METADATA_T {
    const char* name;     // node name; "***PAD***" marks padding, null ends the table
    std::uint32_t type;   // SI_TYPE_* code
    std::uint32_t flags;  // SI_FLAG_* bits
    std::uint32_t count;  // 0 a single value; else array elements, or bytes of a text
};

// Element type codes.
inline constexpr std::uint32_t SI_TYPE_NONE = 0;
inline constexpr std::uint32_t SI_SCHAR = 1;
inline constexpr std::uint32_t SI_UCHAR = 2;
inline constexpr std::uint32_t SI_SLONG = 3;
inline constexpr std::uint32_t SI_ULONG = 4;
inline constexpr std::uint32_t SI_USHORT = 5;
inline constexpr std::uint32_t SI_SSHORT = 6;
inline constexpr std::uint32_t SI_FLOAT = 7;
inline constexpr std::uint32_t SI_DOUBLE = 8;
inline constexpr std::uint32_t SI_ASCII = 9;
inline constexpr std::uint32_t SI_ASCII_HEX = 10;

// Node behaviour bits.
inline constexpr std::uint32_t SI_FLAG_READ_ONLY = 0x1;
inline constexpr std::uint32_t SI_FLAG_WRITE = 0x2;
inline constexpr std::uint32_t SI_FLAG_PERSISTENT = 0x4;
inline constexpr std::uint32_t SI_FLAG_WRITE_UNCHANGED = 0x8;
inline constexpr std::uint32_t SI_FLAG_SYNC = 0x10;
// The combinations the record tables use besides the single bits.
inline constexpr std::uint32_t SI_FLAG_WRITE_PERSISTENT = SI_FLAG_WRITE | SI_FLAG_PERSISTENT;
inline constexpr std::uint32_t SI_FLAG_WRITE_ALWAYS = SI_FLAG_WRITE | SI_FLAG_WRITE_UNCHANGED;
inline constexpr std::uint32_t SI_FLAG_WRITE_SYNC = SI_FLAG_WRITE | SI_FLAG_SYNC;

inline constexpr const char* SI_PAD_NAME = "***PAD***";

namespace records {

// Bytes of one element of a numeric type; 0 for the text codes, type 0 and unknown codes.
constexpr std::size_t SiElementSize(std::uint32_t type) {
    switch (type) {
        case SI_SCHAR:
        case SI_UCHAR:
            return 1;
        case SI_USHORT:
        case SI_SSHORT:
            return 2;
        case SI_SLONG:
        case SI_ULONG:
        case SI_FLOAT:
            return 4;
        case SI_DOUBLE:
            return 8;
        default:
            return 0;
    }
}

constexpr bool SiIsText(std::uint32_t type) {
    return type == SI_ASCII || type == SI_ASCII_HEX;
}

// Bytes one entry covers: count elements (count 0 is one), count bytes for text, 0 for other codes.
constexpr std::size_t SiEntrySize(const SI_STRUCT_METADATA_T& entry) {
    if (SiIsText(entry.type)) {
        return entry.count;
    }
    return SiElementSize(entry.type) * (entry.count == 0 ? 1 : entry.count);
}

// Bytes the whole table describes.
constexpr std::size_t SiDescribedSize(const SI_STRUCT_METADATA_T* table) {
    std::size_t size = 0;
    for (; table->name != nullptr; ++table) {
        size += SiEntrySize(*table);
    }
    return size;
}

constexpr bool SiSameName(const char* a, const char* b) {
    for (; *a != '\0' && *a == *b; ++a, ++b) {
    }
    return *a == *b;
}

// Offset of the named field, or SIZE_MAX when the table has no such field.
constexpr std::size_t SiFieldOffset(const SI_STRUCT_METADATA_T* table, const char* name) {
    std::size_t offset = 0;
    for (; table->name != nullptr; ++table) {
        if (SiSameName(table->name, name)) {
            return offset;
        }
        offset += SiEntrySize(*table);
    }
    return SIZE_MAX;
}

// Entries before the end entry.
constexpr std::size_t SiEntryCount(const SI_STRUCT_METADATA_T* table) {
    std::size_t count = 0;
    for (; table[count].name != nullptr; ++count) {
    }
    return count;
}

}  // namespace records

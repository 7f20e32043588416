#include "qvz_stream_io.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <istream>
#include <new>

namespace VEXO::qvzio {

RESULT StreamLength(std::istream& in, std::uint64_t& length) {
    in.clear();
    in.seekg(0, std::ios::end);
    const std::streampos end = in.fail() ? std::streampos(-1) : in.tellg();
    if (end < 0) {
        in.clear();
        return ERR_CANT_READ_FILE;
    }
    length = static_cast<std::uint64_t>(end);
    return RES_OK;
}

RESULT SeekTo(std::istream& in, std::uint64_t position) {
    in.clear();
    in.seekg(static_cast<std::streamoff>(position), std::ios::beg);
    return in.fail() ? ERR_CANT_READ_FILE : RES_OK;
}

RESULT ReadExact(std::istream& in, void* target, std::uint64_t count) {
    in.read(static_cast<char*>(target), static_cast<std::streamsize>(count));
    return static_cast<std::uint64_t>(in.gcount()) == count ? RES_OK : ERR_FILE_TRUNCATED;
}

RESULT ReadHeaderAt(std::istream& in, std::uint64_t length, std::uint64_t start, const char (&magic)[4],
                    tagVEXOFILEHEAD& header, bool& swapped, bool alwaysSwapped) {
    if (start > length) {
        return ERR_CANT_READ_FILE;
    }
    unsigned char raw[QVZ_HEADER_SIZE];
    if (start + QVZ_HEADER_SIZE > length) {
        return ERR_FILE_TRUNCATED;
    }
    RESULT result = SeekTo(in, start);
    if (result == RES_OK) {
        result = ReadExact(in, raw, sizeof raw);
    }
    if (result != RES_OK) {
        return result;
    }
    if (!HasMagic(raw, magic)) {
        return ERR_BAD_HEADER;
    }
    std::uint16_t indicator = 0;
    std::memcpy(&indicator, raw + offsetof(tagVEXOFILEHEAD, swapIndicator), sizeof indicator);
    swapped = alwaysSwapped || indicator != QVZ_SWAP_LITTLE_ENDIAN;
    HeaderToHost(raw, header, swapped);
    if (swapped) {
        header.swapIndicator = 0;
    }
    return RES_OK;
}

RESULT ReadIndexAt(std::istream& in, std::uint64_t length, std::uint64_t start, const tagVEXOFILEHEAD& header,
                   bool swapped, std::vector<tagVEXOFILEINDEX>& index) {
    index.clear();
    const std::uint64_t position = start + header.indexOffset;
    if (position > length) {
        return ERR_CANT_READ_FILE;
    }
    const std::uint64_t bytes = std::uint64_t{header.indexEntries} * QVZ_INDEX_ENTRY_SIZE;
    if (position + bytes > length) {
        return ERR_FILE_TRUNCATED;
    }
    index.resize(header.indexEntries);
    RESULT result = SeekTo(in, position);
    if (result == RES_OK) {
        result = ReadExact(in, index.data(), bytes);
    }
    if (result != RES_OK) {
        index.clear();
        return result;
    }
    if (swapped) {
        for (tagVEXOFILEINDEX& entry : index) {
            DoEndian(ppIndexEndian, &entry, sizeof entry);
        }
    }
    return RES_OK;
}

std::uint64_t FurthestBlockEnd(std::uint64_t start, const tagVEXOFILEHEAD& header,
                               const std::vector<tagVEXOFILEINDEX>& index) {
    std::uint64_t end =
        start + std::max<std::uint64_t>(QVZ_HEADER_SIZE,
                                        std::uint64_t{header.indexOffset} +
                                            std::uint64_t{header.indexEntries} * QVZ_INDEX_ENTRY_SIZE);
    for (const tagVEXOFILEINDEX& entry : index) {
        if (entry.mainTag == 0) {
            break;
        }
        end = std::max(end, start + entry.dataOffset + entry.dataSize);
    }
    return end;
}

tagVEXOFILEINDEX& PlaceEntry(std::vector<tagVEXOFILEINDEX>& index, tagVEXOFILEHEAD& header,
                             std::uint32_t size) {
    std::uint64_t offset = QVZ_INDEX_OFFSET + std::uint64_t{index.size()} * QVZ_INDEX_ENTRY_SIZE;
    std::size_t slot = 0;
    for (; slot < index.size() && index[slot].mainTag != 0; ++slot) {
        offset += AlignQvz(index[slot].dataSize);
    }
    if (slot == index.size()) {
        for (tagVEXOFILEINDEX& entry : index) {
            entry.dataOffset += QVZ_INDEX_GROWTH * QVZ_INDEX_ENTRY_SIZE;
        }
        index.resize(index.size() + QVZ_INDEX_GROWTH, tagVEXOFILEINDEX{});
        offset += QVZ_INDEX_GROWTH * QVZ_INDEX_ENTRY_SIZE;
    }
    header.indexEntries = static_cast<std::uint32_t>(index.size());
    tagVEXOFILEINDEX& entry = index[slot];
    entry.dataOffset = static_cast<std::uint32_t>(offset);  // layouts beyond 4 GiB are refused by the writer
    entry.dataSize = size;
    return entry;
}

tagVEXOFILEHEAD NewHeader(std::uint32_t formatId, std::uint32_t version,
                          std::vector<tagVEXOFILEINDEX>& index) {
    tagVEXOFILEHEAD header{};
    header.formatId = formatId;
    header.version = version;
    header.indexOffset = QVZ_INDEX_OFFSET;
    header.indexEntries = QVZ_INITIAL_INDEX_ENTRIES;
    header.nextIndexId = 2;
    index.assign(QVZ_INITIAL_INDEX_ENTRIES, tagVEXOFILEINDEX{});
    return header;
}

RESULT AddTagListPart(CImageBuffer& buffer, CImageBuffer::PART_TYPE_T type,
                      const std::vector<std::uint16_t>& tags) {
    const std::size_t bytes = tags.size() * sizeof(std::uint16_t);
    auto* list = new char[tags.empty() ? 1 : bytes];
    if (!tags.empty()) {
        std::memcpy(list, tags.data(), bytes);
    }
    return buffer.AddPart(type, list, static_cast<unsigned>(bytes), 0, CResourceValue::COPY_TAKE_OVER);
}

}  // namespace VEXO::qvzio

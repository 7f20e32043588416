// Splitting a measurement results block into its entries, every placing field checked before use.

#include <imagefile/measurement/measure_result_block.h>

#include <algorithm>
#include <bit>
#include <cstring>

namespace mresult {

namespace {

// Data sizes by function type 0 to 9.
constexpr unsigned kDataSize[] = {0, kSpotDataSize, kAreaDataSize, kAreaDataSize, kAreaDataSize, 0, 24, 0,
                                  8, kAreaDataSize};

std::uint16_t Swapped(std::uint16_t value) {
    return __builtin_bswap16(value);
}
std::uint32_t Swapped(std::uint32_t value) {
    return __builtin_bswap32(value);
}

}  // namespace

unsigned ResultDataSize(unsigned type) {
    return type < std::size(kDataSize) ? kDataSize[type] : 0;
}

std::uint16_t FieldReader::U16(unsigned offset) const {
    std::uint16_t value = 0;
    if (offset > mBytes.size() || mBytes.size() - offset < sizeof value) {
        return 0;
    }
    std::memcpy(&value, mBytes.data() + offset, sizeof value);
    return mSwapped ? Swapped(value) : value;
}

std::uint32_t FieldReader::U32(unsigned offset) const {
    std::uint32_t value = 0;
    if (offset > mBytes.size() || mBytes.size() - offset < sizeof value) {
        return 0;
    }
    std::memcpy(&value, mBytes.data() + offset, sizeof value);
    return mSwapped ? Swapped(value) : value;
}

float FieldReader::F32(unsigned offset) const {
    return std::bit_cast<float>(U32(offset));
}

VEXO::RESULT SplitResultBlock(std::span<const std::uint8_t> block, SplitBlock& out) {
    if (block.size() < kHeaderSize) {
        return VEXO::ERR_BAD_DATA;
    }
    const std::uint16_t mark = FieldReader(block, false).U16(kHdrMark);
    if (mark != kByteOrderMark && mark != kByteOrderMarkSwapped) {
        return VEXO::ERR_BAD_DATA;
    }
    const bool swapped = mark == kByteOrderMarkSwapped;
    const FieldReader header(block, swapped);
    const unsigned entryHeaderSize = header.U16(kHdrEntryHeaderSize);
    if (header.U16(kHdrSize) != kHeaderSize || entryHeaderSize < kMinEntryHeaderSize ||
        entryHeaderSize > kEntryHeaderSize) {
        return VEXO::ERR_BAD_DATA;
    }
    SplitBlock split{swapped, {}};
    // Every entry is at least a header long, so the walk ends within size / kMinEntryHeaderSize steps.
    std::size_t at = kHeaderSize;
    while (at < block.size()) {
        const std::span<const std::uint8_t> rest = block.subspan(at);
        if (rest.size() < entryHeaderSize) {
            return VEXO::ERR_BAD_DATA;
        }
        const FieldReader fields(rest.first(entryHeaderSize), swapped);
        const unsigned entrySize = fields.U16(kEntSize);
        const unsigned dataSize = fields.U16(kEntDataSize);
        // The last entry (size 0) may be followed by padding up to the block's end.
        const std::size_t extent = entrySize != 0 ? entrySize : rest.size();
        if (extent > rest.size() || extent < entryHeaderSize || extent - entryHeaderSize < dataSize) {
            return VEXO::ERR_BAD_DATA;
        }
        Entry entry;
        entry.revision = fields.U16(kEntRevision);
        entry.type = fields.U16(kEntType);
        entry.id = fields.U16(kEntId);
        entry.ownerType = fields.U16(kEntOwnerType);
        entry.ownerId = fields.U16(kEntOwnerId);
        entry.dataLength = std::min(dataSize, kMaxEntryData);
        std::memcpy(entry.data.data(), rest.data() + entryHeaderSize, entry.dataLength);
        split.entries.push_back(entry);
        if (entrySize == 0) {
            break;
        }
        at += entrySize;
    }
    out = std::move(split);
    return VEXO::RES_OK;
}

}  // namespace mresult

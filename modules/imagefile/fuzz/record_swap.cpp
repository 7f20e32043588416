// Record byte-order detection and swapping over blocks of any length: the first byte picks the record
// kind, the rest is the stored block. Detection and swapping never leave the block, and swapping twice
// gives the block back.

#include <imagefile/records/basic_image_data.h>
#include <imagefile/records/byte_order.h>
#include <imagefile/records/endian_swap_struct.h>
#include <imagefile/records/fusion_data.h>
#include <imagefile/records/gps_data.h>
#include <imagefile/records/palette_data.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

namespace {

bool IsOtherOrder(unsigned kind, const unsigned char* block, std::size_t size) {
    switch (kind) {
        case 0:
            return records::BasicImageDataIsOtherOrder(block, size);
        case 1:
            return records::RecordMarkerIsOtherOrder(block, size, records::kFusionDataSwapPatternOffset);
        case 2:
            return records::RecordMarkerIsOtherOrder(block, size, records::kPaletteDataSwapPatternOffset);
        default:
            return records::RecordMarkerIsOtherOrder(block, size, records::kGpsDataSwapPatternOffset);
    }
}

// Swaps what the tables cover within the bytes there.
void Swap(unsigned kind, unsigned char* block, std::size_t size) {
    switch (kind) {
        case 0:
            for (const auto& sub : records::kBasicImageDataSubRecords) {
                if (sub.offset < size) {
                    EndianSwapStruct(block + sub.offset, std::min(sub.size, size - sub.offset), sub.table);
                }
            }
            break;
        case 1:
            EndianSwapStruct(block, size, records::kMetaFusionData);
            break;
        case 2:
            EndianSwapStruct(block, size, records::kMetaPaletteData);
            break;
        default:
            EndianSwapStruct(block, size, records::kMetaGpsData);
            break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const unsigned kind = data[0] % 4u;
    const std::size_t blockSize = size - 1;
    // Exactly the stored bytes on the heap, so that a read past them is caught.
    auto block = std::make_unique<unsigned char[]>(blockSize);
    std::memcpy(block.get(), data + 1, blockSize);
    static_cast<void>(IsOtherOrder(kind, block.get(), blockSize));
    Swap(kind, block.get(), blockSize);
    Swap(kind, block.get(), blockSize);
    if (std::memcmp(block.get(), data + 1, blockSize) != 0) {
        __builtin_trap();
    }
    return 0;
}

#include <imagefile/records/endian_swap_struct.h>

#include <morva/endian.h>

void SwapShort(unsigned char* p) {
    morva::filesystem::swapEndianInPlace(p, 2);
}

void SwapLong(unsigned char* p) {
    morva::filesystem::swapEndianInPlace(p, 4);
}

int EndianSwapStruct(unsigned char* buffer, unsigned long length, const SI_STRUCT_METADATA_T* table) {
    unsigned long offset = 0;
    for (; table->name != nullptr; ++table) {
        if (offset >= length) {
            return ENDIAN_SWAP_SHORT_BUFFER;
        }
        const unsigned long elementSize = records::SiElementSize(table->type);
        if (records::SiIsText(table->type) || elementSize == 1) {
            offset += records::SiEntrySize(*table);  // bytes and text keep their order
            continue;
        }
        if (elementSize == 0) {
            continue;
        }
        const unsigned long elements = table->count == 0 ? 1 : table->count;
        for (unsigned long i = 0; i < elements; ++i) {
            // An element reaching past the buffer is never touched: outside bytes are not ours to read.
            if (elementSize > length - offset) {
                return ENDIAN_SWAP_SHORT_BUFFER;
            }
            morva::filesystem::swapEndianInPlace(buffer + offset, elementSize);
            offset += elementSize;
        }
    }
    return 0;
}

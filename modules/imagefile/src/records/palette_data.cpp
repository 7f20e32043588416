#include <imagefile/records/palette_data.h>

#include <imagefile/records/endian_swap_struct.h>

namespace records {

void SwapPaletteData(PALETTE_DATA_T& record) {
    EndianSwapStruct(reinterpret_cast<unsigned char*>(&record), sizeof record, kMetaPaletteData);
}

}  // namespace records

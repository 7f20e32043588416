#include <imagefile/records/fusion_data.h>

#include <imagefile/records/endian_swap_struct.h>

namespace records {

void SwapFusionData(FUSION_DATA_T& record) {
    EndianSwapStruct(reinterpret_cast<unsigned char*>(&record), sizeof record, kMetaFusionData);
}

}  // namespace records

#include <imagefile/records/gps_data.h>

#include <imagefile/records/endian_swap_struct.h>

namespace records {

void SwapGpsData(GPS_DATA_T& record) {
    EndianSwapStruct(reinterpret_cast<unsigned char*>(&record), sizeof record, kMetaGpsData);
}

}  // namespace records

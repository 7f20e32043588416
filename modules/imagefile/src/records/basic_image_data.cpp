#include <imagefile/records/basic_image_data.h>

#include <imagefile/records/endian_swap_struct.h>

namespace records {

void SwapBasicImageData(BASIC_IMAGE_DATA_T& record) {
    auto* bytes = reinterpret_cast<unsigned char*>(&record);
    for (const auto& subRecord : kBasicImageDataSubRecords) {
        EndianSwapStruct(bytes + subRecord.offset, subRecord.size, subRecord.table);
    }
}

}  // namespace records

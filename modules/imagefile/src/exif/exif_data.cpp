#include <imagefile/exif_data.h>

namespace VEXO {

_exif_data_t MakeEmptyExifData() noexcept {
    _exif_data_t record{};
    record.stitchSeqID = -1;
    return record;
}

}  // namespace VEXO

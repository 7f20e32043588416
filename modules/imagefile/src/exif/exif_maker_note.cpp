// The maker's maker note: radiometric values, identifiers, the measurement block, stitching and zoom data.

#include <imagefile/exif_writer.h>

#include "exif_tags.h"
#include "tiff_builder.h"

namespace VEXO {

unsigned long EmitMakerNote(std::vector<std::uint8_t>& tiff, const _exif_data_t& record,
                            unsigned long position) {
    using namespace exif;
    IfdList list;
    AddExifTags(list, ExifIfd::makerNote, EXIF_TAG_SOURCE_T{record});
    TiffBuffer buffer(tiff);
    const IfdLayout layout = WriteIfd(buffer, static_cast<std::uint32_t>(position), list);
    return layout.end - position;
}

}  // namespace VEXO

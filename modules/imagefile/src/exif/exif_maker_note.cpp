// The maker's maker note: radiometric values, identifiers, the measurement block, stitching and zoom data.

#include <imagefile/exif_writer.h>

#include <algorithm>
#include <cstring>

#include "tiff_builder.h"

namespace VEXO {

namespace {

using namespace exif;

bool IsFullIdentifier(const char (&text)[33]) {
    return strnlen(text, sizeof(text)) == 32;
}

void AddIfSet(IfdList& list, std::uint16_t tag, std::int32_t value, std::uint32_t denominator) {
    if (value != 0) {
        list.Rational(tag, static_cast<std::uint32_t>(value), denominator);
    }
}

}  // namespace

unsigned long EmitMakerNote(std::vector<std::uint8_t>& tiff, const _exif_data_t& record,
                            unsigned long position) {
    IfdList list;
    AddIfSet(list, 0x0001, record.imgHighT, 1);
    AddIfSet(list, 0x0002, record.imgLowT, 1);
    AddIfSet(list, 0x0003, record.emissivity, 100);
    AddIfSet(list, 0x0004, record.hFoVTenths, 1);
    AddIfSet(list, 0x0005, record.tMax, 1);
    AddIfSet(list, 0x0006, record.tMin, 1);
    if (IsFullIdentifier(record.groupID)) {
        list.FixedText(0x0007, record.groupID, sizeof(record.groupID), sizeof(record.groupID));
    }
    if (IsFullIdentifier(record.siteID)) {
        list.FixedText(0x0008, record.siteID, sizeof(record.siteID), sizeof(record.siteID));
    }
    const auto makerBytes =
        static_cast<std::uint32_t>(std::min<std::size_t>(record.makerDataSize, sizeof(record.makerData)));
    if (makerBytes != 0) {
        list.Raw(0x0009, TIFF_UNDEFINED, record.makerData, makerBytes);
    }
    if (record.radiometricKind != 0) {
        list.Long(0x000A, TIFF_LONG, record.radiometricKind);
    }
    if (record.stitchSeqID >= 0) {
        list.Long(0x000B, TIFF_LONG, static_cast<std::uint32_t>(record.stitchX));
        list.Long(0x000C, TIFF_LONG, static_cast<std::uint32_t>(record.stitchY));
        list.Long(0x000D, TIFF_LONG, static_cast<std::uint32_t>(record.stitchSeqID));
        list.Long(0x000E, TIFF_LONG, record.stitchLast);
    }
    if (record.zoom != 0) {
        list.Rational(0x000F, record.zoom, 1000);
        list.Long(0x0010, TIFF_SLONG, static_cast<std::uint32_t>(record.zoomPanX));
        list.Long(0x0011, TIFF_SLONG, static_cast<std::uint32_t>(record.zoomPanY));
        list.Long(0x0012, TIFF_SLONG, record.zoomActive);
        list.Rational(0x0013, static_cast<std::uint32_t>(record.zoomRotate), 1000);
    }
    if (record.orientation != 0) {
        list.Short(0x0112, record.orientation);
    }
    TiffBuffer buffer(tiff);
    const IfdLayout layout = WriteIfd(buffer, static_cast<std::uint32_t>(position), list);
    return layout.end - position;
}

}  // namespace VEXO

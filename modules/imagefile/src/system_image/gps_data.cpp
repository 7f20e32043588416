// The GPS part. A record of the other byte order is known by its swap pattern read as 0x3500; a zero pattern
// reads the same either way and counts as host order, so a record is never swapped twice.

#include <imagefile/system_image/gps_data.h>

#include <cstring>

#include <imagefile/exif_data.h>
#include <imagefile/system_image/basic_image_data.h>
#include <imagefile/system_image/jpeg_meta_data.h>
#include <imagefile/system_image/system_image.h>

#include "exif_record.h"
#include "fixed_text.h"

using VEXO::CResourceValue;
using VEXO::RESULT;

namespace {

constexpr std::uint16_t kSwapPattern = 0x0035;
constexpr std::uint16_t kSwappedPattern = 0x3500;

// The compass heading of the image information; -1 without one.
int BasicCompass(const CSystemImage* image) {
    const CBasicImageData* basic = image != nullptr ? image->GetBasicImageData() : nullptr;
    return basic != nullptr ? basic->GetImageInfo()->compassDeg : -1;
}

int JpegMetaCompass(const CSystemImage* image) {
    const auto* meta = image != nullptr
                           ? dynamic_cast<const CJPEGMetaData*>(image->GetPart(SYSIMG_JPEG_META_DATA))
                           : nullptr;
    return meta != nullptr ? meta->GetJpegMetaData()->compassDeg : -1;
}

template <std::size_t N, std::size_t M>
void CopyText(char (&to)[N], const char (&from)[M]) {
    static_assert(N == M);
    std::memcpy(to, from, N);
}

}  // namespace

void CGpsData::MakeInvalid() {
    mRecord = {};
    mRecord.latitude = -1.0;
    mRecord.longitude = -1.0;
    mRecord.altitude = -1.0f;
    mRecord.DOP = -1.0f;
    mRecord.speed = -1.0f;
    mRecord.track = -1.0f;
    mRecord.imgDirection = -1.0f;
    sysimg::SetFixedText(mRecord.mapDatum, "WGS84");
    mRecord.destLatitude = -1.0;
    mRecord.destLongitude = -1.0;
    mRecord.destBearing = -1.0f;
    mRecord.destDistance = -1.0f;
    mRecord.swapPattern = kSwapPattern;
}

RESULT CGpsData::Init(SYSIMG_PART_NAME_T part, VEXO::CServerResource* node, unsigned queueId,
                      const SYSIMG_FRAMEBUF_T& frameBuffer, CSystemImage* image,
                      CSystemImageContainer* container, SYSIMG_TYPE_T imageType) {
    CSystemImagePart::Init(part, node, queueId, frameBuffer, image, container, imageType);
    MakeInvalid();
    Updated(nullptr);
    const RESULT created = CreatePart(LOCK_NOTIFY_LOCK, FORCE_COPY_NO);
    VEXO::CloseServerResource(mSubtree);
    return created | CreateSubtree(0, LOCK_SYSIMG_LOCK, "gpsData", records::kMetaGpsData, &mSubtree);
}

RESULT CGpsData::Unload() {
    CSystemImagePart::Unload();
    VEXO::CloseServerResource(mSubtree);
    return VEXO::RES_OK;
}

RESULT CGpsData::InsertDataBlock(CResourceValue& value, LOCK_NOTIFY_T /*lockAndNotify*/) {
    RESULT result = VEXO::RES_OK;
    const char* bytes =
        RecordBytes(value, records::kRecordRevisionFirst, records::kRecordRevisionLast, result);
    if (bytes == nullptr) {
        return result;
    }
    std::memcpy(&mRecord, bytes, sizeof mRecord);
    if (mRecord.swapPattern == kSwappedPattern) {
        records::SwapGpsData(mRecord);
    }
    if (mTraceConversions) {
        PrintData(0, nullptr);
    }
    UpdateInsertCount();
    Updated(nullptr);
    return VEXO::RES_OK;
}

RESULT CGpsData::ExtractDataBlock(CResourceValue& value, unsigned /*version*/, EXTRACT_STATE_T /*state*/) {
    const int heading = BasicCompass(GetSystemImage());
    if (heading < 0) {
        mRecord.imgDirectionRef[0] = 0;
        mRecord.imgDirection = -1.0f;
    } else {
        mRecord.imgDirectionRef[0] = 'M';
        mRecord.imgDirectionRef[1] = 0;
        mRecord.imgDirection = static_cast<float>(heading);
    }
    return PutRecord(value, records::kGpsDataRevision);
}

RESULT CGpsData::GenerateEXIF(_exif_data_t& exif, EXTRACT_TYPE_T type, EXTRACT_STATE_T /*state*/) {
    _exif_gps_t& gps = exif.gps;
    gps.gpsValid = static_cast<std::int32_t>(mRecord.dataValid);
    CopyText(gps.latitudeRef, mRecord.latitudeRef);
    CopyText(gps.longitudeRef, mRecord.longitudeRef);
    gps.altitudeRef = mRecord.altitudeRef;
    gps.latitude = mRecord.latitude;
    gps.longitude = mRecord.longitude;
    gps.altitude = mRecord.altitude;
    gps.gpsTime = mRecord.timeStamp;
    CopyText(gps.satellites, mRecord.satellites);
    CopyText(gps.gpsStatus, mRecord.status);
    gps.dop = mRecord.DOP;
    CopyText(gps.mapDatum, mRecord.mapDatum);
    CopyText(gps.dateStamp, mRecord.datumStamp);

    int heading = -1;
    if (type == EXTRACT_EXIF_VISUAL) {
        heading = JpegMetaCompass(GetSystemImage());
    } else if (type == EXTRACT_EXIF_RADIOMETRIC) {
        heading = BasicCompass(GetSystemImage());
    }
    gps.imgDirectionRef = heading >= 0 ? 'M' : 0;
    gps.imgDirection = heading >= 0 ? static_cast<double>(heading) : -1.0;
    return VEXO::RES_OK;
}

RESULT CGpsData::InsertEXIF(CResourceValue& value) {
    if (GetContainer() == nullptr) {
        return VEXO::RES_OK;
    }
    _exif_data_t exif;
    if (const RESULT result = sysimg::ExifRecordOf(value, exif); result != VEXO::RES_OK) {
        return result;
    }
    if (mRecord.dataValid != 0) {
        return VEXO::RES_OK;
    }
    const _exif_gps_t& gps = exif.gps;
    mRecord.dataValid = static_cast<std::uint32_t>(gps.gpsValid);
    CopyText(mRecord.latitudeRef, gps.latitudeRef);
    CopyText(mRecord.longitudeRef, gps.longitudeRef);
    mRecord.altitudeRef = gps.altitudeRef;
    mRecord.latitude = gps.latitude;
    mRecord.longitude = gps.longitude;
    mRecord.altitude = gps.altitude;
    mRecord.timeStamp = gps.gpsTime;
    CopyText(mRecord.satellites, gps.satellites);
    CopyText(mRecord.status, gps.gpsStatus);
    mRecord.DOP = gps.dop;
    CopyText(mRecord.mapDatum, gps.mapDatum);
    CopyText(mRecord.datumStamp, gps.dateStamp);
    Updated(nullptr);
    return VEXO::RES_OK;
}

RESULT CGpsData::SetInvalid() {
    MakeInvalid();
    Updated(nullptr);
    return VEXO::RES_OK;
}

RESULT CGpsData::PrintData(unsigned indent, Printer printer) {
    Printer print = printer != nullptr ? printer : mDoPrint;
    print(indent, "GPS_DATA_T {");
    const RESULT result = CSystemImagePart::PrintData(indent + 1, reinterpret_cast<char*>(&mRecord),
                                                      records::kMetaGpsData, print);
    print(indent, "};");
    return result;
}

void CGpsData::GenerateTestData() {
    mRecord = {};
    mRecord.dataValid = 1;
    mRecord.versionID[0] = 2;
    mRecord.versionID[1] = 2;
    sysimg::SetFixedText(mRecord.latitudeRef, "N");
    sysimg::SetFixedText(mRecord.longitudeRef, "W");
    mRecord.altitudeRef = 1;
    mRecord.latitude = 11.1;
    mRecord.longitude = 22.2;
    mRecord.altitude = 33.3f;
    mRecord.timeStamp = 12345;
    sysimg::SetFixedText(mRecord.satellites, "Sputnik, SNR 43");
    sysimg::SetFixedText(mRecord.status, "V");
    sysimg::SetFixedText(mRecord.measureMode, "3");
    mRecord.DOP = 44.4f;
    sysimg::SetFixedText(mRecord.speedRef, "K");
    sysimg::SetFixedText(mRecord.trackRef, "T");
    sysimg::SetFixedText(mRecord.imgDirectionRef, "M");
    mRecord.speed = 100.1f;
    mRecord.track = 180.8f;
    mRecord.imgDirection = 270.7f;
    sysimg::SetFixedText(mRecord.mapDatum, "Kelvasby");
    sysimg::SetFixedText(mRecord.destLatitudeRef, "S");
    sysimg::SetFixedText(mRecord.destLongitudeRef, "E");
    sysimg::SetFixedText(mRecord.destBearingRef, "T");
    sysimg::SetFixedText(mRecord.destDistanceRef, "M");
    mRecord.destLatitude = 55.5;
    mRecord.destLongitude = 66.6;
    mRecord.destBearing = 333.3f;
    mRecord.destDistance = 555.5f;
    sysimg::SetFixedText(mRecord.processingMethod, "Unknown");
    sysimg::SetFixedText(mRecord.areaInformation, "Varnia");
    sysimg::SetFixedText(mRecord.datumStamp, "2008:01:10");
    mRecord.differential = 1;
    mRecord.swapPattern = kSwapPattern;
}

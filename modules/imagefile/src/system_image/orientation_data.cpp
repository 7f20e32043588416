// The orientation part: one 76-byte record, taken as it comes (the record has no byte-order marker), and
// the older pan/tilt record mapped onto it.

#include <imagefile/system_image/orientation_data.h>

#include <cstring>

#include <imagefile/records/revision.h>
#include <vexo/server_resource.h>

#include "record_bytes.h"

using VEXO::RESULT;

namespace {

// Offsets in the older pan/tilt record.
constexpr unsigned kPanOffset = 4;
constexpr unsigned kTiltOffset = 8;
constexpr unsigned kPresetOffset = 12;
constexpr unsigned kStateOffset = 13;
constexpr unsigned kPresetNameOffset = 20;
constexpr double kPanToYaw = 180.0;

template <typename T>
T ReadAt(const unsigned char* bytes, unsigned offset) {
    T value{};
    std::memcpy(&value, bytes + offset, sizeof value);
    return value;
}

}  // namespace

COrientationData::~COrientationData() {
    VEXO::CloseServerResource(mSubtree);
}

RESULT COrientationData::Init(SYSIMG_PART_NAME_T part, VEXO::CServerResource* node, unsigned queueId,
                              const SYSIMG_FRAMEBUF_T& frameBuffer, CSystemImage* image,
                              CSystemImageContainer* container, SYSIMG_TYPE_T imageType) {
    RESULT result = CSystemImagePart::Init(part, node, queueId, frameBuffer, image, container, imageType);
    if (result != VEXO::RES_OK) {
        return result;
    }
    mRecord = {};
    mPushed = {};
    result = CreatePart(LOCK_NOTIFY_LOCK, FORCE_COPY_NO);
    if (result != VEXO::RES_OK) {
        return result;
    }
    VEXO::CloseServerResource(mSubtree);
    return CreateSubtree(0, LOCK_SYSIMG_LOCK, "orientationData", records::kMetaOrientationData, &mSubtree);
}

RESULT COrientationData::Unload() {
    CSystemImagePart::Unload();
    VEXO::CloseServerResource(mSubtree);
    mSubtree = nullptr;
    return VEXO::RES_OK;
}

RESULT COrientationData::InsertDataBlock(VEXO::CResourceValue& value, LOCK_NOTIFY_T /*lockAndNotify*/) {
    sysimg::RecordBytes bytes;
    if (const RESULT taken = bytes.Take(value); taken != VEXO::RES_OK) {
        return taken;
    }
    if (bytes.size > sizeof(mRecord)) {
        return VEXO::ERR_BAD_DATA;
    }
    mRecord = {};
    Updated(nullptr);
    if (bytes.size == 0) {
        return VEXO::ERR_BAD_DATA;
    }
    if (records::IsRecordRevisionInRange(bytes.revision)) {
        std::memcpy(&mRecord, bytes.data, bytes.size);
    } else {
        if (bytes.size < kPanTiltRecordSize) {
            return VEXO::ERR_BAD_DATA;
        }
        mRecord.dataValid = static_cast<std::uint16_t>(ReadAt<std::uint32_t>(bytes.data, 0));
        mRecord.referenceYawDegree = static_cast<float>(ReadAt<float>(bytes.data, kPanOffset) - kPanToYaw);
        mRecord.relativePitchDegree = ReadAt<float>(bytes.data, kTiltOffset);
        mRecord.presetID = bytes.data[kPresetOffset];
        mRecord.state = bytes.data[kStateOffset];
        const auto* name = reinterpret_cast<const char*>(bytes.data + kPresetNameOffset);
        std::memcpy(mRecord.presetName, name, ::strnlen(name, sizeof mRecord.presetName));
    }
    if (mTraceConversions) {
        PrintData(0, mDoPrint);
    }
    UpdateInsertCount();
    Updated(nullptr);
    return VEXO::RES_OK;
}

RESULT COrientationData::ExtractDataBlock(VEXO::CResourceValue& value, unsigned /*version*/,
                                          EXTRACT_STATE_T /*state*/) {
    return value.Set(reinterpret_cast<const char*>(&mRecord), sizeof mRecord, VEXO::CResourceValue::COPY_OWN,
                     records::kOrientationRevision);
}

RESULT COrientationData::SetInvalid() {
    mRecord = {};
    Updated(nullptr);
    return VEXO::RES_OK;
}

RESULT COrientationData::Push() {
    mPushed = mRecord;
    UpdatePushCount();
    return VEXO::RES_OK;
}

RESULT COrientationData::Pop() {
    if (!IsPushed()) {
        return VEXO::ERR_WRONG_STATE;
    }
    mRecord = mPushed;
    Updated(nullptr);
    return VEXO::RES_OK;
}

RESULT COrientationData::PrintData(unsigned indent, Printer printer) {
    printer(indent, "ORIENT_DATA_T {");
    const RESULT result = CSystemImagePart::PrintData(indent + 1, reinterpret_cast<char*>(&mRecord),
                                                      records::kMetaOrientationData, printer);
    printer(indent, "};");
    return result;
}

// The gimbal part: one fixed 40-byte record, never turned.

#include <imagefile/system_image/gimbal_data.h>

#include <cstring>

#include <imagefile/records/revision.h>
#include <vexo/server_resource.h>

using VEXO::CResourceValue;
using VEXO::RESULT;

CGimbalData::~CGimbalData() {
    VEXO::CloseServerResource(mSubtree);
}

RESULT CGimbalData::Init(SYSIMG_PART_NAME_T part, VEXO::CServerResource* node, unsigned queueId,
                         const SYSIMG_FRAMEBUF_T& frameBuffer, CSystemImage* image,
                         CSystemImageContainer* container, SYSIMG_TYPE_T imageType) {
    RESULT result = CSystemImagePart::Init(part, node, queueId, frameBuffer, image, container, imageType);
    if (result != VEXO::RES_OK) {
        return result;
    }
    result = CreatePart(LOCK_NOTIFY_LOCK, FORCE_COPY_NO);
    if (result != VEXO::RES_OK) {
        return result;
    }
    VEXO::CloseServerResource(mSubtree);
    return CreateSubtree(0, LOCK_SYSIMG_LOCK, "gimbalData", records::kMetaGimbalData, &mSubtree);
}

RESULT CGimbalData::Unload() {
    CSystemImagePart::Unload();
    VEXO::CloseServerResource(mSubtree);
    return VEXO::RES_OK;
}

RESULT CGimbalData::InsertDataBlock(CResourceValue& value, LOCK_NOTIFY_T /*lockAndNotify*/) {
    char* bytes = nullptr;
    unsigned size = 0;
    unsigned revision = 0;
    const RESULT result = value.GetTransparent(&bytes, size, revision, CResourceValue::COPY_REFERENCE);
    if (result != VEXO::RES_OK) {
        return result;
    }
    if (size > sizeof mRecord) {
        return VEXO::ERR_BAD_DATA;
    }
    mRecord = {};
    Updated(nullptr);
    if (bytes == nullptr || size == 0 || !records::IsRecordRevisionInRange(revision)) {
        return VEXO::ERR_BAD_DATA;
    }
    std::memcpy(&mRecord, bytes, size);
    if (mTraceConversions) {
        PrintData(0, mDoPrint);
    }
    UpdateInsertCount();
    Updated(nullptr);
    return VEXO::RES_OK;
}

RESULT CGimbalData::ExtractDataBlock(CResourceValue& value, unsigned /*version*/, EXTRACT_STATE_T /*state*/) {
    if (value.Type() != CResourceValue::RES_VAL_TRANSPARENT) {
        value.SetType(CResourceValue::RES_VAL_TRANSPARENT);
    }
    return value.Set(reinterpret_cast<const char*>(&mRecord), sizeof mRecord, CResourceValue::COPY_OWN,
                     records::kGimbalDataRevision);
}

RESULT CGimbalData::PrintData(unsigned indent, Printer printer) {
    if (printer == nullptr) {
        printer = mDoPrint;
    }
    printer(indent, "GIMBAL_DATA_T {");
    const RESULT result = CSystemImagePart::PrintData(indent + 1, reinterpret_cast<char*>(&mRecord),
                                                      records::kMetaGimbalData, printer);
    printer(indent, "};");
    return result;
}

RESULT CGimbalData::SetInvalid() {
    mRecord = {};
    Updated(nullptr);
    return VEXO::RES_OK;
}

RESULT CGimbalData::Push() {
    mPushed = mRecord;
    UpdatePushCount();
    return VEXO::RES_OK;
}

RESULT CGimbalData::Pop() {
    if (!IsPushed()) {
        return VEXO::ERR_WRONG_STATE;
    }
    mRecord = mPushed;
    Updated(nullptr);
    return VEXO::RES_OK;
}

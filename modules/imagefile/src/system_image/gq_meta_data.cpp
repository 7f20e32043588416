// The gas-quantification parts. The input record carries a byte-order marker and is swapped when it reads
// reversed; the result record has none and is taken as it comes.

#include <imagefile/system_image/gq_meta_data.h>

#include <cstring>

#include <imagefile/exif_data.h>
#include <imagefile/records/byte_order.h>
#include <imagefile/records/endian_swap_struct.h>
#include <imagefile/records/revision.h>
#include <imagefile/system_image/system_image.h>
#include <imagefile/system_image/system_image_container.h>
#include <vexo/server_resource.h>

#include "record_bytes.h"

using VEXO::RESULT;

namespace {

constexpr double kZeroCelsius = 273.15;

RESULT ExtractCopy(VEXO::CResourceValue& value, const void* record, unsigned size) {
    return value.Set(static_cast<const char*>(record), size, VEXO::CResourceValue::COPY_OWN,
                     records::kGqRevision);
}

RESULT PrintRecord(CSystemImagePart& part, unsigned indent, const char* name, void* record,
                   const SI_STRUCT_METADATA_T* table, CSystemImagePart::Printer printer) {
    printer(indent, "%s {", name);
    const RESULT result = part.PrintData(indent + 1, static_cast<char*>(record), table, printer);
    printer(indent, "}");
    return result;
}

}  // namespace

// ---- CGQInputMetaData

CGQInputMetaData::~CGQInputMetaData() {
    VEXO::CloseServerResource(mSubtree);
}

RESULT CGQInputMetaData::Init(SYSIMG_PART_NAME_T part, VEXO::CServerResource* node, unsigned queueId,
                              const SYSIMG_FRAMEBUF_T& frameBuffer, CSystemImage* image,
                              CSystemImageContainer* container, SYSIMG_TYPE_T imageType) {
    CSystemImagePart::Init(part, node, queueId, frameBuffer, image, container, imageType);
    SetInvalid();
    mPushed = mRecord;
    RESULT result = CreatePart(LOCK_NOTIFY_LOCK, FORCE_COPY_NO);
    VEXO::CloseServerResource(mSubtree);
    mSubtree = nullptr;
    result |= CreateSubtree(0, LOCK_SYSIMG_LOCK, "gqInputData", records::kMetaGqInputData, &mSubtree);
    return result;
}

RESULT CGQInputMetaData::Unload() {
    CSystemImagePart::Unload();
    VEXO::CloseServerResource(mSubtree);
    mSubtree = nullptr;
    return VEXO::RES_OK;
}

RESULT CGQInputMetaData::InsertDataBlock(VEXO::CResourceValue& value, LOCK_NOTIFY_T /*lockAndNotify*/) {
    sysimg::RecordBytes bytes;
    if (const RESULT taken = bytes.Take(value); taken != VEXO::RES_OK) {
        return taken;
    }
    if (bytes.size == 0 || !records::IsRecordRevisionInRange(bytes.revision)) {
        return VEXO::ERR_BAD_DATA;
    }
    mRecord = {};
    std::memcpy(&mRecord, bytes.data, std::min<std::size_t>(bytes.size, sizeof mRecord));
    if (records::MarkerIsOtherOrder(mRecord.swapPattern)) {
        EndianSwapStruct(reinterpret_cast<unsigned char*>(&mRecord), sizeof mRecord,
                         records::kMetaGqInputData);
    }
    if (mTraceConversions) {
        PrintData(0, mDoPrint);
    }
    UpdateInsertCount();
    Updated(nullptr);
    return VEXO::RES_OK;
}

RESULT CGQInputMetaData::ExtractDataBlock(VEXO::CResourceValue& value, unsigned /*version*/,
                                          EXTRACT_STATE_T /*state*/) {
    return ExtractCopy(value, &mRecord, sizeof mRecord);
}

RESULT CGQInputMetaData::GenerateEXIF(_exif_data_t& /*exif*/, EXTRACT_TYPE_T /*type*/,
                                      EXTRACT_STATE_T /*state*/) {
    return VEXO::RES_OK;
}

RESULT CGQInputMetaData::InsertEXIF(VEXO::CResourceValue& exif) {
    if (GetContainer() == nullptr) {
        return VEXO::RES_OK;
    }
    sysimg::RecordBytes bytes;
    if (const RESULT taken = bytes.Take(exif); taken != VEXO::RES_OK) {
        return taken;
    }
    return bytes.size == sizeof(_exif_data_t) ? VEXO::RES_OK : VEXO::ERR_BAD_DATA;
}

RESULT CGQInputMetaData::SetInvalid() {
    mRecord = {};
    mRecord.swapPattern = records::kSwapPattern;
    Updated(nullptr);
    return VEXO::RES_OK;
}

void CGQInputMetaData::GenerateTestData() {
    mRecord = {};
    mRecord.dataValid = 1;
    mRecord.versionID[0] = 1;
    mRecord.ambTemp = kZeroCelsius;
    mRecord.distance = 10.0;
    mRecord.deltaT = 1.0;
    mRecord.emissive = 1;
}

RESULT CGQInputMetaData::Push() {
    mPushed = mRecord;
    UpdatePushCount();
    return VEXO::RES_OK;
}

RESULT CGQInputMetaData::Pop() {
    if (IsPushed()) {
        mRecord = mPushed;
        Updated(nullptr);
    }
    return VEXO::RES_OK;
}

RESULT CGQInputMetaData::PrintData(unsigned indent, Printer printer) {
    return PrintRecord(*this, indent, "GQ_INPUT_META_DATA_T", &mRecord, records::kMetaGqInputData, printer);
}

// ---- CGQResultMetaData

CGQResultMetaData::~CGQResultMetaData() {
    VEXO::CloseServerResource(mSubtree);
}

RESULT CGQResultMetaData::Init(SYSIMG_PART_NAME_T part, VEXO::CServerResource* node, unsigned queueId,
                               const SYSIMG_FRAMEBUF_T& frameBuffer, CSystemImage* image,
                               CSystemImageContainer* container, SYSIMG_TYPE_T imageType) {
    CSystemImagePart::Init(part, node, queueId, frameBuffer, image, container, imageType);
    SetInvalid();
    mPushed = mRecord;
    // The status nodes of the shared node belong to the input part.
    VEXO::CloseServerResource(mSubtree);
    mSubtree = nullptr;
    return CreateSubtree(0, LOCK_SYSIMG_LOCK, "gqResultData", records::kMetaGqResultData, &mSubtree);
}

RESULT CGQResultMetaData::Unload() {
    CSystemImagePart::Unload();
    VEXO::CloseServerResource(mSubtree);
    mSubtree = nullptr;
    return VEXO::RES_OK;
}

RESULT CGQResultMetaData::InsertDataBlock(VEXO::CResourceValue& value, LOCK_NOTIFY_T /*lockAndNotify*/) {
    sysimg::RecordBytes bytes;
    if (const RESULT taken = bytes.Take(value); taken != VEXO::RES_OK) {
        return taken;
    }
    if (bytes.size < sizeof mRecord || bytes.revision != records::kGqRevision) {
        return VEXO::ERR_BAD_DATA;
    }
    std::memcpy(&mRecord, bytes.data, sizeof mRecord);
    if (mTraceConversions) {
        PrintData(0, mDoPrint);
    }
    UpdateInsertCount();
    Updated(nullptr);
    return VEXO::RES_OK;
}

RESULT CGQResultMetaData::ExtractDataBlock(VEXO::CResourceValue& value, unsigned /*version*/,
                                           EXTRACT_STATE_T /*state*/) {
    return ExtractCopy(value, &mRecord, sizeof mRecord);
}

RESULT CGQResultMetaData::GenerateEXIF(_exif_data_t& /*exif*/, EXTRACT_TYPE_T /*type*/,
                                       EXTRACT_STATE_T /*state*/) {
    CSystemImageContainer* container = GetContainer();
    if (container != nullptr && container->ReadLock(GetImageType()) == VEXO::RES_OK) {
        container->ReadUnlock(GetImageType());
    }
    return VEXO::RES_OK;
}

RESULT CGQResultMetaData::InsertEXIF(VEXO::CResourceValue& exif) {
    sysimg::RecordBytes bytes;
    if (const RESULT taken = bytes.Take(exif); taken != VEXO::RES_OK) {
        return taken;
    }
    if (bytes.size != sizeof mRecord) {
        return VEXO::ERR_BAD_DATA;
    }
    UpdateInsertCount();
    Updated(nullptr);
    return VEXO::RES_OK;
}

RESULT CGQResultMetaData::SetInvalid() {
    mRecord = {};
    Updated(nullptr);
    return VEXO::RES_OK;
}

RESULT CGQResultMetaData::Push() {
    mPushed = mRecord;
    UpdatePushCount();
    return VEXO::RES_OK;
}

RESULT CGQResultMetaData::Pop() {
    if (IsPushed()) {
        mRecord = mPushed;
        Updated(nullptr);
    }
    return VEXO::RES_OK;
}

RESULT CGQResultMetaData::PrintData(unsigned indent, Printer printer) {
    return PrintRecord(*this, indent, "GQ_RESULT_META_DATA_T", &mRecord, records::kMetaGqResultData, printer);
}

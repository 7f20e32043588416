// Reading a basic image data block of any known revision and either byte order. A big-endian block is
// turned to host order in the layout it was written in, before any conversion moves its fields: swapping
// after the conversion would treat an old layout's fields with the current tables.

#include <imagefile/system_image/basic_image_data.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include <imagefile/records/endian_swap_struct.h>
#include <imagefile/system_image/system_image.h>
#include <morva/endian.h>
#include <vexo/platform/syslog.h>

#include "basic_image_data_state.h"
#include "fixed_text.h"

using VEXO::CResourceValue;
using VEXO::RESULT;
using namespace basic_image_data;

namespace {

constexpr std::uint32_t kMinRevision = 100;
constexpr std::uint32_t kMaxRevision = 199;
constexpr std::int16_t kErrStatusBadRevision = 0x80;
const char* const kInsertSignature =
    "VEXO::RESULT CBasicImageData::InsertDataBlock(VEXO::CResourceValue&, LOCK_NOTIFY_T)";

// The revision-103 image-information area outside the current offsets.
constexpr SI_STRUCT_METADATA_T kMeta103Times[] = {
    {"imageTime", SI_ULONG, 0, 0},
    {"imageMilliTime", SI_ULONG, 0, 0},
    {nullptr, SI_TYPE_NONE, 0, 0},
};
constexpr std::size_t kFocusPos103 =
    offsetof(BASIC_IMAGE_DATA_T, imageInfo) + offsetof(IMAGEINFO_T, focusPos);
constexpr SI_STRUCT_METADATA_T kMeta103Sensor[] = {
    {"Temp", SI_FLOAT, 0, 0},
    {"Name", SI_ASCII, 0, 16},
    {"Time", SI_ULONG, 0, 2},
    {nullptr, SI_TYPE_NONE, 0, 0},
};
constexpr SI_STRUCT_METADATA_T kMeta103Trigger[] = {
    {"trig", SI_USHORT, 0, 4},
    {"trigCount", SI_ULONG, 0, 0},
    {"manipul", SI_SSHORT, 0, 6},
    {nullptr, SI_TYPE_NONE, 0, 0},
};
// The old detector block is read as 32-bit values; the first twenty carry over into detectorPars.
constexpr SI_STRUCT_METADATA_T kMeta103Detector[] = {
    {"detector", SI_SLONG, 0, records::kBasicImageData103::kDetectorBlockSize / 4},
    {nullptr, SI_TYPE_NONE, 0, 0},
};

void SwapSubRecordsBelow(unsigned char* block, std::size_t end) {
    for (const auto& sub : records::kBasicImageDataSubRecords) {
        if (sub.offset + sub.size <= end) {
            EndianSwapStruct(block + sub.offset, sub.size, sub.table);
        }
    }
}

// Swaps a block of a known revision and its exact size in the layout of that revision.
void SwapInOwnLayout(std::uint32_t revision, unsigned char* block, std::size_t size) {
    namespace r103 = records::kBasicImageData103;
    if (revision != 103) {
        SwapSubRecordsBelow(block, size);
        return;
    }
    SwapSubRecordsBelow(block, offsetof(BASIC_IMAGE_DATA_T, imageInfo));
    EndianSwapStruct(block + offsetof(BASIC_IMAGE_DATA_T, imageInfo), 8, kMeta103Times);
    morva::filesystem::swapEndianInPlace(block + kFocusPos103, 4);
    for (std::size_t n = 0; n < 20; ++n) {
        EndianSwapStruct(block + r103::kSensorEntriesOffset + n * sizeof(TEMP_SENSOR_ENTRY_T),
                         sizeof(TEMP_SENSOR_ENTRY_T), kMeta103Sensor);
    }
    EndianSwapStruct(block + r103::kTriggerOffset, r103::kTriggerSize, kMeta103Trigger);
    EndianSwapStruct(block + r103::kDetectorBlockOffset, r103::kDetectorBlockSize, kMeta103Detector);
    EndianSwapStruct(block + r103::kDistrDataOffset, sizeof(DISTR_DATA_T), records::kMetaDistrData);
}

// 102 -> 103: the legacy sensor and detector fields fill the extended information.
void Legacy102To103(BASIC_IMAGE_DATA_T& work) {
    const IMAGEINFO_T& info = work.imageInfo;
    EXTENDED_IMAGEINFO_T& extended = work.extendedImageInfo;
    for (std::size_t n = 0; n < 7; ++n) {
        extended.ts[n].Temp = info.tsTemp[n];
        sysimg::SetFixedText(extended.ts[n].Name, "legacy (int)");
    }
    for (std::size_t n = 0; n < 4; ++n) {
        extended.ts[7 + n].Temp = info.tsTempExt[n];
        sysimg::SetFixedText(extended.ts[7 + n].Name, "legacy (ext)");
    }
    for (std::size_t n = 0; n < 20; ++n) {
        extended.dp[n].Data = static_cast<float>(info.detectorPars[n]);
        sysimg::SetFixedText(extended.dp[n].Name, "legacy");
    }
}

// 103 -> 104: the old image-information area moves to its current places.
void Move103To104(const unsigned char* block, BASIC_IMAGE_DATA_T& work) {
    namespace r103 = records::kBasicImageData103;
    auto* bytes = reinterpret_cast<unsigned char*>(&work);
    std::memcpy(bytes, block, offsetof(BASIC_IMAGE_DATA_T, imageInfo));
    IMAGEINFO_T& info = work.imageInfo;
    const unsigned char* oldInfo = block + offsetof(BASIC_IMAGE_DATA_T, imageInfo);
    std::memcpy(&info.imageTime, oldInfo + offsetof(IMAGEINFO_T, imageTime), sizeof info.imageTime);
    std::memcpy(&info.imageMilliTime, oldInfo + offsetof(IMAGEINFO_T, imageMilliTime),
                sizeof info.imageMilliTime);
    std::memcpy(&info.focusPos, oldInfo + offsetof(IMAGEINFO_T, focusPos), sizeof info.focusPos);
    std::memcpy(&info.trigInfoType, block + r103::kTriggerOffset, r103::kTriggerSize);
    std::memcpy(info.detectorPars, block + r103::kDetectorBlockOffset, sizeof info.detectorPars);
    std::memcpy(work.extendedImageInfo.ts, block + r103::kSensorEntriesOffset, r103::kSensorEntriesSize);
    std::memcpy(&work.distrData, block + r103::kDistrDataOffset, sizeof work.distrData);
}

// One step of the chain: from revision to revision + 1, on the work record alone.
void ApplyStep(std::uint32_t revision, BASIC_IMAGE_DATA_T& work) {
    switch (revision) {
        case 102:
            Legacy102To103(work);
            break;
        case 104:
            work.imageInfo.timeZoneBias = 0;
            break;
        case 105:
            work.distrData.imageMilliFreq = 0;
            break;
        case 106:
            work.extendedPresentParams = EXTENDED_PRES_PAR_T{};
            break;
        case 107:
            work.objectParams.convCoeff = 0.0f;
            break;
        case 108:
            work.geometricInfo.stripeFields = 0;
            break;
        case 109:
            work.calibInfo.lensPhysImageHSize = 0.0f;
            work.calibInfo.filtPhysImageHSize = 0.0f;
            work.calibInfo.addPhysImageHSize = 0.0f;
            break;
        case 110: {
            EXTENDED_PRES_PAR_T& extended = work.extendedPresentParams;
            extended.useDiff = 0;
            extended.diffImageDelta = 0;
            extended.gasDetectLowpassThres = 0;
            extended.gasDetectEdgeThres = 0;
            extended.gasDetectDynRange = 0;
            break;
        }
        case 111:
            work.calibParams.typeOfConversion = 0;
            break;
        case 112:
            work.imageInfo.compassDeg = -1;
            work.imageInfo.pitchDeg = 0;
            work.imageInfo.rollDeg = 0;
            break;
        case 113:
            work.imageInfo.tiltDeg = 0;
            break;
        case 114:
            work.extendedPresentParams.imageRot = 0;
            break;
        case 115:
            work.calibInfo.lensHFoVOrientation = 0;
            work.calibInfo.filtHFoVOrientation = 0;
            work.calibInfo.addHFoVOrientation = 0;
            break;
        default:
            break;
    }
}

}  // namespace

void CBasicImageData::Trace(std::uint32_t revision) const {
    if (mTraceConversions) {
        mDoPrint(0, "Convert from BASIC_IMAGE_DATA_T_%03u", static_cast<unsigned>(revision));
    }
}

void CBasicImageData::ConvertBlock(std::uint32_t revision, const unsigned char* block,
                                   BASIC_IMAGE_DATA_T& work) const {
    auto* bytes = reinterpret_cast<unsigned char*>(&work);
    std::uint32_t from = revision;
    if (revision == 103) {
        Trace(103);
        Move103To104(block, work);
        from = 104;
    } else {
        std::memcpy(bytes, block, records::BasicImageDataSizeOfRevision(revision));
    }
    for (std::uint32_t step = from; step < records::kBasicImageDataRevision; ++step) {
        Trace(step);
        ApplyStep(step, work);
    }
}

RESULT CBasicImageData::InsertDataBlock(CResourceValue& value, LOCK_NOTIFY_T lockAndNotify) {
    char* raw = nullptr;
    unsigned size = 0;
    unsigned revision = 0;
    RESULT result = value.GetTransparent(&raw, size, revision, CResourceValue::COPY_OWN);
    if (result != VEXO::RES_OK) {
        return result;
    }
    const std::unique_ptr<char[]> owned(raw);
    const auto* bytes = reinterpret_cast<const unsigned char*>(raw);

    if (revision < kMinRevision || revision > kMaxRevision) {
        result = LockImage(lockAndNotify);
        if (result != VEXO::RES_OK) {
            return result;
        }
        mRecord.distrData.errStatus = kErrStatusBadRevision;
        UnlockImage(lockAndNotify);
        VEXO::SysLogExt::PrintF(1, "%sunsupported revision %u", kInsertSignature, revision);
        return VEXO::ERR_BAD_DATA;
    }
    // The first field (pixelSize) tells the byte order: a zero first byte before a set second one is the
    // other order. A pixelSize of 0 reads the same either way and is taken as host order, so an image
    // without pixels is not swapped again at every read. A block without it cannot be read.
    if (bytes == nullptr || size < sizeof(std::uint16_t)) {
        VEXO::SysLogExt::PrintF(1, "%sblock of %u bytes too short", kInsertSignature, size);
        return VEXO::ERR_BAD_DATA;
    }
    const bool bigEndian = bytes[0] == 0 && bytes[1] != 0;

    auto work = std::make_unique<BASIC_IMAGE_DATA_T>();
    const std::size_t layoutSize = records::BasicImageDataSizeOfRevision(revision);
    if (layoutSize == size) {
        std::vector<unsigned char> block(bytes, bytes + size);
        if (bigEndian) {
            SwapInOwnLayout(revision, block.data(), block.size());
        }
        ConvertBlock(revision, block.data(), *work);
    } else {
        // Unknown layout (or a known revision of another size): the bytes as they are, the rest zero.
        std::memcpy(work.get(), bytes, std::min<std::size_t>(size, sizeof *work));
        if (bigEndian) {
            records::SwapBasicImageData(*work);
        }
    }
    if (work->distrData.errStatus == 1) {
        work->distrData.errStatus = 0;
    }
    work->distrData.visualImage = 0;

    result = LockImage(lockAndNotify);
    if (result != VEXO::RES_OK) {
        return result;
    }
    std::array<bool, State::kSubRecords> changed{};
    const auto* oldBytes = reinterpret_cast<const unsigned char*>(&mRecord);
    const auto* newBytes = reinterpret_cast<const unsigned char*>(work.get());
    for (unsigned i = 0; i < State::kSubRecords; ++i) {
        const auto& sub = records::kBasicImageDataSubRecords[i];
        changed[i] = std::memcmp(oldBytes + sub.offset, newBytes + sub.offset, sub.size) != 0;
    }
    mRecord = *work;
    if (mTraceConversions) {
        PrintData(0, mDoPrint);
    }
    UpdateInsertCount();
    mState->convValid = false;
    Updated(mState->rawData);
    UnlockImage(lockAndNotify);

    if (lockAndNotify == LOCK_NOTIFY_LOCK) {
        for (unsigned i = 0; i < State::kSubRecords; ++i) {
            if (changed[i]) {
                NotifyNode(mState->subRecords[i]);
            }
        }
    }
    return VEXO::RES_OK;
}

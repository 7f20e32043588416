// The system image: its part table, the movement of records between the parts and an image buffer, the
// fan-out of geometry and latch changes, push and pop, distribution-state counting and the image's lock.

#include <imagefile/system_image/system_image.h>

#include <cstring>
#include <memory>
#include <vector>

#include <imagefile/exif_data.h>
#include <imagefile/image_buffer.h>
#include <imagefile/measurement/measure_data.h>
#include <imagefile/system_image/basic_image_data.h>
#include <imagefile/system_image/sysimg_instr.h>
#include <imagefile/system_image/system_image_container.h>
#include <vexo/platform/syslog.h>
#include <vexo/queue.h>
#include <vexo/server_resource.h>
#include <vexo/system_config.h>

#include "system_image_parts.h"
#include "unknown_data.h"
#include "unsupported_part.h"

using VEXO::RESULT;

namespace {

constexpr const char* kInitSignature =
    "ULONG CSystemImage::Init(VEXO::CServerResource*, CSystemImageContainer*, CSystemImage::SYSIMG_TYPE_T, "
    "VEXO::CQueue*, const CSystemImage::SYSIMG_FRAMEBUF_INIT_T&, bool)";
constexpr unsigned kInitFailureLogLevel = 3;
constexpr unsigned kModCountAttributes = 0x4113;  // read, write, group and others read, subscribe
constexpr const char* kIncompatibleStoreLevel = "image.services.store.incompatible.level";

bool IsSlot(SYSIMG_PART_NAME_T slot) {
    return slot >= 0 && slot < SYSIMG_PART_COUNT;
}

// Distribution states 3 and 4 count as one.
bool SameCountedState(DISTR_STATE_T a, DISTR_STATE_T b) {
    return (a == 3 || a == 4) && (b == 3 || b == 4);
}

std::uint32_t BasicDataTag() {
    VEXO::CResourceValue level;
    const VEXO::CSystemCapability caps;
    if (caps.GetCapabilityValue(kIncompatibleStoreLevel, level) == VEXO::RES_OK &&
        level.Type() == VEXO::CResourceValue::RES_VAL_INT32 && level.GetInt() >= 1) {
        return sysimg::kBasicDataIncompatibleTag;
    }
    return sysimg::kBasicDataTag;
}

}  // namespace

CSystemImage::CSystemImage() = default;

CSystemImage::~CSystemImage() {
    Unload();
}

// Whether the slot's part gets its node and Init; registers the configuration paths on the way.
static bool SlotWanted(const sysimg::SlotSpec& spec, const SYSIMG_FRAMEBUF_INIT_T& frames, bool ignoreConfig,
                       SYSIMG_PART_NAME_T slot) {
    const VEXO::CSystemCapability caps;
    switch (spec.when) {
        case sysimg::InitWhen::kAlways:
        case sysimg::InitWhen::kFirstImageOnly:
            return true;
        case sysimg::InitWhen::kDescriptor:
            return frames[slot].present;
        case sysimg::InitWhen::kVisualDescriptor:
            return frames[SYSIMG_VISUAL_PIXEL_DATA].present;
        case sysimg::InitWhen::kGpsCapability:
            return ignoreConfig || caps.CapabilityExist("image.sysimg.gps") ||
                   caps.CapabilityExist("system.externalSensors");
        case sysimg::InitWhen::kGimbalCapability:
            return ignoreConfig || caps.CapabilityExist("system.externalSensors");
        case sysimg::InitWhen::kGqCapability:
            return ignoreConfig || caps.CapabilityExist("image.sysimg.gasQuantification");
        case sysimg::InitWhen::kPanTiltCapability:
            return ignoreConfig || caps.CapabilityExist("image.sysimg.pantilt");
    }
    return false;
}

RESULT CSystemImage::Init(VEXO::CServerResource* node, CSystemImageContainer* container, SYSIMG_TYPE_T type,
                          VEXO::CQueue* queue, const SYSIMG_FRAMEBUF_INIT_T& frameBuffers,
                          bool ignoreConfig) {
    mRecallInProgress = false;
    mLock = std::make_unique<VEXO::CProtRsc>();
    mLock->Init(nullptr);
    for (PartEntry& entry : mPartTable) {
        entry = PartEntry{};
    }
    mInitialized = true;
    mIgnoreConfig = ignoreConfig;
    mContainer = container;
    mImageType = type;

    const std::uint32_t basicTag = BasicDataTag();
    for (int i = 0; i < SYSIMG_PART_COUNT; ++i) {
        const auto slot = static_cast<SYSIMG_PART_NAME_T>(i);
        const sysimg::SlotSpec& spec = sysimg::Slot(slot);
        PartEntry& entry = mPartTable[i];
        entry.tag = slot == SYSIMG_BASIC_IMAGE_DATA ? basicTag : spec.tag;
        entry.extractVersion = spec.extractVersion;
        mDefaultVisibility[i] = spec.visibility;
        if (spec.when != sysimg::InitWhen::kFirstImageOnly || type == SYSIMG_TYPE_FIRST) {
            entry.part = sysimg::MakePart(slot);
        }
    }
    for (int i = 0; i < SYSIMG_PART_COUNT; ++i) {
        const SYSIMG_FRAMEBUF_T& frame = frameBuffers[i];
        if (frame.present && frame.visibilityOverride != 0) {
            mDefaultVisibility[i] = static_cast<unsigned>(frame.visibilityOverride);
        }
    }
    ResetVisible();

    unsigned message = 0;
    for (PartEntry& entry : mPartTable) {
        if (entry.part) {
            entry.part->SetFirstMsgParam(message);
            message += entry.part->GetNumMsgParams();
        }
    }

    mQueueId = queue != nullptr ? queue->GetQueueID() : 0xFFFFFFFFu;
    mTopNode = node;
    CSystemImagePart::CheckedOpen(node);
    if (node != nullptr) {
        auto* total = new CResSysimgBase("modCountTotal", VEXO::CResourceValue(0), kModCountAttributes);
        if (VEXO::AddChildAndOpen(node, total) == VEXO::RES_OK) {
            mModCountTotalNode = total;
        }
        auto* recall = new CResSysimgBase("modCountRecall", VEXO::CResourceValue(0), kModCountAttributes);
        if (VEXO::AddChildAndOpen(node, recall) == VEXO::RES_OK) {
            mModCountRecallNode = recall;
        }
        VEXO::AddChild(node, new CResSysimgDistrChangeCount("distrCount", container, type));
    }

    if (!ignoreConfig) {
        VEXO::CSystemConfig config;
        config.AddConfig("image.sysimg.gps", true);
        config.AddConfig("system.externalSensors", true);
        config.AddConfig("image.sysimg.gasQuantification", true);
        config.AddConfig("image.sysimg.pantilt", true);
    }

    int groupCount = 0;
    const sysimg::NodeGroup* groups = sysimg::NodeGroups(groupCount);
    for (int g = 0; g < groupCount; ++g) {
        const sysimg::NodeGroup& group = groups[g];
        const sysimg::SlotSpec& first = sysimg::Slot(group.slots[0]);
        if (!mPartTable[group.slots[0]].part) {
            continue;
        }
        if (!SlotWanted(first, frameBuffers, ignoreConfig, group.slots[0])) {
            for (int k = 0; k < group.count; ++k) {
                mPartTable[group.slots[k]].visibility = 0;
            }
            continue;
        }
        VEXO::CServerResource* partNode = nullptr;
        if (node != nullptr) {
            auto* created =
                new VEXO::CServerResource(group.node, VEXO::CResource::RES_ENTRY, first.attributes);
            if (VEXO::AddChildAndOpen(node, created) == VEXO::RES_OK) {
                partNode = created;
            }
        }
        RESULT shared = VEXO::RES_OK;
        for (int k = 0; k < group.count; ++k) {
            const SYSIMG_PART_NAME_T slot = group.slots[k];
            const sysimg::SlotSpec& spec = sysimg::Slot(slot);
            const RESULT result = mPartTable[slot].part->Init(
                slot, partNode, mQueueId, frameBuffers[spec.frame], this, container, type);
            if (group.logShared) {
                shared |= result;
            } else if (result != VEXO::RES_OK) {
                VEXO::SysLogExt::PrintF(kInitFailureLogLevel, "%sInit %s failed, res = 0x%x", kInitSignature,
                                        spec.logName, result);
            }
        }
        if (group.logShared && shared != VEXO::RES_OK) {
            VEXO::SysLogExt::PrintF(kInitFailureLogLevel, "%sInit %s failed, res = 0x%x", kInitSignature,
                                    first.logName, shared);
        }
        VEXO::CloseServerResource(partNode);
    }
    return VEXO::RES_OK;
}

RESULT CSystemImage::Unload() {
    for (PartEntry& entry : mPartTable) {
        if (entry.part) {
            entry.part->Unload();
            entry.part.reset();
        }
    }
    VEXO::CloseServerResource(mModCountTotalNode);
    VEXO::CloseServerResource(mModCountRecallNode);
    VEXO::CloseServerResource(mTopNode);
    mLock.reset();
    mInitialized = false;
    return VEXO::RES_OK;
}

CSystemImagePart* CSystemImage::GetPart(SYSIMG_PART_NAME_T slot) const {
    return mPartTable[slot].part.get();
}

CBasicImageData* CSystemImage::GetBasicImageData() const {
    return static_cast<CBasicImageData*>(GetPart(SYSIMG_BASIC_IMAGE_DATA));
}

CBasicImageExtraInfo* CSystemImage::GetBasicImageExtraInfo() const {
    return static_cast<CBasicImageExtraInfo*>(GetPart(SYSIMG_BASIC_IMAGE_EXTRA_INFO));
}

CUnknownData* CSystemImage::GetUnknownData() const {
    return static_cast<CUnknownData*>(GetPart(SYSIMG_UNKNOWN_DATA));
}

CMeasureData* CSystemImage::GetMeasureData() const {
    return dynamic_cast<CMeasureData*>(GetPart(SYSIMG_MEASURE_DATA));
}

bool CSystemImage::GetMIsotherm(unsigned number, VEXO::ColorizerIsotherm& isotherm) const {
    const CMeasureData* measure = GetMeasureData();
    return measure != nullptr && measure->GetColorizerIsotherm(number, isotherm);
}

std::uint32_t CSystemImage::GetPartTag(SYSIMG_PART_NAME_T slot) const {
    return IsSlot(slot) ? mPartTable[slot].tag : 0;
}

RESULT CSystemImage::WriteLock() {
    if (!mLock) {
        return VEXO::ERR_UNINITIALIZED;
    }
    return mLock->UpdateAlloc(nullptr);
}

RESULT CSystemImage::WriteUnlock() {
    if (!mLock) {
        return VEXO::ERR_UNINITIALIZED;
    }
    mLock->UpdateDealloc();
    return VEXO::RES_OK;
}

RESULT CSystemImage::ReadLock() {
    if (!mLock) {
        return VEXO::ERR_UNINITIALIZED;
    }
    return mLock->ReadAlloc(nullptr);
}

RESULT CSystemImage::ReadUnlock() {
    if (!mLock) {
        return VEXO::ERR_UNINITIALIZED;
    }
    mLock->ReadDealloc();
    return VEXO::RES_OK;
}

void CSystemImage::SetDistrState(DISTR_STATE_T state) {
    if (state == mDistrState) {
        return;
    }
    if (!SameCountedState(mDistrState, state)) {
        ++mDistrStateChangeCount;
        for (PartEntry& entry : mPartTable) {
            if (entry.part && !entry.part->IsPushed()) {
                entry.part->ResetPushed();
            }
        }
    }
    mDistrState = state;
}

CSystemImagePart* CSystemImage::PartFor(int slot, unsigned mask) const {
    const PartEntry& entry = mPartTable[slot];
    if (!entry.part || !entry.part->IsInitialized() || entry.visibility == 0) {
        return nullptr;
    }
    return mask == 0 || (entry.visibility & mask) != 0 ? entry.part.get() : nullptr;
}

RESULT CSystemImage::InsertBuffer(VEXO::CImageBuffer& buffer, bool remove) {
    // The values a part took; with remove set they left the buffer, otherwise they are skipped below.
    std::vector<const void*> claimed;
    for (PartEntry& entry : mPartTable) {
        entry.insertResult = VEXO::RES_OK;
    }
    for (int slot = 0; slot < SYSIMG_PART_COUNT; ++slot) {
        CSystemImagePart* part = PartFor(slot, 0);
        const std::uint32_t tag = mPartTable[slot].tag;
        if (part == nullptr || tag == 0) {
            continue;
        }
        VEXO::CResourceValue* value = nullptr;
        if (buffer.GetPartValue(static_cast<QVZ_TAG_MAIN_T>(tag), value) != VEXO::RES_OK ||
            value == nullptr) {
            continue;
        }
        mPartTable[slot].insertResult = part->InsertDataBlock(*value, CSystemImagePart::LOCK_NOTIFY_NONE);
        if (mPartTable[slot].insertResult != VEXO::RES_OK) {
            continue;
        }
        DropKeptRecord(tag);
        if (remove) {
            buffer.RemovePart(static_cast<QVZ_TAG_MAIN_T>(tag), true);
        } else {
            claimed.push_back(value);
        }
    }
    KeepUnclaimedRecords(buffer, claimed);

    VEXO::CResourceValue* exif = nullptr;
    if (buffer.GetPartValue(VEXO::CImageBuffer::PART_EXIF, exif) == VEXO::RES_OK && exif != nullptr) {
        for (PartEntry& entry : mPartTable) {
            if (entry.part && entry.part->IsInitialized()) {
                entry.part->InsertEXIF(*exif);
            }
        }
    }
    return VEXO::RES_OK;
}

RESULT CSystemImage::GetInsertResult(SYSIMG_PART_NAME_T slot) const {
    const auto index = static_cast<unsigned>(slot);
    return index < SYSIMG_PART_COUNT ? mPartTable[index].insertResult : VEXO::ERR_BAD_PARAMETER;
}

// Records no part took are kept by the unknown-data part, so that writing the image does not lose them.
void CSystemImage::KeepUnclaimedRecords(VEXO::CImageBuffer& buffer, const std::vector<const void*>& claimed) {
    CUnknownData* unknown = GetUnknownData();
    if (unknown == nullptr || !unknown->IsInitialized()) {
        return;
    }
    const unsigned count = buffer.GetNumParts();
    for (unsigned index = 0; index < count; ++index) {
        const std::uint32_t tag = buffer.GetPartTag(index);
        VEXO::CResourceValue* value = nullptr;
        if (buffer.GetPartType(index) != VEXO::CImageBuffer::PART_QVZ_TAG || tag == 0 ||
            buffer.GetPartValue(index, value) != VEXO::RES_OK || value == nullptr) {
            continue;
        }
        bool taken = false;
        for (const void* took : claimed) {
            taken = taken || took == value;
        }
        if (!taken) {
            unknown->Keep(tag, buffer.GetPartSubtag(index), *value);
        }
    }
}

// A part that took or wrote its tag's record replaces a copy of that tag kept earlier (one its part refused).
void CSystemImage::DropKeptRecord(std::uint32_t tag) {
    if (CUnknownData* unknown = GetUnknownData();
        unknown != nullptr && unknown->IsInitialized() && tag != 0) {
        unknown->Drop(tag);
    }
}

RESULT CSystemImage::InsertUnknown(VEXO::CImageBuffer& buffer) {
    CUnknownData* unknown = GetUnknownData();
    if (unknown == nullptr) {
        return VEXO::RES_OK;
    }
    // Records the insertion kept already stay kept once, not twice.
    std::vector<bool> matched;
    unsigned index = 0;
    while (index < buffer.GetNumParts()) {
        const std::uint32_t tag = buffer.GetPartTag(index);
        VEXO::CResourceValue* value = nullptr;
        if (buffer.GetPartType(index) != VEXO::CImageBuffer::PART_QVZ_TAG || tag == 0 ||
            buffer.GetPartValue(index, value) != VEXO::RES_OK || value == nullptr) {
            ++index;
            continue;
        }
        const std::uint16_t subTag = buffer.GetPartSubtag(index);
        if (!unknown->MatchKept(tag, subTag, *value, matched) &&
            unknown->InsertDataBlock(*value, static_cast<QVZ_TAG_MAIN_T>(tag), subTag,
                                     CSystemImagePart::LOCK_NOTIFY_NONE) == VEXO::RES_OK) {
            matched.push_back(true);
        }
        buffer.RemovePart(index, true);
        index = 0;
    }
    return VEXO::RES_OK;
}

namespace {

// A block the part copied for the extraction already moves into the buffer as it is; one referring to the
// part's own memory is copied.
void AddExtracted(VEXO::CImageBuffer& buffer, QVZ_TAG_MAIN_T tag, VEXO::CResourceValue& value,
                  const char* bytes, unsigned size) {
    const VEXO::CResourceValue::COPY_TYPE_T copyType = value.CopyType();
    if (copyType == VEXO::CResourceValue::COPY_OWN || copyType == VEXO::CResourceValue::COPY_TAKE_OVER) {
        try {
            auto entry = std::make_unique<VEXO::CImageBuffer::PART_T>();
            entry->type = VEXO::CImageBuffer::PART_QVZ_TAG;
            entry->mainTag = static_cast<std::uint32_t>(tag);
            entry->subTag = 1;
            entry->value = new VEXO::CResourceValue(std::move(value));
            buffer.AddPart(entry.release());
            return;
        } catch (const std::bad_alloc&) {
            return;  // as a failed copy: the record is left out
        }
    }
    buffer.AddPart(tag, 1, bytes, size, value.GetRevision(), VEXO::CResourceValue::COPY_OWN);
}

}  // namespace

RESULT CSystemImage::ExtractToBuffer(VEXO::CImageBuffer& buffer, unsigned mask, EXTRACT_STATE_T state) {
    for (int slot = 0; slot < SYSIMG_PART_COUNT; ++slot) {
        CSystemImagePart* part = PartFor(slot, mask);
        VEXO::CResourceValue value(VEXO::CResourceValue::RES_VAL_TRANSPARENT);
        if (part == nullptr ||
            part->ExtractDataBlock(value, mPartTable[slot].extractVersion, state) != VEXO::RES_OK) {
            continue;
        }
        char* bytes = nullptr;
        unsigned size = 0;
        unsigned revision = 0;
        if (value.GetTransparent(&bytes, size, revision, VEXO::CResourceValue::COPY_REFERENCE) !=
                VEXO::RES_OK ||
            bytes == nullptr || size == 0) {
            continue;
        }
        AddExtracted(buffer, static_cast<QVZ_TAG_MAIN_T>(mPartTable[slot].tag), value, bytes, size);
        DropKeptRecord(mPartTable[slot].tag);
    }
    // The kept records of unknown tags follow, unchanged.
    CUnknownData* unknown = GetUnknownData();
    if ((mask & EXTRACT_RADIOMETRIC) != 0 && unknown != nullptr &&
        PartFor(SYSIMG_UNKNOWN_DATA, mask) != nullptr) {
        const VEXO::CImageBuffer& kept = unknown->GetBuffer();
        const unsigned count = kept.GetNumParts();
        for (unsigned index = 0; index < count; ++index) {
            VEXO::CResourceValue* record = nullptr;
            char* bytes = nullptr;
            unsigned size = 0;
            unsigned revision = 0;
            if (kept.GetPartValue(index, record) == VEXO::RES_OK &&
                record->GetTransparent(&bytes, size, revision, VEXO::CResourceValue::COPY_REFERENCE) ==
                    VEXO::RES_OK) {
                buffer.AddPart(static_cast<QVZ_TAG_MAIN_T>(kept.GetPartTag(index)), kept.GetPartSubtag(index),
                               bytes, size, revision, VEXO::CResourceValue::COPY_OWN);
            }
        }
    }
    return VEXO::RES_OK;
}

RESULT CSystemImage::GenerateEXIF(_exif_data_t& exif, EXTRACT_TYPE_T type, EXTRACT_STATE_T state) {
    std::memset(&exif, 0, sizeof exif);
    for (int slot = 0; slot < SYSIMG_PART_COUNT; ++slot) {
        if (CSystemImagePart* part = PartFor(slot, type)) {
            part->GenerateEXIF(exif, type, state);
        }
    }
    return VEXO::RES_OK;
}

RESULT CSystemImage::SetVisibility(SYSIMG_PART_NAME_T slot, unsigned visibility, unsigned& old) {
    if (!IsSlot(slot)) {
        return VEXO::ERR_OUT_OF_RANGE;
    }
    old = mPartTable[slot].visibility;
    mPartTable[slot].visibility = visibility;
    return VEXO::RES_OK;
}

unsigned CSystemImage::GetVisibility(SYSIMG_PART_NAME_T slot) const {
    return IsSlot(slot) ? mPartTable[slot].visibility : 0;
}

void CSystemImage::ResetVisible() {
    for (int slot = 0; slot < SYSIMG_PART_COUNT; ++slot) {
        mPartTable[slot].visibility = mDefaultVisibility[slot];
    }
}

RESULT CSystemImage::Push() {
    for (int slot = 0; slot < SYSIMG_PART_COUNT; ++slot) {
        if (CSystemImagePart* part = PartFor(slot, SYSIMG_VISIBLE_PUSH)) {
            part->Push();
        }
    }
    return VEXO::RES_OK;
}

RESULT CSystemImage::Pop() {
    for (int slot = 0; slot < SYSIMG_PART_COUNT; ++slot) {
        if (CSystemImagePart* part = PartFor(slot, SYSIMG_VISIBLE_POP)) {
            part->Pop();
        }
    }
    return VEXO::RES_OK;
}

RESULT CSystemImage::Invalidate() {
    for (PartEntry& entry : mPartTable) {
        if (entry.part && entry.part->IsInitialized()) {
            entry.part->SetInvalid();
        }
    }
    ResetVisible();
    return VEXO::RES_OK;
}

RESULT CSystemImage::SysimgTypeChanged() {
    for (PartEntry& entry : mPartTable) {
        if (entry.part && entry.part->IsInitialized()) {
            entry.part->SysimgTypeChanged();
        }
    }
    return VEXO::RES_OK;
}

RESULT CSystemImage::Update(VEXO::CResource::SubscrMsg* message) {
    if (message == nullptr) {
        return VEXO::ERR_BAD_POINTER;
    }
    for (PartEntry& entry : mPartTable) {
        CSystemImagePart* part = entry.part.get();
        if (part == nullptr || !part->IsInitialized()) {
            continue;
        }
        const unsigned count = part->GetNumMsgParams();
        const unsigned first = part->GetFirstMsgParam();
        if (count != 0 && message->code >= first && message->code - first < count) {
            message->code -= first;
            return part->Update(message, message->valueType != 0);
        }
    }
    return VEXO::ERR_LOOKUP_FAILED;
}

RESULT CSystemImage::SetRescaleFactor(SYSIMG_PART_NAME_T slot, double factor, int dx, int dy) {
    for (int i = 0; i < SYSIMG_PART_COUNT; ++i) {
        if (CSystemImagePart* part = PartFor(i, 0)) {
            part->SetRescaleFactor(slot, factor, dx, dy);
        }
    }
    return VEXO::RES_OK;
}

RESULT CSystemImage::SetCrop(double fx, double fy, double ox, double oy) {
    for (int slot = 0; slot < SYSIMG_PART_COUNT; ++slot) {
        CSystemImagePart* part = PartFor(slot, 0);
        if (part == nullptr) {
            continue;
        }
        const RESULT result = part->SetCrop(fx, fy, ox, oy);
        if (result != VEXO::RES_OK && result != VEXO::ERR_UNSUPPORTED) {
            return result;
        }
    }
    return VEXO::RES_OK;
}

RESULT CSystemImage::SetRotate(int angle) {
    for (int slot = 0; slot < SYSIMG_PART_COUNT; ++slot) {
        if (CSystemImagePart* part = PartFor(slot, 0)) {
            part->SetRotate(angle);
        }
    }
    return VEXO::RES_OK;
}

RESULT CSystemImage::SetFlip(int flip) {
    for (int slot = 0; slot < SYSIMG_PART_COUNT; ++slot) {
        if (CSystemImagePart* part = PartFor(slot, 0)) {
            part->SetFlip(flip);
        }
    }
    return VEXO::RES_OK;
}

RESULT CSystemImage::RecalcLatchMode(LATCH_MODE_T mode, bool notify) {
    const auto lockAndNotify =
        notify ? CSystemImagePart::LOCK_NOTIFY_LOCK : CSystemImagePart::LOCK_NOTIFY_NONE;
    for (int slot = 0; slot < SYSIMG_PART_COUNT; ++slot) {
        if (CSystemImagePart* part = PartFor(slot, 0)) {
            part->RecalcLatchMode(mode, CSystemImagePart::LATCH_LEVEL_SPAN_DERIVE, lockAndNotify);
        }
    }
    return VEXO::RES_OK;
}

void CSystemImage::ResetRecallCounter() {
    if (mModCountRecallNode != nullptr) {
        mModCountRecallNode->Set(VEXO::CResourceValue(0));
    }
}

void CSystemImage::SetPersistent(bool persistent) {
    if (mTopNode != nullptr) {
        mTopNode->SetAttr(VEXO::CResource::RES_PERSISTENT, VEXO::CResource::RES_NOT_RECURSIVE,
                          persistent ? VEXO::CResource::RES_OP_ADD : VEXO::CResource::RES_OP_REMOVE);
    }
}

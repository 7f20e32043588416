// The unknown-tags part: a list of kept records in an image buffer of its own.

#include "unknown_data.h"

#include <cstring>

#include <imagefile/system_image/sysimg_instr.h>
#include <vexo/server_resource.h>

using VEXO::RESULT;

CUnknownData::CUnknownData() = default;
CUnknownData::~CUnknownData() = default;

RESULT CUnknownData::Init(SYSIMG_PART_NAME_T part, VEXO::CServerResource* node, unsigned queueId,
                          const SYSIMG_FRAMEBUF_T& frameBuffer, CSystemImage* image,
                          CSystemImageContainer* container, SYSIMG_TYPE_T imageType) {
    CSystemImagePart::Init(part, node, queueId, frameBuffer, image, container, imageType);
    Clear();
    const RESULT result = CreatePart(LOCK_NOTIFY_LOCK, FORCE_COPY_NO);
    if (result == VEXO::RES_OK && node != nullptr) {
        VEXO::AddChild(node, new CResSysimgUnknownTags("tagInfo", container, imageType));
    }
    return result;
}

RESULT CUnknownData::Clear() {
    mKept.RemoveParts();
    return VEXO::RES_OK;
}

RESULT CUnknownData::SetInvalid() {
    Clear();
    Updated(nullptr);
    return VEXO::RES_OK;
}

RESULT CUnknownData::Push() {
    UpdatePushCount();
    return VEXO::RES_OK;
}

RESULT CUnknownData::Pop() {
    if (!IsPushed()) {
        return VEXO::ERR_WRONG_STATE;
    }
    Clear();
    Updated(nullptr);
    return VEXO::RES_OK;
}

RESULT CUnknownData::Keep(std::uint32_t tag, std::uint16_t subTag, const VEXO::CResourceValue& value) {
    char* bytes = nullptr;
    unsigned size = 0;
    unsigned revision = 0;
    const RESULT borrowed =
        value.GetTransparent(&bytes, size, revision, VEXO::CResourceValue::COPY_REFERENCE);
    if (borrowed != VEXO::RES_OK) {
        return borrowed;
    }
    if (bytes == nullptr || size == 0) {
        return VEXO::ERR_BAD_DATA;
    }
    const RESULT result = mKept.AddPart(static_cast<QVZ_TAG_MAIN_T>(tag), subTag, bytes, size, revision,
                                        VEXO::CResourceValue::COPY_OWN);
    UpdateInsertCount();
    Updated(nullptr);
    return result;
}

RESULT CUnknownData::InsertDataBlock(VEXO::CResourceValue& value, QVZ_TAG_MAIN_T tag, std::uint16_t subTag,
                                     LOCK_NOTIFY_T /*lockAndNotify*/) {
    if (GetDistrCountPushed() == 0) {
        return VEXO::ERR_WRONG_STATE;
    }
    return Keep(static_cast<std::uint32_t>(tag), subTag, value);
}

RESULT CUnknownData::ExtractDataBlock(unsigned index, VEXO::CResourceValue& value, QVZ_TAG_MAIN_T& tag,
                                      std::uint16_t& subTag) {
    if (!IsPushed()) {
        return VEXO::ERR_WRONG_STATE;
    }
    VEXO::CResourceValue* kept = nullptr;
    RESULT result = mKept.GetPartValue(index, kept);
    if (result != VEXO::RES_OK) {
        return result;
    }
    char* bytes = nullptr;
    unsigned size = 0;
    unsigned revision = 0;
    result = kept->GetTransparent(&bytes, size, revision, VEXO::CResourceValue::COPY_REFERENCE);
    if (result != VEXO::RES_OK) {
        return result;
    }
    result = value.Set(bytes, size, VEXO::CResourceValue::COPY_REFERENCE, revision);
    if (result != VEXO::RES_OK) {
        return result;
    }
    tag = static_cast<QVZ_TAG_MAIN_T>(mKept.GetPartTag(index));
    subTag = mKept.GetPartSubtag(index);
    return VEXO::RES_OK;
}

bool CUnknownData::Drop(std::uint32_t tag) {
    bool dropped = false;
    for (unsigned index = mKept.GetNumParts(); index-- > 0;) {
        if (mKept.GetPartType(index) == VEXO::CImageBuffer::PART_QVZ_TAG && mKept.GetPartTag(index) == tag) {
            dropped = mKept.RemovePart(index, true) == VEXO::RES_OK || dropped;
        }
    }
    if (dropped) {
        Updated(nullptr);
    }
    return dropped;
}

bool CUnknownData::MatchKept(std::uint32_t tag, std::uint16_t subTag, const VEXO::CResourceValue& value,
                             std::vector<bool>& matched) const {
    char* bytes = nullptr;
    unsigned size = 0;
    unsigned revision = 0;
    if (value.GetTransparent(&bytes, size, revision, VEXO::CResourceValue::COPY_REFERENCE) != VEXO::RES_OK) {
        return false;
    }
    const unsigned count = mKept.GetNumParts();
    matched.resize(count, false);
    for (unsigned index = 0; index < count; ++index) {
        VEXO::CResourceValue* kept = nullptr;
        if (matched[index] || mKept.GetPartTag(index) != tag || mKept.GetPartSubtag(index) != subTag ||
            mKept.GetPartValue(index, kept) != VEXO::RES_OK) {
            continue;
        }
        char* keptBytes = nullptr;
        unsigned keptSize = 0;
        unsigned keptRevision = 0;
        if (kept->GetTransparent(&keptBytes, keptSize, keptRevision, VEXO::CResourceValue::COPY_REFERENCE) ==
                VEXO::RES_OK &&
            keptSize == size && keptRevision == revision &&
            (size == 0 || std::memcmp(keptBytes, bytes, size) == 0)) {
            matched[index] = true;
            return true;
        }
    }
    return false;
}

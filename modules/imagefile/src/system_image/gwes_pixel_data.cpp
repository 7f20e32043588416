// The frame-buffer snapshot part: a push copies the source frame buffer, and the copy is all it holds.

#include <imagefile/system_image/pixel_data.h>
#include <vexo/resource.h>

using VEXO::CResourceValue;
using VEXO::RESULT;

RESULT CGWESPixelData::Init(SYSIMG_PART_NAME_T part, VEXO::CServerResource* node, unsigned queueId,
                            const SYSIMG_FRAMEBUF_T& frameBuffer, CSystemImage* image,
                            CSystemImageContainer* container, SYSIMG_TYPE_T imageType) {
    return InitPixelPart(part, node, queueId, frameBuffer, image, container, imageType, true);
}

RESULT CGWESPixelData::Unload() {
    CloseNodes();
    return VEXO::RES_OK;
}

void* CGWESPixelData::GetDataBlockBasePtr() {
    return const_cast<void*>(static_cast<const CGWESPixelData*>(this)->GetDataBlockBasePtr());
}

const void* CGWESPixelData::GetDataBlockBasePtr() const {
    char* bytes = nullptr;
    unsigned size = 0;
    unsigned revision = 0;
    if (!IsPushed() ||
        mPushed.GetTransparent(&bytes, size, revision, CResourceValue::COPY_REFERENCE) != VEXO::RES_OK ||
        size <= VEXO::kGeometricInfoSize) {
        return nullptr;
    }
    return bytes;
}

unsigned CGWESPixelData::GetDataBlockSize() const {
    return GetDataBlockBasePtr() != nullptr ? mPushed.GetSize() : 0;
}

RESULT CGWESPixelData::ExtractDataBlock(CResourceValue& value, unsigned /*version*/,
                                        EXTRACT_STATE_T /*state*/) {
    if (!IsPushed()) {
        return VEXO::ERR_WRONG_STATE;
    }
    value.SetType(CResourceValue::RES_VAL_TRANSPARENT);
    return value.Set(mPushed, false);
}

RESULT CGWESPixelData::Push() {
    const RESULT result = mPrimary[0] != nullptr ? mPrimary[0]->Get(mPushed) : VEXO::ERR_UNSUPPORTED;
    if (result == VEXO::RES_OK) {
        UpdatePushCount();
    }
    return result;
}

RESULT CGWESPixelData::Pop() {
    return IsPushed() ? VEXO::RES_OK : VEXO::ERR_WRONG_STATE;
}

RESULT CGWESPixelData::ResetPushed() {
    ClearPushed();
    return VEXO::RES_OK;
}

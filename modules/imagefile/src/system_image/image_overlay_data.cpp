// The overlay part: its record is owned bytes, an 8-byte header (swapped when it reads reversed) and the
// compressed pixel block, which is never swapped. Geometry changes expand, transform and compress again.

#include <imagefile/system_image/image_overlay_data.h>

#include <cstring>

#include <imagefile/pixel_transform.h>
#include <imagefile/records/byte_order.h>
#include <imagefile/records/endian_swap_struct.h>
#include <imagefile/records/revision.h>
#include <imagefile/system_image/overlay_instr.h>
#include <vexo/server_resource.h>

#include "png_pixel_block.h"
#include "record_bytes.h"

using VEXO::CResourceValue;
using VEXO::RESULT;

namespace {

constexpr unsigned kHeaderSize = sizeof(IMAGE_OVERLAY_DATA_T);

}  // namespace

CImageOverlayData::~CImageOverlayData() {
    VEXO::CloseServerResource(mSubtree);
}

RESULT CImageOverlayData::Init(SYSIMG_PART_NAME_T part, VEXO::CServerResource* node, unsigned queueId,
                               const SYSIMG_FRAMEBUF_T& frameBuffer, CSystemImage* image,
                               CSystemImageContainer* container, SYSIMG_TYPE_T imageType) {
    CSystemImagePart::Init(part, node, queueId, frameBuffer, image, container, imageType);
    mRecord.clear();
    mPushed.clear();
    const RESULT created = CreatePart(LOCK_NOTIFY_LOCK, FORCE_COPY_NO);
    VEXO::CloseServerResource(mSubtree);
    mSubtree = nullptr;
    const RESULT subtree =
        CreateSubtree(0, LOCK_SYSIMG_LOCK, "imageOverlayData", records::kMetaImageOverlayData, &mSubtree);
    if (created == VEXO::RES_OK && subtree == VEXO::RES_OK && mSubtree != nullptr) {
        VEXO::AddChild(mSubtree,
                       new CResSysimgImageOverlayPixels("overlayPixels", part, container, imageType));
    }
    return created | subtree;
}

RESULT CImageOverlayData::Unload() {
    VEXO::CloseServerResource(mSubtree);
    mSubtree = nullptr;
    CSystemImagePart::Unload();
    mRecord.clear();
    mPushed.clear();
    return VEXO::RES_OK;
}

RESULT CImageOverlayData::InsertDataBlock(CResourceValue& value, LOCK_NOTIFY_T /*lockAndNotify*/) {
    sysimg::RecordBytes bytes;
    const RESULT taken = bytes.Take(value);
    if (taken != VEXO::RES_OK) {
        return taken;
    }
    if (!records::IsRecordRevisionInRange(bytes.revision) || bytes.size < kHeaderSize) {
        return VEXO::ERR_BAD_DATA;
    }
    mRecord.clear();
    if (bytes.size > kHeaderSize) {
        mRecord.assign(bytes.data, bytes.data + bytes.size);
        if (records::RecordMarkerIsOtherOrder(mRecord.data(), mRecord.size(), 0)) {
            EndianSwapStruct(mRecord.data(), kHeaderSize, records::kMetaImageOverlayData);
        }
    }
    UpdateInsertCount();
    Updated(nullptr);
    return taken;
}

RESULT CImageOverlayData::ExtractDataBlock(CResourceValue& value, unsigned /*version*/,
                                           EXTRACT_STATE_T /*state*/) {
    if (mRecord.empty()) {
        return VEXO::ERR_BAD_DATA;
    }
    return value.Set(reinterpret_cast<const char*>(mRecord.data()), static_cast<unsigned>(mRecord.size()),
                     CResourceValue::COPY_OWN, records::kImageOverlayRevision);
}

RESULT CImageOverlayData::GetOverlayPixels(const unsigned char*& block, unsigned& size) const {
    if (mRecord.size() <= kHeaderSize) {
        return VEXO::ERR_BAD_DATA;
    }
    block = mRecord.data() + kHeaderSize;
    size = static_cast<unsigned>(mRecord.size() - kHeaderSize);
    return VEXO::RES_OK;
}

const IMAGE_OVERLAY_DATA_T* CImageOverlayData::GetOverlayHeader() const {
    return mRecord.size() < kHeaderSize ? nullptr
                                        : reinterpret_cast<const IMAGE_OVERLAY_DATA_T*>(mRecord.data());
}

template <typename Transform>
RESULT CImageOverlayData::TransformPixels(const Transform& transform) {
    const IMAGE_OVERLAY_DATA_T* header = GetOverlayHeader();
    if (header == nullptr || mRecord.size() <= kHeaderSize) {
        return VEXO::RES_OK;
    }
    if (header->format != records::kOverlayFormatPng) {
        return VEXO::ERR_UNSUPPORTED;
    }
    sysimg::PixelBlock raw;
    RESULT result = sysimg::ExpandPngBlock(mRecord.data() + kHeaderSize,
                                           static_cast<unsigned>(mRecord.size() - kHeaderSize), raw);
    sysimg::PixelBlock changed;
    if (result == VEXO::RES_OK) {
        result = sysimg::TransformRawBlock(raw, transform, changed);
    }
    sysimg::PixelBlock compressed;
    if (result == VEXO::RES_OK) {
        result = sysimg::CompressPngBlock(changed, compressed);
    }
    if (result != VEXO::RES_OK) {
        return result;
    }
    mRecord.resize(kHeaderSize);
    mRecord.insert(mRecord.end(), compressed.begin(), compressed.end());
    Updated(nullptr);
    return VEXO::RES_OK;
}

RESULT CImageOverlayData::SetCrop(double zoomX, double zoomY, double panFractionX, double panFractionY) {
    const RESULT result = TransformPixels([=](const CResourceValue& source, CResourceValue& destination) {
        return CropImage(source, zoomX, zoomY, panFractionX, panFractionY, destination);
    });
    return result == RES_CROP_NOTHING_TO_DO ? VEXO::RES_OK : result;
}

RESULT CImageOverlayData::SetRotate(int angle) {
    return TransformPixels([=](const CResourceValue& source, CResourceValue& destination) {
        return RotateImage(source, static_cast<double>(angle), destination);
    });
}

RESULT CImageOverlayData::SetFlip(int flip) {
    return TransformPixels([=](const CResourceValue& source, CResourceValue& destination) {
        return FlipImage(source, flip, destination);
    });
}

RESULT CImageOverlayData::SetInvalid() {
    mRecord.clear();
    Updated(nullptr);
    return VEXO::RES_OK;
}

RESULT CImageOverlayData::Push() {
    mPushed = mRecord;
    UpdatePushCount();
    return VEXO::RES_OK;
}

RESULT CImageOverlayData::Pop() {
    if (!IsPushed()) {
        return VEXO::ERR_WRONG_STATE;
    }
    mRecord = mPushed;
    Updated(nullptr);
    return VEXO::RES_OK;
}

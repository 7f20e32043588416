// "overlayPixels" and "pixelMask": the pixel blocks of the overlay and colour-scheme parts, under the
// image lock on every access.

#include <imagefile/system_image/overlay_instr.h>

#include <cstring>
#include <vector>

#include <imagefile/geometric_info.h>
#include <imagefile/records/byte_order.h>
#include <imagefile/system_image/alt_color_scheme_data.h>
#include <imagefile/system_image/image_overlay_data.h>

#include "sysimg_lock.h"

using VEXO::CResourceValue;
using VEXO::RESULT;

namespace {

constexpr unsigned kPixelNodeAttributes = VEXO::CResource::RES_READ | VEXO::CResource::RES_WRITE |
                                          VEXO::CResource::RES_SUBSCR | VEXO::CResource::RES_NO_IMPL_LOCK;
constexpr unsigned kPixelRevision = 100;

RESULT SetCopy(CResourceValue& value, const unsigned char* block, unsigned size) {
    return value.Set(reinterpret_cast<const char*>(block), size, CResourceValue::COPY_OWN, kPixelRevision);
}

}  // namespace

CResSysimgImageOverlayPixels::CResSysimgImageOverlayPixels(const VEXO::CResourcePath& path,
                                                           SYSIMG_PART_NAME_T slot,
                                                           CSystemImageContainer* container,
                                                           SYSIMG_TYPE_T imageType)
    : CResSysimgBase(path, CResourceValue::RES_VAL_TRANSPARENT, kPixelNodeAttributes),
      mRef{slot, container, imageType} {}

RESULT CResSysimgImageOverlayPixels::GetImpl(CResourceValue& value) const {
    const SysimgPartScope scope(mRef, SysimgNodeLock::kRead, true);
    if (scope.Result() != VEXO::RES_OK) {
        return scope.Result();
    }
    const auto* overlay = dynamic_cast<const CImageOverlayData*>(scope.Part());
    if (overlay == nullptr) {
        return VEXO::ERR_UNSUPPORTED;
    }
    const unsigned char* block = nullptr;
    unsigned size = 0;
    const RESULT result = overlay->GetOverlayPixels(block, size);
    return result != VEXO::RES_OK ? result : SetCopy(value, block, size);
}

RESULT CResSysimgImageOverlayPixels::SetImpl(CResourceValue& value, bool& changed) {
    changed = false;
    SysimgPartScope scope(mRef, SysimgNodeLock::kWrite, true);
    if (scope.Result() != VEXO::RES_OK) {
        return scope.Result();
    }
    auto* overlay = dynamic_cast<CImageOverlayData*>(scope.Part());
    if (overlay == nullptr) {
        return VEXO::ERR_UNSUPPORTED;
    }
    IMAGE_OVERLAY_DATA_T header{records::kSwapPattern, records::kOverlayFormatPng, 1, 0};
    if (const IMAGE_OVERLAY_DATA_T* current = overlay->GetOverlayHeader()) {
        header = *current;
    }
    char* bytes = nullptr;
    unsigned size = 0;
    unsigned revision = 0;
    RESULT result = value.GetTransparent(&bytes, size, revision, CResourceValue::COPY_OWN);
    if (result != VEXO::RES_OK) {
        return result;
    }
    const std::unique_ptr<char[]> owned(bytes);
    std::vector<char> record(sizeof header + size);
    std::memcpy(record.data(), &header, sizeof header);
    if (size != 0) {
        std::memcpy(record.data() + sizeof header, bytes, size);
    }
    CResourceValue block(record.data(), static_cast<unsigned>(record.size()), CResourceValue::COPY_REFERENCE,
                         CResourceValue::HINT_NONE, kPixelRevision);
    result = overlay->InsertDataBlock(block, CSystemImagePart::LOCK_NOTIFY_NONE);
    changed = result == VEXO::RES_OK;
    return result;
}

CResSysimgAltColorMaskPixels::CResSysimgAltColorMaskPixels(const VEXO::CResourcePath& path,
                                                           CSystemImageContainer* container,
                                                           SYSIMG_TYPE_T imageType)
    : CResSysimgBase(path, CResourceValue::RES_VAL_TRANSPARENT, kPixelNodeAttributes),
      mRef{SYSIMG_ALT_COLOR_SCHEME_DATA, container, imageType} {}

RESULT CResSysimgAltColorMaskPixels::GetImpl(CResourceValue& value) const {
    // Reading expands a compressed mask in the part, a change the read lock allows: the mask's content
    // stays the same.
    const SysimgPartScope scope(mRef, SysimgNodeLock::kRead, true);
    if (scope.Result() != VEXO::RES_OK) {
        return scope.Result();
    }
    auto* scheme = dynamic_cast<CAltColorSchemeData*>(scope.Part());
    if (scheme == nullptr) {
        return VEXO::ERR_UNSUPPORTED;
    }
    const unsigned char* block = nullptr;
    unsigned size = 0;
    const RESULT result = scheme->GetColorMaskPixels(block, size);
    return result != VEXO::RES_OK ? result : SetCopy(value, block, size);
}

RESULT CResSysimgAltColorMaskPixels::SetImpl(CResourceValue& value, bool& changed) {
    changed = false;
    char* bytes = nullptr;
    unsigned size = 0;
    unsigned revision = 0;
    if (value.GetTransparent(&bytes, size, revision, CResourceValue::COPY_REFERENCE) != VEXO::RES_OK ||
        bytes == nullptr || size <= VEXO::kGeometricInfoSize) {
        return VEXO::RES_OK;
    }
    SysimgPartScope scope(mRef, SysimgNodeLock::kWrite, true);
    if (scope.Result() != VEXO::RES_OK) {
        return scope.Result();
    }
    auto* scheme = dynamic_cast<CAltColorSchemeData*>(scope.Part());
    if (scheme == nullptr) {
        return VEXO::ERR_UNSUPPORTED;
    }
    const RESULT result = scheme->SetColorMaskPixels(reinterpret_cast<const unsigned char*>(bytes), size);
    if (result == VEXO::RES_OK) {
        changed = true;
        scheme->Updated(this);
    }
    return result;
}

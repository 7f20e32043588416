// The part-status nodes ("modCount", "isPushed", "distrPushed", "resetPushed", "isInserted",
// "distrInserted") and the image's "distrCount".

#include <imagefile/system_image/sysimg_instr.h>
#include <imagefile/system_image/system_image.h>
#include <imagefile/system_image/system_image_container.h>

#include "sysimg_lock.h"

using VEXO::CResource;
using VEXO::CResourceValue;
using VEXO::RESULT;

namespace {

CResourceValue::VALUE_TYPE_T StatusValueType(CResSysimgPartStatus::Kind kind) {
    switch (kind) {
        case CResSysimgPartStatus::kIsPushed:
        case CResSysimgPartStatus::kResetPushed:
        case CResSysimgPartStatus::kIsInserted:
            return CResourceValue::RES_VAL_BOOL;
        default:
            return CResourceValue::RES_VAL_INT32;
    }
}

unsigned StatusAttributes(CResSysimgPartStatus::Kind kind) {
    return kind == CResSysimgPartStatus::kResetPushed
               ? CResource::RES_READ | CResource::RES_WRITE | CResource::RES_NO_IMPL_LOCK
               : CResource::RES_READ_WORLD;
}

}  // namespace

CResSysimgPartStatus::CResSysimgPartStatus(const VEXO::CResourcePath& path, Kind kind,
                                           SYSIMG_PART_NAME_T slot,
                                           CSystemImagePart::LOCK_NOTIFY_T lockAndNotify,
                                           CSystemImageContainer* container, SYSIMG_TYPE_T imageType)
    : CResSysimgBase(path, StatusValueType(kind), StatusAttributes(kind)),
      mKind(kind),
      mRef{slot, container, imageType},
      mLockAndNotify(lockAndNotify) {}

RESULT CResSysimgPartStatus::GetImpl(CResourceValue& value) const {
    if (mKind == kResetPushed) {
        return value.Set(false);
    }
    const SysimgPartScope scope(mRef, SysimgNodeLock::kRead,
                                mLockAndNotify != CSystemImagePart::LOCK_NOTIFY_NONE);
    if (scope.Result() != VEXO::RES_OK) {
        return scope.Result();
    }
    const CSystemImagePart* part = scope.Part();
    RESULT result = VEXO::RES_OK;
    switch (mKind) {
        case kChangeCount:
            result = value.Set(part->GetChangeCounter());
            break;
        case kIsPushed:
            result = value.Set(part->IsPushed());
            break;
        case kDistrPushed:
            result = value.Set(part->GetDistrCountPushed());
            break;
        case kIsInserted:
            result = value.Set(part->IsInserted());
            break;
        default:
            result = value.Set(part->GetDistrCountInserted());
            break;
    }
    return result;
}

RESULT CResSysimgPartStatus::SetImpl(CResourceValue& /*value*/, bool& /*changed*/) {
    if (mKind != kResetPushed) {
        return VEXO::ERR_UNSUPPORTED;
    }
    const bool locking = mLockAndNotify != CSystemImagePart::LOCK_NOTIFY_NONE;
    const SysimgPartScope scope(mRef, SysimgNodeLock::kWrite, locking);
    if (scope.Result() != VEXO::RES_OK) {
        return scope.Result();
    }
    const RESULT result = scope.Part()->ResetPushed();
    if (locking) {
        scope.Part()->Updated(this);
    }
    return result;
}

CResSysimgDistrChangeCount::CResSysimgDistrChangeCount(const VEXO::CResourcePath& path,
                                                       CSystemImageContainer* container,
                                                       SYSIMG_TYPE_T imageType)
    : CResSysimgBase(path, CResourceValue::RES_VAL_INT32, RES_READ_WORLD | RES_PRIVATE_LOCK),
      mContainer(container),
      mImageType(imageType) {}

RESULT CResSysimgDistrChangeCount::GetImpl(CResourceValue& value) const {
    const SysimgNodeLock lock(mContainer, mImageType, SysimgNodeLock::kRead, true);
    if (lock.Result() != VEXO::RES_OK) {
        return lock.Result();
    }
    const CSystemImage* image = mContainer->GetSystemImage(mImageType);
    if (image == nullptr) {
        return VEXO::ERR_UNSUPPORTED;
    }
    return value.Set(image->GetDistrStateChangeCount());
}

// The container of the current and the reference image: selection by image type, the image locks, the
// recall of an image from an image buffer, and the standalone tree. Also the image root node and the scope
// lockers.

#include <imagefile/system_image/system_image_container.h>

#include <imagefile/image_buffer.h>
#include <imagefile/system_image/sysimg_instr.h>
#include <vexo/platform/syslog.h>
#include <vexo/shadow_resource.h>
#include <vexo/system_config.h>

#include "system_image_parts.h"

using VEXO::RESULT;

namespace {

constexpr unsigned kLockerLogLevel = 2;
constexpr const char* kWriteLockSignature = "ULONG CSysimgWriteLocker::Lock(CSystemImage*)";
constexpr const char* kReadLockSignature = "ULONG CSysimgReadLocker::Lock(CSystemImage*)";

}  // namespace

CSystemImageContainer::CSystemImageContainer(VEXO::CServerResourceTree* tree) : mTree(tree) {
    for (CSystemImage& image : mImages) {
        image.mDistrState = 0;
    }
}

CSystemImageContainer::CSystemImageContainer(VEXO::CServerResourceTree& tree)
    : CSystemImageContainer(&tree) {}

CSystemImageContainer::CSystemImageContainer(const unsigned (&notifyOffsets)[2],
                                             VEXO::CServerResourceTree* tree)
    : CSystemImageContainer(tree != nullptr ? tree : VEXO::CSupervisor::GetLocalResourceTree()) {
    mNotifyOffsets = {notifyOffsets[0], notifyOffsets[1]};
}

CSystemImageContainer::~CSystemImageContainer() = default;

CSystemImage& CSystemImageContainer::ImageFor(SYSIMG_TYPE_T type) {
    return type == mCurrentType ? mImages[0] : mImages[1];
}

CSystemImage* CSystemImageContainer::GetSystemImage(SYSIMG_TYPE_T type) {
    return &ImageFor(type);
}

CSystemImagePart* CSystemImageContainer::GetSystemImagePart(SYSIMG_TYPE_T type, SYSIMG_PART_NAME_T slot) {
    return ImageFor(type).GetPart(slot);
}

CBasicImageData* CSystemImageContainer::GetBasicImageData(SYSIMG_TYPE_T type) {
    return ImageFor(type).GetBasicImageData();
}

RESULT CSystemImageContainer::WriteLock(SYSIMG_TYPE_T type) {
    return ImageFor(type).WriteLock();
}
RESULT CSystemImageContainer::WriteUnlock(SYSIMG_TYPE_T type) {
    return ImageFor(type).WriteUnlock();
}
RESULT CSystemImageContainer::ReadLock(SYSIMG_TYPE_T type) {
    return ImageFor(type).ReadLock();
}
RESULT CSystemImageContainer::ReadUnlock(SYSIMG_TYPE_T type) {
    return ImageFor(type).ReadUnlock();
}
RESULT CSystemImageContainer::WriteLockCurrent() {
    return mImages[0].WriteLock();
}
RESULT CSystemImageContainer::WriteUnlockCurrent() {
    return mImages[0].WriteUnlock();
}
RESULT CSystemImageContainer::ReadLockCurrent() {
    return mImages[0].ReadLock();
}
RESULT CSystemImageContainer::ReadUnlockCurrent() {
    return mImages[0].ReadUnlock();
}

CSystemImage* CSystemImageContainer::GetCurrentSysimg() {
    return &mImages[mCurrentType == 0 ? 0 : 1];
}
CSystemImage* CSystemImageContainer::GetReferenceSysimg() {
    return &mImages[mReferenceType == 0 ? 0 : 1];
}

void CSystemImageContainer::SetCurrentSysimg(SYSIMG_TYPE_T type) {
    mCurrentType = type != 0 ? SYSIMG_TYPE_SECOND : SYSIMG_TYPE_FIRST;
    mReferenceType = type != 0 ? SYSIMG_TYPE_FIRST : SYSIMG_TYPE_SECOND;
}

unsigned CSystemImageContainer::GetNotifyOffset(SYSIMG_TYPE_T index) const {
    return mNotifyOffsets[index == 0 ? 0 : 1];
}

RESULT CSystemImageContainer::RecallBuffer(VEXO::CImageBuffer& buffer, SYSIMG_TYPE_T type, bool remove) {
    CSystemImage& image = ImageFor(type);
    const RESULT locked = image.WriteLock();
    if (locked != VEXO::RES_OK) {
        return locked;
    }
    RESULT result = VEXO::ERR_UNINITIALIZED;
    if (image.IsInitialized()) {
        image.Invalidate();
        image.SetDistrState(0);
        image.SetDistrState(2);
        result = image.InsertBuffer(buffer, remove);
        for (SYSIMG_PART_NAME_T slot : {SYSIMG_BASIC_IMAGE_DATA, SYSIMG_FUSION_DATA}) {
            CSystemImagePart* part = image.GetPart(slot);
            if (part != nullptr && part->IsInitialized()) {
                part->RecalcLatchMode(0, CSystemImagePart::LATCH_LEVEL_SPAN_DERIVE,
                                      CSystemImagePart::LOCK_NOTIFY_NONE);
            }
        }
    }
    image.WriteUnlock();
    return result;
}

VEXO::CServerResource* CSystemImageContainer::OpenTreeRoot() {
    return mTree != nullptr ? mTree->OpenServerRoot() : nullptr;
}

CSystemImageContainerTreeless::CSystemImageContainerTreeless()
    : CSystemImageContainer(static_cast<VEXO::CServerResourceTree*>(nullptr)),
      mOwnTree(std::make_unique<VEXO::CServerResourceTree>()) {}

CSystemImageContainerTreeless::~CSystemImageContainerTreeless() {
    GetCurrentSysimg()->Unload();
    GetReferenceSysimg()->Unload();
    mOwnTree.reset();
}

VEXO::CServerResource* CSystemImageContainerTreeless::OpenTreeRoot() {
    return mOwnTree->OpenServerRoot();
}

CSystemImageRoot::CSystemImageRoot(const VEXO::CResourcePath& path, unsigned attributes)
    : VEXO::CServerResource(path, RES_ENTRY, attributes) {
    morva::MutexLock lock(mSubscribedSetMutex);
    mSubscribedSet.SetUniqueCheck(true);
}

CSystemImageRoot::~CSystemImageRoot() {
    morva::MutexLock lock(mSubscribedSetMutex);
    mSubscribedSet.RemoveAll();
}

RESULT CSystemImageRoot::PrepareTearDownImpl() {
    morva::MutexLock lock(mSubscribedSetMutex);
    mSubscribedSet.RemoveAll();
    return VEXO::RES_OK;
}

RESULT CSystemImageRoot::AddSubscribed(VEXO::CResource* node) {
    morva::MutexLock lock(mSubscribedSetMutex);
    return mSubscribedSet.Add(node);
}

RESULT CSystemImageRoot::RemoveSubscribed(VEXO::CResource* node) {
    morva::MutexLock lock(mSubscribedSetMutex);
    return mSubscribedSet.Remove(node);
}

bool CSystemImageRoot::IsSubscribed(const VEXO::CResource* node) const {
    morva::MutexLock lock(mSubscribedSetMutex);
    return mSubscribedSet.Contains(node);
}

namespace {

template <typename LockFn>
RESULT LockImage(CSystemImage* image, const char* signature, LockFn lock, CSystemImage*& held) {
    if (image == nullptr) {
        VEXO::SysLogExt::PrintF(kLockerLogLevel, "%s(%x): Bad parameter", signature, 0u);
        return VEXO::ERR_BAD_PARAMETER;
    }
    const RESULT result = lock(*image);
    if (result != VEXO::RES_OK) {
        VEXO::SysLogExt::PrintF(kLockerLogLevel, "%s(%x): Error 0x%x", signature,
                                static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(image)), result);
        return result;
    }
    held = image;
    return VEXO::RES_OK;
}

}  // namespace

RESULT CSysimgWriteLocker::Lock(CSystemImage* image) {
    Unlock();
    return LockImage(
        image, kWriteLockSignature, [](CSystemImage& i) { return i.WriteLock(); }, mImage);
}

void CSysimgWriteLocker::Unlock() {
    if (mImage != nullptr) {
        mImage->WriteUnlock();
        mImage = nullptr;
    }
}

RESULT CSysimgReadLocker::Lock(CSystemImage* image) {
    Unlock();
    return LockImage(
        image, kReadLockSignature, [](CSystemImage& i) { return i.ReadLock(); }, mImage);
}

void CSysimgReadLocker::Unlock() {
    if (mImage != nullptr) {
        mImage->ReadUnlock();
        mImage = nullptr;
    }
}

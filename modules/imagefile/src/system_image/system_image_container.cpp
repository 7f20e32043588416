// The container of the current and the reference image: selection by image type, the image locks, the
// recall of an image from an image buffer, and the standalone tree. Also the image root node and the scope
// lockers.

#include <imagefile/system_image/system_image_container.h>

#include <imagefile/image_buffer.h>
#include <imagefile/measurement/measure_data.h>
#include <imagefile/system_image/distance_info_data.h>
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
        // The measurements refer to the size of the image just read.
        if (auto* measure = dynamic_cast<CMeasureData*>(image.GetPart(SYSIMG_MEASURE_DATA));
            measure != nullptr && measure->IsInitialized()) {
            measure->TakeFramebufFromImage();
        }
    }
    image.WriteUnlock();
    return result;
}

VEXO::CServerResource* CSystemImageContainer::OpenTreeRoot() {
    return mTree != nullptr ? mTree->OpenServerRoot() : nullptr;
}

namespace {

// Creates a plain node under parent and hands it out opened through *node.
RESULT AddOpenedEntry(VEXO::CServerResource* parent, const char* name, VEXO::CServerResource** node) {
    auto* created = new VEXO::CServerResource(name, VEXO::CResource::RES_ENTRY, VEXO::CResource::RES_DEFAULT);
    const RESULT result = VEXO::AddChildAndOpen(parent, created);
    *node = result == VEXO::RES_OK ? created : nullptr;
    return result;
}

// A frame-buffer value node holding "empty" until a pixel part stores a pixel block in it.
RESULT AddFrameBuffer(VEXO::CServerResource* parent, VEXO::CServerResource** node) {
    static constexpr char kEmpty[] = "empty";
    const VEXO::CResourceValue value(kEmpty, sizeof kEmpty, VEXO::CResourceValue::COPY_OWN,
                                     VEXO::CResourceValue::HINT_NONE, 0);
    auto* created = new VEXO::CServerResource("bufferQVZ", value, VEXO::CResource::RES_DEFAULT);
    const RESULT result = VEXO::AddChildAndOpen(parent, created);
    *node = result == VEXO::RES_OK ? created : nullptr;
    return result;
}

// The nodes InitStandalone opened; closed on every way out.
struct StandaloneNodes {
    VEXO::CServerResource* root = nullptr;
    VEXO::CServerResource* image = nullptr;
    VEXO::CServerResource* framegrab = nullptr;
    VEXO::CServerResource* ir = nullptr;
    VEXO::CServerResource* irBuffer = nullptr;
    VEXO::CServerResource* visual = nullptr;
    VEXO::CServerResource* visualBuffer = nullptr;
    VEXO::CServerResource* instances = nullptr;
    VEXO::CServerResource* main = nullptr;
    StandaloneNodes() = default;
    StandaloneNodes(const StandaloneNodes&) = delete;
    StandaloneNodes& operator=(const StandaloneNodes&) = delete;
    ~StandaloneNodes() {
        for (VEXO::CServerResource** node :
             {&main, &instances, &visualBuffer, &visual, &irBuffer, &ir, &framegrab, &image, &root}) {
            VEXO::CloseServerResource(*node);
        }
    }
};

constexpr unsigned kOffsetIntoQvzBuffer = 32;

}  // namespace

RESULT CSystemImageContainer::InitStandalone(const StandaloneConf& conf) {
    StandaloneNodes nodes;
    nodes.root = OpenTreeRoot();
    if (nodes.root == nullptr) {
        return VEXO::ERR_RES_NOT_IN_TREE;
    }
    RESULT result = VEXO::AddChild(
        nodes.root,
        new VEXO::CServerResource("registry", VEXO::CResource::RES_ENTRY, VEXO::CResource::RES_DEFAULT));
    if (result != VEXO::RES_OK && result != VEXO::ERR_RES_NOT_UNIQUE) {
        return result;
    }
    if ((result = AddOpenedEntry(nodes.root, "image", &nodes.image)) != VEXO::RES_OK ||
        (result = AddOpenedEntry(nodes.image, "framegrab", &nodes.framegrab)) != VEXO::RES_OK ||
        (result = AddOpenedEntry(nodes.framegrab, "ir", &nodes.ir)) != VEXO::RES_OK ||
        (result = AddFrameBuffer(nodes.ir, &nodes.irBuffer)) != VEXO::RES_OK ||
        (result = VEXO::AddChild(
             nodes.ir, new CResOffsetIntoBuffer("buffer", nodes.irBuffer, kOffsetIntoQvzBuffer,
                                                VEXO::CResource::RES_READ_WORLD))) != VEXO::RES_OK ||
        (result = AddOpenedEntry(nodes.framegrab, "visual", &nodes.visual)) != VEXO::RES_OK ||
        (result = AddFrameBuffer(nodes.visual, &nodes.visualBuffer)) != VEXO::RES_OK) {
        return result;
    }
    if (mTree != nullptr) {
        if ((result = VEXO::AddChild(
                 nodes.image, new VEXO::CShadowResource(
                                  "sysimg", VEXO::CResource::RES_ENTRY, VEXO::CResource::RES_READ_WORLD,
                                  ".image.sysimgInstances.main", mTree))) != VEXO::RES_OK ||
            (result = AddOpenedEntry(nodes.image, "sysimgInstances", &nodes.instances)) != VEXO::RES_OK) {
            return result;
        }
        auto* main = new CSystemImageRoot("main", VEXO::CResource::RES_DEFAULT);
        if ((result = VEXO::AddChildAndOpen(nodes.instances, main)) != VEXO::RES_OK) {
            return result;
        }
        nodes.main = main;
    }

    SYSIMG_FRAMEBUF_INIT_T frames{};
    SYSIMG_FRAMEBUF_T& ir = frames[SYSIMG_PIXEL_DATA];
    ir.present = true;
    ir.primaryBuffers[0] = nodes.irBuffer;
    ir.secondaryBuffers[0] = nodes.irBuffer;
    ir.visibilityOverride = EXTRACT_RADIOMETRIC;
    SYSIMG_FRAMEBUF_T& visual = frames[SYSIMG_VISUAL_PIXEL_DATA];
    visual.present = true;
    visual.primaryBuffers[0] = nodes.visualBuffer;
    visual.secondaryBuffers[0] = nodes.visualBuffer;
    visual.visibilityOverride = EXTRACT_VISUAL;

    sysimg::ApplyStandaloneMeasureSettings(conf);
    CDistanceInfoData::SetDISourceCount(0, 2);
    CDistanceInfoData::SetDISourceCount(1, 2);

    return mImages[mCurrentType == 0 ? 0 : 1].Init(nodes.main, this, SYSIMG_TYPE_FIRST, nullptr, frames,
                                                   true);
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

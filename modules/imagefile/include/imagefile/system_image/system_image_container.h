#pragma once
// CSystemImageContainer: the current and the reference system image side by side, the tree they are
// published in, a subscription message-number offset per image, the recall of an image from an image buffer
// under the image's write lock, and the locks and part accessors by image type that tree nodes and parts use.
// Every operation taking a SYSIMG_TYPE_T works on the first image when the type equals the current type,
// else on the second. CSystemImageRoot is the image node class that keeps the set of subscribed field nodes.

#include <array>
#include <memory>

#include <imagefile/system_image/system_image.h>
#include <imagefile/system_image/system_image_types.h>
#include <morva/annotated_mutex.h>
#include <vexo/resource_set.h>
#include <vexo/server_resource.h>
#include <vexo/server_resource_tree.h>

namespace VEXO {
class CImageBuffer;
}

class CSystemImageContainer {
public:
    struct StandaloneConf {
        bool useEllipse = false;  // measurement shapes may be ellipses
    };

    explicit CSystemImageContainer(VEXO::CServerResourceTree* tree);
    explicit CSystemImageContainer(VEXO::CServerResourceTree& tree);
    // With a null tree the container takes the process's local resource tree.
    CSystemImageContainer(const unsigned (&notifyOffsets)[2], VEXO::CServerResourceTree* tree);
    CSystemImageContainer(const CSystemImageContainer&) = delete;
    CSystemImageContainer& operator=(const CSystemImageContainer&) = delete;
    virtual ~CSystemImageContainer();

    CSystemImage* GetSystemImage(SYSIMG_TYPE_T type);
    CSystemImagePart* GetSystemImagePart(SYSIMG_TYPE_T type, SYSIMG_PART_NAME_T slot);
    CBasicImageData* GetBasicImageData(SYSIMG_TYPE_T type);

    VEXO::RESULT WriteLock(SYSIMG_TYPE_T type);
    VEXO::RESULT WriteUnlock(SYSIMG_TYPE_T type);
    VEXO::RESULT ReadLock(SYSIMG_TYPE_T type);
    VEXO::RESULT ReadUnlock(SYSIMG_TYPE_T type);
    VEXO::RESULT WriteLockCurrent();
    VEXO::RESULT WriteUnlockCurrent();
    VEXO::RESULT ReadLockCurrent();
    VEXO::RESULT ReadUnlockCurrent();

    CSystemImage* GetCurrentSysimg();
    CSystemImage* GetReferenceSysimg();
    SYSIMG_TYPE_T GetCurrentSysimgType() const { return mCurrentType; }
    SYSIMG_TYPE_T GetCurrentReferenceType() const { return mReferenceType; }
    // Any non-zero type makes the second image current.
    void SetCurrentSysimg(SYSIMG_TYPE_T type);
    unsigned GetNotifyOffset(SYSIMG_TYPE_T index) const;
    VEXO::CServerResourceTree* GetResourceTree() const { return mTree; }

    // Invalidates the image, sets distribution states 0 then 2, inserts the buffer and recalculates the
    // latch modes, all under the image's write lock. 0x64090003 for an image that is not initialised.
    VEXO::RESULT RecallBuffer(VEXO::CImageBuffer& buffer, SYSIMG_TYPE_T type, bool remove);
    // The tree's root, opened; null without a tree.
    virtual VEXO::CServerResource* OpenTreeRoot();
    // Builds the standalone tree (".image.sysimgInstances.main", mirrored as ".image.sysimg", and the frame
    // buffers below ".image.framegrab") and initialises the current image in it.
    VEXO::RESULT InitStandalone(const StandaloneConf& conf);

protected:
    CSystemImage& ImageFor(SYSIMG_TYPE_T type);

private:
    VEXO::CServerResourceTree* mTree = nullptr;
    SYSIMG_TYPE_T mCurrentType = SYSIMG_TYPE_FIRST;
    SYSIMG_TYPE_T mReferenceType = SYSIMG_TYPE_SECOND;
    std::array<CSystemImage, 2> mImages;
    std::array<unsigned, 2> mNotifyOffsets{};
};

// A container with a private tree of its own.
class CSystemImageContainerTreeless : public CSystemImageContainer {
public:
    CSystemImageContainerTreeless();
    ~CSystemImageContainerTreeless() override;
    VEXO::CServerResource* OpenTreeRoot() override;

private:
    std::unique_ptr<VEXO::CServerResourceTree> mOwnTree;
};

// The image node: keeps the set of the image's field nodes that have subscribers, so that a refresh can
// compare those instead of walking the whole tree. Lock order: the image lock first, then the set's mutex.
class CSystemImageRoot : public VEXO::CServerResource {
public:
    CSystemImageRoot(const VEXO::CResourcePath& path, unsigned attributes);
    ~CSystemImageRoot() override;
    VEXO::RESULT PrepareTearDownImpl() override;

    // The subscribed set under its mutex.
    VEXO::RESULT AddSubscribed(VEXO::CResource* node);
    VEXO::RESULT RemoveSubscribed(VEXO::CResource* node);
    bool IsSubscribed(const VEXO::CResource* node) const;
    // Calls visit(node) for every listed node while holding the set's mutex.
    template <typename Visit>
    void ForEachSubscribed(Visit&& visit) {
        morva::MutexLock lock(mSubscribedSetMutex);
        mSubscribedSet.ResetIteration();
        VEXO::CResource* node = nullptr;
        while (mSubscribedSet.Iterate(&node) == VEXO::RES_OK) {
            visit(node);
        }
    }

private:
    mutable morva::Mutex mSubscribedSetMutex;
    VEXO::CResourceSet mSubscribedSet MORVA_GUARDED_BY(mSubscribedSetMutex);
};

// Scope lockers of a system image; Lock answers 0x64070001 for a null image.
class CSysimgWriteLocker {
public:
    CSysimgWriteLocker() = default;
    CSysimgWriteLocker(const CSysimgWriteLocker&) = delete;
    CSysimgWriteLocker& operator=(const CSysimgWriteLocker&) = delete;
    ~CSysimgWriteLocker() { Unlock(); }
    VEXO::RESULT Lock(CSystemImage* image);
    void Unlock();

private:
    CSystemImage* mImage = nullptr;
};

class CSysimgReadLocker {
public:
    CSysimgReadLocker() = default;
    CSysimgReadLocker(const CSysimgReadLocker&) = delete;
    CSysimgReadLocker& operator=(const CSysimgReadLocker&) = delete;
    ~CSysimgReadLocker() { Unlock(); }
    VEXO::RESULT Lock(CSystemImage* image);
    void Unlock();

private:
    CSystemImage* mImage = nullptr;
};

#pragma once
// A scope lock of one image of a container for the tree nodes: taken only when the node was made with
// locking, released at the end of the scope or earlier by Release (before subscribers are told).

#include <imagefile/system_image/sysimg_instr.h>
#include <imagefile/system_image/system_image_container.h>
#include <vexo/result_codes.h>

class SysimgNodeLock {
public:
    enum Side { kRead, kWrite };

    SysimgNodeLock(CSystemImageContainer* container, SYSIMG_TYPE_T type, Side side, bool enabled)
        : mContainer(container), mType(type), mSide(side) {
        if (!enabled) {
            return;
        }
        if (container == nullptr) {
            mResult = VEXO::ERR_BAD_POINTER;
            return;
        }
        mResult = side == kWrite ? container->WriteLock(type) : container->ReadLock(type);
        mHeld = mResult == VEXO::RES_OK;
    }
    SysimgNodeLock(const SysimgNodeLock&) = delete;
    SysimgNodeLock& operator=(const SysimgNodeLock&) = delete;
    ~SysimgNodeLock() { Release(); }

    // The lock call's code; 0 when locking was not asked for.
    VEXO::RESULT Result() const { return mResult; }
    void Release() {
        if (!mHeld) {
            return;
        }
        mHeld = false;
        if (mSide == kWrite) {
            mContainer->WriteUnlock(mType);
        } else {
            mContainer->ReadUnlock(mType);
        }
    }

private:
    CSystemImageContainer* mContainer;
    SYSIMG_TYPE_T mType;
    Side mSide;
    VEXO::RESULT mResult = VEXO::RES_OK;
    bool mHeld = false;
};

// One node access to its part: the image lock (when asked for), the part of the slot and the part's Lock and
// Unlock around the access (their results carry nothing).
class SysimgPartScope {
public:
    SysimgPartScope(const SysimgPartRef& ref, SysimgNodeLock::Side side, bool locking)
        : mLock(ref.container, ref.imageType, side, locking) {
        if (mLock.Result() == VEXO::RES_OK) {
            mPart = ref.Part();
            if (mPart != nullptr) {
                mPart->Lock();
                mBracketed = true;
            }
        }
    }
    SysimgPartScope(const SysimgPartScope&) = delete;
    SysimgPartScope& operator=(const SysimgPartScope&) = delete;
    ~SysimgPartScope() { Finish(); }

    // The lock's failure, else ERR_UNSUPPORTED without a part.
    VEXO::RESULT Result() const {
        if (mLock.Result() != VEXO::RES_OK) {
            return mLock.Result();
        }
        return mPart == nullptr ? VEXO::ERR_UNSUPPORTED : VEXO::RES_OK;
    }
    CSystemImagePart* Part() const { return mPart; }
    // The part's data block from offset when it holds size bytes there; null otherwise.
    char* Field(unsigned offset, unsigned size) const {
        if (mPart == nullptr) {
            return nullptr;
        }
        auto* base = static_cast<char*>(mPart->GetDataBlockBasePtr());
        if (base == nullptr || offset + static_cast<unsigned long>(size) > mPart->GetDataBlockSize()) {
            return nullptr;
        }
        return base + offset;
    }
    // Ends the part access and releases the image lock (before subscribers are told).
    void Finish() {
        if (mBracketed) {
            mBracketed = false;
            mPart->Unlock();
        }
        mLock.Release();
    }

private:
    SysimgNodeLock mLock;
    CSystemImagePart* mPart = nullptr;
    bool mBracketed = false;
};

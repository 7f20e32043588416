#pragma once
// Tree nodes bound to a system image. A node keeps no copy of the record: every read asks the part of its
// slot and image type afresh (CSystemImageContainer::GetSystemImagePart), so a node keeps working when the
// part's record is replaced. Nodes made with locking take the image's read lock to read and its write lock
// to write. CResSysimgBase keeps the image root's set of subscribed nodes up to date and remembers a value
// for the refresh's before/after comparison (StoreCurrent, StoredCurrentEqual).

#include <atomic>
#include <cstdint>

#include <imagefile/system_image/system_image_part.h>
#include <imagefile/system_image/system_image_types.h>
#include <vexo/resource_value.h>
#include <vexo/server_resource.h>
#include <vexo/subscription.h>

class CSystemImageContainer;
class CSystemImageRoot;

class CResSysimgBase : public VEXO::CServerResource {
public:
    CResSysimgBase(const VEXO::CResourcePath& path, RES_TYPE_T kind, unsigned attributes);
    CResSysimgBase(const VEXO::CResourcePath& path, VEXO::CResourceValue::VALUE_TYPE_T type,
                   unsigned attributes);
    CResSysimgBase(const VEXO::CResourcePath& path, const VEXO::CResourceValue& value, unsigned attributes);

    VEXO::RESULT AddSubscr(RES_SUBSCR_T kind, unsigned long destination, unsigned short port, unsigned code,
                           unsigned long userValue, RES_SUBSCR_T replyKind, unsigned replyValue,
                           unsigned timeMs, const USER_IDENT_T* user = nullptr) override;
    VEXO::RESULT AddInfoSubscr(RES_SUBSCR_T kind, unsigned long destination, unsigned short port,
                               unsigned code, unsigned long userValue,
                               const USER_IDENT_T* user = nullptr) override;
    VEXO::RESULT RemoveSubscr(RES_SUBSCR_T kind, unsigned long destination, unsigned short port,
                              unsigned code, const USER_IDENT_T* user = nullptr) override;
    VEXO::RESULT CallSubscr(RES_TRIGGER_CAUSE_T cause, RES_WAIT_T wait = RES_NO_WAIT, unsigned waitMs = 0,
                            unsigned long originQueue = 0, unsigned short originPort = 0);
    VEXO::RESULT CallSubscr(RES_TRIGGER_CAUSE_T cause, const VEXO::CResourceValue& value,
                            RES_WAIT_T wait = RES_NO_WAIT, unsigned waitMs = 0, unsigned long originQueue = 0,
                            unsigned short originPort = 0);
    // In-process callback subscribers are listed with the image root like the others (CServerResource's
    // forms are not virtual: call these through a CResSysimgBase pointer).
    VEXO::RESULT AddCallbackSubscr(VEXO::SubscrCallback callback, unsigned code, unsigned& handle,
                                   const USER_IDENT_T* user = nullptr);
    VEXO::RESULT RemoveCallbackSubscr(unsigned handle);

    // Remembers the node's current value.
    virtual VEXO::RESULT StoreCurrent();
    // True without a difference (or when the value cannot be read); false without a remembered value or when
    // the value changed. Uses the remembered value up.
    virtual bool StoredCurrentEqual();

    // The nearest CSystemImageRoot above the node, opened; null at the top.
    CSystemImageRoot* OpenSystemImageRoot() const;

protected:
    VEXO::RESULT AddSubscrHandleSubscList();
    VEXO::RESULT RemoveSubscrHandleSubscList();
    VEXO::RESULT CallSubscrHandleSubscList();

private:
    bool mSnapshot = false;
    VEXO::CResourceValue mStored;
    // Whether the node sits in its root's subscribed set: spares the walk up to the root when a node
    // without subscribers is notified.
    std::atomic<bool> mListed{false};
};

// Fields common to the nodes that find their part by slot and image type.
struct SysimgPartRef {
    SYSIMG_PART_NAME_T slot = SYSIMG_BASIC_IMAGE_DATA;
    CSystemImageContainer* container = nullptr;
    SYSIMG_TYPE_T imageType = SYSIMG_TYPE_FIRST;
    CSystemImagePart* Part() const;
};

// "rawData": the part's whole record; writing inserts a record. With locking, a write releases the image's
// write lock before it tells the subscribers of the part's nodes.
class CResSysimgDataBlock : public CResSysimgBase {
public:
    CResSysimgDataBlock(const VEXO::CResourcePath& path, SYSIMG_PART_NAME_T slot,
                        CSystemImagePart::FORCE_COPY_T forceCopy,
                        CSystemImagePart::LOCK_NOTIFY_T lockAndNotify, CSystemImageContainer* container,
                        SYSIMG_TYPE_T imageType);
    VEXO::RESULT GetImpl(VEXO::CResourceValue& value) const override;
    VEXO::RESULT SetImpl(VEXO::CResourceValue& value, bool& changed) override;
    VEXO::RESULT StoreCurrent() override { return VEXO::RES_OK; }
    bool StoredCurrentEqual() override { return true; }

private:
    SysimgPartRef mRef;
    CSystemImagePart::FORCE_COPY_T mForceCopy;
    CSystemImagePart::LOCK_NOTIFY_T mLockAndNotify;
};

// One scalar or text field of a record.
class CResSysimgSingleMember : public CResSysimgBase {
public:
    CResSysimgSingleMember(const VEXO::CResourcePath& path, VEXO::CResourceValue::VALUE_TYPE_T valueType,
                           unsigned textLimit, std::uint32_t memberType, unsigned attributes, unsigned offset,
                           bool skipUnchanged, CSystemImagePart::LOCK_SYSIMG_T lock, SYSIMG_PART_NAME_T slot,
                           CSystemImageContainer* container, SYSIMG_TYPE_T imageType);
    VEXO::RESULT GetImpl(VEXO::CResourceValue& value) const override;
    VEXO::RESULT SetImpl(VEXO::CResourceValue& value, bool& changed) override;

private:
    std::uint32_t mMemberType;
    unsigned mOffset;
    CSystemImagePart::LOCK_SYSIMG_T mLock;
    SysimgPartRef mRef;
    bool mSkipUnchanged;
    unsigned mTextLimit;
};

// One array field of a record, as its bytes.
class CResSysimgChunkMember : public CResSysimgBase {
public:
    CResSysimgChunkMember(const VEXO::CResourcePath& path, unsigned length, unsigned offset,
                          CSystemImagePart::LOCK_SYSIMG_T lock, SYSIMG_PART_NAME_T slot,
                          CSystemImageContainer* container, SYSIMG_TYPE_T imageType);
    VEXO::RESULT GetImpl(VEXO::CResourceValue& value) const override;
    VEXO::RESULT SetImpl(VEXO::CResourceValue& value, bool& changed) override;

private:
    unsigned mLength;
    unsigned mOffset;
    CSystemImagePart::LOCK_SYSIMG_T mLock;
    SysimgPartRef mRef;
};

// The part-status nodes made by CSystemImagePart::CreatePart: counters and push state read from the part;
// only "resetPushed" is writable (any value resets the part's pushed state and reads back false).
class CResSysimgPartStatus : public CResSysimgBase {
public:
    enum Kind { kChangeCount, kIsPushed, kDistrPushed, kResetPushed, kIsInserted, kDistrInserted };
    VEXO::RESULT GetImpl(VEXO::CResourceValue& value) const override;
    VEXO::RESULT SetImpl(VEXO::CResourceValue& value, bool& changed) override;

protected:
    CResSysimgPartStatus(const VEXO::CResourcePath& path, Kind kind, SYSIMG_PART_NAME_T slot,
                         CSystemImagePart::LOCK_NOTIFY_T lockAndNotify, CSystemImageContainer* container,
                         SYSIMG_TYPE_T imageType);

private:
    Kind mKind;
    SysimgPartRef mRef;
    CSystemImagePart::LOCK_NOTIFY_T mLockAndNotify;
};

template <CResSysimgPartStatus::Kind K>
class CResSysimgPartStatusOf : public CResSysimgPartStatus {
public:
    CResSysimgPartStatusOf(const VEXO::CResourcePath& path, SYSIMG_PART_NAME_T slot,
                           CSystemImagePart::LOCK_NOTIFY_T lockAndNotify, CSystemImageContainer* container,
                           SYSIMG_TYPE_T imageType)
        : CResSysimgPartStatus(path, K, slot, lockAndNotify, container, imageType) {}
};

// "modCount": the part's change counter.
class CResSysimgChangeCount final : public CResSysimgPartStatusOf<CResSysimgPartStatus::kChangeCount> {
public:
    using CResSysimgPartStatusOf::CResSysimgPartStatusOf;
};
// "isPushed"
class CResSysimgIsPushed final : public CResSysimgPartStatusOf<CResSysimgPartStatus::kIsPushed> {
public:
    using CResSysimgPartStatusOf::CResSysimgPartStatusOf;
};
// "distrPushed": the part's pushed stamp.
class CResSysimgDistrPushed final : public CResSysimgPartStatusOf<CResSysimgPartStatus::kDistrPushed> {
public:
    using CResSysimgPartStatusOf::CResSysimgPartStatusOf;
};
// "resetPushed"
class CResSysimgResetPushed final : public CResSysimgPartStatusOf<CResSysimgPartStatus::kResetPushed> {
public:
    using CResSysimgPartStatusOf::CResSysimgPartStatusOf;
};
// "isInserted"
class CResSysimgIsInserted final : public CResSysimgPartStatusOf<CResSysimgPartStatus::kIsInserted> {
public:
    using CResSysimgPartStatusOf::CResSysimgPartStatusOf;
};
// "distrInserted": the part's inserted stamp.
class CResSysimgDistrInserted final : public CResSysimgPartStatusOf<CResSysimgPartStatus::kDistrInserted> {
public:
    using CResSysimgPartStatusOf::CResSysimgPartStatusOf;
};

// "distrCount" under the image node.
class CResSysimgDistrChangeCount : public CResSysimgBase {
public:
    CResSysimgDistrChangeCount(const VEXO::CResourcePath& path, CSystemImageContainer* container,
                               SYSIMG_TYPE_T imageType);
    VEXO::RESULT GetImpl(VEXO::CResourceValue& value) const override;

private:
    CSystemImageContainer* mContainer;
    SYSIMG_TYPE_T mImageType;
};

// "tagInfo" under the unknown-tags part: "0x%x [%u b]" per kept record, joined by ", ".
class CResSysimgUnknownTags : public CResSysimgBase {
public:
    CResSysimgUnknownTags(const VEXO::CResourcePath& path, CSystemImageContainer* container,
                          SYSIMG_TYPE_T imageType);
    VEXO::RESULT GetImpl(VEXO::CResourceValue& value) const override;

private:
    SysimgPartRef mRef;
};

// "extOptTransmAltVal": stores its value and, while the switch sibling is true, writes it to the target.
class CResImgsValueCache : public VEXO::CServerResource {
public:
    CResImgsValueCache(const VEXO::CResourcePath& path, const VEXO::CResourceValue& initial,
                       unsigned attributes, const char* target, const char* switchName);
    VEXO::RESULT GetImpl(VEXO::CResourceValue& value) const override;
    VEXO::RESULT SetImpl(VEXO::CResourceValue& value, bool& changed) override;

private:
    const char* mTarget;
    const char* mSwitch;
};

// "extOptTransmAltActive": on a change, copies the source sibling to the target (true) or writes the reset
// value there (false).
class CResImgsValueResetCache : public VEXO::CServerResource {
public:
    CResImgsValueResetCache(const VEXO::CResourcePath& path, const VEXO::CResourceValue& initial,
                            unsigned attributes, const char* target, const char* source, double resetValue);
    VEXO::RESULT GetImpl(VEXO::CResourceValue& value) const override;
    VEXO::RESULT SetImpl(VEXO::CResourceValue& value, bool& changed) override;

private:
    const char* mTarget;
    const char* mSource;
    double mResetValue;
};

// "buffer": the target node's bytes from a fixed offset.
class CResOffsetIntoBuffer : public VEXO::CServerResource {
public:
    CResOffsetIntoBuffer(const VEXO::CResourcePath& path, VEXO::CResource* target, unsigned offset,
                         unsigned attributes);
    ~CResOffsetIntoBuffer() override;
    VEXO::RESULT GetImpl(VEXO::CResourceValue& value) const override;
    VEXO::RESULT PrepareTearDownImpl() override;

private:
    VEXO::CResource* mTarget;
    unsigned mOffset;
};

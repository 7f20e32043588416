#pragma once
// CServerResource: a node of the in-memory server tree. Derived nodes override the hooks (GetImpl, SetImpl,
// CreateImpl, DeleteImpl, PrepareTearDownImpl, IndexChildRelease, IndexChildPreDelete, IndexChildPostDelete).
//
// Locks, in this order: a node's own lock (its value, its hooks), then the tree's structure lock (children,
// parents, names). A hook may use the tree (structure lock inside node lock); tree operations never take a
// node lock while holding the structure lock. Subscribers are called after both are released.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include <morva/annotated_mutex.h>
#include <morva/thread_annotations.h>

#include <vexo/resource.h>
#include <vexo/subscription.h>

namespace VEXO {

class CServerResourceTree;

// The structure lock as the thread-safety analysis sees it. Each tree has its own structure lock (nodes in no
// tree share one); which one guards a node depends on the tree it is in, so the analysis knows them all by
// this one name. Holding any of them is holding this.
struct MORVA_CAPABILITY("mutex") CTreeStructureLock {};
extern CTreeStructureLock gTreeStructure;

class CServerResource : public CResource {
public:
    // A node without value (kind 5 plain, 6 instance). RES_DEFAULT in attributes adds the kind's default
    // rights (0x11113 for kinds 5 and 6, else 0x10033) and is not stored.
    CServerResource(const CResourcePath& name, RES_TYPE_T kind, unsigned attributes);
    // A value node holding the empty value of the type.
    CServerResource(const CResourcePath& name, CResourceValue::VALUE_TYPE_T type, unsigned attributes);
    // A value node holding value.
    CServerResource(const CResourcePath& name, const CResourceValue& value, unsigned attributes);
    // Destroys the children still attached.
    ~CServerResource() override;

    RESULT Get(CResourceValue& value, const USER_IDENT_T* user = nullptr) const override;
    // Get for a reader that keeps a copy of the value: copy is replaced (changed set) only when the stored
    // value differs from it by Compare, so that pointers into it stay valid while the value is the same. A
    // plain node compares and copies under its lock, and neither while the value is still the one stamp
    // names (every stored state of a plain node's value has a stamp of its own in the process, 0 names none);
    // stamp then names the value compared. A derived node, whose hooks may make the value elsewhere, is read
    // every time (stamp 0). On failure copy is left alone.
    RESULT RefreshCopy(CResourceValue& copy, std::uint64_t& stamp, bool& changed,
                       const USER_IDENT_T* user = nullptr) const;
    RESULT Set(const CResourceValue& value, RES_WAIT_T wait = RES_NO_WAIT, unsigned waitMs = 0,
               const USER_IDENT_T* user = nullptr) override;
    // Takes value's content into the node: on success value is left empty (type none); when the set is
    // refused it keeps what it held. A value with borrowed or several fragments is copied, as by a copy.
    RESULT Set(CResourceValue&& value, RES_WAIT_T wait = RES_NO_WAIT, unsigned waitMs = 0,
               const USER_IDENT_T* user = nullptr) override;
    // A set naming how subscribers are told (first: node subscribers, second: tree subscribers) and which
    // queue and port made the change (they are not told about their own change).
    RESULT Set(const CResourceValue& value, NOTIFY_T first, NOTIFY_T second, RES_WAIT_T wait, unsigned waitMs,
               unsigned long originQueue, unsigned short originPort, const USER_IDENT_T* user = nullptr);
    RESULT Create(CResource** entry, RES_WAIT_T wait = RES_NO_WAIT, unsigned waitMs = 0,
                  const USER_IDENT_T* user = nullptr) override;
    RESULT Create(const CResourcePath& name, CResource** entry, RES_WAIT_T wait = RES_NO_WAIT,
                  unsigned waitMs = 0, const USER_IDENT_T* user = nullptr) override;
    RESULT Delete(RES_WAIT_T wait = RES_NO_WAIT, unsigned waitMs = 0,
                  const USER_IDENT_T* user = nullptr) override;
    RESULT DeleteAll(RES_WAIT_T wait = RES_NO_WAIT, unsigned waitMs = 0,
                     const USER_IDENT_T* user = nullptr) override;
    RESULT SetName(const CResourcePath& name, RES_WAIT_T wait = RES_NO_WAIT, unsigned waitMs = 0,
                   const USER_IDENT_T* user = nullptr) override;
    unsigned GetAttr() const override { return mAttr.load(); }
    RESULT SetAttr(unsigned bits, RES_RECURSIVE_T recursive, RES_OPERATOR_T op,
                   const USER_IDENT_T* user = nullptr) override;

    RESULT OpenChild(const CResourcePath& path, CResource** child,
                     const USER_IDENT_T* user = nullptr) override;
    RESULT OpenChild(CHILD_INDEX_T which, CResource** child, const USER_IDENT_T* user = nullptr) override;
    RESULT OpenChild(unsigned number, CResource** child, const USER_IDENT_T* user = nullptr) override;
    RESULT Iterate(CResource** next, const USER_IDENT_T* user = nullptr) const override;
    RESULT OpenParent(CResource** parent, const USER_IDENT_T* user = nullptr) const override;
    RESULT Open() override;
    // Below zero: logged, the count stays 0 and ERR_ALREADY_CLOSED is answered. The node stays in its tree.
    RESULT Close() override;

    RESULT GetName(CResourcePath& name) const override;
    RESULT ValueType(CResourceValue::VALUE_TYPE_T& type) const override;
    RES_TYPE_T Type() const override { return mKind; }
    std::uint16_t OwnerUID() const override { return mOwnerUid.load(); }
    std::uint16_t OwnerGID() const override { return mOwnerGid.load(); }
    void SetOwnerUID(std::uint16_t uid) { mOwnerUid = uid; }
    void SetOwnerGID(std::uint16_t gid) { mOwnerGid = gid; }
    int GetOpenCount() const override { return mOpenCount.load(); }
    int GetNumSubscr() const override { return mSubscribers.Count(); }
    int GetChildCount() const override;

    bool IsGetSupported() const override { return (GetAttr() & RES_READ) != 0; }
    bool IsSetSupported() const override { return (GetAttr() & RES_WRITE) != 0; }
    bool IsCreateSupported() const override { return (GetAttr() & RES_CREATE) != 0; }
    bool IsDeleteSupported() const override { return (GetAttr() & RES_DELETE) != 0; }
    bool IsGetAllowed(const USER_IDENT_T* user) const override { return (RightsFor(user) & RES_READ) != 0; }
    bool IsSetAllowed(const USER_IDENT_T* user) const override { return (RightsFor(user) & RES_WRITE) != 0; }
    bool IsCreateAllowed(const USER_IDENT_T* user) const override {
        return (RightsFor(user) & RES_CREATE) != 0;
    }
    bool IsDeleteAllowed(const USER_IDENT_T* user) const override {
        return (RightsFor(user) & RES_DELETE) != 0;
    }
    // User 0 may always look below a node; others need the read right of their class.
    bool IsOpenChildAllowed(const USER_IDENT_T* user) const override;
    bool IsNotifyParent() const override { return (GetAttr() & RES_NOTIFY_PARENT) != 0; }
    bool IsSubscrSupported() const override { return (GetAttr() & RES_SUBSCR) != 0; }
    bool IsPersistent() const override { return (GetAttr() & RES_PERSISTENT) != 0; }
    // This node and every ancestor up to the root are persistent.
    bool IsPersistentToRoot() const;

    RESULT AddSubscr(RES_SUBSCR_T kind, unsigned long destination, unsigned short port, unsigned code,
                     unsigned long userValue, RES_SUBSCR_T replyKind, unsigned replyValue, unsigned timeMs,
                     const USER_IDENT_T* user = nullptr) override;
    RESULT AddInfoSubscr(RES_SUBSCR_T kind, unsigned long destination, unsigned short port, unsigned code,
                         unsigned long userValue, const USER_IDENT_T* user = nullptr) override;
    RESULT RemoveSubscr(RES_SUBSCR_T kind, unsigned long destination, unsigned short port, unsigned code,
                        const USER_IDENT_T* user = nullptr) override;
    // An in-process subscriber called on the writer's thread with no lock of the tree held; handle out.
    RESULT AddCallbackSubscr(SubscrCallback callback, unsigned code, unsigned& handle,
                             const USER_IDENT_T* user = nullptr);
    RESULT RemoveCallbackSubscr(unsigned handle);
    RESULT DumpSubscr() const override;
    // Reads the node's value and tells the subscribers.
    RESULT CallSubscr(RES_TRIGGER_CAUSE_T cause, RES_WAIT_T wait = RES_NO_WAIT, unsigned waitMs = 0,
                      unsigned long originQueue = 0, unsigned short originPort = 0);
    // Tells the subscribers about value without storing it.
    RESULT CallSubscr(RES_TRIGGER_CAUSE_T cause, const CResourceValue& value, RES_WAIT_T wait = RES_NO_WAIT,
                      unsigned waitMs = 0, unsigned long originQueue = 0, unsigned short originPort = 0);
    // Answers a reply request (message type 2); ERR_BAD_DATA for any other message.
    RESULT SendReply(const SubscrMsg& message);
    static void InhibitSynchronousSubscriptions(bool on);

    // Hands the child to this node's tree. ERR_BAD_PARAMETER for a null child, one that has a parent, or a
    // name that is empty or holds a dot; ERR_RES_NOT_UNIQUE for a name present. On failure the child stays
    // with the caller. A synchronous value child takes the value stored at its path below "registry".
    RESULT AddChild(CServerResource* child, const USER_IDENT_T* user = nullptr);
    // Calls PrepareTearDownImpl on the node and its subtree.
    RESULT PrepareTearDown(const USER_IDENT_T* user = nullptr);

    CResourceTree* GetTree() const override;
    CServerResourceTree* GetServerTree() const { return mTree.load(); }
    RESULT Lock() const override MORVA_ACQUIRE(mNodeLock);
    RESULT Unlock() const override MORVA_RELEASE(mNodeLock);

    // Hooks. GetImpl copies the stored value; SetImpl stores the value (checking the stored value's limits),
    // renews its stamp and leaves changed alone, taking over the bytes of a transparent value that owns them
    // (value's block is left empty: a hook that calls it reads value before); the others do nothing and
    // answer 0.
    virtual RESULT GetImpl(CResourceValue& value) const;
    virtual RESULT SetImpl(CResourceValue& value, bool& changed);
    virtual RESULT CreateImpl(CServerResource* entry);
    virtual RESULT DeleteImpl();
    virtual RESULT PrepareTearDownImpl();
    // Before an index child's delete checks that nobody holds it open: the parent lets go of what it keeps
    // open of that child. The delete goes on whatever it answers.
    virtual RESULT IndexChildRelease(const CResourcePath& name);
    virtual RESULT IndexChildPreDelete(const CResourcePath& name);
    virtual RESULT IndexChildPostDelete(const CResourcePath& name);

protected:
    // The stored value, for hooks: they run under the node lock, or lock for themselves with
    // RES_NO_IMPL_LOCK, which the analysis cannot follow.
    CResourceValue& StoredValue() MORVA_NO_THREAD_SAFETY_ANALYSIS { return mValue; }
    const CResourceValue& StoredValue() const MORVA_NO_THREAD_SAFETY_ANALYSIS { return mValue; }

private:
    // The stored value as GetImpl presents it. Hooks that lock for themselves run outside the node lock, so
    // their locks never nest inside it.
    RESULT ReadCurrent(CResourceValue& value) const;
    // Gives the stored value a new stamp, after a store into it.
    void RenewValueStamp();

    friend class CServerResourceTree;
    friend struct CServerResourceAccess;
    friend RESULT AddChildAndOpen(CServerResource* parent, CServerResource* node, const USER_IDENT_T* user);
    struct ChildIndex;

    unsigned RightsFor(const USER_IDENT_T* user) const;
    morva::RecursiveMutex& StructureLock() const MORVA_RETURN_CAPABILITY(gTreeStructure);
    RESULT CheckUsable() const;
    // The checks of a get: the read right, then CheckUsable.
    RESULT CheckGet(const USER_IDENT_T* user) const;
    // ERR_UNSUPPORTED without subscriptions, ERR_PERMISSION_DENIED without the get right.
    RESULT CheckSubscrAllowed(const USER_IDENT_T* user) const;
    CServerResource* FindChildLocked(std::string_view name) const MORVA_REQUIRES(gTreeStructure);
    // The child of that name unless it is being deleted.
    CServerResource* FindOpenableChildLocked(std::string_view name) const MORVA_REQUIRES(gTreeStructure);
    // This node or the first sibling after (before) it that is not being deleted.
    static CServerResource* OpenableForwardLocked(CServerResource* node) MORVA_REQUIRES(gTreeStructure);
    static CServerResource* OpenableBackwardLocked(CServerResource* node) MORVA_REQUIRES(gTreeStructure);
    CServerResource* WalkLocked(std::string_view path) const MORVA_REQUIRES(gTreeStructure);
    void LinkChildLocked(CServerResource* child, CServerResource* before) MORVA_REQUIRES(gTreeStructure);
    void UnlinkChildLocked(CServerResource* child) MORVA_REQUIRES(gTreeStructure);
    // AddChild, opening the child (open) and hiding it from lookups (hidden) before the lock goes.
    RESULT AttachChild(CServerResource* child, bool open, bool hidden) MORVA_EXCLUDES(gTreeStructure);
    RESULT AttachChildLocked(CServerResource* child, bool open, bool hidden) MORVA_REQUIRES(gTreeStructure);
    void AttachToTree(CServerResourceTree* tree) MORVA_REQUIRES(gTreeStructure);
    // This node and every node below it, level by level.
    std::vector<CServerResource*> SubtreeLocked() MORVA_REQUIRES(gTreeStructure);
    bool SubtreeOpenElsewhere(int allowedSelf) const MORVA_REQUIRES(gTreeStructure);
    // Calls the parent's IndexChildRelease for this node, outside every lock.
    void ReleaseFromParent() MORVA_EXCLUDES(gTreeStructure);
    std::string AbsolutePathLocked() const MORVA_REQUIRES(gTreeStructure);
    RESULT CreateEntry(const std::string& name, CResource** entry, const USER_IDENT_T* user);
    // The checks of a set before the value is stored: rights, type, open and in a tree, restore point.
    RESULT CheckSet(const CResourceValue& value, const USER_IDENT_T* user);
    // Stores incoming (the set's own value, which SetImpl may take apart) and tells the subscribers.
    RESULT StoreAndNotify(CResourceValue& incoming, NOTIFY_T first, NOTIFY_T second,
                          unsigned long originQueue, unsigned short originPort);
    // Whether a change notice would reach anybody now, so that the writer copies the value for it only then.
    bool HasNoticeReceivers(NOTIFY_T first, NOTIFY_T second) const;
    RESULT ApplySetAttr(unsigned bits, RES_RECURSIVE_T recursive, RES_OPERATOR_T op);
    void PlanNotifications(RES_TRIGGER_CAUSE_T cause, const CResourceValue* value, unsigned long originQueue,
                           unsigned short originPort, std::vector<CPendingNotification>& pending) const;
    void NotifyChange(RES_TRIGGER_CAUSE_T cause, const CResourceValue* value, NOTIFY_T first, NOTIFY_T second,
                      unsigned long originQueue, unsigned short originPort);
    void SyncFromRegistry();

    std::string mName MORVA_GUARDED_BY(gTreeStructure);
    const RES_TYPE_T mKind;
    std::atomic<unsigned> mAttr;
    std::atomic<std::uint16_t> mOwnerUid{0};
    std::atomic<std::uint16_t> mOwnerGid{0};
    mutable morva::RecursiveMutex mNodeLock;
    CResourceValue mValue MORVA_GUARDED_BY(mNodeLock);
    // Renewed by each store of the base hooks into mValue, after the store (see RefreshCopy). Atomic, as
    // hooks that lock for themselves store without the node lock.
    std::atomic<std::uint64_t> mValueStamp;
    mutable std::atomic<int> mOpenCount{0};
    CSubscriberList mSubscribers;

    // Which tree the node is in: read without a lock to pick the structure lock, changed under it.
    std::atomic<CServerResourceTree*> mTree{nullptr};
    // Structure, guarded by the structure lock.
    CServerResource* mParent MORVA_GUARDED_BY(gTreeStructure) = nullptr;
    CServerResource* mFirstChild MORVA_GUARDED_BY(gTreeStructure) = nullptr;
    CServerResource* mLastChild MORVA_GUARDED_BY(gTreeStructure) = nullptr;
    CServerResource* mPrevSibling MORVA_GUARDED_BY(gTreeStructure) = nullptr;
    CServerResource* mNextSibling MORVA_GUARDED_BY(gTreeStructure) = nullptr;
    int mChildCount MORVA_GUARDED_BY(gTreeStructure) = 0;
    std::unique_ptr<ChildIndex> mChildIndex MORVA_GUARDED_BY(gTreeStructure);
    // Set while Delete takes the node out and while Create's hook decides on a new entry: lookups and
    // iteration do not hand it out, so nobody opens a node that may be destroyed the next moment.
    bool mHidden MORVA_GUARDED_BY(gTreeStructure) = false;
};

// Closes the node when set and nulls the pointer.
RESULT CloseServerResource(CServerResource*& node);
// Take ownership of node and add it under parent (and open it); on failure node is destroyed.
RESULT AddChild(CServerResource* parent, CServerResource* node,
                const CResource::USER_IDENT_T* user = nullptr);
RESULT AddChildAndOpen(CServerResource* parent, CServerResource* node,
                       const CResource::USER_IDENT_T* user = nullptr);
// The node's value, or the failure of reading it.
std::pair<RESULT, CResourceValue> GetResourceValue(const CResource& node);
std::pair<RESULT, CResourceValue> GetResourceValue(const CResource* node);

}  // namespace VEXO

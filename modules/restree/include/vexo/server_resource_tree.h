#pragma once
// CServerResourceTree: the in-memory server tree. It owns its nodes (the root and, through it, every node);
// destruction tears the tree down and deletes them. Opening by path uses each node's child index, so a
// lookup costs one hash probe per path element.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include <vexo/resource_tree.h>
#include <vexo/server_resource.h>
#include <vexo/subscription.h>

namespace VEXO {

class CResourceSubscrTimeoutTask;

class CServerResourceTree : public CResourceTree {
public:
    static constexpr unsigned EVENT_JOURNAL = 0x01;
    static constexpr unsigned EVENT_MOUNTED = 0x02;
    static constexpr unsigned EVENT_UNMOUNTED = 0x04;
    static constexpr unsigned EVENT_RESTORE = 0x20;
    static constexpr unsigned EVENT_RELIABLE = 0x40;

    // Timed subscriptions are not expired by this tree; the task is kept for callers that pass one.
    explicit CServerResourceTree(CResourceSubscrTimeoutTask* timeoutTask = nullptr);
    ~CServerResourceTree() override;

    using CResourceTree::Dump;
    using CResourceTree::OpenResource;
    using CResourceTree::Reload;

    RESULT Authenticate(const char* user, const char* password) override;
    CResource* OpenRoot() override;
    CServerResource* OpenServerRoot();
    RESULT OpenResource(const CResourcePath& path, CResource** node,
                        const USER_IDENT_T* user = nullptr) override;
    RESULT OpenResource(CResource* base, const CResourcePath& path, CResource** node,
                        const USER_IDENT_T* user = nullptr) override;
    RESULT GetAbsolutePath(const CResource* node, CResourcePath& path,
                           const USER_IDENT_T* user = nullptr) override;
    RESULT GetLevelsDown(const CResource* node) override;
    RESULT Reload(CResource* node, CInputStream& in, unsigned mode, HASH_TYPE_T hashType, const char* id,
                  INFO_TYPE_T info, const USER_IDENT_T* user) override;
    // Sets every value line of a journal-format file on the node at its path below node; other lines are
    // skipped. ERR_RES_NOT_IN_TREE for a node of another tree.
    RESULT Replay(CResource* node, const char* file, INFO_TYPE_T info, const USER_IDENT_T* user);
    RESULT Replay(CResource* node, CInputStream& in, INFO_TYPE_T info, const USER_IDENT_T* user);

    // Mode 1 (tear-down): every node may be deleted, whatever its open count.
    RESULT SetOperatingMode(unsigned mode);
    unsigned GetOperatingMode() const { return mMode.load(); }
    RESULT SetCache(bool on);

    RESULT AddSubscr(unsigned eventMask, CResource::RES_SUBSCR_T kind, unsigned long destination,
                     unsigned short port, unsigned long userValue, std::uint32_t address,
                     const USER_IDENT_T* user = nullptr) override;
    RESULT RemoveSubscr(unsigned eventMask, CResource::RES_SUBSCR_T kind, unsigned long destination,
                        unsigned short port, const USER_IDENT_T* user = nullptr) override;
    // An in-process tree subscriber, called on the changing thread with no tree lock held.
    RESULT AddCallbackSubscr(unsigned eventMask, TreeSubscrCallback callback, unsigned& handle);
    RESULT RemoveCallbackSubscr(unsigned handle);
    // Tells every tree subscriber whose mask shares a bit with eventBits about the node.
    void CallSubscr(unsigned eventBits, CResource::RES_TRIGGER_CAUSE_T cause, const CResource* node,
                    const CResourceValue* value);
    // The identity's address equals that of a subscriber of restore events.
    bool IsRestorePointIdent(const USER_IDENT_T* user) const;
    RESULT DumpAggregates() override;

private:
    friend class CServerResource;

    struct TreeSubscriber {
        unsigned mask = 0;
        CResource::RES_SUBSCR_T kind = 0;
        unsigned long destination = 0;
        unsigned short port = 0;
        unsigned long userValue = 0;
        std::uint32_t address = 0;
        TreeSubscrCallback callback;
        unsigned handle = 0;
    };

    bool Owns(const CResource* node) const;
    // Some tree subscriber's mask shares a bit with eventBits.
    bool HasSubscribers(unsigned eventBits) const;
    CServerResource* AsOwnNode(CResource* node) const;
    void CallSubscrPath(unsigned eventBits, CResource::RES_TRIGGER_CAUSE_T cause, const std::string& path,
                        const CResourceValue* value);

    // The structure lock of this tree; the analysis knows it as gTreeStructure.
    mutable morva::RecursiveMutex mStructure;
    CServerResource* mRoot = nullptr;
    std::atomic<unsigned> mMode{MODE_NORMAL};
    bool mCache = false;
    CResourceSubscrTimeoutTask* mTimeoutTask = nullptr;
    mutable morva::Mutex mSubscriberMutex;
    std::vector<TreeSubscriber> mSubscribers MORVA_GUARDED_BY(mSubscriberMutex);
};

}  // namespace VEXO

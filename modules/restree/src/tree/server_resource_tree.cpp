#include <vexo/server_resource_tree.h>

#include <vexo/failure_log.h>
#include <vexo/platform/syslog.h>

#include "node_index.h"

#include <algorithm>
#include <exception>

namespace VEXO {

CServerResourceTree::CServerResourceTree(CResourceSubscrTimeoutTask* timeoutTask)
    : mRoot(new CServerResource(CResourcePath("."), CResource::RES_ENTRY, CResource::RES_DEFAULT)),
      mTimeoutTask(timeoutTask) {
    mRoot->mTree = this;
}

CServerResourceTree::~CServerResourceTree() {
    SetOperatingMode(MODE_TEARDOWN);
    mRoot->PrepareTearDown(nullptr);
    int stillOpen = 0;
    {
        const morva::MutexLock lock(mRoot->StructureLock());
        std::vector<const CServerResource*> pending{mRoot};
        while (!pending.empty()) {
            const CServerResource* node = pending.back();
            pending.pop_back();
            stillOpen += node->GetOpenCount() > 0 ? 1 : 0;
            for (const CServerResource* child = node->mFirstChild; child != nullptr;
                 child = child->mNextSibling) {
                pending.push_back(child);
            }
        }
    }
    if (stillOpen > 0) {
        SysLogExt::PrintF(5, "%s: %d nodes still open at tear-down", __PRETTY_FUNCTION__, stillOpen);
    }
    delete mRoot;
}

RESULT CServerResourceTree::Authenticate(const char* /*user*/, const char* /*password*/) {
    return ERR_UNSUPPORTED;
}

CResource* CServerResourceTree::OpenRoot() {
    return OpenServerRoot();
}

CServerResource* CServerResourceTree::OpenServerRoot() {
    mRoot->Open();
    return mRoot;
}

CServerResource* CServerResourceTree::AsOwnNode(CResource* node) const {
    auto* server = dynamic_cast<CServerResource*>(node);
    if (server == nullptr) {
        return nullptr;
    }
    const morva::MutexLock lock(mRoot->StructureLock());
    return server->mTree == this ? server : nullptr;
}

bool CServerResourceTree::Owns(const CResource* node) const {
    return AsOwnNode(const_cast<CResource*>(node)) != nullptr;
}

RESULT CServerResourceTree::OpenResource(const CResourcePath& path, CResource** node,
                                         const USER_IDENT_T* user) {
    if (node == nullptr) {
        return ERR_BAD_POINTER;
    }
    if (path.IsEmpty()) {
        return ERR_BAD_PARAMETER;
    }
    if (path.IsRoot()) {
        *node = OpenRoot();
        return RES_OK;
    }
    mRoot->Open();
    const RESULT result = mRoot->OpenChild(path, node, user);
    mRoot->Close();
    return result;
}

RESULT CServerResourceTree::OpenResource(CResource* base, const CResourcePath& path, CResource** node,
                                         const USER_IDENT_T* user) {
    if (node == nullptr) {
        return ERR_BAD_POINTER;
    }
    CServerResource* own = AsOwnNode(base);
    if (own == nullptr) {
        return base == nullptr ? ERR_BAD_POINTER : ERR_RES_NOT_IN_TREE;
    }
    if (path.IsEmpty() || path.IsRoot()) {
        own->Open();
        *node = own;
        return RES_OK;
    }
    own->Open();
    const RESULT result = own->OpenChild(path, node, user);
    own->Close();
    return result;
}

RESULT CServerResourceTree::GetAbsolutePath(const CResource* node, CResourcePath& path,
                                            const USER_IDENT_T* /*user*/) {
    const CServerResource* own = AsOwnNode(const_cast<CResource*>(node));
    if (own == nullptr) {
        return ERR_BAD_DATA;
    }
    const morva::MutexLock lock(mRoot->StructureLock());
    path = own->AbsolutePathLocked().c_str();
    return RES_OK;
}

RESULT CServerResourceTree::GetLevelsDown(const CResource* node) {
    if (node == nullptr) {
        return ERR_BAD_PARAMETER;
    }
    const CServerResource* own = AsOwnNode(const_cast<CResource*>(node));
    if (own == nullptr) {
        return ERR_RES_NOT_IN_TREE;
    }
    const morva::MutexLock lock(mRoot->StructureLock());
    RESULT levels = 0;
    for (const CServerResource* walk = own->mParent; walk != nullptr; walk = walk->mParent) {
        ++levels;
    }
    return levels;
}

RESULT CServerResourceTree::SetOperatingMode(unsigned mode) {
    if (mode > MODE_TEARDOWN) {
        return ERR_BAD_PARAMETER;
    }
    mMode = mode;
    return RES_OK;
}

RESULT CServerResourceTree::SetCache(bool on) {
    mCache = on;
    return RES_OK;
}

RESULT CServerResourceTree::AddSubscr(unsigned eventMask, CResource::RES_SUBSCR_T kind,
                                      unsigned long destination, unsigned short port, unsigned long userValue,
                                      std::uint32_t address, const USER_IDENT_T* /*user*/) {
    if (eventMask == 0) {
        return ERR_BAD_PARAMETER;
    }
    const morva::MutexLock lock(mSubscriberMutex);
    for (TreeSubscriber& subscriber : mSubscribers) {
        if (!subscriber.callback && subscriber.kind == kind && subscriber.destination == destination &&
            subscriber.port == port) {
            subscriber.mask |= eventMask;
            subscriber.userValue = userValue;
            subscriber.address = address;
            return RES_OK;
        }
    }
    TreeSubscriber subscriber;
    subscriber.mask = eventMask;
    subscriber.kind = kind;
    subscriber.destination = destination;
    subscriber.port = port;
    subscriber.userValue = userValue;
    subscriber.address = address;
    mSubscribers.push_back(std::move(subscriber));
    return RES_OK;
}

RESULT CServerResourceTree::RemoveSubscr(unsigned eventMask, CResource::RES_SUBSCR_T kind,
                                         unsigned long destination, unsigned short port,
                                         const USER_IDENT_T* /*user*/) {
    const morva::MutexLock lock(mSubscriberMutex);
    const auto hit = std::find_if(mSubscribers.begin(), mSubscribers.end(), [&](const TreeSubscriber& s) {
        return !s.callback && s.kind == kind && s.destination == destination && s.port == port;
    });
    if (hit == mSubscribers.end()) {
        return ERR_RES_NO_SUBSCRIPTION;
    }
    hit->mask &= ~eventMask;
    if ((hit->mask & ~EVENT_RELIABLE) == 0) {
        mSubscribers.erase(hit);
    }
    return RES_OK;
}

RESULT CServerResourceTree::AddCallbackSubscr(unsigned eventMask, TreeSubscrCallback callback,
                                              unsigned& handle) {
    if (!callback || eventMask == 0) {
        return ERR_BAD_PARAMETER;
    }
    TreeSubscriber subscriber;
    subscriber.mask = eventMask;
    subscriber.callback = std::move(callback);
    subscriber.handle = NextSubscriptionHandle();
    handle = subscriber.handle;
    const morva::MutexLock lock(mSubscriberMutex);
    mSubscribers.push_back(std::move(subscriber));
    return RES_OK;
}

RESULT CServerResourceTree::RemoveCallbackSubscr(unsigned handle) {
    const morva::MutexLock lock(mSubscriberMutex);
    const auto hit = std::find_if(mSubscribers.begin(), mSubscribers.end(),
                                  [handle](const TreeSubscriber& s) { return s.handle == handle; });
    if (handle == 0 || hit == mSubscribers.end()) {
        return ERR_RES_NO_SUBSCRIPTION;
    }
    mSubscribers.erase(hit);
    return RES_OK;
}

void CServerResourceTree::CallSubscr(unsigned eventBits, CResource::RES_TRIGGER_CAUSE_T cause,
                                     const CResource* node, const CResourceValue* value) {
    CResourcePath path;
    if (GetAbsolutePath(node, path) != RES_OK) {
        return;
    }
    CallSubscrPath(eventBits, cause, path.AsChar(), value);
}

void CServerResourceTree::CallSubscrPath(unsigned eventBits, CResource::RES_TRIGGER_CAUSE_T cause,
                                         const std::string& path, const CResourceValue* value) {
    std::vector<TreeSubscriber> receivers;
    {
        const morva::MutexLock lock(mSubscriberMutex);
        for (const TreeSubscriber& subscriber : mSubscribers) {
            if ((subscriber.mask & eventBits) != 0) {
                receivers.push_back(subscriber);
            }
        }
    }
    for (const TreeSubscriber& subscriber : receivers) {
        CResource::SubscrTreeMsg message{};
        FillTreeMsg(message, cause, subscriber.mask & eventBits, path.c_str(), value);
        if (subscriber.callback) {
            try {
                subscriber.callback(message);
            } catch (...) {
                VEXO_FAIL(ERR_EXECUTION_FAILED, "tree subscriber callback threw for %s", path.c_str());
            }
            continue;
        }
        if (subscriber.kind != CResource::RES_SUBSCR_QUEUE) {
            continue;
        }
        const RESULT result = DeliverToQueue(subscriber.destination, &message, sizeof message,
                                             (subscriber.mask & EVENT_RELIABLE) != 0);
        if (result != RES_OK) {
            VEXO_FAIL(result, "tree notification for %s to queue 0x%lx not delivered", path.c_str(),
                      subscriber.destination);
        }
    }
}

bool CServerResourceTree::HasSubscribers(unsigned eventBits) const {
    const morva::MutexLock lock(mSubscriberMutex);
    return std::any_of(mSubscribers.begin(), mSubscribers.end(),
                       [eventBits](const TreeSubscriber& s) { return (s.mask & eventBits) != 0; });
}

bool CServerResourceTree::IsRestorePointIdent(const USER_IDENT_T* user) const {
    if (user == nullptr) {
        return false;
    }
    const morva::MutexLock lock(mSubscriberMutex);
    return std::any_of(mSubscribers.begin(), mSubscribers.end(), [user](const TreeSubscriber& s) {
        return (s.mask & EVENT_RESTORE) != 0 && s.address == user->address;
    });
}

RESULT CServerResourceTree::DumpAggregates() {
    const morva::MutexLock lock(mSubscriberMutex);
    SysLogExt::PrintF(4, "%s: %zu tree subscribers", __PRETTY_FUNCTION__, mSubscribers.size());
    return RES_OK;
}

}  // namespace VEXO

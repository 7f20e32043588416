// A server node: construction, its value (Get, Set), open counts and the default hooks. The child list,
// rights, subscriptions and create/delete/rename live beside it in server_resource_*.cpp.

#include <vexo/server_resource.h>

#include <vexo/platform/syslog.h>
#include <vexo/server_resource_tree.h>

#include "node_index.h"
#include "node_rules.h"

#include <atomic>
#include <string>
#include <typeinfo>
#include <vector>

namespace VEXO {

using namespace node_rules;

namespace {

// Structure lock of nodes that belong to no tree yet (subtrees being built).
morva::RecursiveMutex gDetachedStructure;

// The stamps of stored values: one sequence for all nodes, so that no two stored states share one.
std::atomic<std::uint64_t> gLastValueStamp{0};

std::uint64_t NewValueStamp() {
    return gLastValueStamp.fetch_add(1, std::memory_order_relaxed) + 1;
}

}  // namespace

CTreeStructureLock gTreeStructure;

CServerResource::CServerResource(const CResourcePath& name, RES_TYPE_T kind, unsigned attributes)
    : mName(name.AsChar()),
      mKind(kind),
      mAttr(ExpandAttributes(attributes, kind)),
      mValueStamp(NewValueStamp()) {}

CServerResource::CServerResource(const CResourcePath& name, CResourceValue::VALUE_TYPE_T type,
                                 unsigned attributes)
    : mName(name.AsChar()),
      mKind(RES_VALUE),
      mAttr(ExpandAttributes(attributes, RES_VALUE)),
      mValue(type),
      mValueStamp(NewValueStamp()) {}

CServerResource::CServerResource(const CResourcePath& name, const CResourceValue& value, unsigned attributes)
    : mName(name.AsChar()),
      mKind(RES_VALUE),
      mAttr(ExpandAttributes(attributes, RES_VALUE)),
      mValue(value),
      mValueStamp(NewValueStamp()) {}

CServerResource::~CServerResource() {
    if (mParent != nullptr) {
        // Destroyed without Delete: leave no dangling pointer behind in the parent.
        std::string path;
        {
            const morva::MutexLock lock(StructureLock());
            path = AbsolutePathLocked();
            if (mParent != nullptr) {
                mParent->UnlinkChildLocked(this);
            }
        }
        SysLogExt::PrintF(2, "%s: %s destroyed while still in its tree", __PRETTY_FUNCTION__, path.c_str());
    }
    // Children are taken apart level by level so that deep trees do not recurse.
    std::vector<CServerResource*> pending;
    for (CServerResource* child = mFirstChild; child != nullptr; child = child->mNextSibling) {
        pending.push_back(child);
    }
    mFirstChild = mLastChild = nullptr;
    while (!pending.empty()) {
        CServerResource* node = pending.back();
        pending.pop_back();
        for (CServerResource* child = node->mFirstChild; child != nullptr; child = child->mNextSibling) {
            pending.push_back(child);
        }
        node->mFirstChild = node->mLastChild = nullptr;
        node->mChildIndex.reset();
        node->mParent = nullptr;  // its parent goes too
        delete node;
    }
}

morva::RecursiveMutex& CServerResource::StructureLock() const {
    CServerResourceTree* tree = mTree;
    return tree != nullptr ? tree->mStructure : gDetachedStructure;
}

RESULT CServerResource::CheckUsable() const {
    if (mOpenCount.load() <= 0) {
        return ERR_RES_NOT_OPEN;
    }
    const morva::MutexLock lock(StructureLock());
    return mTree != nullptr ? RES_OK : ERR_RES_NOT_IN_TREE;
}

RESULT CServerResource::CheckGet(const USER_IDENT_T* user) const {
    return IsGetAllowed(user) ? CheckUsable() : ERR_UNSUPPORTED;
}

RESULT CServerResource::Get(CResourceValue& value, const USER_IDENT_T* user) const {
    if (const RESULT checked = CheckGet(user); checked != RES_OK) {
        return checked;
    }
    return ReadCurrent(value);
}

RESULT CServerResource::RefreshCopy(CResourceValue& copy, std::uint64_t& stamp, bool& changed,
                                    const USER_IDENT_T* user) const {
    changed = false;
    if (const RESULT checked = CheckGet(user); checked != RES_OK) {
        return checked;
    }
    if (typeid(*this) != typeid(CServerResource)) {
        stamp = 0;
        CResourceValue read;
        const RESULT result = ReadCurrent(read);
        if (result == RES_OK && copy.Compare(read) != 0) {
            copy = std::move(read);
            changed = true;
        }
        return result;
    }
    // The base GetImpl takes no lock of its own: it runs under the node lock here whatever the attributes
    // say.
    const morva::MutexLock lock(mNodeLock);
    const std::uint64_t current = mValueStamp.load(std::memory_order_acquire);
    if (current == stamp && stamp != 0) {
        return RES_OK;
    }
    if (copy.Compare(mValue) != 0) {
        CResourceValue read;
        read.TakeShape(mValue);
        if (const RESULT result = GetImpl(read); result != RES_OK) {
            return result;
        }
        copy = std::move(read);
        changed = true;
    }
    stamp = current;
    return RES_OK;
}

RESULT CServerResource::ReadCurrent(CResourceValue& value) const {
    if ((GetAttr() & RES_NO_IMPL_LOCK) != 0) {
        {
            const morva::MutexLock lock(mNodeLock);
            value.TakeShape(mValue);
        }
        return GetImpl(value);
    }
    const morva::MutexLock lock(mNodeLock);
    value.TakeShape(mValue);
    return GetImpl(value);
}

RESULT CServerResource::Set(const CResourceValue& value, RES_WAIT_T /*wait*/, unsigned /*waitMs*/,
                            const USER_IDENT_T* user) {
    return Set(value, RES_NOTIFY, RES_NOTIFY, RES_NO_WAIT, 0, 0, 0, user);
}

RESULT CServerResource::Set(CResourceValue&& value, RES_WAIT_T /*wait*/, unsigned /*waitMs*/,
                            const USER_IDENT_T* user) {
    if (const RESULT checked = CheckSet(value, user); checked != RES_OK) {
        return checked;
    }
    if (!value.OwnsContent()) {
        CResourceValue incoming(value);
        const RESULT result = StoreAndNotify(incoming, RES_NOTIFY, RES_NOTIFY, 0, 0);
        if (result == RES_OK) {
            value = CResourceValue();
        }
        return result;
    }
    const auto copyType = value.CopyType();
    CResourceValue incoming(std::move(value));
    incoming.SetCopyType(CResourceValue::COPY_OWN);  // as a copy marks it; the bytes are its own
    const RESULT result = StoreAndNotify(incoming, RES_NOTIFY, RES_NOTIFY, 0, 0);
    if (result != RES_OK) {
        value = std::move(incoming);
        value.SetCopyType(copyType);
    }
    return result;
}

RESULT CServerResource::Set(const CResourceValue& value, NOTIFY_T first, NOTIFY_T second, RES_WAIT_T /*wait*/,
                            unsigned /*waitMs*/, unsigned long originQueue, unsigned short originPort,
                            const USER_IDENT_T* user) {
    if (const RESULT checked = CheckSet(value, user); checked != RES_OK) {
        return checked;
    }
    CResourceValue incoming(value);
    return StoreAndNotify(incoming, first, second, originQueue, originPort);
}

RESULT CServerResource::CheckSet(const CResourceValue& value, const USER_IDENT_T* user) {
    if (!IsSetAllowed(user)) {
        return ERR_UNSUPPORTED;
    }
    {
        const morva::MutexLock lock(mNodeLock);
        const auto ownType = mValue.Type();
        if ((mKind != RES_VALUE && ownType == CResourceValue::RES_VAL_NONE) ||
            (ownType != CResourceValue::RES_VAL_NONE && value.Type() != ownType)) {
            return ERR_RES_WRONG_TYPE;
        }
    }
    if (const RESULT usable = CheckUsable(); usable != RES_OK) {
        return usable;
    }
    CServerResourceTree* tree = mTree;
    if (user != nullptr && tree != nullptr && tree->IsRestorePointIdent(user)) {
        CResourceValue before;
        if (Get(before, nullptr) == RES_OK) {
            tree->CallSubscr(CServerResourceTree::EVENT_RESTORE, RES_CAUSE_SET, this, &before);
        }
    }
    return RES_OK;
}

RESULT CServerResource::StoreAndNotify(CResourceValue& incoming, NOTIFY_T first, NOTIFY_T second,
                                       unsigned long originQueue, unsigned short originPort) {
    bool changed = true;
    bool told = false;
    CResourceValue stored;
    RESULT result = RES_OK;
    const bool hooksLockThemselves = (GetAttr() & RES_NO_IMPL_LOCK) != 0;
    {
        std::unique_lock lock(mNodeLock, std::defer_lock);
        if (!hooksLockThemselves) {
            lock.lock();
        }
        // The base hook takes incoming's bytes: the stored value is filled once.
        result = SetImpl(incoming, changed);
        if (result == RES_OK) {
            mAttr.fetch_and(~RES_DEFAULT_HINTED);
            // Nobody to tell: no copy of a value that may be large. Whoever subscribes later hears of the
            // next change.
            told = changed && HasNoticeReceivers(first, second);
            if (told && !hooksLockThemselves && ReadCurrent(stored) != RES_OK) {
                stored = incoming;
            }
        }
    }
    if (told && hooksLockThemselves && ReadCurrent(stored) != RES_OK) {
        stored = incoming;
    }
    if (told) {
        NotifyChange(RES_CAUSE_SET, &stored, first, second, originQueue, originPort);
    }
    return result;
}

RESULT CServerResource::Open() {
    mOpenCount.fetch_add(1);
    return RES_OK;
}

RESULT CServerResource::Close() {
    int count = mOpenCount.load();
    while (count > 0) {
        if (mOpenCount.compare_exchange_weak(count, count - 1)) {
            return RES_OK;
        }
    }
    std::string path;
    {
        const morva::MutexLock lock(StructureLock());
        path = AbsolutePathLocked();
    }
    SysLogExt::PrintF(2, "%s[%p](): ERR_ALREADY_CLOSED <= {numOpen:%d->%d, path=%s}", __PRETTY_FUNCTION__,
                      static_cast<const void*>(this), count, count - 1, path.c_str());
    return ERR_ALREADY_CLOSED;
}

RESULT CServerResource::GetName(CResourcePath& name) const {
    const morva::MutexLock lock(StructureLock());
    name = mName.c_str();
    return RES_OK;
}

RESULT CServerResource::ValueType(CResourceValue::VALUE_TYPE_T& type) const {
    const morva::MutexLock lock(mNodeLock);
    if (mKind != RES_VALUE && mValue.Type() == CResourceValue::RES_VAL_NONE) {
        return ERR_RES_WRONG_TYPE;
    }
    type = mValue.Type();
    return RES_OK;
}

RESULT CServerResource::Lock() const {
    mNodeLock.lock();
    return RES_OK;
}

RESULT CServerResource::Unlock() const {
    mNodeLock.unlock();
    return RES_OK;
}

RESULT CServerResource::GetImpl(CResourceValue& value) const {
    const CResourceValue& stored = StoredValue();
    if (mKind != RES_VALUE && stored.Type() == CResourceValue::RES_VAL_NONE) {
        return ERR_RES_WRONG_TYPE;
    }
    return value.Set(stored, true);
}

RESULT CServerResource::SetImpl(CResourceValue& value, bool& /*changed*/) {
    const RESULT result = StoredValue().SetTaking(value);
    // Renewed whatever the outcome: a refused store may have changed part of the value.
    RenewValueStamp();
    return result;
}

void CServerResource::RenewValueStamp() {
    mValueStamp.store(NewValueStamp(), std::memory_order_release);
}

RESULT CServerResource::CreateImpl(CServerResource* /*entry*/) {
    return RES_OK;
}

RESULT CServerResource::DeleteImpl() {
    return RES_OK;
}

RESULT CServerResource::PrepareTearDownImpl() {
    return RES_OK;
}

RESULT CServerResource::IndexChildRelease(const CResourcePath& /*name*/) {
    return RES_OK;
}

RESULT CServerResource::IndexChildPreDelete(const CResourcePath& /*name*/) {
    return RES_OK;
}

RESULT CServerResource::IndexChildPostDelete(const CResourcePath& /*name*/) {
    return RES_OK;
}

RESULT CloseServerResource(CServerResource*& node) {
    if (node == nullptr) {
        return RES_OK;
    }
    const RESULT result = node->Close();
    node = nullptr;
    return result;
}

RESULT CloseResource(CResource*& node) {
    if (node == nullptr) {
        return RES_OK;
    }
    const RESULT result = node->Close();
    node = nullptr;
    return result;
}

RESULT AddChild(CServerResource* parent, CServerResource* node, const CResource::USER_IDENT_T* user) {
    if (parent == nullptr) {
        delete node;
        return ERR_BAD_POINTER;
    }
    const RESULT result = parent->AddChild(node, user);
    if (result != RES_OK) {
        delete node;
    }
    return result;
}

RESULT AddChildAndOpen(CServerResource* parent, CServerResource* node,
                       const CResource::USER_IDENT_T* /*user*/) {
    if (parent == nullptr) {
        delete node;
        return ERR_BAD_POINTER;
    }
    const RESULT result = parent->AttachChild(node, true, false);
    if (result != RES_OK) {
        delete node;
    }
    return result;
}

std::pair<RESULT, CResourceValue> GetResourceValue(const CResource& node) {
    CResourceValue value;
    const RESULT result = node.Get(value, nullptr);
    return {result, std::move(value)};
}

std::pair<RESULT, CResourceValue> GetResourceValue(const CResource* node) {
    if (node == nullptr) {
        return {ERR_BAD_POINTER, CResourceValue()};
    }
    return GetResourceValue(*node);
}

}  // namespace VEXO

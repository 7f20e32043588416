#include <vexo/server_resource.h>

#include <vexo/failure_log.h>
#include <vexo/platform/syslog.h>
#include <vexo/platform/users.h>
#include <vexo/server_resource_tree.h>

#include "node_index.h"

#include <string>
#include <unordered_set>
#include <vector>

namespace VEXO {
namespace {

// Structure lock of nodes that belong to no tree yet (subtrees being built).
morva::RecursiveMutex gDetachedStructure;
std::atomic<bool> gInhibitSynchronous{false};

bool IsFolderKind(CResource::RES_TYPE_T kind) {
    return kind == CResource::RES_ENTRY || kind == CResource::RES_INDEX;
}

unsigned ExpandAttributes(unsigned attributes, CResource::RES_TYPE_T kind) {
    if ((attributes & CResource::RES_DEFAULT) == 0) {
        return attributes;
    }
    const unsigned rights =
        IsFolderKind(kind) ? CResource::RES_DEFAULT_FOLDER_RIGHTS : CResource::RES_DEFAULT_VALUE_RIGHTS;
    return (attributes & ~CResource::RES_DEFAULT) | rights;
}

bool IsValidName(std::string_view name) {
    return !name.empty() && name.find('.') == std::string_view::npos;
}

std::uint16_t CallerUid(const CResource::USER_IDENT_T* user) {
    return user != nullptr ? user->uid : get_user_id();
}
std::uint16_t CallerGid(const CResource::USER_IDENT_T* user) {
    return user != nullptr ? user->gid : get_group_id();
}

}  // namespace

CTreeStructureLock gTreeStructure;

CServerResource::CServerResource(const CResourcePath& name, RES_TYPE_T kind, unsigned attributes)
    : mName(name.AsChar()), mKind(kind), mAttr(ExpandAttributes(attributes, kind)) {}

CServerResource::CServerResource(const CResourcePath& name, CResourceValue::VALUE_TYPE_T type,
                                 unsigned attributes)
    : mName(name.AsChar()), mKind(RES_VALUE), mAttr(ExpandAttributes(attributes, RES_VALUE)), mValue(type) {}

CServerResource::CServerResource(const CResourcePath& name, const CResourceValue& value, unsigned attributes)
    : mName(name.AsChar()), mKind(RES_VALUE), mAttr(ExpandAttributes(attributes, RES_VALUE)), mValue(value) {}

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

unsigned CServerResource::RightsFor(const USER_IDENT_T* user) const {
    const unsigned attributes = GetAttr();
    const std::uint16_t uid = CallerUid(user);
    if (uid == 0 || uid == OwnerUID()) {
        return attributes & 0xFU;
    }
    if (CallerGid(user) == OwnerGID()) {
        return (attributes >> 4) & 0xFU;
    }
    return (attributes >> 8) & 0xFU;
}

bool CServerResource::IsOpenChildAllowed(const USER_IDENT_T* user) const {
    return CallerUid(user) == 0 || (RightsFor(user) & RES_READ) != 0;
}

RESULT CServerResource::CheckUsable() const {
    if (mOpenCount.load() <= 0) {
        return ERR_RES_NOT_OPEN;
    }
    const morva::MutexLock lock(StructureLock());
    return mTree != nullptr ? RES_OK : ERR_RES_NOT_IN_TREE;
}

CServerResource* CServerResource::FindChildLocked(std::string_view name) const {
    return mChildIndex != nullptr ? mChildIndex->Find(name) : nullptr;
}

CServerResource* CServerResource::FindOpenableChildLocked(std::string_view name) const {
    CServerResource* child = FindChildLocked(name);
    return child != nullptr && !child->mHidden ? child : nullptr;
}

CServerResource* CServerResource::OpenableForwardLocked(CServerResource* node) {
    while (node != nullptr && node->mHidden) {
        node = node->mNextSibling;
    }
    return node;
}

CServerResource* CServerResource::OpenableBackwardLocked(CServerResource* node) {
    while (node != nullptr && node->mHidden) {
        node = node->mPrevSibling;
    }
    return node;
}

CServerResource* CServerResource::WalkLocked(std::string_view path) const {
    if (!path.empty() && path.front() == '.') {
        path.remove_prefix(1);
    }
    const CServerResource* node = this;
    while (node != nullptr && !path.empty()) {
        const std::size_t dot = path.find('.');
        const std::string_view element = path.substr(0, dot);
        if (element.empty()) {
            return nullptr;
        }
        node = node->FindOpenableChildLocked(element);
        path = dot == std::string_view::npos ? std::string_view() : path.substr(dot + 1);
    }
    return const_cast<CServerResource*>(node);
}

void CServerResource::LinkChildLocked(CServerResource* child, CServerResource* before) {
    if (mChildIndex == nullptr) {
        mChildIndex = std::make_unique<ChildIndex>();
    }
    mChildIndex->Insert(child->mName, child);
    child->mParent = this;
    if (before == nullptr || before->mParent != this) {
        child->mPrevSibling = mLastChild;
        child->mNextSibling = nullptr;
        (mLastChild != nullptr ? mLastChild->mNextSibling : mFirstChild) = child;
        mLastChild = child;
    } else {
        child->mNextSibling = before;
        child->mPrevSibling = before->mPrevSibling;
        (before->mPrevSibling != nullptr ? before->mPrevSibling->mNextSibling : mFirstChild) = child;
        before->mPrevSibling = child;
    }
    ++mChildCount;
}

void CServerResource::UnlinkChildLocked(CServerResource* child) {
    mChildIndex->Erase(child->mName);
    (child->mPrevSibling != nullptr ? child->mPrevSibling->mNextSibling : mFirstChild) = child->mNextSibling;
    (child->mNextSibling != nullptr ? child->mNextSibling->mPrevSibling : mLastChild) = child->mPrevSibling;
    child->mParent = nullptr;
    child->mPrevSibling = child->mNextSibling = nullptr;
    --mChildCount;
}

void CServerResource::AttachToTree(CServerResourceTree* tree) {
    std::vector<CServerResource*> pending{this};
    while (!pending.empty()) {
        CServerResource* node = pending.back();
        pending.pop_back();
        node->mTree = tree;
        for (CServerResource* child = node->mFirstChild; child != nullptr; child = child->mNextSibling) {
            pending.push_back(child);
        }
    }
}

bool CServerResource::SubtreeOpenElsewhere(int allowedSelf) const {
    if (mOpenCount.load() > allowedSelf) {
        return true;
    }
    std::vector<const CServerResource*> pending;
    for (const CServerResource* child = mFirstChild; child != nullptr; child = child->mNextSibling) {
        pending.push_back(child);
    }
    while (!pending.empty()) {
        const CServerResource* node = pending.back();
        pending.pop_back();
        if (node->mOpenCount.load() > 0) {
            return true;
        }
        for (const CServerResource* child = node->mFirstChild; child != nullptr;
             child = child->mNextSibling) {
            pending.push_back(child);
        }
    }
    return false;
}

std::string CServerResource::AbsolutePathLocked() const {
    std::vector<const std::string*> names;
    for (const CServerResource* node = this; node->mParent != nullptr; node = node->mParent) {
        names.push_back(&node->mName);
    }
    if (names.empty()) {
        return ".";
    }
    std::string path;
    for (auto it = names.rbegin(); it != names.rend(); ++it) {
        path += '.';
        path += **it;
    }
    return path;
}

RESULT CServerResource::Get(CResourceValue& value, const USER_IDENT_T* user) const {
    if (!IsGetAllowed(user)) {
        return ERR_UNSUPPORTED;
    }
    if (const RESULT usable = CheckUsable(); usable != RES_OK) {
        return usable;
    }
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
    return DoSet(value, RES_NOTIFY, RES_NOTIFY, 0, 0, user);
}

RESULT CServerResource::Set(const CResourceValue& value, NOTIFY_T first, NOTIFY_T second, RES_WAIT_T /*wait*/,
                            unsigned /*waitMs*/, unsigned long originQueue, unsigned short originPort,
                            const USER_IDENT_T* user) {
    return DoSet(value, first, second, originQueue, originPort, user);
}

RESULT CServerResource::DoSet(const CResourceValue& value, NOTIFY_T first, NOTIFY_T second,
                              unsigned long originQueue, unsigned short originPort,
                              const USER_IDENT_T* user) {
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

    CResourceValue incoming(value);
    bool changed = true;
    CResourceValue stored;
    RESULT result = RES_OK;
    {
        std::unique_lock lock(mNodeLock, std::defer_lock);
        if ((GetAttr() & RES_NO_IMPL_LOCK) == 0) {
            lock.lock();
        }
        result = SetImpl(incoming, changed);
        if (result == RES_OK) {
            mAttr.fetch_and(~RES_DEFAULT_HINTED);
            if (changed) {
                const morva::MutexLock shapeLock(mNodeLock);
                stored.TakeShape(mValue);
                if (GetImpl(stored) != RES_OK) {
                    stored = incoming;
                }
            }
        }
    }
    if (result != RES_OK || !changed) {
        return result;
    }
    NotifyChange(RES_CAUSE_SET, &stored, first, second, originQueue, originPort);
    return RES_OK;
}

void CServerResource::PlanNotifications(RES_TRIGGER_CAUSE_T cause, const CResourceValue* value,
                                        unsigned long originQueue, unsigned short originPort,
                                        std::vector<CPendingNotification>& pending) const {
    for (CSubscriber& subscriber : mSubscribers.Snapshot()) {
        if (originQueue != 0 && subscriber.destination == originQueue && subscriber.port == originPort) {
            continue;  // the writer knows its own change
        }
        CPendingNotification item{std::move(subscriber), {}};
        FillSubscrMsg(item.message, MSG_NOTIFY, cause, item.subscriber.code,
                      item.subscriber.infoOnly ? nullptr : value);
        pending.push_back(std::move(item));
    }
}

void CServerResource::NotifyChange(RES_TRIGGER_CAUSE_T cause, const CResourceValue* value, NOTIFY_T first,
                                   NOTIFY_T second, unsigned long originQueue, unsigned short originPort) {
    const unsigned attributes = GetAttr();
    if (first == RES_NOTIFY && (attributes & (RES_SUBSCR | RES_NOTIFY_PARENT)) != 0 &&
        (attributes & RES_NO_AUTO_NOTIFY) == 0) {
        std::vector<CPendingNotification> pending;
        PlanNotifications(cause, value, originQueue, originPort, pending);
        if ((attributes & RES_NOTIFY_PARENT) != 0) {
            CServerResource* parent = nullptr;
            {
                const morva::MutexLock lock(StructureLock());
                parent = mParent;
                if (parent != nullptr) {
                    parent->Open();
                }
            }
            if (parent != nullptr) {
                parent->PlanNotifications(cause, value, originQueue, originPort, pending);
                parent->Close();
            }
        }
        DeliverNotifications(pending);
    }
    CServerResourceTree* tree = mTree;
    if (second == RES_NOTIFY && tree != nullptr && IsPersistentToRoot()) {
        tree->CallSubscr(CServerResourceTree::EVENT_JOURNAL, cause, this, value);
    }
}

RESULT CServerResource::Create(CResource** entry, RES_WAIT_T /*wait*/, unsigned /*waitMs*/,
                               const USER_IDENT_T* user) {
    return CreateEntry(std::string(), entry, user);
}

RESULT CServerResource::Create(const CResourcePath& name, CResource** entry, RES_WAIT_T /*wait*/,
                               unsigned /*waitMs*/, const USER_IDENT_T* user) {
    if (!IsValidName(name.AsChar())) {
        return ERR_BAD_PARAMETER;
    }
    return CreateEntry(name.AsChar(), entry, user);
}

RESULT CServerResource::CreateEntry(const std::string& name, CResource** entry, const USER_IDENT_T* user) {
    if (entry == nullptr) {
        return ERR_BAD_POINTER;
    }
    if (!IsCreateAllowed(user)) {
        return ERR_UNSUPPORTED;
    }
    if (mKind != RES_ENTRY) {
        return ERR_RES_WRONG_TYPE;
    }
    if (const RESULT usable = CheckUsable(); usable != RES_OK) {
        return usable;
    }
    const unsigned inherited = GetAttr() & (RES_SUBSCR | RES_NOTIFY_PARENT);
    auto* child = static_cast<CServerResource*>(nullptr);
    std::string createdAs;
    {
        const morva::MutexLock lock(StructureLock());
        std::string childName = name;
        for (unsigned index = 0; childName.empty(); ++index) {
            const std::string candidate = std::to_string(index);
            if (FindChildLocked(candidate) == nullptr) {
                childName = candidate;
            }
        }
        createdAs = childName;
        child = new CServerResource(CResourcePath(childName.c_str()), RES_INDEX,
                                    RES_DEFAULT | RES_DELETE | inherited);
        child->SetOwnerUID(CallerUid(user));
        child->SetOwnerGID(CallerGid(user));
        // Hidden until the hook accepts it: nobody else may open an entry that may yet be destroyed.
        if (const RESULT added = AttachChildLocked(child, true, true); added != RES_OK) {
            delete child;
            return added;
        }
    }
    RESULT result = RES_OK;
    {
        std::unique_lock lock(mNodeLock, std::defer_lock);
        if ((GetAttr() & RES_NO_IMPL_LOCK) == 0) {
            lock.lock();
        }
        result = CreateImpl(child);
    }
    {
        const morva::MutexLock lock(StructureLock());
        if (result != RES_OK) {
            if (child->mParent == this) {
                UnlinkChildLocked(child);
                child->AttachToTree(nullptr);
            }
        } else {
            child->mHidden = false;
        }
    }
    if (result != RES_OK) {
        delete child;
        return result;
    }
    *entry = child;
    const CResourceValue createdName(createdAs.c_str());
    NotifyChange(RES_CAUSE_CREATE, &createdName, RES_NOTIFY, RES_NO_NOTIFY, 0, 0);
    CServerResourceTree* tree = mTree;
    if (tree != nullptr && child->IsPersistentToRoot()) {
        tree->CallSubscr(CServerResourceTree::EVENT_JOURNAL, RES_CAUSE_CREATE, child, nullptr);
    }
    return RES_OK;
}

RESULT CServerResource::Delete(RES_WAIT_T /*wait*/, unsigned /*waitMs*/, const USER_IDENT_T* user) {
    if (!IsDeleteAllowed(user)) {
        return ERR_UNSUPPORTED;
    }
    if (const RESULT usable = CheckUsable(); usable != RES_OK) {
        return usable;
    }
    CServerResource* parent = nullptr;
    CServerResourceTree* tree = mTree;
    CResourcePath name;
    {
        const morva::MutexLock lock(StructureLock());
        parent = mParent;
        if (parent == nullptr) {
            return ERR_UNSUPPORTED;  // the root stays
        }
        const bool tearDown =
            tree != nullptr && tree->GetOperatingMode() == CServerResourceTree::MODE_TEARDOWN;
        if (!tearDown && SubtreeOpenElsewhere(1)) {
            return ERR_RES_NOT_CLOSED;
        }
        mHidden = true;
        parent->Open();
        name = mName.c_str();
    }
    if (mKind == RES_INDEX) {
        parent->IndexChildPreDelete(name);
    }
    PrepareTearDown(user);
    {
        const morva::MutexLock lock(mNodeLock);
        DeleteImpl();
    }
    const bool journaled = tree != nullptr && IsPersistentToRoot();
    std::string path;
    {
        const morva::MutexLock lock(StructureLock());
        path = AbsolutePathLocked();
        if (mParent == parent) {
            parent->UnlinkChildLocked(this);
            AttachToTree(nullptr);
        }
        mHidden = false;
    }
    if (mKind == RES_INDEX) {
        parent->IndexChildPostDelete(name);
    }
    const CResourceValue deletedName(name.AsChar());
    parent->NotifyChange(RES_CAUSE_DELETE, &deletedName, RES_NOTIFY, RES_NO_NOTIFY, 0, 0);
    parent->Close();
    if (journaled) {
        tree->CallSubscrPath(CServerResourceTree::EVENT_JOURNAL, RES_CAUSE_DELETE, path, nullptr);
    }
    return RES_OK;
}

RESULT CServerResource::DeleteAll(RES_WAIT_T wait, unsigned waitMs, const USER_IDENT_T* user) {
    if (const RESULT usable = CheckUsable(); usable != RES_OK) {
        return usable;
    }
    std::vector<CServerResource*> children;
    {
        const morva::MutexLock lock(StructureLock());
        for (CServerResource* child = OpenableForwardLocked(mFirstChild); child != nullptr;
             child = OpenableForwardLocked(child->mNextSibling)) {
            child->Open();
            children.push_back(child);
        }
    }
    RESULT first = RES_OK;
    for (CServerResource* child : children) {
        const RESULT result = child->Delete(wait, waitMs, user);
        if (result == RES_OK) {
            delete child;
        } else {
            child->Close();
            first = first == RES_OK ? result : first;
        }
    }
    return first;
}

RESULT CServerResource::SetName(const CResourcePath& name, RES_WAIT_T /*wait*/, unsigned /*waitMs*/,
                                const USER_IDENT_T* user) {
    if ((GetAttr() & RES_RENAME) == 0 || !IsSetAllowed(user)) {
        return ERR_UNSUPPORTED;
    }
    if (!IsValidName(name.AsChar())) {
        return ERR_BAD_PARAMETER;
    }
    if (const RESULT usable = CheckUsable(); usable != RES_OK) {
        return usable;
    }
    CServerResourceTree* tree = mTree;
    const bool journaled = tree != nullptr && IsPersistentToRoot();
    std::string oldPath;
    {
        const morva::MutexLock lock(StructureLock());
        if (mName == name.AsChar()) {
            return RES_OK;
        }
        if (mParent != nullptr && mParent->FindChildLocked(name.AsChar()) != nullptr) {
            return ERR_RES_NOT_UNIQUE;
        }
        oldPath = AbsolutePathLocked();
        if (mParent != nullptr) {
            mParent->mChildIndex->Erase(mName);
            mName = name.AsChar();
            mParent->mChildIndex->Insert(mName, this);
        } else {
            mName = name.AsChar();
        }
    }
    if (journaled) {
        tree->CallSubscrPath(CServerResourceTree::EVENT_JOURNAL, RES_CAUSE_DELETE, oldPath, nullptr);
        tree->CallSubscr(CServerResourceTree::EVENT_JOURNAL, RES_CAUSE_CREATE, this, nullptr);
    }
    return RES_OK;
}

RESULT CServerResource::SetAttr(unsigned bits, RES_RECURSIVE_T recursive, RES_OPERATOR_T op,
                                const USER_IDENT_T* user) {
    const std::uint16_t uid = CallerUid(user);
    if (uid != 0 && uid != OwnerUID()) {
        return ERR_PERMISSION_DENIED;
    }
    if (op > RES_OP_REMOVE) {
        return ERR_BAD_PARAMETER;
    }
    return ApplySetAttr(bits, recursive, op);
}

RESULT CServerResource::ApplySetAttr(unsigned bits, RES_RECURSIVE_T recursive, RES_OPERATOR_T op) {
    std::vector<CServerResource*> nodes{this};
    if (recursive == RES_RECURSIVE) {
        const morva::MutexLock lock(StructureLock());
        for (std::size_t i = 0; i < nodes.size(); ++i) {
            for (CServerResource* child = nodes[i]->mFirstChild; child != nullptr;
                 child = child->mNextSibling) {
                nodes.push_back(child);
            }
        }
    }
    for (CServerResource* node : nodes) {
        switch (op) {
            case RES_OP_ASSIGN:
                node->mAttr = ExpandAttributes(bits, node->mKind);
                break;
            case RES_OP_ADD:
                node->mAttr.fetch_or(bits & ~RES_DEFAULT);
                break;
            default:
                node->mAttr.fetch_and(~bits);
                break;
        }
    }
    return RES_OK;
}

RESULT CServerResource::OpenChild(const CResourcePath& path, CResource** child, const USER_IDENT_T* user) {
    if (child == nullptr) {
        return ERR_BAD_POINTER;
    }
    if (const RESULT usable = CheckUsable(); usable != RES_OK) {
        return usable;
    }
    std::string_view rest(path.AsChar());
    if (!rest.empty() && rest.front() == '.') {
        rest.remove_prefix(1);
    }
    if (rest.empty()) {
        return ERR_BAD_PARAMETER;
    }
    const morva::MutexLock lock(StructureLock());
    CServerResource* node = this;
    while (!rest.empty()) {
        if (!node->IsOpenChildAllowed(user)) {
            return ERR_PERMISSION_DENIED;
        }
        const std::size_t dot = rest.find('.');
        const std::string_view element = rest.substr(0, dot);
        node = element.empty() ? nullptr : node->FindOpenableChildLocked(element);
        if (node == nullptr) {
            return ERR_RES_NO_KEY_MATCH;
        }
        rest = dot == std::string_view::npos ? std::string_view() : rest.substr(dot + 1);
    }
    node->Open();
    *child = node;
    return RES_OK;
}

RESULT CServerResource::OpenChild(CHILD_INDEX_T which, CResource** child, const USER_IDENT_T* user) {
    if (child == nullptr) {
        return ERR_BAD_POINTER;
    }
    if (const RESULT usable = CheckUsable(); usable != RES_OK) {
        return usable;
    }
    if (!IsOpenChildAllowed(user)) {
        return ERR_PERMISSION_DENIED;
    }
    const morva::MutexLock lock(StructureLock());
    CServerResource* node =
        which == RES_LAST_CHILD ? OpenableBackwardLocked(mLastChild) : OpenableForwardLocked(mFirstChild);
    if (node == nullptr) {
        *child = nullptr;
        return ERR_RES_NO_KEY_MATCH;
    }
    node->Open();
    *child = node;
    return RES_OK;
}

RESULT CServerResource::OpenChild(unsigned number, CResource** child, const USER_IDENT_T* user) {
    return OpenChild(CResourcePath(number), child, user);
}

RESULT CServerResource::Iterate(CResource** next, const USER_IDENT_T* /*user*/) const {
    if (next == nullptr) {
        return ERR_BAD_POINTER;
    }
    if (const RESULT usable = CheckUsable(); usable != RES_OK) {
        return usable;
    }
    const morva::MutexLock lock(StructureLock());
    CServerResource* sibling = OpenableForwardLocked(mNextSibling);
    if (sibling == nullptr) {
        *next = nullptr;
        return ERR_RES_NO_KEY_MATCH;
    }
    sibling->Open();
    *next = sibling;
    return RES_OK;
}

RESULT CServerResource::OpenParent(CResource** parent, const USER_IDENT_T* /*user*/) const {
    if (parent == nullptr) {
        return ERR_BAD_POINTER;
    }
    if (const RESULT usable = CheckUsable(); usable != RES_OK) {
        return usable;
    }
    const morva::MutexLock lock(StructureLock());
    if (mParent == nullptr) {
        return ERR_NOT_FOUND;
    }
    mParent->Open();
    *parent = mParent;
    return RES_OK;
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

int CServerResource::GetChildCount() const {
    const morva::MutexLock lock(StructureLock());
    return mChildCount;
}

bool CServerResource::IsPersistentToRoot() const {
    const morva::MutexLock lock(StructureLock());
    for (const CServerResource* node = this; node != nullptr; node = node->mParent) {
        if (!node->IsPersistent()) {
            return false;
        }
    }
    return true;
}

RESULT CServerResource::CheckSubscrAllowed(const USER_IDENT_T* user) const {
    if (!IsSubscrSupported()) {
        return ERR_UNSUPPORTED;
    }
    return IsGetAllowed(user) ? RES_OK : ERR_PERMISSION_DENIED;
}

RESULT CServerResource::AddSubscr(RES_SUBSCR_T kind, unsigned long destination, unsigned short port,
                                  unsigned code, unsigned long userValue, RES_SUBSCR_T replyKind,
                                  unsigned replyValue, unsigned timeMs, const USER_IDENT_T* user) {
    if (const RESULT result = CheckSubscrAllowed(user); result != RES_OK) {
        return result;
    }
    CSubscriber subscriber;
    subscriber.kind = kind;
    subscriber.destination = destination;
    subscriber.port = port;
    subscriber.code = code;
    subscriber.userValue = userValue;
    subscriber.replyKind = replyKind;
    subscriber.replyValue = replyValue;
    subscriber.timeMs = timeMs;
    return mSubscribers.Add(subscriber);
}

RESULT CServerResource::AddInfoSubscr(RES_SUBSCR_T kind, unsigned long destination, unsigned short port,
                                      unsigned code, unsigned long userValue, const USER_IDENT_T* user) {
    if (const RESULT result = CheckSubscrAllowed(user); result != RES_OK) {
        return result;
    }
    CSubscriber subscriber;
    subscriber.kind = kind;
    subscriber.destination = destination;
    subscriber.port = port;
    subscriber.code = code;
    subscriber.userValue = userValue;
    subscriber.infoOnly = true;
    return mSubscribers.Add(subscriber);
}

RESULT CServerResource::RemoveSubscr(RES_SUBSCR_T kind, unsigned long destination, unsigned short port,
                                     unsigned code, const USER_IDENT_T* /*user*/) {
    return mSubscribers.Remove(kind, destination, port, code);
}

RESULT CServerResource::AddCallbackSubscr(SubscrCallback callback, unsigned code, unsigned& handle,
                                          const USER_IDENT_T* user) {
    if (!callback) {
        return ERR_BAD_PARAMETER;
    }
    if (const RESULT result = CheckSubscrAllowed(user); result != RES_OK) {
        return result;
    }
    CSubscriber subscriber;
    subscriber.code = code;
    subscriber.callback = std::move(callback);
    subscriber.handle = NextSubscriptionHandle();
    const RESULT result = mSubscribers.Add(subscriber);
    if (result == RES_OK) {
        handle = subscriber.handle;
    }
    return result;
}

RESULT CServerResource::RemoveCallbackSubscr(unsigned handle) {
    return mSubscribers.RemoveHandle(handle);
}

RESULT CServerResource::DumpSubscr() const {
    std::string path;
    {
        const morva::MutexLock lock(StructureLock());
        path = AbsolutePathLocked();
    }
    for (const CSubscriber& subscriber : mSubscribers.Snapshot()) {
        SysLogExt::PrintF(4, "%s: subscriber kind 0x%x destination 0x%lx port %u code %u%s", path.c_str(),
                          subscriber.kind, subscriber.destination, subscriber.port, subscriber.code,
                          subscriber.callback ? " (in-process)" : "");
    }
    return RES_OK;
}

RESULT CServerResource::CallSubscr(RES_TRIGGER_CAUSE_T cause, RES_WAIT_T /*wait*/, unsigned /*waitMs*/,
                                   unsigned long originQueue, unsigned short originPort) {
    CResourceValue value;
    bool haveValue = false;
    {
        const morva::MutexLock lock(mNodeLock);
        value.TakeShape(mValue);
        haveValue = GetImpl(value) == RES_OK;
    }
    std::vector<CPendingNotification> pending;
    PlanNotifications(cause, haveValue ? &value : nullptr, originQueue, originPort, pending);
    DeliverNotifications(pending);
    return RES_OK;
}

RESULT CServerResource::CallSubscr(RES_TRIGGER_CAUSE_T cause, const CResourceValue& value,
                                   RES_WAIT_T /*wait*/, unsigned /*waitMs*/, unsigned long originQueue,
                                   unsigned short originPort) {
    std::vector<CPendingNotification> pending;
    PlanNotifications(cause, &value, originQueue, originPort, pending);
    DeliverNotifications(pending);
    return RES_OK;
}

RESULT CServerResource::SendReply(const SubscrMsg& message) {
    return message.msgType == MSG_REPLY_REQUEST ? RES_OK : ERR_BAD_DATA;
}

void CServerResource::InhibitSynchronousSubscriptions(bool on) {
    gInhibitSynchronous = on;
}

RESULT CServerResource::AddChild(CServerResource* child, const USER_IDENT_T* /*user*/) {
    return AttachChild(child, false, false);
}

RESULT CServerResource::AttachChild(CServerResource* child, bool open, bool hidden) {
    {
        const morva::MutexLock lock(StructureLock());
        if (const RESULT attached = AttachChildLocked(child, open, hidden); attached != RES_OK) {
            return attached;
        }
    }
    if ((child->GetAttr() & RES_SYNC) != 0) {
        child->SyncFromRegistry();
    }
    return RES_OK;
}

RESULT CServerResource::AttachChildLocked(CServerResource* child, bool open, bool hidden) {
    if (child == nullptr || child == this || !IsValidName(child->mName)) {
        return ERR_BAD_PARAMETER;
    }
    if (child->mParent != nullptr ||
        (child->mTree.load() != nullptr && child->mTree.load()->mRoot == child)) {
        return ERR_BAD_PARAMETER;
    }
    for (const CServerResource* node = this; node != nullptr; node = node->mParent) {
        if (node == child) {
            return ERR_BAD_PARAMETER;  // would make a cycle
        }
    }
    if (FindChildLocked(child->mName) != nullptr) {
        return ERR_RES_NOT_UNIQUE;
    }
    LinkChildLocked(child, nullptr);
    child->AttachToTree(mTree.load());
    child->mHidden = hidden;
    // Opened before the lock goes, so that nobody can delete it in between.
    if (open) {
        child->Open();
    }
    return RES_OK;
}

void CServerResource::SyncFromRegistry() {
    CServerResourceTree* tree = mTree;
    if (tree == nullptr || mKind != RES_VALUE) {
        return;
    }
    CServerResource* stored = nullptr;
    {
        const morva::MutexLock lock(StructureLock());
        const std::string path = AbsolutePathLocked();
        CServerResource* registry = tree->mRoot->FindOpenableChildLocked("registry");
        stored = registry != nullptr && registry != this ? registry->WalkLocked(path) : nullptr;
        if (stored == nullptr || stored == this) {
            return;
        }
        stored->Open();
    }
    CResourceValue value;
    {
        const morva::MutexLock lock(stored->mNodeLock);
        value.TakeShape(stored->mValue);
        if (stored->GetImpl(value) != RES_OK) {
            value.SetType(CResourceValue::RES_VAL_NONE);
        }
    }
    stored->Close();
    if (value.Type() != CResourceValue::RES_VAL_NONE) {
        const morva::MutexLock lock(mNodeLock);
        if (mValue.Type() == value.Type()) {
            bool changed = true;
            SetImpl(value, changed);
        }
    }
}

RESULT CServerResource::PrepareTearDown(const USER_IDENT_T* /*user*/) {
    std::vector<CServerResource*> nodes{this};
    {
        const morva::MutexLock lock(StructureLock());
        for (std::size_t i = 0; i < nodes.size(); ++i) {
            for (CServerResource* child = nodes[i]->mFirstChild; child != nullptr;
                 child = child->mNextSibling) {
                nodes.push_back(child);
            }
        }
    }
    for (CServerResource* node : nodes) {
        const morva::MutexLock lock(node->mNodeLock);
        node->PrepareTearDownImpl();
    }
    return RES_OK;
}

CResourceTree* CServerResource::GetTree() const {
    const morva::MutexLock lock(StructureLock());
    return mTree.load();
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
    return StoredValue().Set(value, false);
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

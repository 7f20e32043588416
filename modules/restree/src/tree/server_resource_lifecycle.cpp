// Making, taking out and renaming server nodes: Create with its hook, Delete, DeleteAll, SetName, tear-down
// and the registry value of synchronous nodes.

#include <vexo/server_resource.h>

#include <vexo/platform/syslog.h>
#include <vexo/server_resource_tree.h>

#include "node_index.h"
#include "node_rules.h"

#include <string>
#include <vector>

namespace VEXO {

using namespace node_rules;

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
    if (mKind == RES_INDEX) {
        ReleaseFromParent();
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

void CServerResource::ReleaseFromParent() {
    CServerResource* parent = nullptr;
    CResourcePath name;
    {
        const morva::MutexLock lock(StructureLock());
        parent = mParent;
        if (parent == nullptr) {
            return;
        }
        parent->Open();
        name = mName.c_str();
    }
    parent->IndexChildRelease(name);
    parent->Close();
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
    if (stored->ReadCurrent(value) != RES_OK) {
        value.SetType(CResourceValue::RES_VAL_NONE);
    }
    stored->Close();
    if (value.Type() == CResourceValue::RES_VAL_NONE) {
        return;
    }
    std::unique_lock lock(mNodeLock, std::defer_lock);
    if ((GetAttr() & RES_NO_IMPL_LOCK) == 0) {
        lock.lock();
    }
    if (StoredValue().Type() == value.Type()) {
        bool changed = true;
        SetImpl(value, changed);
    }
}

RESULT CServerResource::PrepareTearDown(const USER_IDENT_T* /*user*/) {
    std::vector<CServerResource*> nodes;
    {
        const morva::MutexLock lock(StructureLock());
        nodes = SubtreeLocked();
    }
    for (CServerResource* node : nodes) {
        const morva::MutexLock lock(node->mNodeLock);
        node->PrepareTearDownImpl();
    }
    return RES_OK;
}

}  // namespace VEXO

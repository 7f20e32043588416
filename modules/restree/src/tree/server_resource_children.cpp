// A server node's children: the sibling list with its name index, walks, AddChild and the opening of
// children, parent and siblings.

#include <vexo/server_resource.h>

#include <vexo/platform/syslog.h>
#include <vexo/server_resource_tree.h>

#include "node_index.h"
#include "node_rules.h"

#include <string>
#include <vector>

namespace VEXO {

using namespace node_rules;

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

std::vector<CServerResource*> CServerResource::SubtreeLocked() {
    std::vector<CServerResource*> nodes{this};
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        for (CServerResource* child = nodes[i]->mFirstChild; child != nullptr; child = child->mNextSibling) {
            nodes.push_back(child);
        }
    }
    return nodes;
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

CResourceTree* CServerResource::GetTree() const {
    const morva::MutexLock lock(StructureLock());
    return mTree.load();
}

}  // namespace VEXO

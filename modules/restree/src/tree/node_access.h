#pragma once
// Reload's way into the structure of server nodes: it builds and takes apart nodes below the tree's structure
// lock without the rights checks of the public operations, so that a failed reload can be undone.

#include <vexo/server_resource.h>
#include <vexo/server_resource_tree.h>

#include "node_index.h"

#include <string>
#include <vector>

namespace VEXO {

struct CServerResourceAccess {
    static morva::RecursiveMutex& Structure(CServerResource& node) MORVA_RETURN_CAPABILITY(gTreeStructure) {
        return node.StructureLock();
    }
    static morva::RecursiveMutex& NodeLock(CServerResource& node) { return node.mNodeLock; }
    static CServerResource* FindChild(const CServerResource& parent, std::string_view name)
        MORVA_REQUIRES(gTreeStructure) {
        return parent.FindChildLocked(name);
    }
    // Being taken out by Delete or not yet accepted by Create's hook: not to be opened, built below or
    // replaced.
    static bool IsHidden(const CServerResource& node) MORVA_REQUIRES(gTreeStructure) { return node.mHidden; }
    static void SetHidden(CServerResource& node, bool hidden) MORVA_REQUIRES(gTreeStructure) {
        node.mHidden = hidden;
    }
    static CServerResource* Parent(const CServerResource& node) MORVA_REQUIRES(gTreeStructure) {
        return node.mParent;
    }
    static CServerResource* NextSibling(const CServerResource& node) MORVA_REQUIRES(gTreeStructure) {
        return node.mNextSibling;
    }
    static CServerResource* FirstChild(const CServerResource& node) MORVA_REQUIRES(gTreeStructure) {
        return node.mFirstChild;
    }
    static const std::string& Name(const CServerResource& node) MORVA_REQUIRES(gTreeStructure) {
        return node.mName;
    }
    // Links a detached node under parent, before `before` when that is still a child of parent.
    static void Link(CServerResource& parent, CServerResource& child, CServerResource* before)
        MORVA_REQUIRES(gTreeStructure) {
        parent.LinkChildLocked(&child, before);
        child.AttachToTree(parent.mTree.load());
    }
    static void Unlink(CServerResource& child) MORVA_REQUIRES(gTreeStructure) {
        child.mParent->UnlinkChildLocked(&child);
        child.AttachToTree(nullptr);
    }
    static RESULT ReadValue(CServerResource& node, CResourceValue& value) {
        const morva::MutexLock lock(node.mNodeLock);
        value.TakeShape(node.mValue);
        return node.GetImpl(value);
    }
    static RESULT RestoreValue(CServerResource& node, CResourceValue& value) {
        const morva::MutexLock lock(node.mNodeLock);
        if (value.Type() == CResourceValue::RES_VAL_NONE) {
            node.mValue.SetType(CResourceValue::RES_VAL_NONE);
            node.RenewValueStamp();
            return RES_OK;
        }
        bool changed = false;
        return node.SetImpl(value, changed);
    }
    static void SetAttrWord(CServerResource& node, unsigned attributes) { node.mAttr = attributes; }
    static void Notify(CServerResource& node, CResource::RES_TRIGGER_CAUSE_T cause,
                       const CResourceValue* value) {
        node.NotifyChange(cause, value, CResource::RES_NOTIFY, CResource::RES_NO_NOTIFY, 0, 0);
    }
};

}  // namespace VEXO

// Reading the tree text form into a server tree. The whole text is parsed first; the records are then applied
// with an undo list, so a text that fails anywhere leaves the tree as it was. Subscribers hear of the changes
// only once everything applied. Every node the undo list names is held open until the end, so that no other
// thread deletes it meanwhile, and the nodes a reload makes stay hidden from lookups until it commits.

#include <vexo/server_resource_tree.h>

#include <vexo/failure_log.h>
#include <vexo/platform/users.h>
#include <vexo/streams.h>

#include "node_access.h"
#include "tree_text_format.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace VEXO {
namespace {

using Access = CServerResourceAccess;
using treetext::Record;

constexpr unsigned kLoadedAttributes =
    CResource::RES_DEFAULT | CResource::RES_PERSISTENT | CResource::RES_DELETE;

class ReloadTransaction {
public:
    ReloadTransaction(CServerResource& base, unsigned mode, const CResource::USER_IDENT_T* user)
        : mBase(base), mMode(mode), mUser(user) {}
    ReloadTransaction(const ReloadTransaction&) = delete;
    ReloadTransaction& operator=(const ReloadTransaction&) = delete;
    ~ReloadTransaction() {
        if (!mDone) {
            Rollback();
        }
    }

    RESULT Apply(const Record& record);
    void Commit();
    void Rollback();

private:
    struct Undo {
        enum class Kind { created, valueChanged, attrChanged, detached };
        Undo(Kind what, CServerResource* target) : kind(what), node(target) {}
        Kind kind;
        CServerResource* node;
        CServerResource* parent = nullptr;
        CServerResource* nextSibling = nullptr;
        CResourceValue oldValue;
        unsigned oldAttributes = 0;
    };

    CServerResource* Create(CServerResource& parent, const std::string& name, CResource::RES_TYPE_T kind,
                            const CResourceValue* value, unsigned extra = 0) MORVA_REQUIRES(gTreeStructure);
    CServerResource* WalkCreating(const Record& record, std::size_t levels) MORVA_REQUIRES(gTreeStructure);
    RESULT ApplyValue(CServerResource& parent, const Record& record);
    RESULT ApplyDelete(CServerResource& parent, const Record& record) MORVA_REQUIRES(gTreeStructure);
    // Hidden by another operation (being deleted or created), not by this transaction.
    bool Busy(const CServerResource& node) const MORVA_REQUIRES(gTreeStructure) {
        return Access::IsHidden(node) && !mMade.contains(&node);
    }
    // Opens node for the transaction; under the structure lock.
    void Hold(CServerResource* node) {
        node->Open();
        ++mHeld[node];
    }
    void Unhold(CServerResource* node) {
        node->Close();
        if (--mHeld[node] == 0) {
            mHeld.erase(node);
        }
    }
    // Anybody besides this transaction holds a node of the subtree open.
    bool OpenElsewhere(const CServerResource& node) const MORVA_REQUIRES(gTreeStructure);
    // Forgets the holds and marks in a subtree about to be destroyed.
    void Forget(CServerResource& node) MORVA_REQUIRES(gTreeStructure);
    void ReleaseHolds();

    CServerResource& mBase;
    unsigned mMode;
    const CResource::USER_IDENT_T* mUser;
    std::vector<Undo> mUndo;
    std::unordered_map<const CServerResource*, int> mHeld;
    std::unordered_set<const CServerResource*> mMade;
    bool mDone = false;
};

template <typename Visit>
void ForSubtree(CServerResource& top, Visit visit) MORVA_REQUIRES(gTreeStructure) {
    std::vector<CServerResource*> pending{&top};
    while (!pending.empty()) {
        CServerResource* node = pending.back();
        pending.pop_back();
        visit(*node);
        for (CServerResource* child = Access::FirstChild(*node); child != nullptr;
             child = Access::NextSibling(*child)) {
            pending.push_back(child);
        }
    }
}

bool ReloadTransaction::OpenElsewhere(const CServerResource& node) const {
    bool open = false;
    ForSubtree(const_cast<CServerResource&>(node), [&](const CServerResource& each) {
        const auto held = mHeld.find(&each);
        open = open || each.GetOpenCount() > (held != mHeld.end() ? held->second : 0);
    });
    return open;
}

void ReloadTransaction::Forget(CServerResource& node) {
    ForSubtree(node, [&](const CServerResource& each) {
        mHeld.erase(&each);
        mMade.erase(&each);
    });
}

void ReloadTransaction::ReleaseHolds() {
    for (const auto& [node, count] : mHeld) {
        for (int i = 0; i < count; ++i) {
            const_cast<CServerResource*>(node)->Close();
        }
    }
    mHeld.clear();
}

CServerResource* ReloadTransaction::Create(CServerResource& parent, const std::string& name,
                                           CResource::RES_TYPE_T kind, const CResourceValue* value,
                                           unsigned extra) {
    auto node = value != nullptr ? std::make_unique<CServerResource>(CResourcePath(name.c_str()), *value,
                                                                     kLoadedAttributes | extra)
                                 : std::make_unique<CServerResource>(CResourcePath(name.c_str()), kind,
                                                                     kLoadedAttributes | extra);
    node->SetOwnerUID(mUser != nullptr ? mUser->uid : get_user_id());
    node->SetOwnerGID(mUser != nullptr ? mUser->gid : get_group_id());
    Access::Link(parent, *node, nullptr);
    Access::SetHidden(*node, true);
    mMade.insert(node.get());
    Hold(node.get());
    mUndo.emplace_back(Undo::Kind::created, node.get());
    return node.release();
}

// Follows the first `levels` elements of the record's path below the base, making missing ones plain nodes;
// null when the path runs through a node that is being deleted.
CServerResource* ReloadTransaction::WalkCreating(const Record& record, std::size_t levels) {
    CServerResource* node = &mBase;
    for (std::size_t i = 0; i < levels; ++i) {
        CServerResource* child = Access::FindChild(*node, record.path[i]);
        if (child != nullptr && Busy(*child)) {
            return nullptr;
        }
        node = child != nullptr ? child : Create(*node, record.path[i], CResource::RES_ENTRY, nullptr);
    }
    return node;
}

RESULT ReloadTransaction::Apply(const Record& record) {
    if (record.path.empty()) {
        return record.kind == Record::Kind::value ? ApplyValue(mBase, record) : RES_OK;
    }
    CServerResource* parent = nullptr;
    {
        const morva::MutexLock lock(Access::Structure(mBase));
        parent = WalkCreating(record, record.path.size() - 1);
        if (parent == nullptr) {
            return ERR_RES_NOT_CLOSED;
        }
        const std::string& name = record.path.back();
        CServerResource* existing = Access::FindChild(*parent, name);
        if (existing != nullptr && Busy(*existing)) {
            return ERR_RES_NOT_CLOSED;
        }
        switch (record.kind) {
            case Record::Kind::entry:
            case Record::Kind::index:
                if (existing == nullptr) {
                    Create(*parent, name,
                           record.kind == Record::Kind::entry ? CResource::RES_ENTRY : CResource::RES_INDEX,
                           nullptr);
                }
                return RES_OK;
            case Record::Kind::remove:
                return ApplyDelete(*parent, record);
            case Record::Kind::value:
                if (existing == nullptr) {
                    Create(*parent, name, CResource::RES_VALUE, &record.value);
                    return RES_OK;
                }
                break;
        }
    }
    return ApplyValue(*parent, record);  // an existing node: set it outside the structure lock
}

RESULT ReloadTransaction::ApplyValue(CServerResource& parent, const Record& record) {
    CServerResource* target = nullptr;
    {
        const morva::MutexLock lock(Access::Structure(mBase));
        target = record.path.empty() ? &mBase : Access::FindChild(parent, record.path.back());
        if (target == nullptr || Busy(*target)) {
            return ERR_RES_NO_KEY_MATCH;  // went away meanwhile
        }
        Hold(target);
    }
    Undo undo(Undo::Kind::valueChanged, target);
    RESULT result = Access::ReadValue(*target, undo.oldValue);
    if (result == RES_OK || result == ERR_RES_WRONG_TYPE) {
        result = target->Set(record.value, CResource::RES_NO_NOTIFY, CResource::RES_NO_NOTIFY,
                             CResource::RES_NO_WAIT, 0, 0, 0, mUser);
    }
    if (result == RES_OK) {
        mUndo.push_back(std::move(undo));
    } else {
        const morva::MutexLock lock(Access::Structure(mBase));
        Unhold(target);
    }
    return result;
}

RESULT ReloadTransaction::ApplyDelete(CServerResource& parent, const Record& record) {
    CServerResource* existing = Access::FindChild(parent, record.path.back());
    if ((mMode & CResourceTree::RELOAD_SETTINGS_MODE) != 0) {
        if (existing == nullptr) {
            Create(parent, record.path.back(), CResource::RES_ENTRY, nullptr, CResource::RES_DELETION_MARKER);
        } else {
            Hold(existing);
            Undo& undo = mUndo.emplace_back(Undo::Kind::attrChanged, existing);
            undo.oldAttributes = existing->GetAttr();
            Access::SetAttrWord(*existing, existing->GetAttr() | CResource::RES_DELETION_MARKER);
        }
        return RES_OK;
    }
    if (existing == nullptr) {
        return RES_OK;
    }
    if (!existing->IsDeleteAllowed(mUser)) {
        return ERR_UNSUPPORTED;
    }
    if (OpenElsewhere(*existing)) {
        return ERR_RES_NOT_CLOSED;
    }
    Undo& undo = mUndo.emplace_back(Undo::Kind::detached, existing);
    undo.parent = &parent;
    undo.nextSibling = Access::NextSibling(*existing);
    Hold(existing);
    Hold(&parent);
    if (undo.nextSibling != nullptr) {
        Hold(undo.nextSibling);
    }
    Access::Unlink(*existing);
    return RES_OK;
}

void ReloadTransaction::Rollback() {
    mDone = true;
    for (auto it = mUndo.rbegin(); it != mUndo.rend(); ++it) {
        switch (it->kind) {
            case Undo::Kind::created: {
                {
                    const morva::MutexLock lock(Access::Structure(mBase));
                    if (Access::Parent(*it->node) != nullptr) {
                        Access::Unlink(*it->node);
                    }
                    Forget(*it->node);
                }
                delete it->node;
                break;
            }
            case Undo::Kind::valueChanged:
                Access::RestoreValue(*it->node, it->oldValue);
                break;
            case Undo::Kind::attrChanged:
                Access::SetAttrWord(*it->node, it->oldAttributes);
                break;
            case Undo::Kind::detached: {
                const morva::MutexLock lock(Access::Structure(mBase));
                Access::Link(*it->parent, *it->node, it->nextSibling);
                break;
            }
        }
    }
    mUndo.clear();
    const morva::MutexLock lock(Access::Structure(mBase));
    ReleaseHolds();
}

void ReloadTransaction::Commit() {
    mDone = true;
    {
        const morva::MutexLock lock(Access::Structure(mBase));
        for (const CServerResource* node : mMade) {
            Access::SetHidden(*const_cast<CServerResource*>(node), false);
        }
        mMade.clear();
    }
    for (Undo& undo : mUndo) {
        switch (undo.kind) {
            case Undo::Kind::created: {
                CServerResource* parent = nullptr;
                std::string name;
                {
                    const morva::MutexLock lock(Access::Structure(mBase));
                    parent = Access::Parent(*undo.node);
                    name = Access::Name(*undo.node);
                }
                if (parent != nullptr) {
                    const CResourceValue created(name.c_str());
                    Access::Notify(*parent, CResource::RES_CAUSE_CREATE, &created);
                }
                break;
            }
            case Undo::Kind::valueChanged:
                undo.node->CallSubscr(CResource::RES_CAUSE_SET);
                break;
            case Undo::Kind::attrChanged:
                break;
            case Undo::Kind::detached: {
                CResourcePath name;
                {
                    const morva::MutexLock lock(Access::Structure(mBase));
                    name = Access::Name(*undo.node).c_str();
                }
                if (undo.node->Type() == CResource::RES_INDEX) {
                    undo.parent->IndexChildRelease(name);
                    undo.parent->IndexChildPreDelete(name);
                }
                undo.node->PrepareTearDown(mUser);
                const CResourceValue deleted(name.AsChar());
                if (undo.node->Type() == CResource::RES_INDEX) {
                    undo.parent->IndexChildPostDelete(name);
                }
                Access::Notify(*undo.parent, CResource::RES_CAUSE_DELETE, &deleted);
                {
                    const morva::MutexLock lock(Access::Structure(mBase));
                    Forget(*undo.node);
                }
                delete undo.node;
                break;
            }
        }
    }
    mUndo.clear();
    const morva::MutexLock lock(Access::Structure(mBase));
    ReleaseHolds();
}

}  // namespace

RESULT CServerResourceTree::Reload(CResource* node, CInputStream& in, unsigned mode, HASH_TYPE_T hashType,
                                   const char* id, INFO_TYPE_T /*info*/, const USER_IDENT_T* user) {
    if (node == nullptr) {
        return ERR_BAD_POINTER;
    }
    CServerResource* base = AsOwnNode(node);
    if (base == nullptr) {
        return ERR_RES_NOT_IN_TREE;
    }
    std::string text;
    if (const RESULT result = treetext::ReadAll(in, text); result != RES_OK) {
        return result;
    }
    const CText debugName = in.GetDebugName();
    std::vector<Record> records;
    const treetext::ParseOptions options{hashType, id, debugName.AsChar()};
    if (const RESULT result = treetext::Parse(text, options, records); result != RES_OK) {
        return result;
    }
    base->Open();
    RESULT result = RES_OK;
    {
        ReloadTransaction transaction(*base, mode, user);
        for (const Record& record : records) {
            result = transaction.Apply(record);
            if (result != RES_OK) {
                VEXO_FAIL(result, "%s line %zu cannot be applied; nothing was changed", debugName.AsChar(),
                          record.line);
                transaction.Rollback();
                break;
            }
        }
        if (result == RES_OK) {
            transaction.Commit();
        }
    }
    base->Close();
    return result;
}

RESULT CServerResourceTree::Replay(CResource* node, CInputStream& in, INFO_TYPE_T /*info*/,
                                   const USER_IDENT_T* user) {
    CServerResource* base = AsOwnNode(node);
    if (base == nullptr) {
        return node == nullptr ? ERR_BAD_POINTER : ERR_RES_NOT_IN_TREE;
    }
    std::string text;
    if (const RESULT result = treetext::ReadAll(in, text); result != RES_OK) {
        return result;
    }
    const CText debugName = in.GetDebugName();
    std::vector<Record> records;
    if (const RESULT result = treetext::Parse(text, {HASH_NONE, nullptr, debugName.AsChar()}, records);
        result != RES_OK) {
        return result;
    }
    base->Open();
    for (const Record& record : records) {
        if (record.kind != Record::Kind::value) {
            continue;
        }
        std::string path;
        for (const std::string& element : record.path) {
            path += (path.empty() ? "" : ".") + element;
        }
        CResource* target = nullptr;
        const RESULT opened = OpenResource(base, CResourcePath(path.c_str()), &target, user);
        const RESULT result =
            opened == RES_OK ? target->Set(record.value, CResource::RES_NO_WAIT, 0, user) : opened;
        if (target != nullptr) {
            target->Close();
        }
        if (result != RES_OK) {
            VEXO_FAIL(result, "%s line %zu not replayed", debugName.AsChar(), record.line);
        }
    }
    base->Close();
    return RES_OK;
}

RESULT CServerResourceTree::Replay(CResource* node, const char* file, INFO_TYPE_T info,
                                   const USER_IDENT_T* user) {
    if (node != nullptr && AsOwnNode(node) == nullptr) {
        return ERR_RES_NOT_IN_TREE;
    }
    if (file == nullptr) {
        return ERR_BAD_POINTER;
    }
    CFileInputStream in(file);
    if (!in.IsOpen()) {
        return VEXO_FAIL(ERR_CANT_OPEN_FOR_READING, "cannot open %s", file);
    }
    return Replay(node, in, info, user);
}

}  // namespace VEXO

// Reading the tree text form into a server tree. The whole text is parsed first; the records are then applied
// with an undo list, so a text that fails anywhere leaves the tree as it was. Subscribers hear of the changes
// only once everything applied.

#include <vexo/server_resource_tree.h>

#include <vexo/failure_log.h>
#include <vexo/platform/users.h>
#include <vexo/streams.h>

#include "node_access.h"
#include "tree_text_format.h"

#include <memory>
#include <string>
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
                            const CResourceValue* value, unsigned extra = 0);
    CServerResource* WalkCreating(const Record& record, std::size_t levels);
    RESULT ApplyValue(CServerResource& parent, const Record& record);
    RESULT ApplyDelete(CServerResource& parent, const Record& record);

    CServerResource& mBase;
    unsigned mMode;
    const CResource::USER_IDENT_T* mUser;
    std::vector<Undo> mUndo;
    bool mDone = false;
};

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
    mUndo.emplace_back(Undo::Kind::created, node.get());
    return node.release();
}

// Follows the first `levels` elements of the record's path below the base, making missing ones plain nodes;
// null when the path runs through a node that is being deleted.
CServerResource* ReloadTransaction::WalkCreating(const Record& record, std::size_t levels) {
    CServerResource* node = &mBase;
    for (std::size_t i = 0; i < levels; ++i) {
        CServerResource* child = Access::FindChild(*node, record.path[i]);
        if (child != nullptr && Access::IsHidden(*child)) {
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
        const std::lock_guard lock(Access::Structure(mBase));
        parent = WalkCreating(record, record.path.size() - 1);
        if (parent == nullptr) {
            return ERR_RES_NOT_CLOSED;
        }
        const std::string& name = record.path.back();
        CServerResource* existing = Access::FindChild(*parent, name);
        if (existing != nullptr && Access::IsHidden(*existing)) {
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
        const std::lock_guard lock(Access::Structure(mBase));
        target = record.path.empty() ? &mBase : Access::FindChild(parent, record.path.back());
        if (target == nullptr || Access::IsHidden(*target)) {
            return ERR_RES_NO_KEY_MATCH;  // went away meanwhile
        }
        target->Open();
    }
    Undo undo(Undo::Kind::valueChanged, target);
    RESULT result = Access::ReadValue(*target, undo.oldValue);
    if (result == RES_OK || result == ERR_RES_WRONG_TYPE) {
        result = target->Set(record.value, CResource::RES_NO_NOTIFY, CResource::RES_NO_NOTIFY,
                             CResource::RES_NO_WAIT, 0, 0, 0, mUser);
    }
    if (result == RES_OK) {
        mUndo.push_back(std::move(undo));
    }
    target->Close();
    return result;
}

RESULT ReloadTransaction::ApplyDelete(CServerResource& parent, const Record& record) {
    CServerResource* existing = Access::FindChild(parent, record.path.back());
    if ((mMode & CResourceTree::RELOAD_SETTINGS_MODE) != 0) {
        if (existing == nullptr) {
            Create(parent, record.path.back(), CResource::RES_ENTRY, nullptr, CResource::RES_DELETION_MARKER);
        } else {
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
    if (Access::OpenBelow(*existing)) {
        return ERR_RES_NOT_CLOSED;
    }
    Undo& undo = mUndo.emplace_back(Undo::Kind::detached, existing);
    undo.parent = &parent;
    undo.nextSibling = Access::NextSibling(*existing);
    Access::Unlink(*existing);
    return RES_OK;
}

void ReloadTransaction::Rollback() {
    mDone = true;
    for (auto it = mUndo.rbegin(); it != mUndo.rend(); ++it) {
        switch (it->kind) {
            case Undo::Kind::created: {
                {
                    const std::lock_guard lock(Access::Structure(mBase));
                    if (Access::Parent(*it->node) != nullptr) {
                        Access::Unlink(*it->node);
                    }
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
                const std::lock_guard lock(Access::Structure(mBase));
                Access::Link(*it->parent, *it->node, it->nextSibling);
                break;
            }
        }
    }
    mUndo.clear();
}

void ReloadTransaction::Commit() {
    mDone = true;
    for (Undo& undo : mUndo) {
        switch (undo.kind) {
            case Undo::Kind::created: {
                CServerResource* parent = nullptr;
                std::string name;
                {
                    const std::lock_guard lock(Access::Structure(mBase));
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
                const CResourcePath name(Access::Name(*undo.node).c_str());
                if (undo.node->Type() == CResource::RES_INDEX) {
                    undo.parent->IndexChildPreDelete(name);
                }
                undo.node->PrepareTearDown(mUser);
                const CResourceValue deleted(name.AsChar());
                if (undo.node->Type() == CResource::RES_INDEX) {
                    undo.parent->IndexChildPostDelete(name);
                }
                Access::Notify(*undo.parent, CResource::RES_CAUSE_DELETE, &deleted);
                delete undo.node;
                break;
            }
        }
    }
    mUndo.clear();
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

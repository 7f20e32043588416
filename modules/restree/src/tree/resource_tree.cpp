// Operations every tree shares, built on the node interface.

#include <vexo/resource_tree.h>

#include <vexo/failure_log.h>
#include <vexo/resource_set.h>
#include <vexo/resource_value_set.h>
#include <vexo/streams.h>

#include <string>
#include <vector>

namespace VEXO {
namespace {

constexpr int kMaxCopyDepth = 512;

std::string NameOf(const CResource& node) {
    CResourcePath name;
    node.GetName(name);
    return name.AsChar();
}

// Opens the children of a node, in order; the caller closes them.
std::vector<CResource*> OpenChildren(CResource& node, const CResource::USER_IDENT_T* user) {
    std::vector<CResource*> children;
    CResource* child = nullptr;
    if (node.OpenChild(CResource::RES_FIRST_CHILD, &child, user) != RES_OK || child == nullptr) {
        return children;
    }
    while (child != nullptr) {
        children.push_back(child);
        CResource* next = nullptr;
        if (child->Iterate(&next, user) != RES_OK) {
            next = nullptr;
        }
        child = next;
    }
    return children;
}

void CloseAll(std::vector<CResource*>& nodes) {
    for (CResource*& node : nodes) {
        CloseResource(node);
    }
}

RESULT CopyTree(CResource& target, CResource& master, const CResource::USER_IDENT_T* user, int depth);

// One child of the master: instances are created anew, values copied, folders copied recursively.
void CopyChild(CResource& target, CResource& masterChild, const CResource::USER_IDENT_T* user, int depth) {
    const std::string name = NameOf(masterChild);
    CResource* targetChild = nullptr;
    if (target.OpenChild(CResourcePath(name.c_str()), &targetChild, user) != RES_OK) {
        targetChild = nullptr;
        if (masterChild.Type() == CResource::RES_INDEX && target.Type() == CResource::RES_ENTRY &&
            target.IsCreateSupported() &&
            target.Create(CResourcePath(name.c_str()), &targetChild, CResource::RES_NO_WAIT, 0, user) !=
                RES_OK) {
            targetChild = nullptr;
        }
    }
    if (targetChild == nullptr) {
        return;  // the target has no such child and cannot make one
    }
    if (masterChild.Type() == CResource::RES_VALUE) {
        CResourceValue value;
        if (masterChild.Get(value, user) == RES_OK) {
            const RESULT result = targetChild->Set(value, CResource::RES_NO_WAIT, 0, user);
            if (result != RES_OK) {
                VEXO_FAIL(result, "value of %s not copied", name.c_str());
            }
        }
    } else {
        CopyTree(*targetChild, masterChild, user, depth + 1);
    }
    targetChild->Close();
}

RESULT CopyTree(CResource& target, CResource& master, const CResource::USER_IDENT_T* user, int depth) {
    if (depth > kMaxCopyDepth) {
        return VEXO_FAIL(ERR_OUT_OF_RANGE, "subtree nested deeper than %d levels", kMaxCopyDepth);
    }
    std::vector<CResource*> children = OpenChildren(master, user);
    for (CResource* child : children) {
        CopyChild(target, *child, user, depth);
    }
    CloseAll(children);
    return RES_OK;
}

}  // namespace

RESULT CResourceTree::OpenResource(CResource* base, CResource::CHILD_INDEX_T which, CResource** node,
                                   const USER_IDENT_T* user) {
    if (base == nullptr || node == nullptr) {
        return ERR_BAD_POINTER;
    }
    return base->OpenChild(which, node, user);
}

RESULT CResourceTree::OpenResource(CResource* base, unsigned number, CResource** node,
                                   const USER_IDENT_T* user) {
    if (base == nullptr || node == nullptr) {
        return ERR_BAD_POINTER;
    }
    return base->OpenChild(number, node, user);
}

RESULT CResourceTree::OpenResources(const CResourceValueSet& paths, CResourceSet& nodes,
                                    const USER_IDENT_T* user) {
    RESULT first = RES_OK;
    for (unsigned i = 0; i < paths.GetValueCount(); ++i) {
        CResourceValue path;
        paths.GetValueByIndex(i, path);
        CResource* node = nullptr;
        RESULT result = OpenResource(CResourcePath(path.GetAscii()), &node, user);
        if (result == RES_OK) {
            result = nodes.Add(node);
            node->Close();
        }
        first = first == RES_OK ? result : first;
    }
    return first;
}

RESULT CResourceTree::CloseResources(CResourceSet& nodes) {
    return nodes.RemoveAll();
}

RESULT CResourceTree::GetRelativePath(const CResource* base, const CResource* node, CResourcePath& path,
                                      const USER_IDENT_T* user) {
    if (base == nullptr || node == nullptr) {
        return ERR_BAD_DATA;
    }
    std::vector<std::string> names;
    CResource* walk = const_cast<CResource*>(node);
    walk->Open();
    while (walk != base) {
        names.push_back(NameOf(*walk));
        CResource* parent = nullptr;
        const RESULT result = walk->OpenParent(&parent, user);
        walk->Close();
        if (result != RES_OK) {
            return ERR_BAD_DATA;  // node is not below base
        }
        walk = parent;
    }
    walk->Close();
    std::string text;
    for (auto it = names.rbegin(); it != names.rend(); ++it) {
        text += (text.empty() ? "" : ".") + *it;
    }
    path = text.c_str();
    return RES_OK;
}

RESULT CResourceTree::CreateFromMaster(CResource* target, CResource* master, const USER_IDENT_T* user) {
    if (target == nullptr || master == nullptr) {
        return ERR_BAD_DATA;
    }
    CResource* first = nullptr;
    const RESULT opened = master->OpenChild(CResource::RES_FIRST_CHILD, &first, user);
    if (opened != RES_OK || first == nullptr) {
        return opened != RES_OK ? opened : ERR_RES_NO_KEY_MATCH;
    }
    first->Close();
    return CopyTree(*target, *master, user, 0);
}

RESULT CResourceTree::CreateFromRegistry(CResource* target, CResource* registry, const USER_IDENT_T* user) {
    if (target == nullptr || registry == nullptr) {
        return ERR_BAD_DATA;
    }
    CResourcePath path;
    if (const RESULT result = GetAbsolutePath(target, path, user); result != RES_OK) {
        return result;
    }
    path.MakeRelative();
    CResource* master = nullptr;
    if (const RESULT result = OpenResource(registry, path, &master, user); result != RES_OK) {
        return result;
    }
    const RESULT result = CreateFromMaster(target, master, user);
    master->Close();
    return result;
}

RESULT CResourceTree::DeleteInstances(CResource* node, const USER_IDENT_T* user) {
    if (node == nullptr) {
        return ERR_BAD_DATA;
    }
    std::vector<CResource*> children = OpenChildren(*node, user);
    RESULT first = RES_OK;
    for (CResource*& child : children) {
        if (child->Type() != CResource::RES_INDEX) {
            continue;
        }
        const RESULT result = child->Delete(CResource::RES_NO_WAIT, 0, user);
        if (result == RES_OK) {
            delete child;
            child = nullptr;
        } else {
            first = first == RES_OK ? result : first;
        }
    }
    CloseAll(children);
    return first;
}

RESULT CResourceTree::Reload(CResource* node, CInputStream& in, HASH_TYPE_T hashType, const char* id,
                             INFO_TYPE_T info, const USER_IDENT_T* user) {
    return Reload(node, in, 0, hashType, id, info, user);
}

RESULT CResourceTree::Reload(CResource* node, const char* file, unsigned mode, HASH_TYPE_T hashType,
                             const char* id, INFO_TYPE_T info, const USER_IDENT_T* user) {
    if (file == nullptr) {
        return ERR_BAD_POINTER;
    }
    CFileInputStream in(file);
    if (!in.IsOpen()) {
        return VEXO_FAIL(ERR_CANT_OPEN_FOR_READING, "cannot open %s", file);
    }
    return Reload(node, in, mode, hashType, id, info, user);
}

RESULT CResourceTree::Reload(CResource* node, const wchar_t* file, unsigned mode, HASH_TYPE_T hashType,
                             const char* id, INFO_TYPE_T info, const USER_IDENT_T* user) {
    if (file == nullptr) {
        return ERR_BAD_POINTER;
    }
    return Reload(node, CText(file).AsChar(), mode, hashType, id, info, user);
}

RESULT CResourceTree::Reload(CResource* node, const char* file, HASH_TYPE_T hashType, const char* id,
                             INFO_TYPE_T info, const USER_IDENT_T* user) {
    return Reload(node, file, 0U, hashType, id, info, user);
}

RESULT CResourceTree::Reload(CResource* node, const wchar_t* file, HASH_TYPE_T hashType, const char* id,
                             INFO_TYPE_T info, const USER_IDENT_T* user) {
    return Reload(node, file, 0U, hashType, id, info, user);
}

RESULT CResourceTree::AddSubscr(unsigned /*eventMask*/, CResource::RES_SUBSCR_T /*kind*/,
                                unsigned long /*destination*/, unsigned short /*port*/,
                                unsigned long /*userValue*/, std::uint32_t /*address*/,
                                const USER_IDENT_T* /*user*/) {
    return ERR_UNSUPPORTED;
}

RESULT CResourceTree::RemoveSubscr(unsigned /*eventMask*/, CResource::RES_SUBSCR_T /*kind*/,
                                   unsigned long /*destination*/, unsigned short /*port*/,
                                   const USER_IDENT_T* /*user*/) {
    return ERR_UNSUPPORTED;
}

RESULT CResourceTree::DumpAggregates() {
    return RES_OK;
}

}  // namespace VEXO

#pragma once
// The small steps the configuration services repeat.

#include <vexo/opened_node.h>
#include <vexo/resource.h>
#include <vexo/resource_tree.h>
#include <vexo/server_resource.h>

namespace VEXO::server {

// The node at an absolute path, or below base when base is given.
inline RESULT OpenPath(CResourceTree& tree, CResource* base, const CResourcePath& path, OpenedNode& node) {
    return base != nullptr ? tree.OpenResource(base, path, node.out()) : tree.OpenResource(path, node.out());
}

// base followed by a relative path ("." + "caps.hw" gives ".caps.hw").
inline CResourcePath Below(const CResourcePath& base, const char* relative) {
    CResourcePath path(base);
    path.Append(CResourcePath(relative));
    return path;
}

// The named child of parent, opened; made (as a plain node with those attributes) when it is missing and
// parent is a server node. A failure to add is answered through result; null then.
inline OpenedNode OpenOrAddChild(CResource* parent, const char* name, unsigned attributes,
                                 RESULT* result = nullptr) {
    OpenedNode child;
    if (parent == nullptr) {
        return child;
    }
    if (parent->OpenChild(CResourcePath(name), child.out()) == RES_OK) {
        return child;
    }
    auto* server = dynamic_cast<CServerResource*>(parent);
    if (server == nullptr) {
        return child;
    }
    auto* made = new CServerResource(CResourcePath(name), CResource::RES_ENTRY, attributes);
    // Opened under the lock that links it: nobody can take it away before it is held.
    const RESULT added = AddChildAndOpen(server, made, nullptr);
    if (added == RES_OK) {
        child = OpenedNode(made);
    } else if (added == ERR_RES_NOT_UNIQUE && parent->OpenChild(CResourcePath(name), child.out()) == RES_OK) {
        return child;  // another thread added it meanwhile
    }
    if (result != nullptr) {
        *result = added;
    }
    return child;
}

}  // namespace VEXO::server

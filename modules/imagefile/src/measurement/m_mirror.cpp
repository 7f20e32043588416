#include "m_mirror.h"

#include <cstddef>

#include <vexo/server_resource.h>
#include <vexo/server_resource_tree.h>

bool OpenMirror(const CMeasureFunc& func, const VEXO::CResourcePath& prefix, VEXO::OpenedNode& mirror) {
    return OpenNodeMirror(func.GetNode(), prefix, mirror);
}

bool OpenNodeMirror(VEXO::CServerResource* own, const VEXO::CResourcePath& prefix, VEXO::OpenedNode& mirror) {
    VEXO::CServerResourceTree* tree = own != nullptr ? own->GetServerTree() : nullptr;
    VEXO::CResourcePath path;
    if (tree == nullptr || tree->GetAbsolutePath(own, path) != VEXO::RES_OK) {
        return false;
    }
    path.Insert(prefix);
    return tree->OpenResource(path, mirror.out()) == VEXO::RES_OK;
}

bool ReadChild(VEXO::CResource* node, const char* name, VEXO::CResourceValue& value) {
    VEXO::OpenedNode child;
    return node->OpenChild(VEXO::CResourcePath(name), child.out()) == VEXO::RES_OK &&
           child->Get(value) == VEXO::RES_OK;
}

void ReadIntChildren(VEXO::CResource* node, std::span<const char* const> names, std::span<int> values) {
    for (std::size_t i = 0; i < names.size() && i < values.size(); ++i) {
        if (VEXO::CResourceValue value; ReadChild(node, names[i], value)) {
            values[i] = value.GetInt();
        }
    }
}

void ReadPrioRes(VEXO::CResource* node, CMeasureFunc& func) {
    if (VEXO::CResourceValue value; ReadChild(node, "prioRes", value)) {
        if (const MFRidEnum id = CMeasureFunc::ResNameToPrioRes(value.GetAscii()); id != MFR_NONE) {
            func.SetPrioFunc(id);
        }
    }
}

// Capability look-ups over "caps.hw" and "caps.config" of the local tree.

#include <vexo/server_resource_tree.h>
#include <vexo/system_config.h>

#include <atomic>
#include <mutex>

#include "node_handle.h"

namespace VEXO {

using server::Below;
using server::OpenOrAddChild;
using server::OpenPath;

namespace {

constexpr unsigned kCapsAttributes = 0x11;  // owner and group may read

std::once_flag gSupervisorInit;
std::atomic<bool> gSupervisorCapsReady{false};  // Init made the nodes in the supervisor's tree

// The feature of a value path: the path without its last name.
CResourcePath FeatureOf(const CResourcePath& path) {
    CResourcePath feature(path);
    feature.StripName();
    return feature;
}

CText LastNameOf(const CResourcePath& path) {
    CResourcePath name(path);
    name.StripPath();
    return name;
}

RESULT CreateCapabilityNodes(CResourceTree& tree) {
    {
        OpenedNode registry;
        if (const RESULT result = OpenPath(tree, nullptr, CResourcePath(".registry"), registry);
            result != RES_OK) {
            return result;
        }
        OpenedNode caps = OpenOrAddChild(registry.get(), "caps", CResource::RES_DEFAULT);
        OpenOrAddChild(caps.get(), "config", kCapsAttributes);
    }
    OpenedNode root(tree.OpenRoot());
    if (!root) {
        return ERR_UNSUPPORTED;
    }
    OpenedNode caps = OpenOrAddChild(root.get(), "caps", kCapsAttributes);
    OpenOrAddChild(caps.get(), "config", kCapsAttributes);
    OpenOrAddChild(caps.get(), "hw", kCapsAttributes);
    return RES_OK;
}

}  // namespace

CResourceTree* CSystemCapability::Tree(TREE_ACCESS_T access) const {
    if (access != LOCAL_TREE) {
        return nullptr;  // no global tree in this process
    }
    if (mOwnTree) {
        return mTree;
    }
    return gSupervisorCapsReady.load() ? CSupervisor::GetLocalResourceTree() : nullptr;
}

RESULT CSystemCapability::Init() {
    if (mOwnTree) {
        return mTree != nullptr ? CreateCapabilityNodes(*mTree) : ERR_UNSUPPORTED;
    }
    RESULT result = RES_OK;
    std::call_once(gSupervisorInit, [&result] {
        result = CreateCapabilityNodes(*CSupervisor::GetLocalResourceTree());
        gSupervisorCapsReady = result == RES_OK;
    });
    return result;
}

void CSystemCapability::CapabilityPathExits(CResourceTree* tree, const CResourcePath& base,
                                            const CResourcePath& feature, bool& described, bool& enabled) {
    described = false;
    enabled = false;
    if (tree == nullptr) {
        return;
    }
    OpenedNode baseNode;
    OpenedNode featureNode;
    OpenedNode enabledNode;
    if (OpenPath(*tree, nullptr, base, baseNode) != RES_OK ||
        OpenPath(*tree, baseNode.get(), feature, featureNode) != RES_OK ||
        OpenPath(*tree, featureNode.get(), CResourcePath("enabled"), enabledNode) != RES_OK) {
        return;
    }
    described = true;
    CResourceValue value;
    enabled = enabledNode->Get(value) == RES_OK && value.GetBool();
}

bool CSystemCapability::CapabilityExist(const CResourcePath& feature, TREE_ACCESS_T access,
                                        const CResourcePath& root) const {
    CResourceTree* tree = Tree(access);
    if (tree == nullptr) {
        return true;
    }
    bool hwDescribed = false;
    bool hwEnabled = false;
    CapabilityPathExits(tree, Below(root, "caps.hw"), feature, hwDescribed, hwEnabled);
    if (hwDescribed && !hwEnabled) {
        return false;
    }
    bool configDescribed = false;
    bool configEnabled = false;
    CapabilityPathExits(tree, Below(root, "caps.config"), feature, configDescribed, configEnabled);
    if (configDescribed) {
        return configEnabled;
    }
    return hwDescribed;
}

RESULT CSystemCapability::GetCapabilityValue(const CResourcePath& path, CResourceValue& value,
                                             TREE_ACCESS_T access, const CResourcePath& root) const {
    if (!CapabilityExist(FeatureOf(path), access, root)) {
        return ERR_UNSUPPORTED_FEATURE;
    }
    CResourceTree* tree = Tree(access);
    if (tree == nullptr) {
        return ERR_UNSUPPORTED;
    }
    // A hardware value gates the configured one: false or 0 means the hardware cannot.
    OpenedNode hw;
    OpenedNode hwValue;
    if (OpenPath(*tree, nullptr, Below(root, "caps.hw"), hw) == RES_OK &&
        OpenPath(*tree, hw.get(), path, hwValue) == RES_OK) {
        CResourceValue gate;
        hwValue->Get(gate);
        if (!gate.GetBool()) {
            return ERR_UNSUPPORTED_FEATURE;
        }
    }
    return GetConfigValue(path, value, access, root);
}

RESULT CSystemCapability::GetConfigValue(const CResourcePath& path, CResourceValue& value,
                                         TREE_ACCESS_T access, const CResourcePath& root) const {
    CResourceTree* tree = Tree(access);
    if (tree == nullptr) {
        return ERR_UNSUPPORTED;
    }
    OpenedNode config;
    OpenedNode node;
    if (const RESULT result = OpenPath(*tree, nullptr, Below(root, "caps.config"), config);
        result != RES_OK) {
        return result;
    }
    if (const RESULT result = OpenPath(*tree, config.get(), path, node); result != RES_OK) {
        return result;
    }
    return node->Get(value);
}

RESULT CSystemCapability::GetHwCapabilityValue(const CResourcePath& path, CResourceValue& value,
                                               TREE_ACCESS_T access, const CResourcePath& root) const {
    CResourceTree* tree = Tree(access);
    if (tree == nullptr) {
        return ERR_UNSUPPORTED;
    }
    OpenedNode hw;
    OpenedNode node;
    if (const RESULT result = OpenPath(*tree, nullptr, Below(root, "caps.hw"), hw); result != RES_OK) {
        return result;
    }
    if (const RESULT result = OpenPath(*tree, hw.get(), path, node); result != RES_OK) {
        return result;
    }
    node->Get(value);
    return RES_OK;
}

RESULT CSystemCapability::AddHwCapability(const CResourcePath& feature, bool enabled) const {
    CResourceTree* tree = Tree(LOCAL_TREE);
    if (tree == nullptr) {
        return ERR_UNSUPPORTED;
    }
    OpenedNode node;
    if (const RESULT result = OpenPath(*tree, nullptr, CResourcePath(".caps.hw"), node); result != RES_OK) {
        return result;
    }
    CText level;
    unsigned position = 0;
    for (unsigned i = 0; feature.GetPathChunk(i, level, position) == RES_OK; ++i) {
        RESULT added = RES_OK;
        OpenedNode child = OpenOrAddChild(node.get(), level.AsChar(), kCapsAttributes, &added);
        if (!child) {
            return added != RES_OK ? added : ERR_NOT_FOUND;
        }
        node = std::move(child);
    }
    OpenedNode existing;
    if (node->OpenChild(CResourcePath("enabled"), existing.out()) == RES_OK) {
        return RES_OK;  // a described feature keeps its value
    }
    auto* server = dynamic_cast<CServerResource*>(node.get());
    if (server == nullptr) {
        return RES_OK;
    }
    return AddChild(server,
                    new CServerResource(CResourcePath("enabled"), CResourceValue(enabled), kCapsAttributes));
}

RESULT CSystemCapability::AddHwCapabilityValue(const CResourcePath& path, const CResourceValue& value) const {
    CResourceTree* tree = Tree(LOCAL_TREE);
    if (tree == nullptr) {
        return ERR_UNSUPPORTED;
    }
    OpenedNode hw;
    OpenedNode feature;
    if (const RESULT result = OpenPath(*tree, nullptr, CResourcePath(".caps.hw"), hw); result != RES_OK) {
        return result;
    }
    if (const RESULT result = OpenPath(*tree, hw.get(), FeatureOf(path), feature); result != RES_OK) {
        return result;
    }
    auto* server = dynamic_cast<CServerResource*>(feature.get());
    if (server == nullptr) {
        return RES_OK;
    }
    return AddChild(server, new CServerResource(CResourcePath(LastNameOf(path)), value, kCapsAttributes));
}

}  // namespace VEXO

#include "marker_node.h"

#include <string>

#include <imagefile/system_image/system_image_part.h>
#include <vexo/resource_path.h>
#include <vexo/server_resource.h>

namespace {

constexpr unsigned kMarkerNodeAttr =
    VEXO::CResource::RES_DEFAULT | VEXO::CResource::RES_NOTIFY_PARENT | VEXO::CResource::RES_SUBSCR;

}  // namespace

VEXO::RESULT BindMarkerNode(VEXO::CServerResource** kindNode, unsigned id, VEXO::CServerResource*& own) {
    if (kindNode == nullptr || *kindNode == nullptr) {
        return VEXO::RES_OK;
    }
    VEXO::CloseServerResource(own);
    VEXO::CServerResource* parent = *kindNode;
    const std::string name = std::to_string(id);
    VEXO::CResource* existing = nullptr;
    if (parent->OpenChild(VEXO::CResourcePath(name.c_str()), &existing) == VEXO::RES_OK &&
        existing != nullptr) {
        own = static_cast<VEXO::CServerResource*>(existing);
        *kindNode = nullptr;
        return VEXO::RES_OK;
    }
    auto* made = new VEXO::CServerResource(VEXO::CResourcePath(name.c_str()), VEXO::CResource::RES_INDEX,
                                           kMarkerNodeAttr);
    const VEXO::RESULT result = VEXO::AddChildAndOpen(parent, made);  // deletes the node on failure
    if (result != VEXO::RES_OK) {
        *kindNode = nullptr;
        return result;
    }
    own = made;
    *kindNode = made;
    return VEXO::RES_OK;
}

void ShareMarkerNode(VEXO::CServerResource*& own, VEXO::CServerResource* other) {
    if (own == other) {
        return;
    }
    VEXO::CloseServerResource(own);
    CSystemImagePart::CheckedOpen(other);
    own = other;
}

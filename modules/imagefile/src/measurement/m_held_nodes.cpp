#include "m_held_nodes.h"

#include <cstddef>

#include <imagefile/measurement/m_func_nodes.h>
#include <imagefile/system_image/system_image_part.h>
#include <vexo/opened_node.h>
#include <vexo/resource_path.h>

void BindHeldNodes(VEXO::CResource* node, std::span<const char* const> names,
                   std::span<VEXO::CServerResource*> held) {
    for (std::size_t i = 0; i < held.size() && i < names.size(); ++i) {
        VEXO::CResource* child = nullptr;
        if (node->OpenChild(VEXO::CResourcePath(names[i]), &child) != VEXO::RES_OK) {
            continue;
        }
        VEXO::CloseServerResource(held[i]);
        held[i] = dynamic_cast<VEXO::CServerResource*>(child);
        if (held[i] == nullptr) {
            child->Close();
        }
    }
}

void CloseHeldNodes(std::span<VEXO::CServerResource*> held) {
    for (VEXO::CServerResource*& node : held) {
        VEXO::CloseServerResource(node);
    }
}

void PassHeldNodes(std::span<VEXO::CServerResource*> held, std::span<VEXO::CServerResource* const> other) {
    for (std::size_t i = 0; i < held.size() && i < other.size(); ++i) {
        if (held[i] != other[i]) {
            VEXO::CloseServerResource(held[i]);
            CSystemImagePart::CheckedOpen(other[i]);
        }
    }
}

VEXO::RESULT RebindHeldNodes(const CMeasureFunc& func, std::span<const char* const> names,
                             std::span<VEXO::CServerResource*> held, const char* folder) {
    if (folder == nullptr) {
        folder = CMeasureFunc::MFTypeToResName(func.GetFuncType());
    }
    VEXO::OpenedNode node;
    if (const VEXO::RESULT opened =
            OpenMFuncImageNode(func.GetContainer(), func.GetImageType(), folder, func.Id(), node);
        opened != VEXO::RES_OK) {
        return opened;
    }
    CloseHeldNodes(held);
    BindHeldNodes(node.get(), names, held);
    return VEXO::RES_OK;
}

void WriteResult(VEXO::CServerResource* node, const VEXO::CResourceValue& value, bool notify) {
    if (node != nullptr) {
        node->Set(value, notify ? VEXO::CResource::RES_NOTIFY : VEXO::CResource::RES_NO_NOTIFY,
                  VEXO::CResource::RES_NOTIFY, VEXO::CResource::RES_NO_WAIT, 0, 0, 0);
    }
}

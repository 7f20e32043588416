// Creating, binding and releasing the result nodes an area shape holds.
#include <string_view>

#include <imagefile/measurement/m_area.h>
#include <imagefile/measurement/m_result_nodes.h>
#include <imagefile/system_image/sysimg_instr.h>
#include <vexo/resource_path.h>
#include <vexo/server_resource.h>

using VEXO::CResourceValue;

namespace {

bool EndsWith(std::string_view name, std::string_view suffix) {
    return name.size() >= suffix.size() && name.substr(name.size() - suffix.size()) == suffix;
}

VEXO::CServerResource* MakePlain(const char* name, const CResourceValue& initial, bool sysimg) {
    if (sysimg) {
        return new CResSysimgBase(name, initial, kMFuncPlainResultAttr);
    }
    return new VEXO::CServerResource(name, initial, kMFuncPlainResultAttr);
}

}  // namespace

CMArea::~CMArea() {
    CloseAreaNodes();
}

void CMArea::AddAreaNodes(VEXO::CServerResource* node, std::span<const AreaNode> names, PlainNodes plain) {
    const bool sysimg = plain == PlainNodes::kSysimg;
    for (const AreaNode which : names) {
        const char* name = kAreaNodeNames[which];
        const std::string_view text(name);
        VEXO::CServerResource* made = nullptr;
        if (EndsWith(text, "Valid")) {
            made = new CResMFuncUnicodeFilter(name);
        } else if (EndsWith(text, "T")) {
            made = new CResMFuncTempResult(name, GetContainer(), GetImageType());
        } else if (which == kAvgS || which == kSdevS || which == kIsoCoverage || which == kPower ||
                   which == kPowerLoss) {
            made = MakePlain(name, CResourceValue(0.0), sysimg);
        } else if (EndsWith(text, "Aggregate")) {
            made = MakePlain(name, CResourceValue(""), sysimg);
        } else if (which >= kDimArea) {
            made = new CResMFuncDoubleFilter(name);
        } else {
            made = new CResMFuncIntFilter(name);
        }
        VEXO::CloseServerResource(mAreaNodes[which]);
        mAreaNodes[which] = AddResultNode(node, made);
    }
}

void CMArea::BindAreaNodes(VEXO::CResource* node) {
    for (unsigned i = 0; i < kAreaNodeCount; ++i) {
        VEXO::CResource* child = nullptr;
        if (node->OpenChild(VEXO::CResourcePath(kAreaNodeNames[i]), &child) != VEXO::RES_OK) {
            continue;
        }
        VEXO::CloseServerResource(mAreaNodes[i]);
        mAreaNodes[i] = dynamic_cast<VEXO::CServerResource*>(child);
        if (mAreaNodes[i] == nullptr) {
            child->Close();
        }
    }
}

void CMArea::CloseAreaNodes() {
    for (VEXO::CServerResource*& node : mAreaNodes) {
        VEXO::CloseServerResource(node);
    }
}

#include <imagefile/measurement/measure_func_result.h>

#include "marker_node.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include <imagefile/measurement/m_func_nodes.h>
#include <imagefile/measurement/m_result_nodes.h>
#include <imagefile/measurement/m_result_views.h>
#include <imagefile/measurement/measure_func.h>
#include <imagefile/system_image/system_image_part.h>
#include <vexo/opened_node.h>
#include <vexo/resource_path.h>
#include <vexo/resource_value.h>
#include <vexo/server_resource.h>

using VEXO::CResourceValue;
using VEXO::RESULT;

namespace {

// The view of one leaf, reading its result id of the result with that type and id.
VEXO::CServerResource* MakeLeaf(const CMeasureFuncResult::Leaf& leaf, MFUNC_TYPE_T type, unsigned id,
                                CSystemImageContainer* container, SYSIMG_TYPE_T imageType) {
    using Kind = CMeasureFuncResult::LeafKind;
    switch (leaf.kind) {
        case Kind::kState:
            return new CResMFuncResultUnicodeFilter(leaf.name, type, id, leaf.id, container, imageType);
        case Kind::kTemp:
            return new CResMFuncResultTemp(leaf.name, type, id, leaf.id, container, imageType);
        case Kind::kDouble:
            return new CResMFuncResultDouble(leaf.name, type, id, leaf.id, container, imageType);
        case Kind::kCoordX:
        case Kind::kCoordY:
            return new CResMFuncResultCoord(
                leaf.name, type, id, leaf.id,
                leaf.kind == Kind::kCoordX ? CResMFuncResultCoord::kX : CResMFuncResultCoord::kY, container,
                imageType);
        case Kind::kInt:
            break;
    }
    return new CResMFuncResultInt(leaf.name, type, id, leaf.id, container, imageType);
}

}  // namespace

CMeasureFuncResult::CMeasureFuncResult(std::span<const Leaf> leaves)
    : mLeafTable(leaves.first(std::min<std::size_t>(leaves.size(), kMaxLeaves))) {}

CMeasureFuncResult::~CMeasureFuncResult() {
    CloseLeaves();
    VEXO::CloseServerResource(mNode);
}

void CMeasureFuncResult::CloseLeaves() {
    for (VEXO::CServerResource*& leaf : mLeaves) {
        VEXO::CloseServerResource(leaf);
    }
}

RESULT CMeasureFuncResult::InitFunc(MFUNC_TYPE_T type, VEXO::CServerResource** node,
                                    CSystemImageContainer* container, SYSIMG_TYPE_T imageType, unsigned id) {
    mContainer = container;
    mImageType = imageType;
    SetIdentity(type, id);
    SetIdLabel(CMeasureFunc::kIdLabelChars - 1);
    SetNext(nullptr);
    return BindMarkerNode(node, id, mNode);
}

void CMeasureFuncResult::Bind(MFUNC_TYPE_T type, VEXO::CServerResource* parent,
                              CSystemImageContainer* container, SYSIMG_TYPE_T imageType, unsigned id) {
    VEXO::CServerResource* made = parent;
    InitFunc(type, &made, container, imageType, id);
    SetDefault(nullptr);
    if (made != nullptr) {
        for (std::size_t i = 0; i < mLeafTable.size(); ++i) {
            VEXO::CServerResource* leaf = MakeLeaf(mLeafTable[i], type, id, mContainer, mImageType);
            // A leaf that cannot be added is freed by the add and stays unbound.
            mLeaves[i] = VEXO::AddChildAndOpen(made, leaf) == VEXO::RES_OK ? leaf : nullptr;
        }
    } else if (mNode != nullptr) {
        BindLeaves(mNode);
    }
}

void CMeasureFuncResult::BindLeaves(VEXO::CResource* node) {
    for (std::size_t i = 0; i < mLeafTable.size(); ++i) {
        VEXO::CResource* child = nullptr;
        if (node->OpenChild(VEXO::CResourcePath(mLeafTable[i].name), &child) == VEXO::RES_OK &&
            child != nullptr) {
            mLeaves[i] = dynamic_cast<VEXO::CServerResource*>(child);
            if (mLeaves[i] == nullptr) {
                child->Close();
            }
        }
    }
}

VEXO::CServerResource* CMeasureFuncResult::LeafNode(const char* name) const {
    for (std::size_t i = 0; i < mLeafTable.size(); ++i) {
        if (name != nullptr && std::strcmp(mLeafTable[i].name, name) == 0) {
            return mLeaves[i];
        }
    }
    return nullptr;
}

bool CMeasureFuncResult::SetActive(bool active) {
    const bool changed = CMarkerBase::SetActive(active);
    if (!active) {
        CommitInactive();
    }
    return changed;
}

bool CMeasureFuncResult::SetActive(bool active, const CBasicImageData* /*image*/) {
    return SetActive(active);
}

bool CMeasureFuncResult::SetCalcMask(std::uint16_t mask) {
    const bool changed = mask != mCalcMask;
    mCalcMask = mask;
    return changed;
}

bool CMeasureFuncResult::SetPrioFunc(MFRidEnum id) {
    const bool changed = id != mPrioFunc;
    mPrioFunc = id;
    return changed;
}

bool CMeasureFuncResult::SetMFROverride(MFR_RES_STATE_T state) {
    const bool changed = state != mResOverride;
    mResOverride = state;
    return changed;
}

RESULT CMeasureFuncResult::CommitInactive() {
    for (std::size_t i = 0; i < mLeafTable.size(); ++i) {
        if (mLeafTable[i].resetWhenInactive && mLeaves[i] != nullptr) {
            SetQuietly(mLeaves[i], CResourceValue(CMeasureFunc::GetStatusWChar(MFR_STATE_UNDEF)));
        }
    }
    return VEXO::RES_OK;
}

MFR_RES_STATE_T CMeasureFuncResult::GetResult(MFRidEnum /*id*/, double& /*value*/, bool /*kelvin*/) const {
    return mResOverride;
}

MFR_RES_STATE_T CMeasureFuncResult::GetResult(MFRidEnum /*id*/, VEXO::CTemperature& /*value*/) const {
    return mResOverride;
}

bool CMeasureFuncResult::GetMxMnPos(MFRidEnum /*id*/, int& /*x*/, int& /*y*/) const {
    return false;
}

RESULT CMeasureFuncResult::SetDefault(const CBasicImageData* /*image*/) {
    SetOwnerFunc(0, 1);
    mResOverride = MFR_STATE_UNDEF;
    return VEXO::RES_OK;
}

bool CMeasureFuncResult::Holds(MFRidEnum id) const {
    return id <= kMaxResultId && (mCalcMask & (1u << id)) != 0;
}

MFR_RES_STATE_T CMeasureFuncResult::Overridden(MFR_RES_STATE_T state) const {
    // The override replaces good results only; "~" also replaces clipped ones.
    if (mResOverride != MFR_STATE_UNDEF &&
        (state == MFR_STATE_VALID ||
         (mResOverride == MFR_STATE_APPROX && (state == MFR_STATE_OVER || state == MFR_STATE_UNDER)))) {
        return mResOverride;
    }
    return state;
}

RESULT CMeasureFuncResult::CheckValue(double x, bool kelvin, RawForm form) {
    if (!std::isfinite(x)) {
        return VEXO::ERR_BAD_PARAMETER;
    }
    if (!kelvin && form == RawForm::kInteger) {
        const double whole = std::trunc(x);
        if (whole < std::numeric_limits<std::int32_t>::min() ||
            whole > std::numeric_limits<std::int32_t>::max()) {
            return VEXO::ERR_OUT_OF_RANGE;
        }
    }
    return VEXO::RES_OK;
}

RESULT CMeasureFuncResult::To16(double x, std::uint16_t& out) {
    if (!std::isfinite(x)) {
        return VEXO::ERR_BAD_PARAMETER;
    }
    const double whole = std::trunc(x);
    if (whole < 0 || whole > std::numeric_limits<std::uint16_t>::max()) {
        return VEXO::ERR_OUT_OF_RANGE;
    }
    out = static_cast<std::uint16_t>(whole);
    return VEXO::RES_OK;
}

bool CMeasureFuncResult::StoreSlot(Slot& slot, double x, bool kelvin, MFR_RES_STATE_T state, RawForm form) {
    const Slot before = slot;
    if (kelvin) {
        slot.value = x;
    } else {
        slot.raw = form == RawForm::kInteger ? std::trunc(x) : x;
    }
    slot.state = state;
    return !(slot == before);
}

RESULT CMeasureFuncResult::StoreRawSample(RawSample& sample, double x, bool kelvin, bool valid) {
    RawSample next = sample;
    if (!kelvin) {
        if (const RESULT fitted = To16(x, next.value); fitted != VEXO::RES_OK) {
            return fitted;
        }
    }
    next.valid = valid;
    const bool changed = !(next == sample);
    sample = next;
    return Changed(changed);
}

MFR_RES_STATE_T CMeasureFuncResult::ReadSlot(const Slot& slot, double& value, bool kelvin) const {
    value = kelvin ? static_cast<double>(slot.value) : slot.raw;
    return Overridden(slot.state);
}

MFR_RES_STATE_T CMeasureFuncResult::ReadSlot(const Slot& slot, VEXO::CTemperature& value) const {
    value = slot.value;
    return Overridden(slot.state);
}

MFR_RES_STATE_T CMeasureFuncResult::ReadRawSample(const RawSample& sample, double& value, bool kelvin) const {
    if (kelvin || !Holds(MFR_RAW) || !sample.valid) {
        return MFR_STATE_UNDEF;
    }
    value = sample.value;
    return mResOverride != MFR_STATE_UNDEF ? mResOverride : MFR_STATE_VALID;
}

RESULT CMeasureFuncResult::Changed(bool changed) {
    return changed ? VEXO::RES_OK : VEXO::ERR_NO_CHANGE;
}

RESULT CMeasureFuncResult::SysimgTypeChanged() {
    VEXO::OpenedNode node;
    if (const RESULT opened =
            OpenMFuncImageNode(mContainer, mImageType, FolderName(), Id(), node, SYSIMG_MEASURE_RESULT);
        opened != VEXO::RES_OK) {
        return opened;
    }
    CloseLeaves();
    BindLeaves(node.get());
    return VEXO::RES_OK;
}

void CMeasureFuncResult::PassResources(const CMeasureFuncResult* other) {
    if (other == nullptr) {
        return;
    }
    const auto pass = [](VEXO::CServerResource*& mine, VEXO::CServerResource* theirs) {
        if (mine != theirs) {
            VEXO::CloseServerResource(mine);
            CSystemImagePart::CheckedOpen(theirs);
        }
    };
    pass(mNode, other->mNode);
    // The same table means the same kind of result.
    if (other->mLeafTable.data() != mLeafTable.data()) {
        return;
    }
    for (std::size_t i = 0; i < mLeafTable.size(); ++i) {
        pass(mLeaves[i], other->mLeaves[i]);
    }
}

void CMeasureFuncResult::CopyResult(const CMeasureFuncResult& other) {
    if (&other == this) {
        return;
    }
    PassResources(&other);
    CopyMarker(other);
    mLeaves = other.mLeaves;
    mCalcMask = other.mCalcMask;
    mPrioFunc = other.mPrioFunc;
    mResOverride = other.mResOverride;
    mContainer = other.mContainer;
    mImageType = other.mImageType;
    mNode = other.mNode;
}

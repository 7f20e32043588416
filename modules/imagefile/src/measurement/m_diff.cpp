#include <imagefile/measurement/m_diff.h>

#include <mutex>

#include <imagefile/measurement/m_result_nodes.h>
#include <vexo/opened_node.h>
#include <vexo/resource_path.h>
#include <vexo/server_resource.h>
#include <vexo/server_resource_tree.h>

#include "m_held_nodes.h"
#include "m_mirror.h"
#include "m_own_nodes.h"

using VEXO::CResourceValue;
using VEXO::RESULT;

namespace {

// The default pair is read by every new difference and written by the record and the "def" nodes of any
// image, so it has a lock of its own.
std::mutex gDefaultMutex;
CMDiff::Term gDefaultTerms[2];

bool HoldsValue(MFR_RES_STATE_T state) {
    switch (state) {
        case MFR_STATE_VALID:
        case MFR_STATE_OVER:
        case MFR_STATE_UNDER:
        case MFR_STATE_UNTRUSTED:
        case MFR_STATE_APPROX:
        case MFR_STATE_DELTA:
            return true;
        default:
            return false;
    }
}

bool IsValidOrDelta(MFR_RES_STATE_T state) {
    return state == MFR_STATE_VALID || state == MFR_STATE_DELTA;
}

}  // namespace

CMDiff::CMDiff() {
    InitFunc(MFUNC_DIFF, nullptr, nullptr, SYSIMG_TYPE_FIRST, nullptr, 0);
    SetDefault(nullptr);
}

CMDiff::CMDiff(VEXO::CServerResource* parent, CSystemImageContainer* container, SYSIMG_TYPE_T imageType,
               IMeasureRecord* record, unsigned id, MFUNC_TYPE_T type0, unsigned id0, MFRidEnum result0,
               MFUNC_TYPE_T type1, unsigned id1, MFRidEnum result1) {
    VEXO::CServerResource* node = parent;
    InitFunc(MFUNC_DIFF, &node, container, imageType, record, id);
    SetDefault(nullptr);
    SetTerm(0, type0, id0, result0);
    SetTerm(1, type1, id1, result1);
    if (node != nullptr) {
        AddNodes(node);
    } else if (GetNode() != nullptr) {
        BindNodes(GetNode());
    }
}

CMDiff::CMDiff(VEXO::CServerResource* parent, CSystemImageContainer* container, SYSIMG_TYPE_T imageType,
               IMeasureRecord* record, unsigned id) {
    VEXO::CServerResource* node = parent;
    InitFunc(MFUNC_DIFF, &node, container, imageType, record, id);
    SetDefault(nullptr);
    if (node == nullptr && GetNode() != nullptr) {
        BindNodes(GetNode());
    }
}

CMDiff::~CMDiff() {
    CloseNodes();
}

bool CMDiff::ApplyTerm(Term& term, MFUNC_TYPE_T type, unsigned id, MFRidEnum result) {
    const Term before = term;
    if (type != kKeepType) {
        term.type = type;
    }
    if (id != kKeepId) {
        term.id = id;
    }
    if (result != kKeepResult) {
        term.result = result;
    }
    return !(term == before);
}

bool CMDiff::SetTerm(unsigned index, MFUNC_TYPE_T type, unsigned id, MFRidEnum result) {
    return index < 2 && ApplyTerm(mTerms[index], type, id, result);
}

bool CMDiff::GetTerm(unsigned index, MFUNC_TYPE_T& type, unsigned& id, MFRidEnum& result) const {
    if (index >= 2) {
        return false;
    }
    type = mTerms[index].type;
    id = mTerms[index].id;
    result = mTerms[index].result;
    return true;
}

bool CMDiff::SetDefaultTerm(unsigned index, MFUNC_TYPE_T type, unsigned id, MFRidEnum result) {
    const std::lock_guard lock(gDefaultMutex);
    return index < 2 && ApplyTerm(gDefaultTerms[index], type, id, result);
}

bool CMDiff::GetDefaultTerm(unsigned index, MFUNC_TYPE_T& type, unsigned& id, MFRidEnum& result) {
    if (index >= 2) {
        return false;
    }
    const std::lock_guard lock(gDefaultMutex);
    type = gDefaultTerms[index].type;
    id = gDefaultTerms[index].id;
    result = gDefaultTerms[index].result;
    return true;
}

MFR_RES_STATE_T CMDiff::CombineStates(MFR_RES_STATE_T s0, MFR_RES_STATE_T s1) {
    if (s0 == MFR_STATE_VALID && s1 == MFR_STATE_VALID) {
        return MFR_STATE_VALID;
    }
    if (IsValidOrDelta(s0) && IsValidOrDelta(s1)) {
        return MFR_STATE_DELTA;
    }
    // A term without a value left its temperature as it was: no difference can be formed from it.
    if (!HoldsValue(s0) || !HoldsValue(s1)) {
        return MFR_STATE_UNDEF;
    }
    if (s0 == MFR_STATE_UNTRUSTED || s1 == MFR_STATE_UNTRUSTED) {
        return MFR_STATE_UNTRUSTED;
    }
    if (s0 == MFR_STATE_APPROX || s1 == MFR_STATE_APPROX) {
        return MFR_STATE_APPROX;
    }
    return MFR_STATE_UNDEF;
}

int CMDiff::PreCalc(CBasicImageData* /*image*/, VEXO::CMeasureConv* /*conv*/,
                    const unsigned short* /*pixels*/, const CMarkerBaseList* /*functions*/) {
    return 2;
}

RESULT CMDiff::FinalCalc(VEXO::CMeasureConv* conv, CMarkerBaseList* functions) {
    VEXO::CTemperature temps[2] = {VEXO::CTemperature(0.0), VEXO::CTemperature(0.0)};
    MFR_RES_STATE_T states[2] = {MFR_STATE_UNDEF, MFR_STATE_UNDEF};
    bool found = true;
    for (int i = 0; i < 2 && found; ++i) {
        bool active = false;
        CMarkerBase* marker =
            functions != nullptr ? functions->GetMarker(mTerms[i].type, mTerms[i].id, active) : nullptr;
        const auto* func = dynamic_cast<const CMeasureFunc*>(marker);
        found = func != nullptr && active;
        if (found) {
            states[i] = func->GetResult(mTerms[i].result, temps[i]);
        }
    }
    mState = found ? CombineStates(states[0], states[1]) : MFR_STATE_UNDEF;
    if (mState == MFR_STATE_UNDEF) {
        mDiff = VEXO::CTemperature(0.0);
        mDiff.SetIsDiff(false);
    } else {
        mDiff = VEXO::CTemperature(static_cast<double>(temps[0]) - static_cast<double>(temps[1]));
        mDiff.SetIsDiff(true);
    }
    return CMeasureFunc::FinalCalc(conv, functions);
}

MFR_RES_STATE_T CMDiff::GetResult(MFRidEnum /*id*/, double& value, bool kelvin) const {
    if (!kelvin) {
        return MFR_STATE_UNDEF;
    }
    value = static_cast<double>(mDiff);
    return OverrideState(mState, GetMFROverride());
}

MFR_RES_STATE_T CMDiff::GetResult(MFRidEnum /*id*/, VEXO::CTemperature& value) const {
    value = mDiff;
    return OverrideState(mState, GetMFROverride());
}

RESULT CMDiff::CommitResult(bool notify) {
    VEXO::CTemperature diff(0.0);
    const MFR_RES_STATE_T state = GetResult(MFR_VALUE, diff);
    WriteResult(mNodes[kValueValid], CResourceValue(GetStatusWChar(state)), notify);
    WriteResult(mNodes[kValueT], CResourceValue(static_cast<double>(diff), CResourceValue::HINT_KELVIN),
                notify);
    return VEXO::RES_OK;
}

RESULT CMDiff::CommitInactive() {
    if (mNodes[kValueValid] != nullptr) {
        SetQuietly(mNodes[kValueValid], CResourceValue(GetStatusWChar(MFR_STATE_UNDEF)));
    }
    return VEXO::RES_OK;
}

RESULT CMDiff::GetMinCalcRect(VEXO::CVexoRect& rect) const {
    rect = VEXO::CVexoRect();
    return VEXO::RES_OK;
}

RESULT CMDiff::SetDefault(const CBasicImageData* image) {
    CMeasureFunc::SetDefault(image);
    mState = MFR_STATE_UNDEF;
    mDiff = VEXO::CTemperature(0.0);
    mDiff.SetIsDiff(false);
    CMeasureFunc::SetCalcMask(kValidCalcMask);
    SetPrioFunc(MFR_VALUE);
    {
        const std::lock_guard lock(gDefaultMutex);
        mTerms[0] = gDefaultTerms[0];
        mTerms[1] = gDefaultTerms[1];
    }
    SetLocalParamMask(0);
    return VEXO::RES_OK;
}

RESULT CMDiff::SyncContent(const VEXO::CResourcePath& prefix) {
    if (GetNode() == nullptr) {
        return VEXO::RES_OK;
    }
    VEXO::OpenedNode mirror;
    if (OpenMirror(*this, prefix, mirror)) {
        const auto read = [&mirror](const char* name, CResourceValue& value) {
            return ReadChild(mirror.get(), name, value);
        };
        static constexpr const char* kNames[2][3] = {{"type0", "id0", "res0"}, {"type1", "id1", "res1"}};
        for (unsigned i = 0; i < 2; ++i) {
            MFUNC_TYPE_T type = kKeepType;
            unsigned id = kKeepId;
            MFRidEnum result = kKeepResult;
            CResourceValue value;
            if (read(kNames[i][0], value)) {
                type = ResNameToMFType(value.GetAscii());
            }
            if (read(kNames[i][1], value)) {
                id = static_cast<unsigned>(value.GetInt());
            }
            if (read(kNames[i][2], value)) {
                result = ResNameToPrioRes(value.GetAscii());
            }
            SetTerm(i, type, id, result);
        }
    }
    return CMeasureFunc::SyncContent(prefix);
}

void CMDiff::BindNodes(VEXO::CResource* node) {
    BindHeldNodes(node, kResultNames, mNodes);
}

void CMDiff::CloseNodes() {
    CloseHeldNodes(mNodes);
}

RESULT CMDiff::SysimgTypeChanged() {
    return RebindHeldNodes(*this, kResultNames, mNodes);
}

void CMDiff::PassResources(const CMeasureFunc* other) {
    CMeasureFunc::PassResources(other);
    if (const auto* diff = dynamic_cast<const CMDiff*>(other); diff != nullptr) {
        PassHeldNodes(mNodes, diff->mNodes);
    }
}

void CMDiff::CopyContent(const CMarkerBase* other) {
    const auto& diff = dynamic_cast<const CMDiff&>(*other);
    CopyFunc(diff);
    mTerms[0] = diff.mTerms[0];
    mTerms[1] = diff.mTerms[1];
    mDiff = diff.mDiff;
    mState = diff.mState;
    for (int i = 0; i < kResultNodes; ++i) {
        mNodes[i] = diff.mNodes[i];
    }
}

std::unique_ptr<CMarkerBase> CMDiff::AllocCopy() const {
    return CopyOfMarker(*this);
}

#include "m_own_nodes.h"

#include <vexo/opened_node.h>
#include <vexo/resource_path.h>
#include <vexo/server_resource.h>

#include "../system_image/sysimg_lock.h"
#include "m_func_access.h"

using VEXO::CResourceValue;
using VEXO::RESULT;

CResMFuncOwn::CResMFuncOwn(const char* name, const CResourceValue& initial, unsigned attributes,
                           const MFuncNodeRef& ref, Getter get, Setter set)
    : CResSysimgBase(name, initial, attributes), mRef(ref), mGet(std::move(get)), mSet(std::move(set)) {}

RESULT CResMFuncOwn::GetImpl(CResourceValue& value) const {
    const MFuncAccess<> access(mRef, SysimgNodeLock::kRead);
    if (access.Result() != VEXO::RES_OK) {
        return access.Result();
    }
    return mGet ? mGet(*access.Func(), value) : CResSysimgBase::GetImpl(value);
}

RESULT CResMFuncOwn::SetImpl(CResourceValue& value, bool& changed) {
    changed = false;
    IMeasureRecord* record = mRef.Record();
    {
        const MFuncAccess<> access(mRef, SysimgNodeLock::kWrite);
        if (access.Result() != VEXO::RES_OK) {
            return access.Result();
        }
        if (const RESULT set = mSet(*access.Func(), value); set != VEXO::RES_OK) {
            return set;
        }
        if (record != nullptr) {
            record->MarkUpdated();
        }
    }
    if (!mGet) {
        return CResSysimgBase::SetImpl(value, changed);
    }
    changed = true;
    return VEXO::RES_OK;
}

MFR_RES_STATE_T OverrideState(MFR_RES_STATE_T state, MFR_RES_STATE_T override) {
    if (override != MFR_STATE_UNDEF &&
        (state == MFR_STATE_VALID ||
         (override == MFR_STATE_APPROX && (state == MFR_STATE_OVER || state == MFR_STATE_UNDER)))) {
        return override;
    }
    return state;
}

RESULT AddPlainNode(VEXO::CServerResource* node, const char* name, const CResourceValue& initial,
                    unsigned attributes) {
    return VEXO::AddChild(node, new VEXO::CServerResource(name, initial, attributes));
}

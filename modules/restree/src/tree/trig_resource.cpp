#include <vexo/trig_resource.h>

namespace VEXO {

CTrigResource::CTrigResource(const CResourcePath& name, bool initial, unsigned attributes)
    : CServerResource(name, CResourceValue(initial), attributes) {}

RESULT CTrigResource::GetImpl(CResourceValue& value) const {
    return value.Set(CResourceValue(false), true);
}

RESULT CTrigResource::SetImpl(CResourceValue& value, bool& /*changed*/) {
    if (value.Type() != CResourceValue::RES_VAL_BOOL) {
        return ERR_RES_WRONG_TYPE;
    }
    return TriggerImpl(value.GetBool());
}

RESULT CTrigResource::TriggerImpl(bool value) {
    return mAction ? mAction(value) : RES_OK;
}

}  // namespace VEXO

#pragma once
// Installs a function's local object parameters (emissivity, distance, ambient temperature as its mask
// selects) in the converter for one scope, and the converter's own parameters again when it ends.

#include <imagefile/measurement/measure_func.h>
#include <imagefile/radiometry/measure_conv.h>
#include <imagefile/records/basic_image_data.h>

class CLocalObjParScope {
public:
    CLocalObjParScope(VEXO::CMeasureConv* conv, const CMeasureFunc::LocalParams& local) {
        const unsigned selected = local.mask & (MFLOP_EMISSIVITY | MFLOP_DISTANCE | MFLOP_TAMB);
        if (conv == nullptr || selected == 0 || !conv->GetObjPar(mSaved)) {
            return;
        }
        OBJECT_PAR_T replaced = mSaved;
        if ((selected & MFLOP_EMISSIVITY) != 0) {
            replaced.emissivity = local.emissivity;
        }
        if ((selected & MFLOP_DISTANCE) != 0) {
            replaced.objectDistance = local.distance;
        }
        if ((selected & MFLOP_TAMB) != 0) {
            replaced.ambTemp = local.ambTemp;
        }
        mConv = conv;
        mConv->SetObjPar(&replaced);
    }
    ~CLocalObjParScope() {
        if (mConv != nullptr) {
            mConv->SetObjPar(&mSaved);
        }
    }
    CLocalObjParScope(const CLocalObjParScope&) = delete;
    CLocalObjParScope& operator=(const CLocalObjParScope&) = delete;

    bool Replaced() const { return mConv != nullptr; }

private:
    VEXO::CMeasureConv* mConv = nullptr;
    OBJECT_PAR_T mSaved{};
};

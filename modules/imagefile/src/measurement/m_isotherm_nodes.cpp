#include <imagefile/measurement/m_isotherm_nodes.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include <imagefile/measurement/m_isotherm.h>
#include <imagefile/measurement/m_result_nodes.h>
#include <imagefile/system_image/basic_image_data.h>
#include <imagefile/system_image/sysimg_instr.h>
#include <imagefile/system_image/system_image_container.h>
#include <vexo/opened_node.h>
#include <vexo/resource_path.h>
#include <vexo/server_resource.h>

#include "../system_image/sysimg_lock.h"
#include "m_func_access.h"

using VEXO::CResourceValue;
using VEXO::RESULT;

bool IsoColorComponentValid(int component, int value) {
    return value >= kIsoColorMin && value <= (component == 0 ? kIsoLumaMax : kIsoChromaMax);
}

bool IsoLevelTempValid(double kelvin) {
    return std::isfinite(kelvin) && std::fabs(kelvin) <= std::numeric_limits<float>::max();
}

namespace {

int Decimals(const MFuncNodeRef& ref) {
    const CBasicImageData* basic =
        ref.container != nullptr ? ref.container->GetBasicImageData(ref.imageType) : nullptr;
    return basic != nullptr ? std::clamp<int>(basic->GetCalibParameters()->presPrec, 0, 12) : 0;
}

constexpr int kKeep = CMIsotherm::kKeepSignal;
constexpr float kKeepT = CMIsotherm::kKeepTemp;

using IsoGetter = RESULT (*)(const MFuncNodeRef& ref, const CMIsotherm& iso, CResourceValue& value);
using IsoSetter = RESULT (*)(const MFuncNodeRef& ref, CMIsotherm& iso, const CResourceValue& value);

RESULT GetLevel(const CMIsotherm& iso, MFRidEnum id, CResourceValue& value) {
    int signal = 0;
    iso.GetResultSignal(id, signal);
    return value.Set(signal);
}

RESULT GetLevelT(const MFuncNodeRef& ref, const CMIsotherm& iso, MFRidEnum id, CResourceValue& value) {
    // A level switched off reads 0, not 0 K rounded.
    const unsigned bit = id == MFR_MIN ? 0x10 : 0x4;
    double kelvin = 0.0;
    if ((iso.GetCalcMask() & bit) != 0) {
        iso.GetResult(id, kelvin, true);
        kelvin = RoundToDecimals(kelvin, Decimals(ref));
    }
    return value.Set(CResourceValue(kelvin, CResourceValue::HINT_KELVIN));
}

// The level temperature as the image presents it; a value no float holds is refused.
RESULT SetLevelT(const MFuncNodeRef& ref, CMIsotherm& iso, const CResourceValue& value, bool high) {
    const double kelvin = value.GetDouble();
    if (!IsoLevelTempValid(kelvin)) {
        return VEXO::ERR_BAD_DATA;
    }
    const auto level = static_cast<float>(RoundToDecimals(kelvin, Decimals(ref)));
    iso.SetIsothermT(MFISO_TYPE_KEEP, MFISO_ATTR_KEEP, MFISO_COLOR_KEEP, nullptr, high ? level : kKeepT,
                     high ? kKeepT : level, false);
    return VEXO::RES_OK;
}

int ComponentOf(const YCBCR_T& color, int component) {
    return component == 0 ? color.Y : component == 1 ? color.Cb : color.Cr;
}

RESULT SetComponent(CMIsotherm& iso, const CResourceValue& value, int component) {
    const int written = value.GetInt();
    if (!IsoColorComponentValid(component, written)) {
        return VEXO::ERR_OUT_OF_RANGE;
    }
    YCBCR_T color = iso.GetYCbCr();
    const auto byte = static_cast<std::uint8_t>(written & 0xFF);
    (component == 0 ? color.Y : component == 1 ? color.Cb : color.Cr) = byte;
    iso.SetIsotherm(MFISO_TYPE_KEEP, MFISO_ATTR_KEEP, MFISO_COLOR_KEEP, &color, kKeep, kKeep, false);
    return VEXO::RES_OK;
}

struct IsoDef {
    const char* name;
    IsoGetter get;
    IsoSetter set;
};

const IsoDef kType = {
    "type",
    [](const MFuncNodeRef&, const CMIsotherm& i, CResourceValue& v) { return v.Set(i.GetTypeString()); },
    [](const MFuncNodeRef&, CMIsotherm& i, const CResourceValue& v) {
        const MFIsoType type = CMIsotherm::StrToType(v.GetAscii(), false);
        if (type == MFISO_TYPE_KEEP) {
            return VEXO::ERR_BAD_DATA;
        }
        i.SetIsotherm(type, MFISO_ATTR_KEEP, MFISO_COLOR_KEEP, nullptr, kKeep, kKeep, false);
        return VEXO::RES_OK;
    }};
const IsoDef kAttr = {
    "attr",
    [](const MFuncNodeRef&, const CMIsotherm& i, CResourceValue& v) { return v.Set(i.GetAttrString()); },
    [](const MFuncNodeRef&, CMIsotherm& i, const CResourceValue& v) {
        // An unknown name changes nothing and is no failure.
        i.SetIsotherm(MFISO_TYPE_KEEP, CMIsotherm::StrToAttr(v.GetAscii()), MFISO_COLOR_KEEP, nullptr, kKeep,
                      kKeep, false);
        return VEXO::RES_OK;
    }};
const IsoDef kColor = {
    "color",
    [](const MFuncNodeRef&, const CMIsotherm& i, CResourceValue& v) { return v.Set(i.GetColorString()); },
    [](const MFuncNodeRef&, CMIsotherm& i, const CResourceValue& v) {
        i.SetIsotherm(MFISO_TYPE_KEEP, MFISO_ATTR_KEEP, CMIsotherm::StrToColor(v.GetAscii()), nullptr, kKeep,
                      kKeep, false);
        return VEXO::RES_OK;
    }};
const IsoDef kComponents[] = {
    {"colorY",
     [](const MFuncNodeRef&, const CMIsotherm& i, CResourceValue& v) {
         return v.Set(ComponentOf(i.GetYCbCr(), 0));
     },
     [](const MFuncNodeRef&, CMIsotherm& i, const CResourceValue& v) { return SetComponent(i, v, 0); }},
    {"colorCb",
     [](const MFuncNodeRef&, const CMIsotherm& i, CResourceValue& v) {
         return v.Set(ComponentOf(i.GetYCbCr(), 1));
     },
     [](const MFuncNodeRef&, CMIsotherm& i, const CResourceValue& v) { return SetComponent(i, v, 1); }},
    {"colorCr",
     [](const MFuncNodeRef&, const CMIsotherm& i, CResourceValue& v) {
         return v.Set(ComponentOf(i.GetYCbCr(), 2));
     },
     [](const MFuncNodeRef&, CMIsotherm& i, const CResourceValue& v) { return SetComponent(i, v, 2); }},
};
const IsoDef kLevels[] = {
    {"high",
     [](const MFuncNodeRef&, const CMIsotherm& i, CResourceValue& v) { return GetLevel(i, MFR_MAX, v); },
     [](const MFuncNodeRef&, CMIsotherm& i, const CResourceValue& v) {
         i.SetIsotherm(MFISO_TYPE_KEEP, MFISO_ATTR_KEEP, MFISO_COLOR_KEEP, nullptr, v.GetInt(), kKeep, false);
         return VEXO::RES_OK;
     }},
    {"low",
     [](const MFuncNodeRef&, const CMIsotherm& i, CResourceValue& v) { return GetLevel(i, MFR_MIN, v); },
     [](const MFuncNodeRef&, CMIsotherm& i, const CResourceValue& v) {
         i.SetIsotherm(MFISO_TYPE_KEEP, MFISO_ATTR_KEEP, MFISO_COLOR_KEEP, nullptr, kKeep, v.GetInt(), false);
         return VEXO::RES_OK;
     }},
    {"highT",
     [](const MFuncNodeRef& r, const CMIsotherm& i, CResourceValue& v) {
         return GetLevelT(r, i, MFR_MAX, v);
     },
     [](const MFuncNodeRef& r, CMIsotherm& i, const CResourceValue& v) { return SetLevelT(r, i, v, true); }},
    {"lowT",
     [](const MFuncNodeRef& r, const CMIsotherm& i, CResourceValue& v) {
         return GetLevelT(r, i, MFR_MIN, v);
     },
     [](const MFuncNodeRef& r, CMIsotherm& i, const CResourceValue& v) { return SetLevelT(r, i, v, false); }},
};

// A definition node of the isotherm: read under the read lock, written under the write lock, the record
// marked updated after a write.
class CResIsoDef : public CResSysimgBase {
public:
    CResIsoDef(const IsoDef& def, const MFuncNodeRef& ref, const CResourceValue& initial)
        : CResSysimgBase(def.name, initial, kMFuncDefAttr), mDef(def), mRef(ref) {}

    RESULT GetImpl(CResourceValue& value) const override {
        const MFuncAccess<CMIsotherm> access(mRef, SysimgNodeLock::kRead);
        if (access.Result() != VEXO::RES_OK) {
            return access.Result();
        }
        return mDef.get(mRef, *access.Func(), value);
    }

    RESULT SetImpl(CResourceValue& value, bool& changed) override {
        changed = false;
        const MFuncAccess<CMIsotherm> access(mRef, SysimgNodeLock::kWrite);
        if (access.Result() != VEXO::RES_OK) {
            return access.Result();
        }
        if (const RESULT set = mDef.set(mRef, *access.Func(), value); set != VEXO::RES_OK) {
            return set;
        }
        if (IMeasureRecord* record = mRef.Record()) {
            record->MarkUpdated();
        }
        changed = true;
        return VEXO::RES_OK;
    }

private:
    const IsoDef& mDef;
    MFuncNodeRef mRef;
};

// "changed": which form of the levels a user set last, read from the isotherm's changed mode.
class CResIsoChanged : public CResSysimgBase {
public:
    static constexpr unsigned kAttr = 0x404111;

    explicit CResIsoChanged(const MFuncNodeRef& ref)
        : CResSysimgBase("changed", CResourceValue("NO_CHANGE"), kAttr), mRef(ref) {}

    RESULT GetImpl(CResourceValue& value) const override {
        const MFuncAccess<CMIsotherm> access(mRef, SysimgNodeLock::kRead);
        if (access.Result() != VEXO::RES_OK) {
            return access.Result();
        }
        const unsigned mode = access.Func()->GetChangedMode();
        const char* text = "NO_CHANGE";
        if ((mode & (CMIsotherm::kChangedLowTemp | CMIsotherm::kChangedHighTemp)) != 0) {
            text = "TEMP";
        } else if ((mode & (CMIsotherm::kChangedLowSignal | CMIsotherm::kChangedHighSignal)) != 0) {
            text = "PIXELS";
        }
        return value.Set(text);
    }
    RESULT SetImpl(CResourceValue& /*value*/, bool& changed) override {
        changed = false;
        return VEXO::ERR_UNSUPPORTED;
    }

private:
    MFuncNodeRef mRef;
};

// The isotherm's "finalCalc": the common step, after which the subscribers of "changed" learn of a pending
// change that was there before it.
class CResIsoFinalCalc : public CResSysimgBase {
public:
    explicit CResIsoFinalCalc(const MFuncNodeRef& ref)
        : CResSysimgBase("finalCalc", CResourceValue(false), kMFuncControlAttr), mRef(ref) {}

    RESULT SetImpl(CResourceValue& /*value*/, bool& changed) override {
        changed = false;
        unsigned mode = 0;
        {
            const MFuncAccess<CMIsotherm> access(mRef, SysimgNodeLock::kRead);
            if (access.Result() == VEXO::RES_OK) {
                mode = access.Func()->GetChangedMode();
            }
        }
        // A pending change is announced even when the calculation is refused (an inactive isotherm).
        const RESULT ran = RunMFuncFinalCalc(mRef);
        changed = ran == VEXO::RES_OK;
        if (mode != 0) {
            TellChanged();
        }
        return ran;
    }
    RESULT StoreCurrent() override { return VEXO::RES_OK; }
    bool StoredCurrentEqual() override { return true; }

private:
    void TellChanged() const {
        VEXO::OpenedNode parent;
        if (OpenParent(parent.out()) != VEXO::RES_OK) {
            return;
        }
        VEXO::OpenedNode node;
        if (parent->OpenChild(VEXO::CResourcePath("changed"), node.out()) != VEXO::RES_OK) {
            return;
        }
        if (auto* sysimg = dynamic_cast<CResSysimgBase*>(node.get())) {
            sysimg->CallSubscr(VEXO::CResource::RES_CAUSE_SET);
        } else if (auto* plain = dynamic_cast<VEXO::CServerResource*>(node.get())) {
            plain->CallSubscr(VEXO::CResource::RES_CAUSE_SET);
        }
    }

    MFuncNodeRef mRef;
};

RESULT AddDef(VEXO::CServerResource* node, const IsoDef& def, const MFuncNodeRef& ref,
              const CResourceValue& initial) {
    return VEXO::AddChild(node, new CResIsoDef(def, ref, initial));
}

RESULT AddCommon(VEXO::CServerResource* node, const MFuncNodeRef& ref, const char* name) {
    return AddMFuncDefNodes(node, ref, &name, 1);
}

}  // namespace

RESULT AddIsothermNodes(VEXO::CServerResource* node, const MFuncNodeRef& ref, bool embedded) {
    // The type's list holds the allowed names at their type numbers, empty ones between.
    const unsigned allowed = CMIsotherm::GetAllowedTypes();
    const char* types[MFISO_TYPE_KEEP + 1] = {};
    for (int t = 0; t < MFISO_TYPE_KEEP; ++t) {
        types[t] = (allowed & (1u << t)) != 0 ? CMIsotherm::TypeName(t) : "";
    }
    RESULT result = AddCommon(node, ref, "active");
    const auto add = [&](const auto& step) {
        if (result == VEXO::RES_OK) {
            result = step();
        }
    };
    add([&] {
        return AddDef(node, kType, ref, CResourceValue(types[0], types, CResourceValue::HINT_NONE, true));
    });
    add([&] {
        return AddDef(node, kAttr, ref,
                      CResourceValue(CMIsotherm::AttrName(0), CMIsotherm::GetValidAttrs(),
                                     CResourceValue::HINT_NONE, true));
    });
    add([&] {
        return AddDef(node, kColor, ref,
                      CResourceValue(CMIsotherm::ColorName(0), CMIsotherm::GetValidColors(),
                                     CResourceValue::HINT_NONE, true));
    });
    for (int c = 0; c < 3; ++c) {
        add([&] {
            return AddDef(node, kComponents[c], ref,
                          CResourceValue(kIsoColorMin, kIsoColorMin, c == 0 ? kIsoLumaMax : kIsoChromaMax));
        });
    }
    add([&] { return AddCommon(node, ref, "calcMask"); });
    add([&] { return AddCommon(node, ref, "label"); });
    add([&] { return AddDef(node, kLevels[0], ref, CResourceValue(0)); });
    add([&] { return AddDef(node, kLevels[1], ref, CResourceValue(0)); });
    add([&] { return AddDef(node, kLevels[2], ref, CResourceValue(0.0, CResourceValue::HINT_KELVIN)); });
    add([&] { return AddDef(node, kLevels[3], ref, CResourceValue(0.0, CResourceValue::HINT_KELVIN)); });
    if (embedded) {
        return result;
    }
    add([&] { return VEXO::AddChild(node, new CResIsoChanged(ref)); });
    for (const char* state : {"highValid", "lowValid"}) {
        add([&] {
            auto* made = new CResMFuncUnicodeFilter(state);
            made->SetOwnerGID(kMFuncResultGroup);
            return VEXO::AddChild(node, made);
        });
    }
    add([&] { return AddMFuncControlNode(node, ref, "preCalc"); });
    add([&] { return VEXO::AddChild(node, new CResIsoFinalCalc(ref)); });
    add([&] { return AddMFuncControlNode(node, ref, "commitResult"); });
    return result;
}

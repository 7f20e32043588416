// The result nodes an area shape holds: creating, binding, publishing, passing on copy and releasing them.
#include <string_view>

#include <imagefile/measurement/m_area.h>
#include <imagefile/measurement/m_func_nodes.h>
#include <imagefile/measurement/m_result_nodes.h>
#include <imagefile/system_image/sysimg_instr.h>
#include <imagefile/system_image/system_image_container.h>
#include <vexo/opened_node.h>
#include <vexo/resource_path.h>
#include <vexo/server_resource.h>
#include <vexo/text.h>

#include "m_held_nodes.h"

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

// The state nodes CommitInactive marks, in order.
constexpr CMArea::AreaNode kStateNodes[] = {
    CMArea::kMaxValid, CMArea::kMinValid, CMArea::kAvgValid,   CMArea::kSdevValid,      CMArea::kMedianValid,
    CMArea::kRawValid, CMArea::kIsoValid, CMArea::kPowerValid, CMArea::kPowerLossValid, CMArea::kDimValid};

bool HasStatsText(MFR_RES_STATE_T state) {
    return state == MFR_STATE_VALID || state == MFR_STATE_OVER || state == MFR_STATE_UNDER ||
           state == MFR_STATE_UNTRUSTED;
}

// The joined text of an extreme: position (when given), temperature and state mark.
CResourceValue Aggregate(const int* xy, double kelvin, MFR_RES_STATE_T state) {
    const char* mark = CMeasureFunc::GetStatusChar(state);
    CText text;
    if (!HasStatsText(state)) {
        text.Format("{\"valid\":\"%s\"}", mark);
    } else {
        const CText t = CResourceValue(kelvin).GetAsAscii(true);
        if (xy != nullptr) {
            text.Format("{\"x\":%d, \"y\":%d, \"T\":%s, \"valid\":\"%s\"}", xy[0], xy[1], t.AsChar(), mark);
        } else {
            text.Format("{\"T\":%s, \"valid\":\"%s\"}", t.AsChar(), mark);
        }
    }
    return CResourceValue(text.AsChar());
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
    BindHeldNodes(node, kAreaNodeNames, mAreaNodes);
}

void CMArea::CloseAreaNodes() {
    CloseHeldNodes(mAreaNodes);
}

namespace {

// One publication pass over the held nodes.
class AreaPublisher {
public:
    AreaPublisher(const CMArea& area, VEXO::CServerResource* const* nodes, bool notify)
        : mArea(area), mNodes(nodes), mNotify(notify) {}

    bool Has(CMArea::AreaNode which) const { return mNodes[which] != nullptr; }
    template <typename... Rest>
    bool Has(CMArea::AreaNode which, Rest... rest) const {
        return Has(which) && Has(rest...);
    }

    // Write failures are of no concern to the evaluation.
    void Write(CMArea::AreaNode which, const CResourceValue& value) const {
        if (VEXO::CServerResource* node = mNodes[which]; node != nullptr) {
            node->Set(value, mNotify ? VEXO::CResource::RES_NOTIFY : VEXO::CResource::RES_NO_NOTIFY,
                      VEXO::CResource::RES_NO_NOTIFY, VEXO::CResource::RES_NO_WAIT, 0, 0, 0);
        }
    }
    void WriteState(CMArea::AreaNode which, MFR_RES_STATE_T state) const {
        Write(which, CResourceValue(CMeasureFunc::GetStatusWChar(state)));
    }
    // A result in number form; 0 when the query leaves it untouched.
    double Number(MFRidEnum id, MFR_RES_STATE_T* state = nullptr) const {
        double value = 0.0;
        const MFR_RES_STATE_T s = mArea.GetResult(id, value, false);
        if (state != nullptr) {
            *state = s;
        }
        return value;
    }

    struct Extreme {
        MFRidEnum id;
        MFRidEnum posId;
        CMArea::AreaNode valid, t, s, x, y, aggregate;
        std::int32_t signal;
    };
    void PublishExtreme(const Extreme& e) const {
        MFR_RES_STATE_T state = MFR_STATE_UNDEF;
        VEXO::CTemperature t(0.0);
        const bool values = Has(e.valid, e.s, e.t);
        if (values) {
            state = mArea.GetResult(e.id, t);
            WriteState(e.valid, state);
            Write(e.s, CResourceValue(static_cast<int>(e.signal)));
            Write(e.t, CResourceValue(static_cast<double>(t), CResourceValue::HINT_KELVIN));
        }
        int xy[2] = {0, 0};
        if (Has(e.x, e.y) && mArea.GetMxMnPos(e.posId, xy[0], xy[1])) {
            Write(e.x, CResourceValue(xy[0]));
            Write(e.y, CResourceValue(xy[1]));
            Write(e.aggregate, Aggregate(xy, static_cast<double>(t), state));
        } else if (values) {
            Write(e.aggregate, Aggregate(nullptr, static_cast<double>(t), state));
        }
    }
    // State, temperature and signal of a result without position.
    void PublishStat(MFRidEnum id, CMArea::AreaNode valid, CMArea::AreaNode tNode, CMArea::AreaNode sNode,
                     const CResourceValue& signal) const {
        if (!Has(valid, sNode, tNode)) {
            return;
        }
        VEXO::CTemperature t(0.0);
        WriteState(valid, mArea.GetResult(id, t));
        Write(sNode, signal);
        Write(tNode, CResourceValue(static_cast<double>(t), CResourceValue::HINT_KELVIN));
    }
    // State and number of a result.
    void PublishNumber(MFRidEnum id, CMArea::AreaNode valid, CMArea::AreaNode value, bool asInt) const {
        if (!Has(valid, value)) {
            return;
        }
        MFR_RES_STATE_T state = MFR_STATE_UNDEF;
        const double d = Number(id, &state);
        WriteState(valid, state);
        Write(value, asInt ? CResourceValue(static_cast<int>(d)) : CResourceValue(d));
    }

private:
    const CMArea& mArea;
    VEXO::CServerResource* const* mNodes;
    bool mNotify;
};

}  // namespace

VEXO::RESULT CMArea::CommitResult(bool notify) {
    const AreaPublisher pub(*this, mAreaNodes, notify);
    const VEXO::MAreaResults& res = mStats.Results();
    pub.PublishExtreme(
        {MFR_MAX, MFR_MAXPOS, kMaxValid, kMaxT, kMaxS, kMaxX, kMaxY, kMaxAggregate, res.maxSignal});
    pub.PublishExtreme(
        {MFR_MIN, MFR_MINPOS, kMinValid, kMinT, kMinS, kMinX, kMinY, kMinAggregate, res.minSignal});
    pub.PublishStat(MFR_AVG, kAvgValid, kAvgT, kAvgS, CResourceValue(res.avgSignal));
    pub.PublishStat(MFR_SDEV, kSdevValid, kSdevT, kSdevS, CResourceValue(res.sdevSignal));
    pub.PublishStat(MFR_MEDIAN, kMedianValid, kMedianT, kMedianS,
                    CResourceValue(static_cast<int>(res.medianSignal)));
    pub.PublishNumber(MFR_RAW, kRawValid, kRawS, true);
    pub.PublishNumber(MFR_ISO, kIsoValid, kIsoCoverage, false);
    pub.PublishNumber(MFR_POWER, kPowerValid, kPower, false);
    pub.PublishNumber(MFR_POWERLOSS, kPowerLossValid, kPowerLoss, false);
    if (pub.Has(kDimValid)) {
        MFR_RES_STATE_T state = MFR_STATE_UNDEF;
        pub.Number(MFR_DIM, &state);
        pub.WriteState(kDimValid, state);
        const struct {
            AreaNode node;
            int id;
        } dims[] = {{kDimArea, VEXO::AREA_RES_DIM_AREA},       {kDimWidth, VEXO::AREA_RES_DIM_WIDTH},
                    {kDimHeight, VEXO::AREA_RES_DIM_HEIGHT},   {kDimLength, VEXO::AREA_RES_DIM_LENGTH},
                    {kDimRadius, VEXO::AREA_RES_DIM_RADIUS},   {kDimRadiusX, VEXO::AREA_RES_DIM_RADIUS_X},
                    {kDimRadiusY, VEXO::AREA_RES_DIM_RADIUS_Y}};
        for (const auto& dim : dims) {
            if (pub.Has(dim.node)) {
                pub.Write(dim.node, CResourceValue(pub.Number(static_cast<MFRidEnum>(dim.id))));
            }
        }
    }
    return VEXO::RES_OK;
}

VEXO::RESULT CMArea::CommitInactive() {
    for (const AreaNode which : kStateNodes) {
        if (mAreaNodes[which] != nullptr) {
            SetQuietly(mAreaNodes[which], CResourceValue(GetStatusWChar(MFR_STATE_UNDEF)));
        }
    }
    return VEXO::RES_OK;
}

VEXO::RESULT CMArea::SysimgTypeChanged() {
    const IMeasureRecord* record = FindRecord();
    const MFUNC_TYPE_T type = GetFuncType();
    const bool ellipse = type == MFUNC_CIRCLE && record != nullptr && record->GetUseEllipse();
    return RebindHeldNodes(*this, kAreaNodeNames, mAreaNodes, ellipse ? "mellipse" : nullptr);
}

void CMArea::PassResources(const CMeasureFunc* other) {
    CMeasureFunc::PassResources(other);
    if (const auto* area = dynamic_cast<const CMArea*>(other); area != nullptr) {
        PassHeldNodes(mAreaNodes, area->mAreaNodes);
    }
}

#include <imagefile/measurement/m_isotherm.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include <imagefile/measurement/local_obj_par.h>
#include <imagefile/measurement/m_isotherm_nodes.h>
#include <imagefile/radiometry/measure_conv.h>
#include <imagefile/system_image/basic_image_data.h>
#include <imagefile/system_image/sysimg_instr.h>
#include <imagefile/system_image/system_image_container.h>
#include <vexo/opened_node.h>
#include <vexo/resource_path.h>
#include <vexo/server_resource.h>

#include "m_held_nodes.h"
#include "m_mirror.h"

namespace {

constexpr std::array<const char*, 9> kTypeNames = {"below",         "above",     "interval",
                                                   "fixScaleAbove", "dualAbove", "dualBelow",
                                                   "invInterval",   "dewpoint",  "fixScaleBelow"};
constexpr std::array<const char*, 4> kAttrNames = {"solid", "transparent", "unchanged", "linked"};
constexpr std::array<const char*, 11> kColorNames = {
    "palette1", "palette2", "red", "green", "blue", "yellow", "cyan", "magenta", "gray", "palette", "ycbcr"};
constexpr double kTempTolerance = 0.08;
constexpr double kTempStep = 0.1;

constexpr const char* kAttrList[] = {"solid", "transparent", "unchanged", "linked", nullptr};
constexpr const char* kColorList[] = {"palette1", "palette2", "red",  "green",   "blue",  "yellow",
                                      "cyan",     "magenta",  "gray", "palette", "ycbcr", nullptr};

// Set while the record is built, read afterwards.
unsigned gAllowedTypes = 0;
const char* gValidTypes[kTypeNames.size() + 1] = {};

template <std::size_t N>
int IndexOf(const std::array<const char*, N>& names, const char* name) {
    if (name != nullptr) {
        for (std::size_t i = 0; i < N; ++i) {
            if (std::strcmp(names[i], name) == 0) {
                return static_cast<int>(i);
            }
        }
    }
    return -1;
}

template <std::size_t N>
const char* NameOf(const std::array<const char*, N>& names, int value) {
    return value >= 0 && static_cast<std::size_t>(value) < N ? names[static_cast<std::size_t>(value)]
                                                             : "unknown";
}

}  // namespace

MFIsoType CMIsotherm::StrToType(const char* name, bool force) {
    const int type = IndexOf(kTypeNames, name);
    if (type < 0 || (!force && (gAllowedTypes & (1u << type)) == 0)) {
        return MFISO_TYPE_KEEP;
    }
    return static_cast<MFIsoType>(type);
}

MFIsoAttr CMIsotherm::StrToAttr(const char* name) {
    const int attr = IndexOf(kAttrNames, name);
    return attr < 0 ? MFISO_ATTR_KEEP : static_cast<MFIsoAttr>(attr);
}

MFIsoCol CMIsotherm::StrToColor(const char* name) {
    const int color = IndexOf(kColorNames, name);
    return color < 0 ? MFISO_COLOR_KEEP : static_cast<MFIsoCol>(color);
}

const char* CMIsotherm::TypeName(int type) {
    return NameOf(kTypeNames, type);
}
const char* CMIsotherm::AttrName(int attr) {
    return NameOf(kAttrNames, attr);
}
const char* CMIsotherm::ColorName(int color) {
    return NameOf(kColorNames, color);
}
unsigned CMIsotherm::GetAllowedTypes() {
    return gAllowedTypes;
}
void CMIsotherm::SetAllowedTypes(unsigned mask) {
    gAllowedTypes = mask;
}
const char* const* CMIsotherm::GetValidTypes() {
    std::size_t n = 0;
    for (std::size_t t = 0; t < kTypeNames.size(); ++t) {
        if ((gAllowedTypes & (1u << t)) != 0) {
            gValidTypes[n++] = kTypeNames[t];
        }
    }
    std::fill(std::begin(gValidTypes) + static_cast<std::ptrdiff_t>(n), std::end(gValidTypes), nullptr);
    return gValidTypes;
}
const char* const* CMIsotherm::GetValidAttrs() {
    return kAttrList;
}
const char* const* CMIsotherm::GetValidColors() {
    return kColorList;
}

CMIsotherm::CMIsotherm() {
    SetCalcMask(kValidCalcMask);
    SetPrioFunc(MFR_MAX);
}

CMIsotherm::CMIsotherm(VEXO::CServerResource* node, CSystemImageContainer* container, SYSIMG_TYPE_T imageType,
                       IMeasureRecord* record, unsigned id, MFIsoType type, MFIsoAttr attr, MFIsoCol color,
                       const YCBCR_T* ycbcr, int high, int low, unsigned allowedTypes, float highT,
                       float lowT) {
    InitFunc(MFUNC_ISOTHERM, &node, container, imageType, record, id);
    CMeasureFunc::SetDefault(nullptr);
    SetCalcMask(kValidCalcMask);
    SetPrioFunc(MFR_MAX);
    mChanged = kChangedLowSignal | kChangedHighSignal;
    if (allowedTypes != 0) {
        gAllowedTypes = allowedTypes;
    }
    mType = type;
    mAttr = attr;
    mHigh = mReqHigh = high;
    mLow = mReqLow = low;
    mInitHighT = highT;
    mInitLowT = lowT;
    if (ycbcr != nullptr) {
        mYCbCr = *ycbcr;
    }
    mColor = color == MFISO_COLOR_KEEP && id >= 1 && id <= 10 ? static_cast<MFIsoCol>(id - 1) : color;
    if (node != nullptr) {
        AddIsothermNodes(node, MFuncNodeRef{MFUNC_ISOTHERM, id, record, container, imageType}, IsEmbedded());
        BindNodes(node);
    } else if (GetNode() != nullptr) {
        BindNodes(GetNode());
    }
}

CMIsotherm::~CMIsotherm() {
    CloseNodes();
}

void CMIsotherm::BindNodes(VEXO::CResource* node) {
    BindHeldNodes(node, kHeldNames, mNodes);
}

void CMIsotherm::CloseNodes() {
    CloseHeldNodes(mNodes);
}

void CMIsotherm::Announce(HeldNode which, const VEXO::CResourceValue& value) {
    VEXO::CServerResource* node = mNodes[which];
    if (node == nullptr) {
        return;
    }
    // The parent hears of the isotherm's own writes only: an announcement stays with the node.
    const bool tellsParent = (node->GetAttr() & VEXO::CResource::RES_NOTIFY_PARENT) != 0;
    if (tellsParent) {
        node->SetAttr(VEXO::CResource::RES_NOTIFY_PARENT, VEXO::CResource::RES_NOT_RECURSIVE,
                      VEXO::CResource::RES_OP_REMOVE);
    }
    if (auto* sysimg = dynamic_cast<CResSysimgBase*>(node)) {
        sysimg->CallSubscr(VEXO::CResource::RES_CAUSE_SET, value);
    } else {
        node->CallSubscr(VEXO::CResource::RES_CAUSE_SET, value);
    }
    if (tellsParent) {
        node->SetAttr(VEXO::CResource::RES_NOTIFY_PARENT, VEXO::CResource::RES_NOT_RECURSIVE,
                      VEXO::CResource::RES_OP_ADD);
    }
}

void CMIsotherm::WriteState(HeldNode which, MFR_RES_STATE_T state) {
    if (mNodes[which] != nullptr) {
        mNodes[which]->Set(VEXO::CResourceValue(GetStatusWChar(state)));
    }
}

bool CMIsotherm::SetKind(MFIsoAttr attr, MFIsoCol color, const YCBCR_T* ycbcr, bool publish) {
    bool changed = false;
    if (attr != mAttr && attr != MFISO_ATTR_KEEP) {
        mAttr = attr;
        mChanged |= kChangedAttr;
        changed = true;
    }
    if (color != mColor && color != MFISO_COLOR_KEEP) {
        mColor = color;
        mChanged |= kChangedColor;
        changed = true;
    }
    if (ycbcr != nullptr) {
        mYCbCr = *ycbcr;
        mChanged |= kChangedColor;
        changed = true;
    }
    if (publish) {
        mChanged |= kPublishAll;
    }
    return changed;
}

// value + step without leaving int: levels come from files and the tree.
static int Beside(int value, int step) {
    const std::int64_t moved = std::int64_t{value} + step;
    return static_cast<int>(
        std::clamp<std::int64_t>(moved, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// Stores an allowed type that differs; true when it did.
static bool TakeType(MFIsoType& current, MFIsoType type, unsigned& changed) {
    if (type == current || type == MFISO_TYPE_KEEP || type < 0 || type > MFISO_FIXSCALE_BELOW ||
        (gAllowedTypes & (1u << type)) == 0) {
        return false;
    }
    current = type;
    changed |= CMIsotherm::kChangedType;
    return true;
}

bool CMIsotherm::SetIsotherm(MFIsoType type, MFIsoAttr attr, MFIsoCol color, const YCBCR_T* ycbcr, int high,
                             int low, bool publish) {
    bool changed = TakeType(mType, type, mChanged);
    if (high != mReqHigh && high != kKeepSignal) {
        mReqHigh = high;
        if (IsIntervalType() && high < mReqLow) {
            mReqLow = Beside(high, -1);
            mChanged |= kChangedLowSignal;
        }
        mChanged |= kChangedHighSignal;
        changed = true;
    }
    if (low != mReqLow && low != kKeepSignal) {
        mReqLow = low;
        if (IsIntervalType() && low > mReqHigh) {
            mReqHigh = Beside(low, 1);
            mChanged |= kChangedHighSignal;
        }
        mChanged |= kChangedLowSignal;
        changed = true;
    }
    changed = SetKind(attr, color, ycbcr, publish) || changed;
    if ((mChanged & kChangedLowSignal) != 0) {
        mChanged &= ~kRecalcLowSignal;
    }
    if ((mChanged & kChangedHighSignal) != 0) {
        mChanged &= ~kRecalcHighSignal;
    }
    return changed;
}

bool CMIsotherm::SetIsothermT(MFIsoType type, MFIsoAttr attr, MFIsoCol color, const YCBCR_T* ycbcr,
                              float high, float low, bool publish) {
    bool changed = TakeType(mType, type, mChanged);
    if (high != kKeepTemp && std::fabs(high - static_cast<double>(mReqHighT)) > kTempTolerance) {
        mReqHighT = high;
        if (IsIntervalType() && static_cast<double>(mReqHighT) < static_cast<double>(mReqLowT)) {
            mReqLowT = static_cast<double>(mReqHighT) - kTempStep;
            mChanged |= kChangedLowTemp;
        }
        mChanged |= kChangedHighTemp;
        changed = true;
    }
    if (low != kKeepTemp && std::fabs(low - static_cast<double>(mReqLowT)) > kTempTolerance) {
        mReqLowT = low;
        if (IsIntervalType() && static_cast<double>(mReqLowT) > static_cast<double>(mReqHighT)) {
            mReqHighT = static_cast<double>(mReqLowT) + kTempStep;
            mChanged |= kChangedHighTemp;
        }
        mChanged |= kChangedLowTemp;
        changed = true;
    }
    changed = SetKind(attr, color, ycbcr, publish) || changed;
    if ((mChanged & kChangedLowTemp) != 0) {
        mChanged &= ~kRecalcLowTemp;
    }
    if ((mChanged & kChangedHighTemp) != 0) {
        mChanged &= ~kRecalcHighTemp;
    }
    if (IsEmbedded()) {
        if ((mChanged & kChangedHighTemp) != 0) {
            mHighT = mReqHighT;
            mHighState = MFR_STATE_VALID;
        }
        if ((mChanged & kChangedLowTemp) != 0) {
            mLowT = mReqLowT;
            mLowState = MFR_STATE_VALID;
        }
    }
    return changed;
}

void CMIsotherm::GetIsoData(unsigned* high, unsigned* low, MFIsoAttr* attr, MFIsoCol* color,
                            YCBCR_T* ycbcr) const {
    if (high != nullptr) {
        *high = static_cast<unsigned>(mHigh);
    }
    if (low != nullptr) {
        *low = static_cast<unsigned>(mLow);
    }
    if (attr != nullptr) {
        *attr = mAttr;
    }
    if (color != nullptr) {
        *color = mColor;
    }
    if (ycbcr != nullptr) {
        *ycbcr = mYCbCr;
    }
}

bool CMIsotherm::GetHeldLevels(double& high, double& low) const {
    if ((mChanged & (kChangedLowTemp | kChangedHighTemp)) != 0) {
        high = static_cast<double>(mReqHighT);
        low = static_cast<double>(mReqLowT);
        return false;
    }
    if (mReqHigh != -1 && mReqLow != -1) {
        high = mReqHigh;
        low = mReqLow;
        return true;
    }
    high = mInitHighT;
    low = mInitLowT;
    return false;
}

void CMIsotherm::RequestLevels(bool signals, double high, double low) {
    if (signals) {
        mReqHigh = static_cast<int>(high);
        mReqLow = static_cast<int>(low);
        mChanged = (mChanged & ~(kChangedLowTemp | kChangedHighTemp | kRecalcLowSignal | kRecalcHighSignal)) |
                   kChangedLowSignal | kChangedHighSignal;
        return;
    }
    mReqHighT = high;
    mReqLowT = low;
    mChanged = (mChanged & ~(kChangedLowSignal | kChangedHighSignal | kRecalcLowTemp | kRecalcHighTemp)) |
               kChangedLowTemp | kChangedHighTemp;
    if (IsEmbedded()) {
        mHighT = mReqHighT;
        mLowT = mReqLowT;
        mHighState = MFR_STATE_VALID;
        mLowState = MFR_STATE_VALID;
    }
}

void CMIsotherm::GetColorizerIsotherm(VEXO::ColorizerIsotherm& out) const {
    out.type = static_cast<std::uint16_t>(mType);
    out.attr = static_cast<std::uint16_t>(mAttr);
    out.color = static_cast<std::uint16_t>(mColor);
    out.limit1 = mHigh < 0 ? 0u : static_cast<std::uint32_t>(mHigh);
    out.limit2 = mLow < 0 ? 0u : static_cast<std::uint32_t>(mLow);
    out.colorY = mYCbCr.Y;
    out.colorCb = mYCbCr.Cb;
    out.colorCr = mYCbCr.Cr;
    out.active = IsActive();
}

MFR_RES_STATE_T CMIsotherm::GetResultSignal(MFRidEnum id, int& out) const {
    MFR_RES_STATE_T state = MFR_STATE_UNDEF;
    if ((id == MFR_VALUE || id == MFR_MAX) && (GetCalcMask() & 0x4) != 0) {
        out = mHigh;
        state = mHighState;
    } else if (id == MFR_MIN && (GetCalcMask() & 0x10) != 0) {
        out = mLow;
        state = mLowState;
    } else {
        return MFR_STATE_UNDEF;
    }
    return state == MFR_STATE_VALID && GetMFROverride() != MFR_STATE_UNDEF ? GetMFROverride() : state;
}

MFR_RES_STATE_T CMIsotherm::GetResult(MFRidEnum id, double& value, bool kelvin) const {
    int signal = 0;
    const MFR_RES_STATE_T state = GetResultSignal(id, signal);
    const bool high = id == MFR_VALUE || id == MFR_MAX;
    if ((high && (GetCalcMask() & 0x4) != 0) || (id == MFR_MIN && (GetCalcMask() & 0x10) != 0)) {
        value = kelvin ? static_cast<double>(high ? mHighT : mLowT) : static_cast<double>(signal);
    }
    return state;
}

MFR_RES_STATE_T CMIsotherm::GetResult(MFRidEnum id, VEXO::CTemperature& value) const {
    int signal = 0;
    const MFR_RES_STATE_T state = GetResultSignal(id, signal);
    if ((id == MFR_VALUE || id == MFR_MAX) && (GetCalcMask() & 0x4) != 0) {
        value = mHighT;
    } else if (id == MFR_MIN && (GetCalcMask() & 0x10) != 0) {
        value = mLowT;
    }
    return state;
}

void CMIsotherm::TakeInitialSignals(const VEXO::CMeasureConv& conv) {
    mReqLow = static_cast<std::uint16_t>(conv.TempToImg(mInitLowT));
    mReqHigh = static_cast<std::uint16_t>(conv.TempToImg(mInitHighT));
}

bool CMIsotherm::SetActive(bool active, const CBasicImageData* image) {
    const bool was = IsActive();
    CMarkerBase::SetActive(active);
    if (mReqHigh == -1 && mReqLow == -1 && image != nullptr && active) {
        if (const VEXO::CMeasureConv* conv = const_cast<CBasicImageData*>(image)->GetMeasureConv()) {
            TakeInitialSignals(*conv);
        }
        return true;
    }
    return was != active;
}

int CMIsotherm::PreCalc(CBasicImageData* image, VEXO::CMeasureConv* conv, const unsigned short* pixels,
                        const CMarkerBaseList* functions) {
    (void)pixels;
    (void)functions;
    if (conv == nullptr) {
        return 2;
    }
    if (mReqHigh == -1 && mReqLow == -1) {
        TakeInitialSignals(*conv);
        mChanged |= kChangedLowSignal | kChangedHighSignal;
    }
    const std::uint16_t latch =
        image != nullptr ? image->GetAdjustParameters()->typeOfLatchMode : GetLatchMode();
    if ((mChanged & kLevelChanges) == 0 && latch == GetLatchMode() && conv->GetInitCount() == mConvCount) {
        return 2;
    }
    RecalcLatchedLimits(conv);
    SetLatchMode(latch);
    mConvCount = conv->GetInitCount();
    return 3;
}

void CMIsotherm::RecalcLevels(VEXO::CMeasureConv* conv) {
    double power = 0.0;
    mHighState = CalcLatchedValues(conv, mHigh, power, mHighT, false);
    power = 0.0;
    mLowState = CalcLatchedValues(conv, mLow, power, mLowT, false);
}

VEXO::RESULT CMIsotherm::RecalcLatchedLimits(VEXO::CMeasureConv* conv) {
    if (conv == nullptr) {
        return VEXO::RES_OK;
    }
    if ((mChanged & (kChangedLowSignal | kChangedHighSignal)) != 0) {
        SetLatchMode(MF_LATCH_SIGNAL);
        mHigh = mReqHigh;
        mLow = mReqLow;
    }
    if ((mChanged & (kChangedLowTemp | kChangedHighTemp)) != 0) {
        SetLatchMode(MF_LATCH_TEMPERATURE);
        mHighT = mReqHighT;
        mLowT = mReqLowT;
    }
    if (mChanged == 0) {
        mChanged = 0xF00F;
    }
    RecalcLevels(conv);
    mReqHigh = mHigh;
    mReqLow = mLow;
    mReqHighT = mHighT;
    mReqLowT = mLowT;
    for (unsigned bit = 0; bit < 4; ++bit) {
        if ((mChanged & (1u << bit)) != 0) {
            mChanged |= 0x1000u << bit;
        }
    }
    return VEXO::RES_OK;
}

VEXO::RESULT CMIsotherm::FinalCalc(VEXO::CMeasureConv* conv, CMarkerBaseList* functions) {
    if (mType != MFISO_DEWPOINT) {
        const CLocalObjParScope local(conv, GetLocalParams());
        if (local.Replaced()) {
            RecalcLevels(conv);
        }
    }
    mChanged |= kFinalCalcRan;
    return CMeasureFunc::FinalCalc(conv, functions);
}

VEXO::RESULT CMIsotherm::CommitResult(bool notify) {
    (void)notify;
    if (mChanged == 0) {
        return VEXO::RES_OK;
    }
    // A temperature set announces the signal that follows from it, a signal set the temperature.
    if ((mChanged & kChangedHighTemp) != 0) {
        Announce(kHigh, VEXO::CResourceValue(mHigh));
        WriteState(kHighValid, mHighState);
        if ((mChanged & kPublishAll) != 0) {
            mChanged |= kChangedHighSignal;
        }
        if ((mChanged & kRecalcHighTemp) != 0) {
            mChanged &= ~(kChangedHighTemp | kRecalcHighTemp);
        }
    }
    if ((mChanged & kChangedLowTemp) != 0) {
        Announce(kLow, VEXO::CResourceValue(mLow));
        WriteState(kLowValid, mLowState);
        if ((mChanged & kPublishAll) != 0) {
            mChanged |= kChangedLowSignal;
        }
        if ((mChanged & kRecalcLowTemp) != 0) {
            mChanged &= ~(kChangedLowTemp | kRecalcLowTemp);
        }
    }
    if ((mChanged & kChangedHighSignal) != 0) {
        Announce(kHighT,
                 VEXO::CResourceValue(static_cast<double>(mHighT), VEXO::CResourceValue::HINT_KELVIN));
        WriteState(kHighValid, mHighState);
        if ((mChanged & kRecalcHighSignal) != 0) {
            mChanged &= ~(kChangedHighSignal | kRecalcHighSignal);
        }
    }
    if ((mChanged & kChangedLowSignal) != 0) {
        Announce(kLowT, VEXO::CResourceValue(static_cast<double>(mLowT), VEXO::CResourceValue::HINT_KELVIN));
        WriteState(kLowValid, mLowState);
        if ((mChanged & kRecalcLowSignal) != 0) {
            mChanged &= ~(kChangedLowSignal | kRecalcLowSignal);
        }
    }
    if ((mChanged & kPublishAll) != 0) {
        if ((mChanged & kChangedType) != 0) {
            Announce(kTypeNode, VEXO::CResourceValue(GetTypeString()));
        }
        if ((mChanged & kChangedAttr) != 0) {
            Announce(kAttrNode, VEXO::CResourceValue(GetAttrString()));
        }
        if ((mChanged & kChangedColor) != 0) {
            Announce(kColorNode, VEXO::CResourceValue(GetColorString()));
        }
    }
    mChanged &= ~(kFinalCalcRan | kPublishAll | kChangedType | kChangedAttr | kChangedColor);
    return VEXO::RES_OK;
}

VEXO::RESULT CMIsotherm::GetMinCalcRect(VEXO::CVexoRect& rect) const {
    rect = VEXO::CVexoRect();
    return VEXO::RES_OK;
}

VEXO::RESULT CMIsotherm::SetDefault(const CBasicImageData* image) {
    const VEXO::RESULT result = CMeasureFunc::SetDefault(image);
    mConvCount = 0;
    SetCalcMask(kValidCalcMask);
    SetPrioFunc(MFR_MAX);
    return result;
}

void CMIsotherm::CopyContent(const CMarkerBase* other) {
    const auto* src = dynamic_cast<const CMIsotherm*>(other);
    if (src == nullptr || src == this) {
        return;
    }
    CopyFunc(*src);
    mType = src->mType;
    mAttr = src->mAttr;
    mColor = src->mColor;
    mYCbCr = src->mYCbCr;
    mHigh = src->mHigh;
    mLow = src->mLow;
    mHighT = src->mHighT;
    mLowT = src->mLowT;
    mHighState = src->mHighState;
    mLowState = src->mLowState;
    mReqHigh = src->mReqHigh;
    mReqLow = src->mReqLow;
    mReqHighT = src->mReqHighT;
    mReqLowT = src->mReqLowT;
    mInitHighT = src->mInitHighT;
    mInitLowT = src->mInitLowT;
    mChanged = src->mChanged;
    mConvCount = src->mConvCount;
    std::copy(std::begin(src->mNodes), std::end(src->mNodes), std::begin(mNodes));
}

void CMIsotherm::PassResources(const CMeasureFunc* other) {
    CMeasureFunc::PassResources(other);
    if (const auto* iso = dynamic_cast<const CMIsotherm*>(other); iso != nullptr) {
        PassHeldNodes(mNodes, iso->mNodes);
    }
}

VEXO::RESULT CMIsotherm::SysimgTypeChanged() {
    return RebindHeldNodes(*this, kHeldNames, mNodes);
}

namespace {

// A child of the mirror node, when present and of the type asked for.
bool ReadTypedChild(VEXO::CResource* mirror, const char* name, VEXO::CResourceValue::VALUE_TYPE_T type,
                    VEXO::CResourceValue& value) {
    return ReadChild(mirror, name, value) && value.Type() == type;
}

}  // namespace

VEXO::RESULT CMIsotherm::SyncContent(const VEXO::CResourcePath& prefix) {
    if (GetNode() == nullptr) {
        return VEXO::RES_OK;
    }
    VEXO::OpenedNode mirror;
    if (OpenMirror(*this, prefix, mirror)) {
        MFIsoType type = mType;
        MFIsoAttr attr = mAttr;
        MFIsoCol color = mColor;
        YCBCR_T ycbcr = mYCbCr;
        int high = mHigh;
        int low = mLow;
        double highT = 0.0;
        double lowT = 0.0;
        VEXO::CResourceValue value;
        // Each value goes through the checks of its node's setter; a refused one keeps the current value.
        if (ReadTypedChild(mirror.get(), "type", VEXO::CResourceValue::RES_VAL_ASCII, value)) {
            type = StrToType(value.GetAscii(), true);
        }
        if (ReadTypedChild(mirror.get(), "attr", VEXO::CResourceValue::RES_VAL_ASCII, value)) {
            attr = StrToAttr(value.GetAscii());
        }
        if (ReadTypedChild(mirror.get(), "color", VEXO::CResourceValue::RES_VAL_ASCII, value)) {
            color = StrToColor(value.GetAscii());
        }
        if (color == MFISO_YCBCR) {
            std::uint8_t* components[3] = {&ycbcr.Y, &ycbcr.Cb, &ycbcr.Cr};
            const char* names[3] = {"colorY", "colorCb", "colorCr"};
            for (int c = 0; c < 3; ++c) {
                if (ReadTypedChild(mirror.get(), names[c], VEXO::CResourceValue::RES_VAL_INT32, value) &&
                    IsoColorComponentValid(c, value.GetInt())) {
                    *components[c] = static_cast<std::uint8_t>(value.GetInt() & 0xFF);
                }
            }
        }
        if (ReadTypedChild(mirror.get(), "high", VEXO::CResourceValue::RES_VAL_INT32, value)) {
            high = value.GetInt();
        }
        if (ReadTypedChild(mirror.get(), "low", VEXO::CResourceValue::RES_VAL_INT32, value)) {
            low = value.GetInt();
        }
        if (ReadTypedChild(mirror.get(), "highT", VEXO::CResourceValue::RES_VAL_DOUBLE, value) &&
            IsoLevelTempValid(value.GetDouble())) {
            highT = value.GetDouble();
        }
        if (ReadTypedChild(mirror.get(), "lowT", VEXO::CResourceValue::RES_VAL_DOUBLE, value) &&
            IsoLevelTempValid(value.GetDouble())) {
            lowT = value.GetDouble();
        }
        if (highT <= 0.0 && lowT <= 0.0) {
            SetIsotherm(type, attr, color, &ycbcr, high, low, false);
        } else {
            SetIsothermT(type, attr, color, &ycbcr, static_cast<float>(highT), static_cast<float>(lowT),
                         false);
        }
        mirror.Close();
    }
    return CMeasureFunc::SyncContent(prefix);
}

std::unique_ptr<CMarkerBase> CMIsotherm::AllocCopy() const {
    auto copy = std::make_unique<CMIsotherm>();
    copy->CopyContent(this);
    return copy;
}

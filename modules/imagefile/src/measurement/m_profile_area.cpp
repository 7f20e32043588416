#include <imagefile/measurement/m_profile_area.h>

#include <algorithm>
#include <cmath>
#include <new>

#include <imagefile/measurement/local_obj_par.h>
#include <imagefile/measurement/m_result_nodes.h>
#include <imagefile/radiometry/measure_conv.h>
#include <imagefile/system_image/basic_image_data.h>
#include <imagefile/system_image/system_image_container.h>
#include <vexo/opened_node.h>
#include <vexo/resource_path.h>
#include <vexo/server_resource.h>

#include "m_held_nodes.h"

using VEXO::CResourceValue;
using VEXO::RESULT;

namespace {

constexpr char kNoValues[] = "no values";

// The definition nodes of the line and the polyline, in creation order.
const char* const kDefNodeNames[] = {
    "active",  "rawActive", "emissivity",  "objectDistance", "ambTemp",       "parMask", "calcMask",
    "prioRes", "label",     "isReference", "referenceType",  "referenceTemp", "usesGrid"};

}  // namespace

CMProfileArea::~CMProfileArea() {
    CloseProfileNodes();
}

bool CMProfileArea::GetMxMnAbsPos(MFRidEnum id, std::uint32_t& index) const {
    if (id == MFR_MAX) {
        index = mMaxIndex;
        return true;
    }
    if (id == MFR_MIN) {
        index = mMinIndex;
        return true;
    }
    return false;
}

void CMProfileArea::SetProfileDefaults() {
    SetAreaDefaults(static_cast<std::uint16_t>(DefaultCalcMask() | 0x4002));
}

RESULT CMProfileArea::ResizeProfile(std::size_t n, bool keep) {
    if (n == mProfile.size() && n == mTempProfile.size()) {
        return VEXO::RES_OK;
    }
    try {
        if (!keep) {
            mProfile.assign(n, 0);
            mTempProfile.assign(n, 0.0);
        } else {
            mProfile.resize(n, 0);
            mTempProfile.resize(n, 0.0);
        }
    } catch (const std::bad_alloc&) {
        mProfile = {};
        mTempProfile = {};
        return VEXO::ERR_OUT_OF_MEMORY;
    }
    return VEXO::RES_OK;
}

VEXO::ProfileWalk CMProfileArea::BeginWalk(CBasicImageData* image, const unsigned short* pixels) {
    BeginEval(true);
    VEXO::MAreaResults& res = mStats.Results();
    res.rawPresent = false;
    VEXO::ProfileWalk walk;
    walk.pixels = pixels;
    walk.frame = FrameRect();
    walk.readable = ReadableRect(image);
    const std::span<const std::uint8_t> grid = UsableGrid(walk.frame);
    walk.mask = grid.empty() ? nullptr : grid.data();
    walk.table = &VEXO::CAreaFreqTable::ForThisThread();
    walk.table->Begin();
    walk.profile = mProfile;
    walk.maxIndex = mMaxIndex;
    walk.minIndex = mMinIndex;
    return walk;
}

void CMProfileArea::EndWalk(const VEXO::ProfileWalk& walk, CBasicImageData* image, VEXO::CMeasureConv* conv,
                            const CMarkerBaseList* functions, double pixelLength) {
    if (static_cast<std::uint64_t>(walk.index) + 1 < mProfile.size()) {
        mProfile[walk.index] = 0;
    }
    mInImage = walk.inImage;
    SetGeometryValid(walk.inImage);
    mMaxIndex = walk.maxIndex;
    mMinIndex = walk.minIndex;
    EvalWalk(*walk.table, conv, functions);
    if ((GetCalcMask() & (1u << MFR_DIM)) == 0) {
        return;
    }
    VEXO::MAreaResults& res = mStats.Results();
    res.dimLength = -1.0;
    res.dimFlags = 0;
    const VEXO::LinePitch pitch = VEXO::ComputeLinePitch(*this, image);
    if (pitch.pitch != 0.0) {
        res.dimLength = pixelLength * pitch.pitch;
        res.dimFlags = pitch.confirmed ? 3 : 1;
    }
}

void CMProfileArea::WriteClipped(VEXO::CMeasureConv& conv, std::uint32_t index, std::int32_t signal,
                                 int state) {
    if (state == MFR_STATE_VALID || index >= mProfile.size()) {
        return;
    }
    int clip = 0;
    const long raw = conv.PowToImg(conv.ClipPow(conv.ImgToPow(signal), &clip));
    mProfile[index] = static_cast<std::uint16_t>(std::clamp<long>(raw, 0, 0xFFFF));
}

RESULT CMProfileArea::FinalCalc(VEXO::CMeasureConv* conv, CMarkerBaseList* functions) {
    VEXO::MAreaResults& res = mStats.Results();
    if (!mStats.Present() || conv == nullptr) {
        res.valueSignal = 0;
        res.valueTemp = 0.0;
        res.valueState = 0;
        mStats.ClearStatistics();
        return CMArea::FinalCalc(conv, functions);
    }
    {
        const CLocalObjParScope local(conv, GetLocalParams());
        if (Cursor() < mProfile.size()) {
            int clip = 0;
            res.valueSignal = mProfile[Cursor()];
            res.valueTemp = VEXO::AreaTemp(*conv, res.valueSignal, &clip);
            res.valueState = static_cast<int>(ConvMCVvalState(clip));
        } else {
            res.valueState = 0;
        }
    }
    const RESULT result = CMArea::FinalCalc(conv, functions);
    {
        const CLocalObjParScope local(conv, GetLocalParams());
        WriteClipped(*conv, mMaxIndex, res.maxSignal, res.maxState);
        WriteClipped(*conv, mMinIndex, res.minSignal, res.minState);
    }
    if ((GetCalcMask() & (1u << MFR_TEMPARRAY)) != 0) {
        for (std::size_t i = 0; i < mProfile.size() && i < mTempProfile.size(); ++i) {
            mTempProfile[i] = conv->ImgToDblTempNoClip(mProfile[i]);
        }
    }
    return result;
}

RESULT CMProfileArea::CommitResult(bool notify) {
    RESULT result = CMArea::CommitResult(notify);
    const VEXO::MAreaResults& res = mStats.Results();
    if (mProfileNodes[kValueValid] != nullptr && mProfileNodes[kValueS] != nullptr &&
        mProfileNodes[kValueT] != nullptr) {
        WriteResult(mProfileNodes[kValueS], CResourceValue(static_cast<int>(res.valueSignal)), notify);
        VEXO::CTemperature temp(0.0);
        const MFR_RES_STATE_T state = GetResult(MFR_VALUE, temp);
        mProfileNodes[kValueValid]->Set(CResourceValue(GetStatusWChar(state)));
        WriteResult(
            mProfileNodes[kValueT],
            CResourceValue(temp.Value(VEXO::CTemperature::TEMP_UNIT_KELVIN), CResourceValue::HINT_KELVIN),
            notify);
    }
    if (mProfileNodes[kSignalArray] != nullptr && !mProfile.empty()) {
        result = mProfileNodes[kSignalArray]->Set(
            CResourceValue(reinterpret_cast<const char*>(mProfile.data()),
                           static_cast<unsigned>(mProfile.size() * sizeof(mProfile[0])),
                           CResourceValue::COPY_OWN, CResourceValue::HINT_NONE));
    }
    if (mProfileNodes[kTempValid] != nullptr) {
        mProfileNodes[kTempValid]->Set(CResourceValue(GetStatusWChar(MFR_STATE_UNDEF)));
    }
    if ((GetCalcMask() & (1u << MFR_TEMPARRAY)) != 0 && mProfileNodes[kTempArray] != nullptr &&
        !mTempProfile.empty()) {
        result = mProfileNodes[kTempArray]->Set(
            CResourceValue(reinterpret_cast<const char*>(mTempProfile.data()),
                           static_cast<unsigned>(mTempProfile.size() * sizeof(mTempProfile[0])),
                           CResourceValue::COPY_OWN, CResourceValue::HINT_NONE));
        if (mProfileNodes[kTempValid] != nullptr) {
            mProfileNodes[kTempValid]->Set(CResourceValue(GetStatusWChar(MFR_STATE_VALID)));
        }
    }
    return result;
}

RESULT CMProfileArea::CommitInactive() {
    for (const ProfileNode which : {kValueValid, kTempValid}) {
        if (mProfileNodes[which] != nullptr) {
            SetQuietly(mProfileNodes[which], CResourceValue(GetStatusWChar(MFR_STATE_UNDEF)));
        }
    }
    return CMArea::CommitInactive();
}

RESULT CMProfileArea::SysimgTypeChanged() {
    if (const RESULT rebound = RebindHeldNodes(*this, kProfileNames, mProfileNodes);
        rebound != VEXO::RES_OK) {
        return rebound;
    }
    CMArea::SysimgTypeChanged();
    return VEXO::RES_OK;
}

void CMProfileArea::PassResources(const CMeasureFunc* other) {
    CMArea::PassResources(other);
    if (const auto* shape = dynamic_cast<const CMProfileArea*>(other); shape != nullptr) {
        PassHeldNodes(mProfileNodes, shape->mProfileNodes);
    }
}

void CMProfileArea::CopyProfileArea(const CMProfileArea& other) {
    CopyArea(other);
    mMaxIndex = other.mMaxIndex;
    mMinIndex = other.mMinIndex;
    for (int i = 0; i < kProfileNodes; ++i) {
        mProfileNodes[i] = other.mProfileNodes[i];
    }
}

void CMProfileArea::AddProfileShapeNodes(VEXO::CServerResource* node, const MFuncNodeRef& ref) {
    AddMFuncDefNodes(node, ref, kDefNodeNames, std::size(kDefNodeNames));
    if (IsEmbedded()) {
        return;
    }
    AddMFuncControlNodes(node, ref);
    AddValueNodes(node);
    AddAreaNodes(node, StatisticsSet(), PlainNodes::kTree);
    AddArrayNodes(node);
    static constexpr AreaNode kDims[] = {kDimLength, kDimValid};
    AddAreaNodes(node, kDims, PlainNodes::kTree);
    AddMFuncRectNodes(node, ref);
}

void CMProfileArea::AddValueNodes(VEXO::CServerResource* node) {
    mProfileNodes[kValueValid] = AddResultNode(node, new CResMFuncUnicodeFilter(kProfileNames[kValueValid]));
    mProfileNodes[kValueT] =
        AddResultNode(node, new CResMFuncTempResult(kProfileNames[kValueT], GetContainer(), GetImageType()));
    mProfileNodes[kValueS] = AddResultNode(node, new CResMFuncIntFilter(kProfileNames[kValueS]));
}

void CMProfileArea::AddArrayNodes(VEXO::CServerResource* node) {
    for (const ProfileNode which : {kSignalArray, kTempArray}) {
        const CResourceValue initial(kNoValues, sizeof kNoValues, CResourceValue::COPY_OWN,
                                     CResourceValue::HINT_NONE);
        mProfileNodes[which] =
            AddResultNode(node, new CFilteredRes(kProfileNames[which], initial, kMFuncPlainResultAttr));
    }
    mProfileNodes[kTempValid] = AddResultNode(node, new CResMFuncUnicodeFilter(kProfileNames[kTempValid]));
}

void CMProfileArea::BindProfileNodes(VEXO::CResource* node) {
    BindHeldNodes(node, kProfileNames, mProfileNodes);
}

void CMProfileArea::CloseProfileNodes() {
    CloseHeldNodes(mProfileNodes);
}

#include <imagefile/measurement/measure_func.h>

#include <cwchar>

#include <imagefile/measurement/m_func_nodes.h>
#include <imagefile/radiometry/measure_conv.h>
#include <imagefile/system_image/basic_image_data.h>
#include <imagefile/system_image/system_image_container.h>
#include <imagefile/system_image/system_image_part.h>
#include <vexo/platform/syslog.h>
#include <vexo/resource_path.h>
#include <vexo/resource_tree.h>
#include <vexo/server_resource.h>

#include "marker_node.h"

namespace {

constexpr unsigned kMaxPrioId = 15;
constexpr unsigned kMaxReferenceType = 16;

// Opens the child name of node and hands its value to take; nothing when the child is missing or unreadable.
template <typename Take>
void WithChildValue(VEXO::CResource* node, const char* name, Take take) {
    VEXO::CResource* child = nullptr;
    if (node->OpenChild(VEXO::CResourcePath(name), &child) != VEXO::RES_OK || child == nullptr) {
        return;
    }
    auto [result, value] = VEXO::GetResourceValue(child);
    if (result == VEXO::RES_OK) {
        take(value);
    }
    child->Close();
}

}  // namespace

CMeasureFunc::~CMeasureFunc() {
    VEXO::CloseServerResource(mNode);
}

bool CMeasureFunc::SetActive(bool active) {
    const bool changed = CMarkerBase::SetActive(active);
    if (!active) {
        CommitInactive();
    }
    return changed;
}

bool CMeasureFunc::SetActive(bool active, const CBasicImageData* /*image*/) {
    return SetActive(active);
}

void CMeasureFunc::PassResources(const CMeasureFunc* other) {
    if (other != nullptr) {
        ShareMarkerNode(mNode, other->mNode);
    }
}

void CMeasureFunc::CopyFunc(const CMeasureFunc& other) {
    if (&other == this) {
        return;
    }
    PassResources(&other);
    CopyMarker(other);
    mCalcMask = other.mCalcMask;
    mPrioFunc = other.mPrioFunc;
    mLocal = other.mLocal;
    mStored = other.mStored;
    mLatchMode = other.mLatchMode;
    mResOverride = other.mResOverride;
    mContainer = other.mContainer;
    mImageType = other.mImageType;
    mRecord = other.mRecord;
    mNode = other.mNode;
    mRefType = other.mRefType;
    mRefTemp = other.mRefTemp;
    mUsesGrid = other.mUsesGrid;
    mGeometryValid = other.mGeometryValid;
}

VEXO::RESULT CMeasureFunc::InitFunc(MFUNC_TYPE_T type, VEXO::CServerResource** node,
                                    CSystemImageContainer* container, SYSIMG_TYPE_T imageType,
                                    IMeasureRecord* record, unsigned id) {
    mContainer = container;
    mImageType = imageType;
    mRecord = record;
    SetIdentity(type, id);
    SetIdLabel(kIdLabelChars - 1);
    SetNext(nullptr);

    return BindMarkerNode(node, id, mNode);
}

VEXO::RESULT CMeasureFunc::FinalCalc(VEXO::CMeasureConv* /*conv*/, CMarkerBaseList* /*functions*/) {
    IMeasureRecord* record = FindRecord();
    if (record == nullptr || !IsReference()) {
        return VEXO::RES_OK;
    }
    VEXO::CTemperature result(0.0);
    if (GetResult(mRefType, result) != MFR_STATE_VALID) {
        return VEXO::RES_OK;
    }
    return record->SetReferenceTempDelta(
        VEXO::CTemperature(result.Value(VEXO::CTemperature::TEMP_UNIT_KELVIN) -
                           mRefTemp.Value(VEXO::CTemperature::TEMP_UNIT_KELVIN)));
}

bool CMeasureFunc::SetCalcMask(std::uint16_t mask) {
    const auto masked = static_cast<std::uint16_t>(mask & GetValidCalcMask());
    const bool changed = masked != mCalcMask;
    mCalcMask = masked;
    return changed;
}

MFR_RES_STATE_T CMeasureFunc::GetResult(MFRidEnum /*id*/, double& /*value*/, bool /*kelvin*/) const {
    return mResOverride;
}

MFR_RES_STATE_T CMeasureFunc::GetResult(MFRidEnum /*id*/, VEXO::CTemperature& /*value*/) const {
    return mResOverride;
}

bool CMeasureFunc::GetMxMnPos(MFRidEnum /*id*/, int& /*x*/, int& /*y*/) const {
    return false;
}

VEXO::RESULT CMeasureFunc::RecalcLatchedLimits(VEXO::CMeasureConv* /*conv*/) {
    return VEXO::ERR_UNSUPPORTED;
}

VEXO::RESULT CMeasureFunc::SetDefault(const CBasicImageData* image) {
    SetOwnerFunc(0, 1);
    mLocal.mask = MFLOP_DEFAULT;
    const OBJECT_PAR_T* object = image != nullptr ? image->GetObjectParameters() : nullptr;
    mLocal.emissivity = object != nullptr ? object->emissivity : 0.0f;
    mLocal.distance = object != nullptr ? object->objectDistance : 0.0f;
    mLocal.ambTemp = object != nullptr ? object->ambTemp : 0.0f;
    mStored = mLocal;
    return VEXO::RES_OK;
}

bool CMeasureFunc::SetPrioFunc(MFRidEnum id) {
    if (id > kMaxPrioId || (mCalcMask & (1u << id)) == 0) {
        return false;
    }
    const bool changed = id != mPrioFunc;
    mPrioFunc = id;
    return changed;
}

bool CMeasureFunc::SetMFROverride(MFR_RES_STATE_T state) {
    const bool changed = state != mResOverride;
    mResOverride = state;
    return changed;
}

bool CMeasureFunc::SetLocalParamMask(std::uint16_t mask) {
    if ((mask & MFLOP_INVALID) != 0) {
        return false;
    }
    const bool changed = mask != mLocal.mask;
    mLocal.mask = mask;
    mStored.mask = mask;
    return changed;
}

bool CMeasureFunc::SetCurrent(float LocalParams::*field, float value, bool alsoStored) {
    if (mLocal.*field == value) {
        return false;
    }
    mLocal.*field = value;
    if (alsoStored) {
        mStored.*field = value;
    }
    return true;
}

namespace {
bool EmissivityInRange(float emissivity) {
    return emissivity >= 0.0f && emissivity <= 1.0f;
}
}  // namespace

bool CMeasureFunc::SetLocalEmissivity(float emissivity) {
    return EmissivityInRange(emissivity) && SetCurrent(&LocalParams::emissivity, emissivity, true);
}

bool CMeasureFunc::SetLocalDistance(float distance) {
    return SetCurrent(&LocalParams::distance, distance, true);
}

bool CMeasureFunc::SetLocalTAmb(float ambTemp) {
    return SetCurrent(&LocalParams::ambTemp, ambTemp, true);
}

bool CMeasureFunc::SetTemporaryLocalEmissivity(float emissivity) {
    return EmissivityInRange(emissivity) && SetCurrent(&LocalParams::emissivity, emissivity, false);
}

bool CMeasureFunc::SetTemporaryLocalDistance(float distance) {
    return SetCurrent(&LocalParams::distance, distance, false);
}

bool CMeasureFunc::SetTemporaryLocalTAmb(float ambTemp) {
    return SetCurrent(&LocalParams::ambTemp, ambTemp, false);
}

VEXO::RESULT CMeasureFunc::SetUsesGrid(bool uses) {
    mUsesGrid = uses;
    if (uses) {
        mLocal.mask |= MFLOP_GRID;
    } else {
        mLocal.mask &= static_cast<std::uint16_t>(~MFLOP_GRID);
    }
    return VEXO::RES_OK;
}

VEXO::RESULT CMeasureFunc::SyncLocalPars(VEXO::CResource* node) {
    if (node == nullptr) {
        return VEXO::ERR_BAD_DATA;
    }
    WithChildValue(node, "parMask", [this](const VEXO::CResourceValue& v) {
        const int mask = v.GetInt();
        if (mask >= 0 && mask <= 0xFFFF) {
            SetLocalParamMask(static_cast<std::uint16_t>(mask));
        }
    });
    WithChildValue(node, "emissivity", [this](const VEXO::CResourceValue& v) {
        SetLocalEmissivity(static_cast<float>(v.GetDouble()));
    });
    WithChildValue(node, "objectDistance", [this](const VEXO::CResourceValue& v) {
        SetLocalDistance(static_cast<float>(v.GetDouble()));
    });
    WithChildValue(node, "ambTemp", [this](const VEXO::CResourceValue& v) {
        SetLocalTAmb(static_cast<float>(v.GetDouble()));
    });
    return VEXO::RES_OK;
}

VEXO::RESULT CMeasureFunc::SyncContent(const VEXO::CResourcePath& prefix) {
    if (mNode == nullptr || mNode->GetTree() == nullptr) {
        return VEXO::RES_OK;
    }
    VEXO::CResourceTree* tree = mNode->GetTree();
    VEXO::CResourcePath path;
    if (tree->GetAbsolutePath(mNode, path) != VEXO::RES_OK || path.Insert(prefix) != VEXO::RES_OK) {
        return VEXO::RES_OK;
    }
    VEXO::CResource* mirror = nullptr;
    if (tree->OpenResource(path, &mirror) != VEXO::RES_OK || mirror == nullptr) {
        return VEXO::RES_OK;
    }
    WithChildValue(mirror, "calcMask", [this](const VEXO::CResourceValue& v) {
        SetCalcMask(static_cast<std::uint16_t>(v.GetInt()));
    });
    WithChildValue(mirror, "active", [this](const VEXO::CResourceValue& v) { SetActive(v.GetBool()); });
    // Only a stored true makes this the reference: a mirror holds false for every other function.
    WithChildValue(mirror, "isReference", [this](const VEXO::CResourceValue& v) {
        if (v.GetBool()) {
            SetReference(true);
        }
    });
    WithChildValue(mirror, "referenceType", [this](const VEXO::CResourceValue& v) {
        const int type = v.GetInt();
        if (type >= 0 && type <= static_cast<int>(kMaxPrioId)) {
            SetReferenceType(static_cast<MFRidEnum>(type));
        }
    });
    WithChildValue(mirror, "referenceTemp",
                   [this](const VEXO::CResourceValue& v) { mRefTemp = VEXO::CTemperature(v.GetDouble()); });
    WithChildValue(mirror, "usesGrid", [this](const VEXO::CResourceValue& v) { SetUsesGrid(v.GetBool()); });
    WithChildValue(mirror, "label", [this](const VEXO::CResourceValue& v) {
        const wchar_t* label = v.GetUnicode();
        if (label != nullptr && label[0] != L'\0') {
            SetLabel(label);
        }
    });
    SyncLocalPars(mirror);
    mirror->Close();
    return VEXO::RES_OK;
}

IMeasureRecord* CMeasureFunc::FindRecord() const {
    if (mRecord != nullptr) {
        return mRecord;
    }
    if (mContainer == nullptr) {
        return nullptr;
    }
    return dynamic_cast<IMeasureRecord*>(mContainer->GetSystemImagePart(mImageType, SYSIMG_MEASURE_DATA));
}

VEXO::RESULT CMeasureFunc::SetReference(bool /*reference*/) {
    IMeasureRecord* record = FindRecord();
    if (record == nullptr) {
        return VEXO::ERR_BAD_POINTER;
    }
    return record->SetReferenceFunc(GetFuncType(), Id());
}

bool CMeasureFunc::IsReference() const {
    const IMeasureRecord* record = FindRecord();
    if (record == nullptr) {
        return false;
    }
    MFUNC_TYPE_T type = MFUNC_NONE;
    unsigned id = 0;
    record->GetReferenceFunc(type, id);
    return type == GetFuncType() && id == Id();
}

VEXO::RESULT CMeasureFunc::SetReferenceType(MFRidEnum id) {
    if (id > kMaxReferenceType) {
        return VEXO::ERR_BAD_DATA;
    }
    mRefType = id;
    return VEXO::RES_OK;
}

VEXO::RESULT CMeasureFunc::SetReferenceTemp(const VEXO::CTemperature& temp) {
    mRefTemp = temp;
    return VEXO::RES_OK;
}

VEXO::RESULT CMeasureFunc::GetReferenceTemp(VEXO::CTemperature& temp) const {
    temp = mRefTemp;
    return VEXO::RES_OK;
}

VEXO::RESULT CMeasureFunc::SetLatchMode(std::uint16_t mode) {
    mLatchMode = mode;
    return VEXO::RES_OK;
}

MFR_RES_STATE_T CMeasureFunc::CalcLatchedValues(VEXO::CMeasureConv* conv, int& signal, double& power,
                                                VEXO::CTemperature& temp, bool trace) const {
    if (conv == nullptr || mLatchMode > MF_LATCH_TEMPERATURE) {
        return MFR_STATE_UNDEF;
    }
    int clip = 0;
    switch (mLatchMode) {
        case MF_LATCH_SIGNAL:
            power = conv->ClipPow(conv->ImgToPow(signal), &clip);
            temp = conv->ObjSigToTemp(conv->PowToObjSig(power));
            break;
        case MF_LATCH_POWER:
            power = conv->ClipPow(power, &clip);
            signal = static_cast<std::uint16_t>(conv->PowToImg(power));
            temp = conv->ObjSigToTemp(conv->PowToObjSig(power));
            break;
        default:
            power = conv->ClipPow(conv->ObjSigToPow(conv->TempToObjSig(temp)), &clip);
            signal = static_cast<std::uint16_t>(conv->PowToImg(power));
            break;
    }
    const MFR_RES_STATE_T state = ConvMCVvalState(clip);
    if (trace) {
        const TEMP_CALIB_T* calib = conv->CalibPar();
        VEXO::SysLogExt::PrintF(5, "latch %d R %f B %f F %f signal %d power %f temp %f state %s",
                                static_cast<int>(mLatchMode), static_cast<double>(calib->R),
                                static_cast<double>(calib->B), static_cast<double>(calib->F), signal, power,
                                static_cast<double>(temp), GetStatusChar(state));
    }
    return state;
}

std::uint32_t CMeasureFunc::GetPixelOffset(std::uint16_t x, std::uint16_t y) const {
    const IMeasureRecord* record = FindRecord();
    const int width = record != nullptr ? record->GetFramebufRect().Width() : 0;
    return GetPixelOffset(x, y, width > 0 ? static_cast<std::uint32_t>(width) : 0u);
}

VEXO::CVexoRect CMeasureFunc::FrameRect() const {
    if (const IMeasureRecord* record = FindRecord();
        record != nullptr && !record->GetFramebufRect().IsEmpty()) {
        return record->GetFramebufRect();
    }
    const CBasicImageData* image =
        GetContainer() != nullptr ? GetContainer()->GetBasicImageData(GetImageType()) : nullptr;
    if (image == nullptr) {
        return {};
    }
    return VEXO::CVexoRect(image->GetGeometricInfo()->imageWidth, image->GetGeometricInfo()->imageHeight);
}

VEXO::CVexoRect CMeasureFunc::ValidArea(const CBasicImageData* image) {
    VEXO::CVexoRect area;
    if (image != nullptr) {
        const GEOMETRIC_INFO_T* geometry = image->GetGeometricInfo();
        area.Set(geometry->firstValidX, geometry->firstValidY, geometry->lastValidX, geometry->lastValidY);
    }
    return area;
}

VEXO::CVexoRect CMeasureFunc::ReadableRect(const CBasicImageData* image) const {
    VEXO::CVexoRect area;
    if (image == nullptr) {
        area.SetEmpty();
        return area;
    }
    area = ValidArea(image);
    area.ClipTo(FrameRect());
    return area;
}

std::span<const std::uint8_t> CMeasureFunc::UsableGrid(const VEXO::CVexoRect& frame) const {
    const IMeasureRecord* record = UsesGrid() ? FindRecord() : nullptr;
    if (record == nullptr || frame.IsEmpty()) {
        return {};
    }
    const std::span<const std::uint8_t> grid = record->GetGridMap();
    const auto pixels = static_cast<std::size_t>(frame.Width()) * static_cast<std::size_t>(frame.Height());
    return grid.size() >= pixels ? grid : std::span<const std::uint8_t>{};
}

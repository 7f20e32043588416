#include <imagefile/measurement/m_result_nodes.h>

#include <algorithm>
#include <cmath>

#include <imagefile/system_image/basic_image_data.h>
#include <imagefile/system_image/system_image_container.h>

using VEXO::CResourceValue;
using VEXO::RESULT;

VEXO::RESULT CFilteredRes::SetImpl(CResourceValue& value, bool& changed) {
    CResourceValue stored;
    if (GetImpl(stored) == VEXO::RES_OK && stored.Compare(value) == 0) {
        changed = false;
    }
    return CServerResource::SetImpl(value, changed);
}

CResMFuncIntFilter::CResMFuncIntFilter(const VEXO::CResourcePath& path, int initial)
    : CFilteredRes(path, CResourceValue(initial), kMFuncFilteredResultAttr) {}

CResMFuncDoubleFilter::CResMFuncDoubleFilter(const VEXO::CResourcePath& path, double initial)
    : CFilteredRes(path, CResourceValue(initial), kMFuncFilteredResultAttr) {}

CResMFuncUnicodeFilter::CResMFuncUnicodeFilter(const VEXO::CResourcePath& path, const wchar_t* initial)
    : CFilteredRes(path, CResourceValue(initial), kMFuncFilteredResultAttr) {}

double RoundToDecimals(double kelvin, int decimals) {
    constexpr double kZero = static_cast<double>(273.15f);
    const double scale = std::pow(10.0, decimals);
    return std::floor((kelvin - kZero) * scale + 0.5) / scale + kZero;
}

double RoundDifferenceToDecimals(double kelvin, int decimals) {
    const double scale = std::pow(10.0, decimals);
    return std::floor(kelvin * scale + 0.5) / scale;
}

CResMFuncTempResult::CResMFuncTempResult(const VEXO::CResourcePath& path, CSystemImageContainer* container,
                                         SYSIMG_TYPE_T imageType, Quantity quantity)
    : CFilteredRes(path, CResourceValue(0.0, CResourceValue::HINT_KELVIN), kMFuncFilteredResultAttr),
      mContainer(container),
      mImageType(imageType),
      mQuantity(quantity) {}

int CResMFuncTempResult::Decimals() const {
    const CBasicImageData* basic =
        mContainer != nullptr ? mContainer->GetBasicImageData(mImageType) : nullptr;
    // Beyond a dozen decimals a double holds no more; a corrupt record must not make pow overflow.
    return basic != nullptr ? std::clamp<int>(basic->GetCalibParameters()->presPrec, 0, 12) : 0;
}

VEXO::RESULT CResMFuncTempResult::SetImpl(CResourceValue& value, bool& changed) {
    if (value.Type() == CResourceValue::RES_VAL_DOUBLE) {
        const double rounded = mQuantity == Quantity::kDifference
                                   ? RoundDifferenceToDecimals(value.GetDouble(), Decimals())
                                   : RoundToDecimals(value.GetDouble(), Decimals());
        value = CResourceValue(rounded, CResourceValue::HINT_KELVIN);
    }
    return CFilteredRes::SetImpl(value, changed);
}

VEXO::CServerResource* AddResultNode(VEXO::CServerResource* parent, VEXO::CServerResource* node) {
    node->SetOwnerGID(kMFuncResultGroup);
    return VEXO::AddChildAndOpen(parent, node) == VEXO::RES_OK ? node : nullptr;
}

VEXO::RESULT SetQuietly(VEXO::CServerResource* node, const CResourceValue& value) {
    node->SetAttr(VEXO::CResource::RES_SUBSCR, VEXO::CResource::RES_NOT_RECURSIVE,
                  VEXO::CResource::RES_OP_REMOVE);
    const RESULT result = node->Set(value);
    node->SetAttr(VEXO::CResource::RES_SUBSCR, VEXO::CResource::RES_NOT_RECURSIVE,
                  VEXO::CResource::RES_OP_ADD);
    return result;
}

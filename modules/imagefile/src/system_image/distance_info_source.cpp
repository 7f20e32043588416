// Distance sources: the shared source base, the scalar source, the source list and the leaves of a source.

#include <imagefile/system_image/distance_info_source.h>

#include <algorithm>
#include <cfloat>
#include <string>

#include <imagefile/system_image/distance_info_data.h>
#include <imagefile/system_image/system_image_container.h>
#include <vexo/opened_node.h>
#include <vexo/server_resource.h>

#include "sysimg_lock.h"

using VEXO::CResourceValue;
using VEXO::RESULT;

namespace {

constexpr unsigned kLeafAttributes = VEXO::CResource::RES_READ_WORLD | VEXO::CResource::RES_WRITE |
                                     VEXO::CResource::RES_SUBSCR | VEXO::CResource::RES_NOTIFY_PARENT |
                                     VEXO::CResource::RES_NO_IMPL_LOCK;

CDistanceInfoData* DataOf(CSystemImageContainer* container, SYSIMG_TYPE_T type) {
    if (container == nullptr) {
        return nullptr;
    }
    return dynamic_cast<CDistanceInfoData*>(container->GetSystemImagePart(type, SYSIMG_DISTANCE_INFO_DATA));
}

std::int16_t ClampCoordinate(int value) {
    return static_cast<std::int16_t>(std::clamp(value, -32767, 32767));
}

std::uint16_t ClampWord(int value) {
    return static_cast<std::uint16_t>(std::clamp(value, 0, 65535));
}

}  // namespace

CDistanceInfoSource::CDistanceInfoSource(VEXO::CServerResource* parent, CSystemImageContainer* container,
                                         SYSIMG_TYPE_T imageType, DISourceType type, unsigned id,
                                         std::uint16_t valid)
    : mContainer(container), mImageType(imageType), mType(type), mId(id), mValid(valid) {
    if (parent == nullptr) {
        return;
    }
    const std::string name = std::to_string(id);
    VEXO::CResource* existing = nullptr;
    if (parent->OpenChild(VEXO::CResourcePath(name.c_str()), &existing) == VEXO::RES_OK) {
        mNode = static_cast<VEXO::CServerResource*>(existing);
    } else {
        auto* node = new VEXO::CServerResource(
            name.c_str(), VEXO::CResource::RES_INDEX,
            VEXO::CResource::RES_DEFAULT | VEXO::CResource::RES_NOTIFY_PARENT | VEXO::CResource::RES_SUBSCR);
        if (VEXO::AddChildAndOpen(parent, node) != VEXO::RES_OK) {
            return;
        }
        mNode = node;
    }
    if (LacksLeaf("active")) {
        VEXO::AddChild(mNode, new CResDISourceActive("active", type, id, container, imageType));
    }
    if (LacksLeaf("valid")) {
        VEXO::AddChild(mNode, new CResDISourceValid("valid", type, id, container, imageType));
    }
}

CDistanceInfoSource::CDistanceInfoSource(const CDistanceInfoSource& other, bool shareNode)
    : mContainer(other.mContainer),
      mImageType(other.mImageType),
      mType(other.mType),
      mId(other.mId),
      mActive(other.mActive),
      mValid(other.mValid) {
    if (shareNode) {
        mNode = other.mNode;
        if (mNode != nullptr) {
            mNode->Open();
        }
    }
}

CDistanceInfoSource::~CDistanceInfoSource() {
    VEXO::CloseServerResource(mNode);
}

bool CDistanceInfoSource::LacksLeaf(const char* name) const {
    if (mNode == nullptr) {
        return false;
    }
    VEXO::OpenedNode leaf;
    return mNode->OpenChild(VEXO::CResourcePath(name), leaf.out()) != VEXO::RES_OK;
}

bool CDistanceInfoSource::SetActive(bool active) {
    const bool changed = mActive != active;
    mActive = active;
    return changed;
}

int CDistanceInfoSource::SetValid(std::uint16_t valid) {
    const int changed = mValid != valid ? 1 : 0;
    mValid = valid;
    return changed;
}

void CDistanceInfoSource::CopyState(const CDistanceInfoSource& other) {
    mActive = other.mActive;
    mValid = other.mValid;
}

CDISourceScalar::CDISourceScalar(VEXO::CServerResource* parent, CSystemImageContainer* container,
                                 SYSIMG_TYPE_T imageType, unsigned id, float distance, std::int16_t x,
                                 std::int16_t y, std::uint16_t validRadius, std::uint16_t valid)
    : CDistanceInfoSource(parent, container, imageType, DI_SOURCE_SCALAR, id, valid),
      mDistance(distance),
      mX(x),
      mY(y),
      mValidRadius(validRadius) {
    VEXO::CServerResource* node = GetNode();
    if (LacksLeaf("x")) {
        VEXO::AddChild(node, new CResDISourceScalarCoord("x", 0, id, container, imageType));
        VEXO::AddChild(node, new CResDISourceScalarCoord("y", 1, id, container, imageType));
        VEXO::AddChild(node, new CResDISourceScalarDistance("distance", id, container, imageType));
        VEXO::AddChild(node, new CResDISourceScalarValidRadius("validRadius", id, container, imageType));
    }
}

CDISourceScalar::CDISourceScalar(const CDISourceScalar& other, bool shareNode)
    : CDistanceInfoSource(other, shareNode),
      mDistance(other.mDistance),
      mX(other.mX),
      mY(other.mY),
      mValidRadius(other.mValidRadius) {}

void CDISourceScalar::GetDistance(float& distance, std::int16_t& x, std::int16_t& y) const {
    distance = mDistance;
    x = mX;
    y = mY;
}

void CDISourceScalar::SetDistance(float distance, std::int16_t x, std::int16_t y) {
    mDistance = distance;
    mX = x;
    mY = y;
}

void CDISourceScalar::CopyContent(const CDistanceInfoSource* other) {
    const auto* scalar = dynamic_cast<const CDISourceScalar*>(other);
    if (scalar == nullptr || scalar == this) {
        return;
    }
    CopyState(*scalar);
    mDistance = scalar->mDistance;
    mX = scalar->mX;
    mY = scalar->mY;
    mValidRadius = scalar->mValidRadius;
}

std::unique_ptr<CDistanceInfoSource> CDISourceScalar::AllocCopy() const {
    return std::unique_ptr<CDistanceInfoSource>(new CDISourceScalar(*this, true));
}

CDistanceInfoSourceContainer::CDistanceInfoSourceContainer(const CDistanceInfoSourceContainer& other) {
    mSources.reserve(other.mSources.size());
    for (const auto& source : other.mSources) {
        mSources.push_back(source->AllocCopy());
    }
}

RESULT CDistanceInfoSourceContainer::AddSource(std::unique_ptr<CDistanceInfoSource> source) {
    if (source == nullptr) {
        return VEXO::ERR_BAD_DATA;
    }
    mSources.insert(mSources.begin(), std::move(source));
    return VEXO::RES_OK;
}

RESULT CDistanceInfoSourceContainer::RemoveSource(DISourceType type, unsigned id) {
    const auto match = std::find_if(mSources.begin(), mSources.end(), [&](const auto& source) {
        return source->GetSourceType() == type && source->GetID() == id;
    });
    if (match == mSources.end()) {
        return VEXO::ERR_NOT_FOUND;
    }
    mSources.erase(match);
    return VEXO::RES_OK;
}

CDistanceInfoSource* CDistanceInfoSourceContainer::GetSource(DISourceType type, unsigned id) const {
    for (const auto& source : mSources) {
        if (source->GetSourceType() == type && source->GetID() == id) {
            return source.get();
        }
    }
    return nullptr;
}

CResDISourceBase::CResDISourceBase(const VEXO::CResourcePath& path, CResourceValue::VALUE_TYPE_T valueType,
                                   DISourceType type, unsigned id, CSystemImageContainer* container,
                                   SYSIMG_TYPE_T imageType)
    : CResSysimgBase(path, valueType, kLeafAttributes),
      mSourceType(type),
      mSourceId(id),
      mContainer(container),
      mImageType(imageType) {}

bool CResDISourceBase::Serves(const CDistanceInfoSource& /*source*/) const {
    return true;
}

RESULT CResDISourceBase::GetImpl(CResourceValue& value) const {
    const SysimgNodeLock lock(mContainer, mImageType, SysimgNodeLock::kRead, true);
    if (lock.Result() != VEXO::RES_OK) {
        return lock.Result();
    }
    CDistanceInfoData* data = DataOf(mContainer, mImageType);
    bool active = false;
    const CDistanceInfoSource* source =
        data != nullptr ? data->GetDISource(mSourceType, mSourceId, active) : nullptr;
    if (source == nullptr || !Serves(*source)) {
        return Missing();
    }
    return Read(*source, value);
}

RESULT CResDISourceBase::SetImpl(CResourceValue& value, bool& changed) {
    changed = false;
    const SysimgNodeLock lock(mContainer, mImageType, SysimgNodeLock::kWrite, true);
    if (lock.Result() != VEXO::RES_OK) {
        return lock.Result();
    }
    CDistanceInfoData* data = DataOf(mContainer, mImageType);
    bool active = false;
    CDistanceInfoSource* source =
        data != nullptr ? data->GetDISource(mSourceType, mSourceId, active) : nullptr;
    if (source == nullptr || !Serves(*source)) {
        return Missing();
    }
    const RESULT result = Write(*source, value, changed);
    if (result == VEXO::RES_OK && (changed || MarksAlways())) {
        data->Updated(this);
    }
    return result;
}

CResDISourceActive::CResDISourceActive(const VEXO::CResourcePath& path, DISourceType type, unsigned id,
                                       CSystemImageContainer* container, SYSIMG_TYPE_T imageType)
    : CResDISourceBase(path, CResourceValue::RES_VAL_BOOL, type, id, container, imageType) {}

RESULT CResDISourceActive::Read(const CDistanceInfoSource& source, CResourceValue& value) const {
    return value.Set(source.IsActive());
}

RESULT CResDISourceActive::Write(CDistanceInfoSource& source, CResourceValue& value, bool& changed) {
    changed = source.SetActive(value.GetBool());
    return VEXO::RES_OK;
}

CResDISourceValid::CResDISourceValid(const VEXO::CResourcePath& path, DISourceType type, unsigned id,
                                     CSystemImageContainer* container, SYSIMG_TYPE_T imageType)
    : CResDISourceBase(path, CResourceValue::RES_VAL_INT32, type, id, container, imageType) {}

RESULT CResDISourceValid::Read(const CDistanceInfoSource& source, CResourceValue& value) const {
    std::uint16_t valid = 0;
    source.GetValid(valid);
    return value.Set(static_cast<int>(valid));
}

RESULT CResDISourceValid::Write(CDistanceInfoSource& source, CResourceValue& value, bool& changed) {
    changed = source.SetValid(ClampWord(value.GetInt())) != 0;
    return VEXO::RES_OK;
}

CResDISourceScalarCoord::CResDISourceScalarCoord(const VEXO::CResourcePath& path, unsigned coordinate,
                                                 unsigned id, CSystemImageContainer* container,
                                                 SYSIMG_TYPE_T imageType)
    : CResDISourceBase(path, CResourceValue::RES_VAL_INT32, DI_SOURCE_SCALAR, id, container, imageType),
      mCoordinate(coordinate) {}

bool CResDISourceScalarCoord::Serves(const CDistanceInfoSource& source) const {
    return dynamic_cast<const CDISourceScalar*>(&source) != nullptr;
}

RESULT CResDISourceScalarCoord::Read(const CDistanceInfoSource& source, CResourceValue& value) const {
    float distance = 0;
    std::int16_t xy[2] = {};
    static_cast<const CDISourceScalar&>(source).GetDistance(distance, xy[0], xy[1]);
    return value.Set(static_cast<int>(xy[mCoordinate]));
}

RESULT CResDISourceScalarCoord::Write(CDistanceInfoSource& source, CResourceValue& value, bool& changed) {
    auto& scalar = static_cast<CDISourceScalar&>(source);
    float distance = 0;
    std::int16_t xy[2] = {};
    scalar.GetDistance(distance, xy[0], xy[1]);
    const std::int16_t wanted = ClampCoordinate(value.GetInt());
    changed = xy[mCoordinate] != wanted;
    xy[mCoordinate] = wanted;
    scalar.SetDistance(distance, xy[0], xy[1]);
    return VEXO::RES_OK;
}

CResDISourceScalarDistance::CResDISourceScalarDistance(const VEXO::CResourcePath& path, unsigned id,
                                                       CSystemImageContainer* container,
                                                       SYSIMG_TYPE_T imageType)
    : CResDISourceBase(path, CResourceValue::RES_VAL_DOUBLE, DI_SOURCE_SCALAR, id, container, imageType) {}

bool CResDISourceScalarDistance::Serves(const CDistanceInfoSource& source) const {
    return dynamic_cast<const CDISourceScalar*>(&source) != nullptr;
}

RESULT CResDISourceScalarDistance::Read(const CDistanceInfoSource& source, CResourceValue& value) const {
    float distance = 0;
    std::int16_t x = 0;
    std::int16_t y = 0;
    static_cast<const CDISourceScalar&>(source).GetDistance(distance, x, y);
    return value.Set(static_cast<double>(distance));
}

RESULT CResDISourceScalarDistance::Write(CDistanceInfoSource& source, CResourceValue& value, bool& changed) {
    auto& scalar = static_cast<CDISourceScalar&>(source);
    float distance = 0;
    std::int16_t x = 0;
    std::int16_t y = 0;
    scalar.GetDistance(distance, x, y);
    const double asked = value.GetDouble();
    // NaN falls to the smallest distance as well: it is not greater than the floor.
    const float wanted = asked > static_cast<double>(FLT_MIN)
                             ? static_cast<float>(std::min(asked, static_cast<double>(FLT_MAX)))
                             : FLT_MIN;
    changed = distance != wanted;
    scalar.SetDistance(wanted, x, y);
    return VEXO::RES_OK;
}

CResDISourceScalarValidRadius::CResDISourceScalarValidRadius(const VEXO::CResourcePath& path, unsigned id,
                                                             CSystemImageContainer* container,
                                                             SYSIMG_TYPE_T imageType)
    : CResDISourceBase(path, CResourceValue::RES_VAL_INT32, DI_SOURCE_SCALAR, id, container, imageType) {}

bool CResDISourceScalarValidRadius::Serves(const CDistanceInfoSource& source) const {
    return dynamic_cast<const CDISourceScalar*>(&source) != nullptr;
}

RESULT CResDISourceScalarValidRadius::Read(const CDistanceInfoSource& source, CResourceValue& value) const {
    std::uint16_t radius = 0;
    static_cast<const CDISourceScalar&>(source).GetValidRadius(radius);
    return value.Set(static_cast<int>(radius));
}

RESULT CResDISourceScalarValidRadius::Write(CDistanceInfoSource& source, CResourceValue& value,
                                            bool& changed) {
    auto& scalar = static_cast<CDISourceScalar&>(source);
    std::uint16_t radius = 0;
    scalar.GetValidRadius(radius);
    const std::uint16_t wanted = ClampWord(value.GetInt());
    changed = radius != wanted;
    scalar.SetValidRadius(wanted);
    return VEXO::RES_OK;
}

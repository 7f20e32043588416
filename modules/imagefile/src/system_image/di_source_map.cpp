// The map source of distance information and its dimension and data leaves.

#include <imagefile/system_image/di_source_map.h>

#include <algorithm>
#include <cstring>

#include <vexo/server_resource.h>

using VEXO::CResourceValue;
using VEXO::RESULT;

CDISourceMap::CDISourceMap(VEXO::CServerResource* parent, CSystemImageContainer* container,
                           SYSIMG_TYPE_T imageType, unsigned id, std::int16_t x, std::int16_t y,
                           std::uint16_t heightPx, std::uint16_t widthPx, std::uint16_t heightNbr,
                           std::uint16_t widthNbr, float* map, std::uint16_t valid)
    : CDistanceInfoSource(parent, container, imageType, DI_SOURCE_MAP, id, valid) {
    SetDistance(map, x, y, heightPx, widthPx, heightNbr, widthNbr);
    if (LacksLeaf("x")) {
        static constexpr const char* kNames[] = {"x", "y", "heightPx", "widthPx", "heightNbr", "widthNbr"};
        for (unsigned selector = 0; selector < std::size(kNames); ++selector) {
            VEXO::AddChild(GetNode(), new CResDISourceMapDimension(kNames[selector], selector, id, container,
                                                                   imageType));
        }
        VEXO::AddChild(GetNode(), new CResDISourceMapData("mapData", id, container, imageType));
    }
}

CDISourceMap::CDISourceMap(const CDISourceMap& other, bool shareNode)
    : CDistanceInfoSource(other, shareNode) {
    TakeCopy(other);
}

void CDISourceMap::TakeCopy(const CDISourceMap& other) {
    mX = other.mX;
    mY = other.mY;
    mHeightPx = other.mHeightPx;
    mWidthPx = other.mWidthPx;
    mHeightNbr = other.mHeightNbr;
    mWidthNbr = other.mWidthNbr;
    mMap.reset();
    mCount = 0;
    if (ValueCount() != 0 && other.mMap != nullptr) {
        mCount = ValueCount();
        mMap = std::make_unique<float[]>(mCount);
        for (unsigned i = 0; i < mCount; ++i) {
            mMap[i] = other.ValueAt(i);
        }
    }
}

float* CDISourceMap::GetDistance(std::int16_t& x, std::int16_t& y, std::uint16_t& heightPx,
                                 std::uint16_t& widthPx, std::uint16_t& heightNbr,
                                 std::uint16_t& widthNbr) const {
    x = mX;
    y = mY;
    heightPx = mHeightPx;
    widthPx = mWidthPx;
    heightNbr = mHeightNbr;
    widthNbr = mWidthNbr;
    return mMap.get();
}

RESULT CDISourceMap::SetDistance(float* map, std::int16_t x, std::int16_t y, std::uint16_t heightPx,
                                 std::uint16_t widthPx, std::uint16_t heightNbr, std::uint16_t widthNbr) {
    mMap.reset(map);
    mX = x;
    mY = y;
    mHeightPx = heightPx;
    mWidthPx = widthPx;
    mHeightNbr = heightNbr;
    mWidthNbr = widthNbr;
    mCount = map != nullptr ? ValueCount() : 0;
    return VEXO::RES_OK;
}

int CDISourceMap::GetDimension(unsigned which) const {
    switch (which) {
        case 0:
            return mX;
        case 1:
            return mY;
        case 2:
            return mHeightPx;
        case 3:
            return mWidthPx;
        case 4:
            return mHeightNbr;
        default:
            return mWidthNbr;
    }
}

void CDISourceMap::SetDimension(unsigned which, int value) {
    if (which < 2) {
        (which == 0 ? mX : mY) = static_cast<std::int16_t>(std::clamp(value, -32767, 32767));
        return;
    }
    std::uint16_t* fields[] = {&mHeightPx, &mWidthPx, &mHeightNbr, &mWidthNbr};
    *fields[std::min(which, 5u) - 2] = static_cast<std::uint16_t>(std::clamp(value, 0, 65535));
}

void CDISourceMap::CopyContent(const CDistanceInfoSource* other) {
    const auto* map = dynamic_cast<const CDISourceMap*>(other);
    if (map == nullptr || map == this) {
        return;
    }
    TakeCopy(*map);
    CopyState(*map);
}

std::unique_ptr<CDistanceInfoSource> CDISourceMap::AllocCopy() const {
    return std::unique_ptr<CDistanceInfoSource>(new CDISourceMap(*this, true));
}

CResDISourceMapDimension::CResDISourceMapDimension(const VEXO::CResourcePath& path, unsigned selector,
                                                   unsigned id, CSystemImageContainer* container,
                                                   SYSIMG_TYPE_T imageType)
    : CResDISourceBase(path, CResourceValue::RES_VAL_INT32, DI_SOURCE_MAP, id, container, imageType),
      mSelector(selector) {}

bool CResDISourceMapDimension::Serves(const CDistanceInfoSource& source) const {
    return dynamic_cast<const CDISourceMap*>(&source) != nullptr;
}

RESULT CResDISourceMapDimension::Read(const CDistanceInfoSource& source, CResourceValue& value) const {
    return value.Set(static_cast<const CDISourceMap&>(source).GetDimension(mSelector));
}

RESULT CResDISourceMapDimension::Write(CDistanceInfoSource& source, CResourceValue& value, bool& changed) {
    auto& map = static_cast<CDISourceMap&>(source);
    const int before = map.GetDimension(mSelector);
    map.SetDimension(mSelector, value.GetInt());
    changed = map.GetDimension(mSelector) != before;
    return VEXO::RES_OK;
}

CResDISourceMapData::CResDISourceMapData(const VEXO::CResourcePath& path, unsigned id,
                                         CSystemImageContainer* container, SYSIMG_TYPE_T imageType)
    : CResDISourceBase(path, CResourceValue::RES_VAL_TRANSPARENT, DI_SOURCE_MAP, id, container, imageType) {}

bool CResDISourceMapData::Serves(const CDistanceInfoSource& source) const {
    return dynamic_cast<const CDISourceMap*>(&source) != nullptr;
}

RESULT CResDISourceMapData::Read(const CDistanceInfoSource& source, CResourceValue& value) const {
    const auto& map = static_cast<const CDISourceMap&>(source);
    const unsigned count = map.ValueCount();
    std::vector<float> values(count);
    for (unsigned i = 0; i < count; ++i) {
        values[i] = map.ValueAt(i);
    }
    const CResourceValue::COPY_TYPE_T copyType =
        value.CopyType() == CResourceValue::COPY_REFERENCE ? CResourceValue::COPY_OWN : value.CopyType();
    return value.Set(reinterpret_cast<const char*>(values.data()), count * 4, copyType, 0);
}

RESULT CResDISourceMapData::Write(CDistanceInfoSource& source, CResourceValue& value, bool& changed) {
    auto& map = static_cast<CDISourceMap&>(source);
    char* bytes = nullptr;
    unsigned size = 0;
    if (value.GetAsTransparent(&bytes, size, CResourceValue::COPY_OWN) != VEXO::RES_OK) {
        return VEXO::ERR_BAD_DATA;
    }
    std::unique_ptr<char[]> copy(bytes);
    const unsigned count = map.ValueCount();
    if (size != count * 4u || count > CDISourceMap::kMaxValues) {
        return VEXO::ERR_BAD_DATA;
    }
    auto* values = count != 0 ? new float[count] : nullptr;
    if (count != 0) {
        std::memcpy(values, copy.get(), size);
    }
    std::int16_t x = 0;
    std::int16_t y = 0;
    std::uint16_t sizes[4] = {};
    map.GetDistance(x, y, sizes[0], sizes[1], sizes[2], sizes[3]);
    map.SetDistance(values, x, y, sizes[0], sizes[1], sizes[2], sizes[3]);
    changed = true;
    return VEXO::RES_OK;
}

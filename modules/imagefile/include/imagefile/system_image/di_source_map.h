#pragma once
// A map source of distance information: a grid of heightNbr x widthNbr distances over the image with its
// position and pixel size, published with the dimension and "mapData" leaves.

#include <cstdint>
#include <memory>

#include <imagefile/system_image/distance_info_source.h>

class CDISourceMap final : public CDistanceInfoSource {
public:
    // The largest number of values a stored map entry can describe: its sizes are 16-bit fields.
    static constexpr unsigned kMaxValues = (0xFFFFu - 12u - 16u) / 4u;

    // Takes ownership of map (new[], heightNbr x widthNbr values, or null).
    CDISourceMap(VEXO::CServerResource* parent, CSystemImageContainer* container, SYSIMG_TYPE_T imageType,
                 unsigned id, std::int16_t x, std::int16_t y, std::uint16_t heightPx, std::uint16_t widthPx,
                 std::uint16_t heightNbr, std::uint16_t widthNbr, float* map, std::uint16_t valid);

    // The map stays the source's.
    float* GetDistance(std::int16_t& x, std::int16_t& y, std::uint16_t& heightPx, std::uint16_t& widthPx,
                       std::uint16_t& heightNbr, std::uint16_t& widthNbr) const;
    // Takes ownership of map (which holds heightNbr x widthNbr values, or is null).
    VEXO::RESULT SetDistance(float* map, std::int16_t x, std::int16_t y, std::uint16_t heightPx,
                             std::uint16_t widthPx, std::uint16_t heightNbr, std::uint16_t widthNbr);
    // Dimension 0 x, 1 y, 2 heightPx, 3 widthPx, 4 heightNbr, 5 widthNbr.
    int GetDimension(unsigned which) const;
    void SetDimension(unsigned which, int value);
    // heightNbr x widthNbr values from the array; values the array does not hold (its grid changed since it
    // was set) read as 0.
    float ValueAt(unsigned index) const { return index < mCount ? mMap[index] : 0.0f; }
    bool HasMap() const { return mMap != nullptr; }
    unsigned ValueCount() const { return static_cast<unsigned>(mHeightNbr) * mWidthNbr; }

    void CopyContent(const CDistanceInfoSource* other) override;
    std::unique_ptr<CDistanceInfoSource> AllocCopy() const override;

private:
    CDISourceMap(const CDISourceMap& other, bool shareNode);
    void TakeCopy(const CDISourceMap& other);

    std::int16_t mX;
    std::int16_t mY;
    std::uint16_t mHeightPx;
    std::uint16_t mWidthPx;
    std::uint16_t mHeightNbr;
    std::uint16_t mWidthNbr;
    std::unique_ptr<float[]> mMap;
    unsigned mCount = 0;  // values the array holds
};

// "x", "y", "heightPx", "widthPx", "heightNbr", "widthNbr" of a map (selector 0-5).
class CResDISourceMapDimension final : public CResDISourceBase {
public:
    CResDISourceMapDimension(const VEXO::CResourcePath& path, unsigned selector, unsigned id,
                             CSystemImageContainer* container, SYSIMG_TYPE_T imageType);

protected:
    bool Serves(const CDistanceInfoSource& source) const override;
    VEXO::RESULT Read(const CDistanceInfoSource& source, VEXO::CResourceValue& value) const override;
    VEXO::RESULT Write(CDistanceInfoSource& source, VEXO::CResourceValue& value, bool& changed) override;

private:
    unsigned mSelector;
};

// The map's values as 4 x heightNbr x widthNbr bytes.
class CResDISourceMapData final : public CResDISourceBase {
public:
    CResDISourceMapData(const VEXO::CResourcePath& path, unsigned id, CSystemImageContainer* container,
                        SYSIMG_TYPE_T imageType);

protected:
    VEXO::RESULT Missing() const override { return VEXO::ERR_BAD_DATA; }
    bool Serves(const CDistanceInfoSource& source) const override;
    VEXO::RESULT Read(const CDistanceInfoSource& source, VEXO::CResourceValue& value) const override;
    VEXO::RESULT Write(CDistanceInfoSource& source, VEXO::CResourceValue& value, bool& changed) override;
};

// CMap statistics over a region: averages, median with low and high fractions, standard deviation. The
// region is clipped to the crop rectangle and to the map itself (the crop rectangle is not checked when set).

#include <imagefile/correction_map/correction_map.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <new>

namespace VEXO {

namespace {

constexpr int kMaxRegionSide = 65535;

bool Oversized(const CVexoRect& region) {
    return region.Width() > kMaxRegionSide || region.Height() > kMaxRegionSide;
}

}  // namespace

RESULT CMap::StatisticsRegion(const CVexoRect& region, CVexoRect& clipped) const {
    clipped = region;
    clipped.ClipTo(mCropRect);
    clipped.ClipTo(mRect);
    return clipped.IsEmpty() || Oversized(clipped) ? ERR_BAD_PARAMETER : RES_OK;
}

RESULT CMap::GetAverage(const CVexoRect& region, unsigned short* average) const {
    CVexoRect area;
    if (StatisticsRegion(region, area) != RES_OK) {
        return ERR_BAD_PARAMETER;
    }
    if (!HasElements(2)) {
        return ERR_OUT_OF_MEMORY;
    }
    if (average == nullptr) {
        return ERR_BAD_POINTER;
    }
    const auto width = static_cast<std::uint64_t>(area.Width());
    const auto height = static_cast<std::uint64_t>(area.Height());
    std::uint64_t rowAverages = 0;
    for (std::int64_t y = area.top; y <= area.bottom; ++y) {
        std::uint64_t sum = 0;
        for (std::int64_t x = area.left; x <= area.right; ++x) {
            sum += Load16(IndexOf(x, y));
        }
        rowAverages += (sum + width / 2) / width;
    }
    *average = static_cast<unsigned short>((rowAverages + height / 2) / height);
    return RES_OK;
}

RESULT CMap::GetAverage(const CVexoRect& region, double* average) const {
    const unsigned size = ElementSize();
    if (!HasElements(size)) {
        return ERR_OUT_OF_MEMORY;
    }
    CVexoRect area;
    if (StatisticsRegion(region, area) != RES_OK) {
        return ERR_BAD_PARAMETER;
    }
    if (average == nullptr) {
        return ERR_BAD_POINTER;
    }
    double sum = 0;
    for (std::int64_t y = area.top; y <= area.bottom; ++y) {
        for (std::int64_t x = area.left; x <= area.right; ++x) {
            const std::uint64_t i = IndexOf(x, y);
            sum += mType == MAP_TYPE_FLOAT ? static_cast<double>(LoadFloat(i)) : Load16(i);
        }
    }
    *average = sum / (static_cast<double>(area.Width()) * area.Height());
    return RES_OK;
}

RESULT CMap::GetMedian(const CVexoRect& region, unsigned short* median, unsigned short* high,
                       unsigned short* low, double /*unused*/, double fraction) const {
    CVexoRect area;
    if (StatisticsRegion(region, area) != RES_OK || !(fraction >= 0.0 && fraction <= 0.99)) {
        return ERR_BAD_DATA;
    }
    if (!HasElements(2)) {
        return ERR_OUT_OF_MEMORY;
    }
    std::unique_ptr<std::uint32_t[]> histogram(new (std::nothrow) std::uint32_t[65536]());
    if (!histogram) {
        return ERR_OUT_OF_MEMORY;
    }
    std::uint64_t count = 0;
    for (std::int64_t y = area.top; y <= area.bottom; ++y) {
        for (std::int64_t x = area.left; x <= area.right; ++x) {
            std::uint32_t& counter = histogram[Load16(IndexOf(x, y))];
            if (counter == 0xFFFFFFFFu) {
                return ERR_BAD_DATA;
            }
            ++counter;
            ++count;
        }
    }
    if (count == 0) {
        return ERR_BAD_DATA;
    }
    if (median != nullptr) {
        const std::uint64_t half = (count + 1) / 2;
        std::uint64_t running = 0;
        unsigned value = 0;
        for (; value < 65536; ++value) {
            running += histogram[value];
            if (running >= half) {
                break;
            }
        }
        unsigned result = value;
        if (count % 2 == 0 && running == half) {
            unsigned next = value + 1;
            while (next < 65536 && histogram[next] == 0) {
                ++next;
            }
            result = next < 65536 ? (value + next) / 2 : value;
        }
        *median = static_cast<unsigned short>(result);
    }
    const std::uint64_t k = static_cast<std::uint64_t>(static_cast<double>(count) * fraction) + 1;
    if (low != nullptr) {
        std::uint64_t running = 0;
        unsigned value = 0;
        for (; value < 65536 && running + histogram[value] < k; ++value) {
            running += histogram[value];
        }
        *low = value < 65536 ? static_cast<unsigned short>(value) : 0;
    }
    if (high != nullptr) {
        std::uint64_t running = 0;
        int value = 65535;
        for (; value >= 0 && running + histogram[value] < k; --value) {
            running += histogram[value];
        }
        *high = value >= 0 ? static_cast<unsigned short>(value) : 0xFFFF;
    }
    return RES_OK;
}

RESULT CMap::GetStdDev(const CVexoRect& region, double* deviation) const {
    if (!HasElements(2)) {
        return ERR_OUT_OF_MEMORY;
    }
    CVexoRect area;
    if (StatisticsRegion(region, area) != RES_OK) {
        return ERR_BAD_PARAMETER;
    }
    if (deviation == nullptr) {
        return ERR_BAD_POINTER;
    }
    double sum = 0;
    double squares = 0;
    for (std::int64_t y = area.top; y <= area.bottom; ++y) {
        for (std::int64_t x = area.left; x <= area.right; ++x) {
            const double v = Load16(IndexOf(x, y));
            sum += v;
            squares += v * v;
        }
    }
    const double n = static_cast<double>(area.Width()) * area.Height();
    const double mean = sum / n;
    const double variance = squares / n - mean * mean;
    *deviation = variance > 0 ? std::sqrt(variance) : 0.0;
    return RES_OK;
}

}  // namespace VEXO

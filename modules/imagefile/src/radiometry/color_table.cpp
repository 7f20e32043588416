#include <imagefile/radiometry/color_table.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>
#include <span>

#include <imagefile/radiometry/histogram.h>
#include <vexo/platform/events.h>
#include <vexo/platform/syslog.h>

namespace VEXO {

namespace {

constexpr std::uint32_t kTopSignal = 65535;
constexpr unsigned kMaxSegments = 65535;  // the header holds the capacity in 16 bits

const char* EntryName(TABLE_ENTRY_T type) {
    static const char* const kNames[] = {"PALETTE_START", "PALETTE_END", "ISOTHERM_START", "ISOTHERM_END"};
    return type <= ISOTHERM_END ? kNames[type] : "UNKNOWN";
}

}  // namespace

CColorTable::CColorTable(TABLE_TYPE_T type, unsigned n, const ADJUST_PAR_T* adjust, const PRES_PAR_T* pres,
                         const YCBCR_T* palette, unsigned numColors, const ISO_DATA_T* isotherms,
                         unsigned numIso, COLOR_SPACE_T colorSpace, void* urgentEvent) {
    Init(type, n, adjust, pres, palette, numColors, isotherms, numIso, colorSpace, urgentEvent);
}

RESULT CColorTable::Init(TABLE_TYPE_T type, unsigned n, const ADJUST_PAR_T* adjust, const PRES_PAR_T* pres,
                         const YCBCR_T* palette, unsigned numColors, const ISO_DATA_T* isotherms,
                         unsigned numIso, COLOR_SPACE_T colorSpace, void* urgentEvent) {
    if (adjust == nullptr || pres == nullptr) {
        return ERR_BAD_POINTER;
    }
    if (type != TABLE_TYPE_LUT && n > kMaxSegments) {
        return ERR_BAD_PARAMETER;
    }
    mTableType = type == TABLE_TYPE_LUT ? TABLE_TYPE_LUT : TABLE_TYPE_SEGMENTS;
    if (mTableType == TABLE_TYPE_LUT) {
        mTableEntries = kSignalValues;
        mShift = std::min(n, kMaxShift);
        // Same size again (a rebuild per parameter change): cleared in place, not reallocated.
        mLut.assign(3 * std::size_t{kSignalValues >> mShift}, 0);
    } else {
        mTableEntries = n;
        mSegTable.assign(5 * std::size_t{n} + 4, 0xFFFF);
    }
    mAdjustPar = *adjust;
    mPresPar = *pres;
    mPalette = palette;
    mNumColors = numColors;
    mColorSpace = colorSpace;
    mIsoData = isotherms;
    mNumIso = isotherms == nullptr ? 0 : numIso;
    mUrgentEvent = urgentEvent;
    if (mPresPar.useHistogram != 0) {
        TrimDistribution();
    }
    return RES_OK;
}

void CColorTable::TrimDistribution() {
    std::uint8_t* distr = mPresPar.colorDistr;
    const int sum = std::accumulate(distr, distr + 32, 0);
    if (sum <= static_cast<int>(std::min(mNumColors, 32u * 255u))) {
        return;
    }
    int excess = sum - static_cast<int>(mNumColors);
    // Spread over the slices first, so that no part of the range loses all its colours at once ...
    for (int pass = 0; pass < 3 && excess > 0; ++pass) {
        const float step = static_cast<float>(excess) / 32.0f;
        float running = 0.0f;
        for (int i = 0; i < 32 && excess > 0; ++i) {
            running += step;
            if (running > 1.0f) {
                const int take = std::min({static_cast<int>(running), static_cast<int>(distr[i]), excess});
                distr[i] = static_cast<std::uint8_t>(distr[i] - take);
                excess -= take;
                running -= static_cast<float>(take);
            }
        }
    }
    // ... then exactly what is left, from the richest slices.
    while (excess > 0) {
        std::uint8_t* richest = std::max_element(distr, distr + 32);
        --*richest;
        --excess;
    }
}

void CColorTable::SetHighLow(unsigned high, unsigned low) {
    mPresPar.level = static_cast<std::int32_t>((std::uint64_t{high} + low) / 2);
    mPresPar.span = static_cast<std::int32_t>(high - low);
}

void CColorTable::SetOverUnderflow(std::uint16_t overflow, std::uint16_t underflow) {
    mAdjustPar.ipixOverflow = overflow;
    mAdjustPar.ipixUnderflow = underflow;
}

void CColorTable::SetPalette(const YCBCR_T* palette, unsigned numColors) {
    mPalette = palette;
    mNumColors = numColors;
}

void CColorTable::SetIsotherms(const ISO_DATA_T* isotherms, unsigned numIso) {
    mIsoData = isotherms;
    mNumIso = isotherms == nullptr ? 0 : numIso;
}

void CColorTable::SetUseHistogram(std::uint16_t use, const std::uint8_t* distr) {
    mPresPar.useHistogram = static_cast<std::int16_t>(use);
    if (distr != nullptr) {
        std::memcpy(mPresPar.colorDistr, distr, sizeof(mPresPar.colorDistr));
    }
}

void CColorTable::SetUseHistogram(std::uint16_t use, const float* weights) {
    mPresPar.useHistogram = static_cast<std::int16_t>(use);
    if (mNumColors == 0 || weights == nullptr) {
        mPresPar.useHistogram = 0;
        return;
    }
    // Every ramp colour is shared out: the palette's six special colours lie in front of the ramp.
    const std::vector<std::uint8_t> distr = internal::DistributeNatural<std::uint8_t, float>(
        std::span<const float>(weights, 32), static_cast<int>(std::min(mNumColors, 32u * 255u)));
    std::copy(distr.begin(), distr.end(), mPresPar.colorDistr);
}

int CColorTable::CheckUrgentEvent() {
    if (mUrgentEvent == nullptr || FWaitForSingleObject(mUrgentEvent, 0) != WAIT_OBJECT_0) {
        return 0;
    }
    FResetEvent(mUrgentEvent);
    return 1;
}

std::size_t CColorTable::GetTableSize() const {
    return mTableType == TABLE_TYPE_LUT ? std::size_t{mTableEntries} : 10 * std::size_t{mTableEntries} + 8;
}

RESULT CColorTable::Clear() {
    mEntries.clear();
    mNextRange = 0;
    return RES_OK;
}

CColorTable::Iter CColorTable::NextActive(Iter from) {
    while (from != mEntries.end() && !from->active) {
        ++from;
    }
    return from;
}

RESULT CColorTable::AddColorTableEntry(TABLE_ENTRY_T type, unsigned levelIn, unsigned levelOut,
                                       unsigned idx) {
    // At one level a band's end comes before palette entries and before the start of a band drawn above
    // it; every other entry goes after the entries of its level.
    const auto goesBefore = [type, levelIn, idx](const Entry& x) {
        if (type != ISOTHERM_END) {
            return x.levelIn > levelIn;
        }
        const bool paletteEntry = x.entryType == PALETTE_START || x.entryType == PALETTE_END;
        return (x.levelIn > levelIn &&
                (x.entryType == ISOTHERM_END || (x.entryType == ISOTHERM_START && x.idx <= idx))) ||
               (x.levelIn >= levelIn && (paletteEntry || (x.entryType == ISOTHERM_START && x.idx > idx)));
    };
    const Iter at = std::find_if(mEntries.begin(), mEntries.end(),
                                 [&goesBefore](const Entry& x) { return x.active && goesBefore(x); });
    mEntries.insert(at, Entry{type, levelIn, levelOut, idx, true});
    return RES_OK;
}

void CColorTable::AddRange(std::uint32_t from, std::uint32_t to, std::uint32_t colorFrom,
                           std::uint32_t colorTo) {
    const std::uint32_t range = mNextRange++;
    AddColorTableEntry(PALETTE_START, from, colorFrom, range);
    AddColorTableEntry(PALETTE_END, std::max(from, to), colorTo, range);
}

RESULT CColorTable::BuildList(std::uint32_t& start, std::uint32_t& high) {
    // A span of 0 (or a broken negative one) is taken as 1: it divides below.
    const std::int64_t sp = std::max<std::int32_t>(mPresPar.span, 1);
    const std::int64_t level = mPresPar.level;
    const std::int64_t uf = mAdjustPar.ipixUnderflow;
    const std::int64_t of = std::max(mAdjustPar.ipixOverflow, mAdjustPar.ipixUnderflow);
    const std::int64_t low = level - sp / 2;
    std::int64_t top = level + sp / 2;
    std::int64_t begin = low;
    int first = 0;
    if (low < uf) {
        begin = uf;
        first = static_cast<int>(static_cast<float>(uf - low) / static_cast<float>(sp) * 32.0f);
    }
    int last = 31;
    const auto lastSlice = [sp, &top](std::int64_t limit) {
        return static_cast<int>(
            (1.0 - static_cast<double>(static_cast<float>(top - limit) / static_cast<float>(sp))) * 32.0);
    };
    if (of < top) {
        last = lastSlice(of);
        top = of;
    } else if (top >= kTopSignal) {
        last = std::min(lastSlice(kTopSignal), 31);
        top = kTopSignal;
    }

    Clear();
    if (uf != 0) {
        AddRange(0, static_cast<std::uint32_t>(uf), COLOR_UNDERFLOW, COLOR_UNDERFLOW);
    }
    if (CheckUrgentEvent() != 0) {
        return ERR_INTERRUPTED;
    }
    if (begin < top) {
        if (uf < begin) {
            AddRange(static_cast<std::uint32_t>(uf), static_cast<std::uint32_t>(begin), COLOR_BELOW_SPAN,
                     COLOR_BELOW_SPAN);
        }
        if (mPresPar.useHistogram != 0) {
            const std::uint8_t* distr = mPresPar.colorDistr;
            std::uint32_t color = kSpecialColors + std::accumulate(distr, distr + std::min(first, 32), 0u);
            for (int k = first; k <= last; ++k) {
                const std::int64_t from = std::max(low + sp * k / 32, begin);
                const std::int64_t to = std::min(low + sp * (k + 1) / 32, top);
                const std::uint32_t d = distr[k];
                AddRange(static_cast<std::uint32_t>(from), static_cast<std::uint32_t>(std::max(from, to)),
                         color, color + std::max<std::uint32_t>(d, 1) - 1);
                color += d;
            }
        } else {
            // The whole ramp: its last colour is 6 + numColors - 1.
            AddRange(static_cast<std::uint32_t>(begin), static_cast<std::uint32_t>(top), kSpecialColors,
                     kSpecialColors + std::max(mNumColors, 1u) - 1);
        }
        if (top < of) {
            AddRange(static_cast<std::uint32_t>(top), static_cast<std::uint32_t>(of), COLOR_ABOVE_SPAN,
                     COLOR_ABOVE_SPAN);
        }
    } else {
        const std::uint32_t color = low < uf ? COLOR_ABOVE_SPAN : COLOR_BELOW_SPAN;
        AddRange(static_cast<std::uint32_t>(uf), static_cast<std::uint32_t>(of), color, color);
    }
    // With no overflow limit the range holds only 65535, the saturated signal: it still reads as overflow.
    AddRange(static_cast<std::uint32_t>(of), kTopSignal, COLOR_OVERFLOW, COLOR_OVERFLOW);

    if (CheckUrgentEvent() != 0) {
        return ERR_INTERRUPTED;
    }
    for (unsigned i = 0; i < mNumIso; ++i) {
        const ISO_DATA_T& band = mIsoData[i];
        if (band.active != 0) {
            const std::uint32_t a = std::min(std::min(band.lowLimit, band.highLimit), kTopSignal);
            const std::uint32_t b = std::min(std::max(band.lowLimit, band.highLimit), kTopSignal);
            AddColorTableEntry(ISOTHERM_START, a, 0, i);
            AddColorTableEntry(ISOTHERM_END, b, 0, i);
        }
    }
    if (CheckUrgentEvent() != 0) {
        return ERR_INTERRUPTED;
    }
    start = static_cast<std::uint32_t>(std::max<std::int64_t>(begin, 0));
    high = static_cast<std::uint32_t>(std::max<std::int64_t>(top, 0));
    return RES_OK;
}

RESULT CColorTable::Create(CREATE_TYPE_T type, bool flag) {
    std::uint32_t start = 0;
    std::uint32_t high = 0;
    if (type == CREATE_FROM_PARAMETERS) {
        const RESULT built = BuildList(start, high);
        if (built != RES_OK) {
            return built;
        }
    }
    RESULT result = FixupTransparentIsotherms();
    if (result != RES_OK) {
        return result;
    }
    if (CheckUrgentEvent() != 0) {
        return ERR_INTERRUPTED;
    }
    result = FixupHiddenTableEntries();
    if (result != RES_OK) {
        return result;
    }
    if (CheckUrgentEvent() != 0) {
        return ERR_INTERRUPTED;
    }
    return ConvertTableListToArray(flag, start, high);
}

RESULT CColorTable::DumpColorTableEntries(const char* prefix) const {
    for (const Entry& e : mEntries) {
        if (e.active) {
            SysLogExt::PrintF(4, "%s item type %s levelIn %u levelOut %u idx %u",
                              prefix == nullptr ? "" : prefix, EntryName(e.entryType), e.levelIn, e.levelOut,
                              e.idx);
        }
    }
    return RES_OK;
}

}  // namespace VEXO

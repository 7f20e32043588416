// Conversion of the entry list into the look-up table or the segment table.

#include <imagefile/radiometry/color_table.h>

#include "color_table_interp.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace VEXO {

namespace {

constexpr std::uint32_t kTopSignal = 65535;
constexpr std::uint8_t kNeutralChroma = 0x80;

// One look-up entry's bytes for a studio-range colour in the table's output colour space.
std::array<std::uint8_t, 3> LutBytes(const YCBCR_T& color, COLOR_SPACE_T space) {
    std::array<std::uint8_t, 3> bytes{};
    if (space == COLOR_SPACE_YCBCR601) {
        std::memcpy(bytes.data(), &color, 3);
    } else if (space == COLOR_SPACE_YCBCR_JFIF) {
        YCBCR_T full{};
        ConvertYCBCRtoYCBCR(&color, &full, COLOR_SPACE_YCBCR601, COLOR_SPACE_YCBCR_JFIF);
        std::memcpy(bytes.data(), &full, 3);
    } else {
        RGB_T rgb{};
        ConvertYCBCRtoRGB(&color, &rgb, COLOR_SPACE_YCBCR601);
        std::memcpy(bytes.data(), &rgb, 3);
    }
    return bytes;
}

bool SameColor(const YCBCR_T& a, const YCBCR_T& b) {
    return a.Y == b.Y && a.Cb == b.Cb && a.Cr == b.Cr;
}

}  // namespace

}  // namespace VEXO

void CheckLoHi(FVD_Color_Func_Entry* segment, unsigned lowLimit, unsigned highLimit) {
    if (segment == nullptr || (lowLimit == 0 && highLimit == 0)) {
        return;
    }
    const unsigned low = segment->levelLow;
    const unsigned high = segment->levelHigh;
    if (lowLimit == low || (low < lowLimit && lowLimit < high)) {
        segment->colorLow |= kSegmentHoldsLow;
    }
    if (highLimit == high || (low < highLimit && highLimit < high)) {
        segment->colorLow |= kSegmentHoldsHigh;
    }
}

namespace VEXO {

unsigned CColorTable::PaletteIndex(std::int64_t index) const {
    return static_cast<unsigned>(
        std::clamp<std::int64_t>(index, 0, std::int64_t{mNumColors} + kSpecialColors - 1));
}

RESULT CColorTable::WriteYCbCr601ToLUT(unsigned level, std::uint8_t y, std::uint8_t cb, std::uint8_t cr) {
    const std::size_t at = 3 * std::size_t{level >> mShift};
    if (at + 3 > mLut.size()) {
        return ERR_OUT_OF_RANGE;
    }
    const std::array<std::uint8_t, 3> bytes = LutBytes(YCBCR_T{y, cb, cr}, mColorSpace);
    std::memcpy(mLut.data() + at, bytes.data(), bytes.size());
    return RES_OK;
}

template <typename ColorOf>
void CColorTable::FillLut(std::uint32_t a, std::uint32_t b, ColorOf colorOf) {
    // The end is exclusive, except that a range reaching the top of the signal also holds 65535.
    const std::uint64_t end = b >= kTopSignal ? std::uint64_t{kTopSignal} + 1 : b;
    const std::uint64_t step = std::uint64_t{1} << mShift;
    // Neighbouring levels mostly share their colour: it is converted once per run, not once per entry.
    YCBCR_T previous{};
    std::array<std::uint8_t, 3> bytes{};
    bool converted = false;
    for (std::uint64_t v = a; v < end; v += step) {
        const std::size_t at = 3 * static_cast<std::size_t>(v >> mShift);
        if (at + 3 > mLut.size()) {
            return;
        }
        const YCBCR_T c = colorOf(static_cast<std::uint32_t>(v));
        if (!converted || !SameColor(c, previous)) {
            bytes = LutBytes(c, mColorSpace);
            previous = c;
            converted = true;
        }
        std::memcpy(mLut.data() + at, bytes.data(), bytes.size());
    }
}

void CColorTable::ResetSegTable(bool flag) {
    std::fill(mSegTable.begin(), mSegTable.end(), std::uint16_t{0xFFFF});
    if (mSegTable.size() >= 4) {
        mSegTable[0] = 256;
        mSegTable[1] = static_cast<std::uint16_t>(mTableEntries);
        mSegTable[2] = 0;
        mSegTable[3] = flag ? 1 : 0;
    }
    mSegCount = 0;
}

RESULT CColorTable::WriteSegment(const FVD_Color_Func_Entry& segment, unsigned lowLimit, unsigned highLimit) {
    if (mSegCount >= mTableEntries) {
        return ERR_OUT_OF_RANGE;
    }
    FVD_Color_Func_Entry marked = segment;
    CheckLoHi(&marked, lowLimit, highLimit);
    std::memcpy(reinterpret_cast<char*>(mSegTable.data()) + 8 + 10 * std::size_t{mSegCount}, &marked,
                sizeof(marked));
    ++mSegCount;
    return RES_OK;
}

RESULT CColorTable::WritePaletteInterval(std::uint32_t a, std::uint32_t b, std::uint32_t c0, std::uint32_t c1,
                                         std::uint8_t chroma, unsigned lowLimit, unsigned highLimit) {
    if (mTableType != TABLE_TYPE_LUT) {
        return WriteSegment({static_cast<std::uint16_t>(a), static_cast<std::uint16_t>(b),
                             static_cast<std::uint16_t>(c0), static_cast<std::uint16_t>(c1), chroma, chroma},
                            lowLimit, highLimit);
    }
    // Every colour of the range gets an equal share of it, the last one included.
    const std::int64_t steps = std::int64_t{c1} - c0 + (c1 >= c0 ? 1 : -1);
    const double slope = b == a ? 0.0 : static_cast<double>(steps) / (static_cast<double>(b) - a);
    const std::int64_t lowest = std::min(c0, c1);
    const std::int64_t highest = std::max(c0, c1);
    FillLut(a, b, [&](std::uint32_t v) {
        const std::int64_t index = c0 + static_cast<std::int64_t>((static_cast<double>(v) - a) * slope);
        return PaletteColor(std::clamp(index, lowest, highest));
    });
    return RES_OK;
}

RESULT CColorTable::WriteBandInterval(std::uint32_t a, std::uint32_t b, std::uint8_t y0, std::uint8_t y1,
                                      const ISO_DATA_T& band, bool startPlusProduct, unsigned lowLimit,
                                      unsigned highLimit) {
    if (mTableType != TABLE_TYPE_LUT) {
        return WriteSegment(
            {static_cast<std::uint16_t>(a), static_cast<std::uint16_t>(b),
             static_cast<std::uint16_t>(y0 | kSegmentDirectColor), y1, band.colorCr, band.colorCb},
            lowLimit, highLimit);
    }
    const double slope = b == a ? 0.0 : (static_cast<double>(y1) - y0) / (static_cast<double>(b) - a);
    FillLut(a, b, [&](std::uint32_t v) {
        const double rise = (static_cast<double>(v) - a) * slope;
        const int y = startPlusProduct ? y0 + static_cast<int>(rise) : static_cast<int>(y0 + rise);
        return YCBCR_T{static_cast<std::uint8_t>(std::clamp(y, 0, 255)), band.colorCb, band.colorCr};
    });
    return RES_OK;
}

CColorTable::Iter CColorTable::FindEnd(Iter start, TABLE_ENTRY_T endType) {
    for (Iter it = std::next(start); it != mEntries.end(); ++it) {
        if (it->active && it->entryType == endType && it->idx == start->idx) {
            return it;
        }
    }
    return mEntries.end();
}

RESULT CColorTable::ConvertTableListToArray(bool flag, unsigned lowLimit, unsigned highLimit) {
    if (mTableType != TABLE_TYPE_LUT) {
        ResetSegTable(flag);
    }
    if (mEntries.empty()) {
        return RES_OK;
    }
    if (mTableType == TABLE_TYPE_LUT && (mPalette == nullptr || mLut.empty())) {
        return ERR_BAD_POINTER;
    }
    Open range;  // the open palette range
    Open iso;    // the open isotherm band
    bool linkedAbove = true;
    const auto paletteY = [this](std::uint32_t index) { return PaletteColor(index).Y; };
    for (Iter e = NextActive(mEntries.begin()); e != mEntries.end(); e = NextActive(std::next(e))) {
        RESULT result = RES_OK;
        switch (e->entryType) {
            case PALETTE_START:
                if (range.open || NextActive(std::next(e)) == mEntries.end()) {
                    return ERR_BAD_DATA;
                }
                range = Open{true, e, e->levelIn, e->levelOut, e->idx};
                break;
            case ISOTHERM_START: {
                if (iso.open || NextActive(std::next(e)) == mEntries.end() || Band(e->idx) == nullptr) {
                    return ERR_BAD_DATA;
                }
                if (range.open && range.level < e->levelIn) {
                    const Iter end = FindEnd(range.entry, PALETTE_END);
                    if (end == mEntries.end()) {
                        return ERR_BAD_DATA;
                    }
                    const std::uint32_t cut = color_table::ColorAt(e->levelIn, range.level, range.color,
                                                                   end->levelIn, end->levelOut);
                    result = WritePaletteInterval(range.level, e->levelIn, range.color, cut, 0, lowLimit,
                                                  highLimit);
                    range.level = e->levelIn;
                    range.color = cut;
                }
                iso = Open{true, e, e->levelIn, e->levelOut, e->idx};
                break;
            }
            case PALETTE_END: {
                if (!range.open) {
                    return ERR_BAD_DATA;
                }
                const ISO_DATA_T* band = iso.open ? Band(iso.idx) : nullptr;
                if (band == nullptr) {
                    result = WritePaletteInterval(range.level, e->levelIn, range.color, e->levelOut,
                                                  kNeutralChroma, lowLimit, highLimit);
                } else if (band->attr == ISO_ATTR_UNCHANGED) {
                    result = WriteBandInterval(range.level, e->levelIn, paletteY(range.color),
                                               paletteY(e->levelOut), *band, true, lowLimit, highLimit);
                }
                range.open = false;
                break;
            }
            case ISOTHERM_END: {
                if (!iso.open || iso.idx != e->idx) {
                    return ERR_BAD_DATA;
                }
                const ISO_DATA_T& band = *Band(iso.idx);
                if (range.open) {
                    const Iter end = FindEnd(range.entry, PALETTE_END);
                    if (end == mEntries.end()) {
                        return ERR_BAD_DATA;
                    }
                    const std::uint32_t cut = color_table::ColorAt(e->levelIn, range.level, range.color,
                                                                   end->levelIn, end->levelOut);
                    if (band.attr == ISO_ATTR_SOLID) {
                        result = WriteBandInterval(iso.level, e->levelIn, band.colorY, band.colorY, band,
                                                   false, lowLimit, highLimit);
                    } else if (band.attr == ISO_ATTR_UNCHANGED) {
                        result = WriteBandInterval(range.level, e->levelIn, paletteY(range.color),
                                                   paletteY(cut), band, true, lowLimit, highLimit);
                    }
                    range.level = e->levelIn;
                    range.color = cut;
                    const Iter afterEnd = NextActive(std::next(end));
                    if (end->levelIn == e->levelIn && afterEnd != mEntries.end() &&
                        afterEnd->levelIn == e->levelIn) {
                        range.entry->active = false;
                        end->active = false;
                        range.open = false;
                    }
                }
                if (result == RES_OK && band.attr == ISO_ATTR_TRANSPARENT) {
                    result = WriteBandInterval(iso.level, e->levelIn, static_cast<std::uint8_t>(iso.color),
                                               static_cast<std::uint8_t>(e->levelOut), band, false, lowLimit,
                                               highLimit);
                } else if (result == RES_OK && band.attr == ISO_ATTR_LINKED) {
                    std::uint8_t target = linkedAbove ? 16 : 235;
                    for (Iter next = NextActive(std::next(e)); next != mEntries.end();
                         next = NextActive(std::next(next))) {
                        const ISO_DATA_T* other = Band(next->idx);
                        if (next->entryType == ISOTHERM_START && other != nullptr &&
                            other->attr == ISO_ATTR_LINKED) {
                            target = other->colorY;
                            linkedAbove = band.colorY > other->colorY;
                            break;
                        }
                    }
                    result = WriteBandInterval(iso.level, e->levelIn, band.colorY, target, band, false,
                                               lowLimit, highLimit);
                }
                iso.open = false;
                break;
            }
            default:
                return ERR_UNSUPPORTED;
        }
        if (result != RES_OK) {
            return result;
        }
    }
    return RES_OK;
}

}  // namespace VEXO

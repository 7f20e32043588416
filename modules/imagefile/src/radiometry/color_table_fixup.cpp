// The list steps between building and conversion: transparent bands get their brightness ramp, overlapping
// bands are cut so that the band of higher index shows.

#include <imagefile/radiometry/color_table.h>

#include "color_table_interp.h"

#include <algorithm>

namespace VEXO {

namespace {

constexpr std::uint32_t kDark = 16;
constexpr std::uint32_t kBright = 127;
// Each insertion restarts the scan; a list that keeps growing is broken.
constexpr int kMaxRestarts = 4096;

}  // namespace

RESULT CColorTable::FixupTransparentIsotherms() {
    const std::int64_t level = mPresPar.level;
    const std::int64_t halfSpan = std::max<std::int32_t>(mPresPar.span, 1) / 2;
    const std::uint32_t lo = static_cast<std::uint32_t>(std::clamp<std::int64_t>(level - halfSpan, 0, 65535));
    const std::uint32_t hi = static_cast<std::uint32_t>(std::clamp<std::int64_t>(level + halfSpan, 0, 65535));
    for (int restarts = 0; restarts < kMaxRestarts; ++restarts) {
        bool inserted = false;
        for (Iter start = NextActive(mEntries.begin()); start != mEntries.end() && !inserted;
             start = NextActive(std::next(start))) {
            const ISO_DATA_T* band = Band(start->idx);
            if (start->entryType != ISOTHERM_START || band == nullptr || band->attr != ISO_ATTR_TRANSPARENT) {
                continue;
            }
            const Iter end = FindEnd(start, ISOTHERM_END);
            if (end == mEntries.end()) {
                return ERR_BAD_DATA;
            }
            const std::uint32_t s = start->levelIn;
            const std::uint32_t e = end->levelIn;
            const std::uint32_t idx = start->idx;
            const auto split = [this, idx](std::uint32_t at, std::uint32_t color) {
                AddColorTableEntry(ISOTHERM_END, at, color, idx);
                AddColorTableEntry(ISOTHERM_START, at, color, idx);
            };
            const auto colors = [&start, &end](std::uint32_t first, std::uint32_t second) {
                start->levelOut = first;
                end->levelOut = second;
            };
            if (s < lo) {
                if (e > hi) {
                    colors(kDark, kBright);
                    split(lo, kDark);
                    if (hi != lo) {
                        split(hi, kBright);
                    }
                    inserted = true;
                } else if (e > lo) {
                    colors(kDark, kBright);
                    split(lo, kDark);
                    inserted = true;
                } else if (e < lo) {
                    colors(kDark, kDark);
                }
            } else if (s < hi) {
                colors(kDark, kBright);
                if (e > hi) {
                    split(hi, kBright);
                    inserted = true;
                }
            } else if (e <= hi) {
                colors(kDark, kBright);
            } else if (s > hi) {
                colors(kBright, kBright);
            }
        }
        if (!inserted) {
            return RES_OK;
        }
    }
    return ERR_BAD_DATA;
}

RESULT CColorTable::FixupHiddenTableEntries() {
    bool pending = false;
    Iter p;
    Iter pe;
    for (Iter e = NextActive(mEntries.begin()); e != mEntries.end(); e = NextActive(std::next(e))) {
        if (e->entryType == ISOTHERM_END) {
            if (pending && e == pe) {
                pending = false;
            } else {
                e->active = false;
            }
            continue;
        }
        if (e->entryType != ISOTHERM_START) {
            continue;
        }
        const Iter b = e;
        const Iter be = FindEnd(b, ISOTHERM_END);
        if (be == mEntries.end()) {
            return ERR_BAD_DATA;
        }
        const Iter afterEnd = NextActive(std::next(be));
        if (afterEnd != mEntries.end() && afterEnd->entryType == ISOTHERM_START &&
            afterEnd->levelIn == b->levelIn) {
            b->active = false;
            continue;
        }
        if (!pending) {
            pending = true;
            p = b;
            pe = be;
            continue;
        }
        if (b->idx > p->idx) {
            // b lies on top: p resumes after it and is cut where b starts.
            if (pe->levelIn > be->levelIn) {
                const std::uint32_t resume =
                    color_table::ColorAt(be->levelIn + 1, p->levelIn, p->levelOut, pe->levelIn, pe->levelOut);
                AddColorTableEntry(ISOTHERM_START, be->levelIn, resume, p->idx);
            }
            if (p->levelIn < b->levelIn) {
                const std::uint32_t cut =
                    color_table::ColorAt(b->levelIn, p->levelIn, p->levelOut, pe->levelIn, pe->levelOut);
                AddColorTableEntry(ISOTHERM_END, b->levelIn, cut, p->idx);
                if (pe->levelIn == be->levelIn) {
                    pe->active = false;
                }
            } else {
                p->active = false;
            }
            p = b;
            pe = be;
        } else if (b->idx < p->idx) {
            // p stays on top: b shows only past p's end.
            if (be->levelIn > pe->levelIn) {
                const std::uint32_t resume =
                    color_table::ColorAt(pe->levelIn, b->levelIn, b->levelOut, be->levelIn, be->levelOut);
                AddColorTableEntry(ISOTHERM_START, pe->levelIn, resume, b->idx);
            }
            b->active = false;
        } else {
            return ERR_BAD_DATA;
        }
    }
    return RES_OK;
}

}  // namespace VEXO

#include <imagefile/radiometry/color_table.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numeric>
#include <vector>

#include <vexo/platform/events.h>

namespace {

using VEXO::CColorTable;

constexpr unsigned kRamp = 10;

// Special colours with Y 1 ... 6 and a ramp with Y 100, 101 ...; Cb and Cr tell slots apart too.
std::vector<YCBCR_T> Palette(unsigned ramp = kRamp) {
    std::vector<YCBCR_T> colors;
    for (unsigned i = 0; i < CColorTable::kSpecialColors; ++i) {
        colors.push_back({static_cast<std::uint8_t>(i + 1), 128, 128});
    }
    for (unsigned i = 0; i < ramp; ++i) {
        colors.push_back({static_cast<std::uint8_t>(100 + i), 90, 170});
    }
    return colors;
}

struct Scene {
    ADJUST_PAR_T adjust{};
    PRES_PAR_T pres{};
    std::vector<YCBCR_T> palette = Palette();
    std::vector<ISO_DATA_T> isotherms;

    Scene(std::int32_t level, std::int32_t span, std::uint16_t underflow = 0,
          std::uint16_t overflow = 65535) {
        adjust.ipixUnderflow = underflow;
        adjust.ipixOverflow = overflow;
        pres.level = level;
        pres.span = span;
    }
    VEXO::RESULT Init(CColorTable& table, TABLE_TYPE_T type = TABLE_TYPE_LUT, unsigned n = 0,
                      COLOR_SPACE_T space = COLOR_SPACE_YCBCR601, void* urgent = nullptr) {
        return table.Init(type, n, &adjust, &pres, palette.data(), kRamp, isotherms.data(),
                          static_cast<unsigned>(isotherms.size()), space, urgent);
    }
};

std::uint8_t YAt(const CColorTable& table, unsigned signal) {
    return table.GetLut()[3 * (signal >> table.GetShift())];
}

struct Range {
    std::uint32_t from, to, colorFrom, colorTo;
};

// The palette ranges of the list, in order.
std::vector<Range> Ranges(const CColorTable& table) {
    std::vector<Range> ranges;
    const CColorTable::Entry* start = nullptr;
    for (const CColorTable::Entry& e : table.GetEntries()) {
        if (e.active && e.entryType == PALETTE_START) {
            start = &e;
        } else if (e.active && e.entryType == PALETTE_END && start != nullptr) {
            ranges.push_back({start->levelIn, e.levelIn, start->levelOut, e.levelOut});
        }
    }
    return ranges;
}

TEST(ColorTable, SpanUsesTheWholeRampAndTheTopSignalIsOverflow) {
    Scene setup(2000, 1000);
    CColorTable table;
    ASSERT_EQ(setup.Init(table), VEXO::RES_OK);
    ASSERT_EQ(table.Create(CREATE_FROM_PARAMETERS, false), VEXO::RES_OK);
    const std::vector<Range> ranges = Ranges(table);
    ASSERT_EQ(ranges.size(), 4u);
    EXPECT_EQ(ranges[0].from, 0u);  // below span
    EXPECT_EQ(ranges[0].colorFrom, 1u);
    EXPECT_EQ(ranges[1].from, 1500u);
    EXPECT_EQ(ranges[1].colorTo, 6u + kRamp - 1);
    EXPECT_EQ(ranges[2].to, 65535u);  // above span
    EXPECT_EQ(ranges[2].colorFrom, 2u);
    EXPECT_EQ(ranges[3].from, 65535u);  // the saturated signal
    EXPECT_EQ(ranges[3].colorFrom, 3u);

    EXPECT_EQ(YAt(table, 0), 2);
    EXPECT_EQ(YAt(table, 1499), 2);
    EXPECT_EQ(YAt(table, 1500), 100);
    EXPECT_EQ(YAt(table, 2499), 100 + kRamp - 1);  // the hottest ramp colour is shown
    EXPECT_EQ(YAt(table, 2500), 3);
    EXPECT_EQ(YAt(table, 65534), 3);
    EXPECT_EQ(YAt(table, 65535), 4);  // overflow, never left at 0
}

TEST(ColorTable, UnderflowAndOverflowLimitsTakeTheirColours) {
    Scene setup(2000, 1000, 1000, 60000);
    CColorTable table;
    ASSERT_EQ(setup.Init(table), VEXO::RES_OK);
    ASSERT_EQ(table.Create(CREATE_FROM_PARAMETERS, false), VEXO::RES_OK);
    EXPECT_EQ(YAt(table, 999), 1);
    EXPECT_EQ(YAt(table, 1000), 2);
    EXPECT_EQ(YAt(table, 59999), 3);
    EXPECT_EQ(YAt(table, 60000), 4);
    EXPECT_EQ(YAt(table, 65535), 4);

    // The span lies wholly above the overflow limit: everything visible is one range below it.
    Scene above(62000, 1000, 1000, 60000);
    ASSERT_EQ(above.Init(table), VEXO::RES_OK);
    ASSERT_EQ(table.Create(CREATE_FROM_PARAMETERS, false), VEXO::RES_OK);
    const std::vector<Range> ranges = Ranges(table);
    ASSERT_GE(ranges.size(), 2u);
    EXPECT_EQ(ranges[1].from, 1000u);
    EXPECT_EQ(ranges[1].to, 60000u);
    EXPECT_EQ(ranges[1].colorFrom, 1u);
}

TEST(ColorTable, ZeroSpanAndOversizedShiftBuildATable) {
    Scene setup(3000, 0);
    CColorTable table;
    ASSERT_EQ(setup.Init(table, TABLE_TYPE_LUT, 40), VEXO::RES_OK);
    EXPECT_EQ(table.GetShift(), CColorTable::kMaxShift);
    ASSERT_EQ(table.Create(CREATE_FROM_PARAMETERS, false), VEXO::RES_OK);
    ASSERT_EQ(setup.Init(table, TABLE_TYPE_LUT, 0), VEXO::RES_OK);
    ASSERT_EQ(table.Create(CREATE_FROM_PARAMETERS, false), VEXO::RES_OK);
    // Nothing of a one-value span is visible: one range in the below-span colour, overflow at the top.
    EXPECT_EQ(YAt(table, 2999), 2);
    EXPECT_EQ(YAt(table, 3001), 2);
    EXPECT_EQ(YAt(table, 65535), 4);
    EXPECT_EQ(table.WriteYCbCr601ToLUT(70000, 1, 2, 3), VEXO::ERR_OUT_OF_RANGE);
}

TEST(ColorTable, HandBuiltListsStayInsideTheTableAndThePalette) {
    Scene setup(2000, 1000);
    CColorTable table;
    ASSERT_EQ(setup.Init(table), VEXO::RES_OK);
    table.AddColorTableEntry(PALETTE_START, 60000, 0, 0);
    table.AddColorTableEntry(PALETTE_END, 200000, 5000, 0);  // past the signal and the palette
    ASSERT_EQ(table.Create(CREATE_FROM_LIST, false), VEXO::RES_OK);
    EXPECT_EQ(YAt(table, 60000), 1);
    EXPECT_EQ(YAt(table, 65535), 100 + kRamp - 1);  // clamped to the last palette colour

    // An isotherm entry naming a band the table does not have.
    table.Clear();
    table.AddColorTableEntry(ISOTHERM_START, 10, 0, 7);
    table.AddColorTableEntry(ISOTHERM_END, 20, 0, 7);
    EXPECT_EQ(table.Create(CREATE_FROM_LIST, false), VEXO::ERR_BAD_DATA);
}

TEST(ColorTable, HistogramSlicesSpendTheirColours) {
    Scene setup(3200, 3200);  // slices of 100 from 1600
    setup.pres.useHistogram = 1;
    std::fill(std::begin(setup.pres.colorDistr), std::end(setup.pres.colorDistr), std::uint8_t{0});
    setup.pres.colorDistr[0] = 4;
    setup.pres.colorDistr[2] = 6;
    CColorTable table;
    ASSERT_EQ(setup.Init(table), VEXO::RES_OK);
    ASSERT_EQ(table.Create(CREATE_FROM_PARAMETERS, false), VEXO::RES_OK);
    const std::vector<Range> ranges = Ranges(table);
    ASSERT_GE(ranges.size(), 4u);
    EXPECT_EQ(ranges[1].colorFrom, 6u);  // slice 0: 4 colours
    EXPECT_EQ(ranges[1].colorTo, 9u);
    EXPECT_EQ(ranges[2].colorFrom, 10u);  // slice 1 has none and still takes one
    EXPECT_EQ(ranges[2].colorTo, 10u);
    EXPECT_EQ(ranges[3].colorFrom, 10u);
    EXPECT_EQ(ranges[3].colorTo, 15u);
    EXPECT_EQ(YAt(table, 1600), 100);
    EXPECT_EQ(YAt(table, 1699), 103);
}

TEST(ColorTable, TrimmingRemovesExactlyTheExcess) {
    struct Case {
        std::vector<std::uint8_t> distr;
        unsigned colors;
    };
    const std::vector<Case> cases = {
        {std::vector<std::uint8_t>(32, 10), 224},  // spread evenly
        {{250}, 100},                              // all in one slice: the spreading passes fall short
        {std::vector<std::uint8_t>(32, 7), 200},   // a small excess
        {std::vector<std::uint8_t>(32, 255), 0},   // nothing left
    };
    for (const Case& c : cases) {
        Scene setup(2000, 1000);
        setup.pres.useHistogram = 1;
        std::fill(std::begin(setup.pres.colorDistr), std::end(setup.pres.colorDistr), std::uint8_t{0});
        std::copy(c.distr.begin(), c.distr.end(), setup.pres.colorDistr);
        CColorTable table;
        ASSERT_EQ(table.Init(TABLE_TYPE_LUT, 0, &setup.adjust, &setup.pres, setup.palette.data(), c.colors,
                             nullptr, 0, COLOR_SPACE_YCBCR601, nullptr),
                  VEXO::RES_OK);
        const std::uint8_t* trimmed = table.GetPresPar().colorDistr;
        EXPECT_EQ(std::accumulate(trimmed, trimmed + 32, 0u), c.colors) << c.colors;
    }
}

TEST(ColorTable, WeightsShareTheWholeRamp) {
    Scene setup(2000, 1000);
    CColorTable table;
    ASSERT_EQ(setup.Init(table), VEXO::RES_OK);
    std::vector<float> weights(32, 1.0f);
    weights[3] = std::nanf("");
    table.SetUseHistogram(1, weights.data());
    const std::uint8_t* distr = table.GetPresPar().colorDistr;
    EXPECT_EQ(table.GetPresPar().useHistogram, 1);
    EXPECT_EQ(std::accumulate(distr, distr + 32, 0u), kRamp);
    EXPECT_EQ(distr[3], 0);
}

// Two bands of 4 ramp colours' brightness: band 0 solid Y 50 over [1000, 3000], band 1 solid Y 60 over
// [2000, 2500]; the span covers [1000, 3000).
TEST(ColorTable, TheBandOfHigherIndexIsDrawnOverTheOther) {
    Scene setup(2000, 2000);
    setup.isotherms = {{1000, 3000, 0, ISO_ATTR_SOLID, 50, 11, 12, 1},
                       {2000, 2500, 0, ISO_ATTR_SOLID, 60, 21, 22, 1}};
    CColorTable table;
    ASSERT_EQ(setup.Init(table), VEXO::RES_OK);
    ASSERT_EQ(table.Create(CREATE_FROM_PARAMETERS, false), VEXO::RES_OK);
    EXPECT_EQ(YAt(table, 999), 2);
    EXPECT_EQ(YAt(table, 1000), 50);
    EXPECT_EQ(YAt(table, 1999), 50);
    EXPECT_EQ(YAt(table, 2000), 60);
    EXPECT_EQ(table.GetLut()[3 * 2000 + 1], 21);  // the upper band's chroma
    EXPECT_EQ(YAt(table, 2499), 60);
    EXPECT_EQ(YAt(table, 2500), 50);  // the lower band resumes
    EXPECT_EQ(YAt(table, 2999), 50);
    EXPECT_EQ(YAt(table, 3000), 3);
}

TEST(ColorTable, TransparentBandFollowsBrightnessInsideTheSpan) {
    Scene setup(2000, 1000);  // span [1500, 2500]
    setup.isotherms = {{2000, 4000, 0, ISO_ATTR_TRANSPARENT, 200, 30, 220, 1}};
    CColorTable table;
    ASSERT_EQ(setup.Init(table), VEXO::RES_OK);
    ASSERT_EQ(table.Create(CREATE_FROM_PARAMETERS, false), VEXO::RES_OK);
    EXPECT_EQ(YAt(table, 1999), 100 + 4);  // the palette below the band
    EXPECT_EQ(YAt(table, 2000), 16);
    EXPECT_EQ(YAt(table, 2250), 16 + (127 - 16) / 2);
    EXPECT_EQ(YAt(table, 3000), 127);
    EXPECT_EQ(YAt(table, 3999), 127);
    EXPECT_EQ(table.GetLut()[3 * 3000 + 2], 220);  // the band's Cr
}

TEST(ColorTable, LastLinkedBandFadesTowardsDark) {
    Scene setup(2000, 1000);
    setup.isotherms = {{1600, 1700, 0, ISO_ATTR_LINKED, 200, 128, 128, 1}};
    CColorTable table;
    ASSERT_EQ(setup.Init(table), VEXO::RES_OK);
    ASSERT_EQ(table.Create(CREATE_FROM_PARAMETERS, false), VEXO::RES_OK);
    EXPECT_EQ(YAt(table, 1600), 200);
    EXPECT_EQ(YAt(table, 1650), 200 - (200 - 16) / 2);
}

TEST(ColorTable, SegmentTableStopsWhenFull) {
    Scene setup(2000, 1000);
    CColorTable table;
    ASSERT_EQ(setup.Init(table, TABLE_TYPE_SEGMENTS, 4), VEXO::RES_OK);
    EXPECT_EQ(table.GetTableSize(), 48u);
    for (unsigned r = 0; r < 5; ++r) {
        table.AddColorTableEntry(PALETTE_START, 100 * r, r, r);
        table.AddColorTableEntry(PALETTE_END, 100 * r + 100, r, r);
    }
    EXPECT_EQ(table.Create(CREATE_FROM_LIST, true), VEXO::ERR_OUT_OF_RANGE);
    EXPECT_EQ(table.GetSegmentCount(), 4u);
    const std::uint16_t* words = table.GetSegTable();
    EXPECT_EQ(words[0], 256);
    EXPECT_EQ(words[1], 4);
    EXPECT_EQ(words[3], 1);
    FVD_Color_Func_Entry second{};
    std::memcpy(&second, reinterpret_cast<const char*>(words) + 8 + 10, sizeof(second));
    EXPECT_EQ(second.levelLow, 100);
    EXPECT_EQ(second.levelHigh, 200);
    EXPECT_EQ(second.chromaCb, 0x80);
    EXPECT_EQ(Scene(0, 1).Init(table, TABLE_TYPE_SEGMENTS, 70000), VEXO::ERR_BAD_PARAMETER);
}

TEST(ColorTable, LimitMarks) {
    FVD_Color_Func_Entry segment{100, 200, 5, 6, 0, 0};
    CheckLoHi(&segment, 100, 200);
    EXPECT_EQ(segment.colorLow, 5 | kSegmentHoldsLow | kSegmentHoldsHigh);
    segment.colorLow = 5;
    CheckLoHi(&segment, 50, 150);
    EXPECT_EQ(segment.colorLow, 5 | kSegmentHoldsHigh);
    segment.colorLow = 5;
    CheckLoHi(&segment, 0, 0);
    EXPECT_EQ(segment.colorLow, 5);
}

TEST(ColorTable, UrgentEventInterruptsTheBuildAndIsReset) {
    void* urgent = FCreateEvent(nullptr, true, false, nullptr);
    ASSERT_NE(urgent, nullptr);
    Scene setup(2000, 1000);
    CColorTable table;
    ASSERT_EQ(setup.Init(table, TABLE_TYPE_LUT, 0, COLOR_SPACE_YCBCR601, urgent), VEXO::RES_OK);
    FSetEvent(urgent);
    EXPECT_EQ(table.Create(CREATE_FROM_PARAMETERS, false), VEXO::ERR_INTERRUPTED);
    EXPECT_EQ(YAt(table, 2000), 0);  // the output is untouched
    EXPECT_EQ(FWaitForSingleObject(urgent, 0), VEXO::WAIT_TIMEOUT_RESULT);
    EXPECT_EQ(table.Create(CREATE_FROM_PARAMETERS, false), VEXO::RES_OK);
    FCloseEvent(urgent);
}

TEST(ColorTable, OutputColourSpaces) {
    Scene setup(2000, 1000);
    setup.palette[CColorTable::COLOR_BELOW_SPAN] = {235, 128, 128};
    CColorTable table;
    for (const auto& [space, first] :
         {std::pair{COLOR_SPACE_YCBCR601, 235}, std::pair{COLOR_SPACE_YCBCR_JFIF, 255},
          std::pair{COLOR_SPACE_RGB, 255}}) {
        ASSERT_EQ(setup.Init(table, TABLE_TYPE_LUT, 0, space), VEXO::RES_OK);
        ASSERT_EQ(table.Create(CREATE_FROM_PARAMETERS, false), VEXO::RES_OK);
        EXPECT_EQ(table.GetLut()[0], first) << space;
    }
    // MapSignal reads the same entries.
    const std::uint16_t signal[2] = {0, 65535};
    std::uint8_t out[6] = {};
    table.MapSignal(signal, out, 2);
    EXPECT_EQ(out[0], table.GetLut()[0]);
    EXPECT_EQ(out[3], table.GetLut()[3 * 65535]);
}

TEST(ColorTable, PaletteColoursFromTheRecord) {
    PALETTE_DATA_T record{};
    record.noOfColors = 3;
    record.reversed = 1;
    record.aboveSpanColorY = 201;
    record.aboveSpanColorCr = 202;
    record.aboveSpanColorCb = 203;
    record.overflowColorY = 211;
    record.useUnderOverflow = 2;
    record.isotherm1ColorY = 221;
    const YCBCR_T ramp[3] = {{10, 11, 12}, {20, 21, 22}, {30, 31, 32}};  // entries are Y, Cb, Cr as they are

    std::vector<YCBCR_T> colors = CColorTable::ProcessPalColors(record, ramp);
    ASSERT_EQ(colors.size(), 9u);
    EXPECT_EQ(colors[6].Y, 30);  // reversed: hottest first
    EXPECT_EQ(colors[6].Cb, 31);
    EXPECT_EQ(colors[6].Cr, 32);
    EXPECT_EQ(colors[1].Y, 30);  // without extremes, reversed: the above-span slot holds the last colour
    EXPECT_EQ(colors[2].Y, 10);
    EXPECT_EQ(colors[3].Y, 211);
    EXPECT_EQ(colors[0].Y, colors[1].Y);
    EXPECT_EQ(colors[4].Y, 221);

    record.useExtremes = 1;
    record.reversed = 0;
    colors = CColorTable::ProcessPalColors(record, ramp);
    EXPECT_EQ(colors[2].Y, 201);
    EXPECT_EQ(colors[2].Cb, 203);
    EXPECT_EQ(colors[2].Cr, 202);
}

}  // namespace

#include "builtin_palettes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace morva::image::builtin {

namespace {

struct Specials {
    Ycbcr overflow;
    Ycbcr underflow;
    Ycbcr aboveSpan;
    Ycbcr belowSpan;
    Ycbcr isotherm1;
    Ycbcr isotherm2;
};

// The grey ramps follow a complete rule; every other table is known only by its first, middle and last
// colour and is interpolated between them. Exact tables, once known, replace the anchors here.
enum class Table { greyRamp, reversedGreyRamp, anchors };

struct Fixed {
    const char* name;
    const char* date;
    std::array<std::int32_t, 3> version;
    std::uint8_t stretch;
    Specials specials;
};

struct Colors {
    int count;
    Table table;
    int middle = 0;  // index of the middle anchor
    Ycbcr first{};
    Ycbcr mid{};
    Ycbcr last{};
};

constexpr Specials kStandard{{67, 98, 216},   {41, 240, 110}, {145, 128, 128},
                             {100, 128, 128}, {100, 32, 32},  {100, 98, 216}};
constexpr Specials kRainbow{{67, 98, 216},  {41, 240, 110},  {170, 128, 128},
                            {50, 128, 128}, {100, 128, 128}, {150, 32, 32}};
constexpr Specials kIron{{67, 98, 216},  {41, 240, 110},  {170, 128, 128},
                         {50, 128, 128}, {100, 128, 128}, {100, 240, 110}};
constexpr Specials kGlacier{{53, 107, 191}, {30, 191, 118}, {36, 216, 114},
                            {67, 98, 216},  {117, 70, 54},  {210, 16, 146}};
constexpr Specials kMagma{{235, 128, 128}, {16, 128, 128}, {126, 128, 128},
                          {67, 98, 216},   {137, 58, 40},  {210, 16, 146}};
constexpr Specials kRainHC{{67, 98, 216},  {41, 240, 110},  {170, 128, 128},
                           {60, 128, 128}, {100, 128, 128}, {150, 32, 32}};
constexpr std::array<std::int32_t, 3> kV111{1, 1, 1};
constexpr std::array<std::int32_t, 3> kV112{1, 1, 2};
constexpr std::array<std::int32_t, 3> kV121{1, 2, 1};

// Both tables in Id order.
constexpr Fixed kFixed[kCount] = {
    {"iron", "07-Oct-2010", kV111, 0, kIron},
    {"Glacier", "05-Oct-2010", kV111, 2, kGlacier},
    {"blackhot", "04-Dec-2013", kV112, 0, kStandard},
    {"bw", "07-Oct-2010", kV112, 0, kStandard},
    {"Coldest", "07-Oct-2010", kV112, 0, kStandard},
    {"ColorWheel_Redhot", "27-Mar-2014", kV112, 0, kStandard},
    {"ColorWheel6", "3-Apr-2014", kV112, 0, kStandard},
    {"ColorWheel12", "3-Apr-2014", kV112, 0, kStandard},
    {"DoubleRainbow2", "21-March-2014", kV121, 2, kRainbow},
    {"magma", "05-Oct-2010", kV111, 0, kMagma},
    {"rainbow", "09-Oct-2001", kV121, 2, kRainbow},
    {"rainHC", "09-Oct-2001", kV111, 1, kRainHC},
    {"whitehot", "07-Oct-2010", kV112, 0, kStandard},
    {"Hottest", "07-Oct-2010", kV112, 0, kStandard},
};

// The anchors: first colour, the colour at index middle, last colour.
constexpr Colors kColors[kCount] = {
    {224, Table::anchors, 112, {16, 140, 101}, {126, 96, 198}, {235, 130, 121}},
    {238, Table::anchors, 119, {31, 193, 117}, {103, 129, 127}, {228, 109, 134}},
    {224, Table::reversedGreyRamp},
    {224, Table::greyRamp},
    {224, Table::anchors, 112, {41, 240, 110}, {126, 128, 128}, {235, 128, 128}},
    {256, Table::anchors, 128, {107, 203, 222}, {127, 126, 129}, {82, 91, 241}},
    {256, Table::anchors, 128, {16, 129, 129}, {122, 126, 138}, {209, 18, 147}},
    {256, Table::anchors, 128, {16, 129, 129}, {136, 158, 110}, {209, 18, 147}},
    {256, Table::anchors, 128, {17, 129, 129}, {181, 157, 131}, {234, 129, 129}},
    {240, Table::anchors, 120, {16, 128, 128}, {83, 125, 187}, {235, 128, 128}},
    {224, Table::anchors, 112, {25, 159, 122}, {179, 35, 142}, {218, 113, 141}},
    {224, Table::anchors, 112, {16, 128, 128}, {75, 94, 105}, {230, 127, 130}},
    {224, Table::greyRamp},
    {224, Table::anchors, 112, {16, 128, 128}, {126, 128, 128}, {67, 98, 216}},
};

// The grey ramp: Y from 16 to 235 by one, these values twice, 224 entries in all.
constexpr std::uint8_t kGreyRepeats[] = {44, 99, 154, 209};

std::vector<Ycbcr> greyRamp() {
    std::vector<Ycbcr> colors;
    for (int y = 16; y <= 235; ++y) {
        const Ycbcr grey{static_cast<std::uint8_t>(y), 128, 128};
        colors.push_back(grey);
        for (const std::uint8_t repeat : kGreyRepeats) {
            if (repeat == y) {
                colors.push_back(grey);
            }
        }
    }
    return colors;
}

// Step of steps from one component to another, rounded to nearest (halves away from zero).
std::uint8_t between(std::uint8_t from, std::uint8_t to, int step, int steps) {
    const double offset = (static_cast<double>(to) - from) * step / steps;
    return static_cast<std::uint8_t>(std::lround(from + offset));
}

Ycbcr between(const Ycbcr& from, const Ycbcr& to, int step, int steps) {
    return {between(from.y, to.y, step, steps), between(from.cb, to.cb, step, steps),
            between(from.cr, to.cr, step, steps)};
}

std::vector<Ycbcr> interpolated(const Colors& spec) {
    std::vector<Ycbcr> colors;
    colors.reserve(static_cast<std::size_t>(spec.count));
    for (int i = 0; i <= spec.middle; ++i) {
        colors.push_back(between(spec.first, spec.mid, i, spec.middle));
    }
    const int upper = spec.count - 1 - spec.middle;
    for (int i = 1; i <= upper; ++i) {
        colors.push_back(between(spec.mid, spec.last, i, upper));
    }
    return colors;
}

Palette make(const Fixed& spec, const Colors& colors) {
    Palette palette;
    palette.name = spec.name;
    palette.version = spec.version;
    palette.date = spec.date;
    palette.stretch = spec.stretch;
    palette.overflowColor = spec.specials.overflow;
    palette.underflowColor = spec.specials.underflow;
    palette.aboveSpanColor = spec.specials.aboveSpan;
    palette.belowSpanColor = spec.specials.belowSpan;
    palette.isothermColor1 = spec.specials.isotherm1;
    palette.isothermColor2 = spec.specials.isotherm2;
    switch (colors.table) {
        case Table::greyRamp:
            palette.colors = greyRamp();
            break;
        case Table::reversedGreyRamp:
            palette.colors = greyRamp();
            std::reverse(palette.colors.begin(), palette.colors.end());
            break;
        case Table::anchors:
            palette.colors = interpolated(colors);
            break;
    }
    return palette;
}

template <int I>
const Palette& made() {
    static const Palette palette = make(kFixed[I], kColors[I]);
    return palette;
}

template <int... I>
constexpr std::array<const Palette& (*)(), kCount> getters(std::integer_sequence<int, I...>) {
    return {&made<I>...};
}

constexpr auto kGetters = getters(std::make_integer_sequence<int, kCount>{});

}  // namespace

const Palette& palette(Id id) {
    return kGetters[static_cast<std::size_t>(id)]();
}

}  // namespace morva::image::builtin

// Fixed integer colour conversions. The row forms add up the same products from tables built at compile time,
// so they give exactly the bytes of the single-colour forms without per-pixel multiplications.

#include <imagefile/color_space.h>

#include <algorithm>
#include <array>

namespace {

using VEXO::RES_OK;
using VEXO::RESULT;

constexpr std::uint8_t ClampByte(int value) {
    return static_cast<std::uint8_t>(std::clamp(value, 0, 255));
}

// Per-component products of the YCbCr to RGB formulas, rounding constants folded in.
struct YccToRgbTables {
    std::array<int, 256> y{};
    std::array<int, 256> rCr{};
    std::array<int, 256> gCb{};
    std::array<int, 256> gCr{};
    std::array<int, 256> bCb{};
};

constexpr YccToRgbTables MakeYccToRgbTables(bool fullRange) {
    YccToRgbTables t;
    for (int v = 0; v < 256; ++v) {
        if (fullRange) {
            t.y[v] = 256 * v;
            t.rCr[v] = 359 * v - 45813;
            t.gCb[v] = -88 * v;
            t.gCr[v] = -183 * v + 34796;
            t.bCb[v] = 454 * v - 57937;
        } else {
            t.y[v] = 298 * v;
            t.rCr[v] = 409 * v - 56937;
            t.gCb[v] = -100 * v;
            t.gCr[v] = -208 * v + 34813;
            t.bCb[v] = 517 * v - 70766;
        }
    }
    return t;
}

constexpr YccToRgbTables kStudioToRgb = MakeYccToRgbTables(false);
constexpr YccToRgbTables kFullToRgb = MakeYccToRgbTables(true);

const YccToRgbTables& TablesFor(COLOR_SPACE_T colorSpace) {
    return colorSpace == COLOR_SPACE_YCBCR_JFIF ? kFullToRgb : kStudioToRgb;
}

// Limits a shifted sum to 0-255 by look-up. The sums of both ranges, shifted, lie within -277 to 535.
constexpr int kClampOffset = 384;
constexpr std::array<std::uint8_t, 1024> MakeClampTable() {
    std::array<std::uint8_t, 1024> table{};
    for (int i = 0; i < 1024; ++i) {
        table[static_cast<std::size_t>(i)] = ClampByte(i - kClampOffset);
    }
    return table;
}
constexpr std::array<std::uint8_t, 1024> kClamp = MakeClampTable();
static_assert((-70766 >> 8) + kClampOffset >= 0 &&
              ((298 * 255 + 517 * 255 - 70766) >> 8) + kClampOffset < 1024);

// The one per-pixel step of every YCbCr to RGB form.
inline void YccToRgb(const YccToRgbTables& t, const YCBCR_T& in, std::uint8_t& r, std::uint8_t& g,
                     std::uint8_t& b) {
    // All inputs are read before the first write, so a pixel may be converted in place.
    const int y = t.y[in.Y];
    const int cb = in.Cb;
    const int cr = in.Cr;
    const std::uint8_t* clamp = kClamp.data() + kClampOffset;
    r = clamp[(y + t.rCr[cr]) >> 8];
    g = clamp[(y + t.gCb[cb] + t.gCr[cr]) >> 8];
    b = clamp[(y + t.bCb[cb]) >> 8];
}

struct RgbToYccTables {
    std::array<int, 256> yR{}, yG{}, yB{};
    std::array<int, 256> cbR{}, cbG{}, cbB{};
    std::array<int, 256> crR{}, crG{}, crB{};
};

constexpr RgbToYccTables MakeRgbToYccTables(bool fullRange) {
    RgbToYccTables t;
    for (int v = 0; v < 256; ++v) {
        if (fullRange) {
            t.yR[v] = 77 * v + 128;
            t.yG[v] = 150 * v;
            t.yB[v] = 29 * v;
            t.cbR[v] = -43 * v + 32896;
            t.cbG[v] = -85 * v;
            t.cbB[v] = 128 * v;
            t.crR[v] = 128 * v + 32896;
            t.crG[v] = -107 * v;
            t.crB[v] = -21 * v;
        } else {
            t.yR[v] = 66 * v + 4224;
            t.yG[v] = 129 * v;
            t.yB[v] = 25 * v;
            t.cbR[v] = -38 * v + 32896;
            t.cbG[v] = -74 * v;
            t.cbB[v] = 112 * v;
            t.crR[v] = 112 * v + 32896;
            t.crG[v] = -94 * v;
            t.crB[v] = -18 * v;
        }
    }
    return t;
}

constexpr RgbToYccTables kRgbToStudio = MakeRgbToYccTables(false);
constexpr RgbToYccTables kRgbToFull = MakeRgbToYccTables(true);

// Studio-range results stay within 16-240 for 8-bit input; full-range chroma can reach 256 and is limited.
inline YCBCR_T RgbToYcc(const RgbToYccTables& t, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    YCBCR_T out;
    out.Y = static_cast<std::uint8_t>((t.yR[r] + t.yG[g] + t.yB[b]) >> 8);
    out.Cb = static_cast<std::uint8_t>(std::min(255, (t.cbR[r] + t.cbG[g] + t.cbB[b]) >> 8));
    out.Cr = static_cast<std::uint8_t>(std::min(255, (t.crR[r] + t.crG[g] + t.crB[b]) >> 8));
    return out;
}

const RgbToYccTables& RgbTablesFor(COLOR_SPACE_T colorSpace) {
    return colorSpace == COLOR_SPACE_YCBCR_JFIF ? kRgbToFull : kRgbToStudio;
}

RGB_T UnpackRgb565(const RGB565_T& packed) {
    RGB_T rgb;
    rgb.R = static_cast<std::uint8_t>((packed.word & 0x1F) << 3);
    rgb.G = static_cast<std::uint8_t>(((packed.word >> 5) & 0x3F) << 2);
    rgb.B = static_cast<std::uint8_t>((packed.word >> 11) << 3);
    return rgb;
}

RGB565_T PackRgb565(const RGB_T& rgb) {
    RGB565_T packed;
    packed.word = static_cast<std::uint16_t>((rgb.R >> 3) | ((rgb.G >> 2) << 5) | ((rgb.B >> 3) << 11));
    return packed;
}

}  // namespace

RESULT ConvertYCBCRtoRGB(const YCBCR_T* source, RGB_T* destination, COLOR_SPACE_T colorSpace) {
    if (source == nullptr || destination == nullptr) {
        return VEXO::ERR_BAD_POINTER;
    }
    YccToRgb(TablesFor(colorSpace), *source, destination->R, destination->G, destination->B);
    return RES_OK;
}

RESULT ConvertYCBCRtoRGB(const YCBCR_T* source, RGBA_T* destination, COLOR_SPACE_T colorSpace) {
    if (source == nullptr || destination == nullptr) {
        return VEXO::ERR_BAD_POINTER;
    }
    YccToRgb(TablesFor(colorSpace), *source, destination->R, destination->G, destination->B);
    return RES_OK;
}

RESULT ConvertYCBCRtoRGB(const YCBCR_T* source, BGRA_T* destination, COLOR_SPACE_T colorSpace) {
    if (source == nullptr || destination == nullptr) {
        return VEXO::ERR_BAD_POINTER;
    }
    YccToRgb(TablesFor(colorSpace), *source, destination->R, destination->G, destination->B);
    return RES_OK;
}

RESULT ConvertYCBCRtoRGB(const YCBCR_T* source, RGB565_T* destination, COLOR_SPACE_T colorSpace) {
    if (source == nullptr || destination == nullptr) {
        return VEXO::ERR_BAD_POINTER;
    }
    RGB_T rgb;
    YccToRgb(TablesFor(colorSpace), *source, rgb.R, rgb.G, rgb.B);
    *destination = PackRgb565(rgb);
    return RES_OK;
}

RESULT ConvertRGBtoYCBCR(const RGB_T* source, YCBCR_T* destination, COLOR_SPACE_T colorSpace) {
    if (source == nullptr || destination == nullptr) {
        return VEXO::ERR_BAD_POINTER;
    }
    *destination = RgbToYcc(RgbTablesFor(colorSpace), source->R, source->G, source->B);
    return RES_OK;
}

RESULT ConvertRGBtoYCBCR(const RGBA_T* source, YCBCR_T* destination, COLOR_SPACE_T colorSpace) {
    if (source == nullptr || destination == nullptr) {
        return VEXO::ERR_BAD_POINTER;
    }
    *destination = RgbToYcc(RgbTablesFor(colorSpace), source->R, source->G, source->B);
    return RES_OK;
}

RESULT ConvertRGBtoYCBCR(const BGRA_T* source, YCBCR_T* destination, COLOR_SPACE_T colorSpace) {
    if (source == nullptr || destination == nullptr) {
        return VEXO::ERR_BAD_POINTER;
    }
    *destination = RgbToYcc(RgbTablesFor(colorSpace), source->R, source->G, source->B);
    return RES_OK;
}

RESULT ConvertRGBtoYCBCR(const RGB565_T* source, YCBCR_T* destination, COLOR_SPACE_T colorSpace) {
    if (source == nullptr || destination == nullptr) {
        return VEXO::ERR_BAD_POINTER;
    }
    const RGB_T rgb = UnpackRgb565(*source);
    *destination = RgbToYcc(RgbTablesFor(colorSpace), rgb.R, rgb.G, rgb.B);
    return RES_OK;
}

RESULT ConvertHSVtoRGB(const HSV_T* source, RGB_T* destination) {
    if (source == nullptr || destination == nullptr) {
        return VEXO::ERR_BAD_POINTER;
    }
    const int s = source->S;
    const int v = source->V;
    if (s == 0) {
        destination->R = destination->G = destination->B = static_cast<std::uint8_t>(v);
        return RES_OK;
    }
    const int h = source->H % 360;
    const int sector = h / 60;
    const int f = h % 60;
    const auto p = static_cast<std::uint8_t>(((255 - s) * v + 128) / 255);
    const auto q = static_cast<std::uint8_t>(((255 - (s * f + 30) / 60) * v + 128) / 255);
    const auto t = static_cast<std::uint8_t>(((255 - (s * (60 - f) + 30) / 60) * v + 128) / 255);
    const auto value = static_cast<std::uint8_t>(v);
    const RGB_T bySector[6] = {{value, t, p}, {q, value, p}, {p, value, t},
                               {p, q, value}, {t, p, value}, {value, p, q}};
    *destination = bySector[sector];
    return RES_OK;
}

RESULT ConvertRGBtoHSV(const RGB_T* source, HSV_T* destination) {
    if (source == nullptr || destination == nullptr) {
        return VEXO::ERR_BAD_POINTER;
    }
    const int r = source->R;
    const int g = source->G;
    const int b = source->B;
    const int v = std::max({r, g, b});
    if (v == 0) {
        *destination = HSV_T{0, 0, 0};
        return RES_OK;
    }
    const int delta = v - std::min({r, g, b});
    const int s = delta * 255 / v;
    int hue = 0;
    if (s != 0 && delta != 0) {
        const int rc = (v - r) * 255 / delta;
        const int gc = (v - g) * 255 / delta;
        const int bc = (v - b) * 255 / delta;
        int x = 0;
        if (b >= std::max(r, g)) {
            x = gc - rc + 1020;
        } else if (g == v) {
            x = rc - bc + 510;
        } else {
            x = bc - gc;
        }
        hue = (x * 60) / 255;
        if (x * 60 <= -255) {
            hue += 360;
        }
    }
    destination->H = static_cast<std::uint16_t>(hue);
    destination->S = static_cast<std::uint8_t>(s);
    destination->V = static_cast<std::uint8_t>(v);
    return RES_OK;
}

RESULT ConvertHSVtoYCBCR(const HSV_T* source, YCBCR_T* destination, COLOR_SPACE_T colorSpace) {
    if (source == nullptr || destination == nullptr) {
        return VEXO::ERR_BAD_POINTER;
    }
    RGB_T rgb;
    ConvertHSVtoRGB(source, &rgb);
    return ConvertRGBtoYCBCR(&rgb, destination, colorSpace);
}

RESULT ConvertYCBCRtoHSV(const YCBCR_T* source, HSV_T* destination, COLOR_SPACE_T colorSpace) {
    if (source == nullptr || destination == nullptr) {
        return VEXO::ERR_BAD_POINTER;
    }
    RGB_T rgb;
    ConvertYCBCRtoRGB(source, &rgb, colorSpace);
    return ConvertRGBtoHSV(&rgb, destination);
}

RESULT ConvertYCBCRtoYCBCR(const YCBCR_T* source, YCBCR_T* destination, COLOR_SPACE_T sourceSpace,
                           COLOR_SPACE_T destinationSpace) {
    if (source == nullptr || destination == nullptr) {
        return VEXO::ERR_BAD_POINTER;
    }
    const int y = source->Y;
    const int cb = source->Cb;
    const int cr = source->Cr;
    YCBCR_T out;
    if (sourceSpace == COLOR_SPACE_YCBCR601 && destinationSpace == COLOR_SPACE_YCBCR_JFIF) {
        // Values outside the studio range would leave 0-255; they are limited rather than wrapped.
        out.Y = ClampByte((y - 16) * 255 / 219);
        out.Cb = ClampByte((cb - 128) * 255 / 224 + 128);
        out.Cr = ClampByte((cr - 128) * 255 / 224 + 128);
    } else if (sourceSpace == COLOR_SPACE_YCBCR_JFIF && destinationSpace == COLOR_SPACE_YCBCR601) {
        out.Y = ClampByte(y * 219 / 255 + 16);
        out.Cb = ClampByte((cb - 128) * 224 / 255 + 128);
        out.Cr = ClampByte((cr - 128) * 224 / 255 + 128);
    } else {
        return VEXO::ERR_BAD_DATA;
    }
    *destination = out;
    return RES_OK;
}

RESULT DarkenYCBCR(unsigned int percent, const YCBCR_T* source, YCBCR_T* destination,
                   COLOR_SPACE_T colorSpace) {
    if (source == nullptr || destination == nullptr) {
        return VEXO::ERR_BAD_POINTER;
    }
    if (percent > 100) {
        return VEXO::ERR_BAD_DATA;
    }
    const int k = 100 - static_cast<int>(percent);
    int y = source->Y * k / 100;
    int cb = (source->Cb - 128) * k / 100 + 128;
    int cr = (source->Cr - 128) * k / 100 + 128;
    if (colorSpace == COLOR_SPACE_YCBCR601) {
        y = std::max(y, 16);
        cb = std::max(cb, 16);
        cr = std::max(cr, 16);
    }
    destination->Y = static_cast<std::uint8_t>(y);
    destination->Cb = static_cast<std::uint8_t>(cb);
    destination->Cr = static_cast<std::uint8_t>(cr);
    return RES_OK;
}

void ConvertYCBCRtoRGBRow(const YCBCR_T* source, RGB_T* destination, std::size_t count,
                          COLOR_SPACE_T colorSpace) {
    const YccToRgbTables& t = TablesFor(colorSpace);
    for (const YCBCR_T* end = source + count; source != end; ++source, ++destination) {
        YccToRgb(t, *source, destination->R, destination->G, destination->B);
    }
}

void ConvertYCBCRtoRGBRow(const YCBCR_T* source, RGBA_T* destination, std::size_t count,
                          COLOR_SPACE_T colorSpace) {
    const YccToRgbTables& t = TablesFor(colorSpace);
    for (const YCBCR_T* end = source + count; source != end; ++source, ++destination) {
        YccToRgb(t, *source, destination->R, destination->G, destination->B);
    }
}

void ConvertYCBCRtoRGBRow(const YCBCR_T* source, BGRA_T* destination, std::size_t count,
                          COLOR_SPACE_T colorSpace) {
    const YccToRgbTables& t = TablesFor(colorSpace);
    for (const YCBCR_T* end = source + count; source != end; ++source, ++destination) {
        YccToRgb(t, *source, destination->R, destination->G, destination->B);
    }
}

void ConvertRGBtoYCBCRRow(const RGB_T* source, YCBCR_T* destination, std::size_t count,
                          COLOR_SPACE_T colorSpace) {
    const RgbToYccTables& t = RgbTablesFor(colorSpace);
    for (const RGB_T* end = source + count; source != end; ++source, ++destination) {
        *destination = RgbToYcc(t, source->R, source->G, source->B);
    }
}

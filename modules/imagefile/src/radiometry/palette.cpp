#include <imagefile/radiometry/palette.h>

#include <vexo/platform/syslog.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace VEXO {

namespace {

constexpr unsigned kRampEntries = 256;
constexpr std::uint32_t kRecordRevision = 105;
constexpr std::uint16_t kSwapPattern = 53;

constexpr YCBCR_T kBlack{16, 128, 128};
constexpr YCBCR_T kWhite{235, 128, 128};
constexpr RGB_T kRgbBlack{0, 0, 0};
constexpr RGB_T kRgbWhite{255, 255, 255};

// Value i of the k + 1 values from start to end: the exact value with ties rounded away from start. 64-bit
// unsigned arithmetic holds 2 x |end - start| x i for any two ints and any int count.
std::int64_t RampValue(std::int64_t start, std::int64_t end, std::uint64_t i, std::uint64_t k) {
    if (k == 0) {
        return start;
    }
    const std::int64_t difference = end - start;
    const std::uint64_t magnitude =
        difference < 0 ? static_cast<std::uint64_t>(-difference) : static_cast<std::uint64_t>(difference);
    const auto step = static_cast<std::int64_t>((2 * magnitude * i + k) / (2 * k));
    return difference < 0 ? start - step : start + step;
}

YCBCR_T ToYCbCr(const RGB_T& color) {
    YCBCR_T converted{};
    ConvertRGBtoYCBCR(&color, &converted, COLOR_SPACE_YCBCR601);
    return converted;
}

YCBCR_T ToYCbCr(const HSV_T& color) {
    YCBCR_T converted{};
    ConvertHSVtoYCBCR(&color, &converted, COLOR_SPACE_YCBCR601);
    return converted;
}

void SetText(char* field, const char* text) {
    std::strncpy(field, text, sizeof(PALETTE_DATA_T::filename) - 1);
}

}  // namespace

PALETTE_DATA_T* CPalette::Header() const {
    return reinterpret_cast<PALETTE_DATA_T*>(mRecord.get());
}

unsigned CPalette::Entries() const {
    const PALETTE_DATA_T* header = Header();
    return header == nullptr ? 0 : std::min<unsigned>(header->noOfColors, mEntries);
}

bool CPalette::Allocate(unsigned colors) {
    std::unique_ptr<unsigned char[]> record(
        new (std::nothrow) unsigned char[records::PaletteDataSize(colors)]());
    if (!record) {
        SysLogExt::PrintF(2, "%s[%p](colors=%u): ERR_OUT_OF_MEMORY", __PRETTY_FUNCTION__,
                          static_cast<void*>(this), colors);
        return false;
    }
    mRecord = std::move(record);
    mEntries = colors;
    Header()->noOfColors = static_cast<std::uint16_t>(colors);
    Header()->swapPattern = kSwapPattern;
    return true;
}

RESULT CPalette::SetSpecial(SpecialColor which, const YCBCR_T& color) {
    PALETTE_DATA_T* header = Header();
    if (header == nullptr) {
        return ERR_BAD_DATA;
    }
    std::uint8_t* target = nullptr;
    switch (which) {
        case kUnderflow:
            target = &header->underflowColorY;
            break;
        case kBelowSpan:
            target = &header->belowSpanColorY;
            break;
        case kAboveSpan:
            target = &header->aboveSpanColorY;
            break;
        case kOverflow:
            target = &header->overflowColorY;
            break;
    }
    target[0] = color.Y;  // special colours are stored Y, Cr, Cb
    target[1] = color.Cr;
    target[2] = color.Cb;
    return RES_OK;
}

RESULT CPalette::SetUnderflowColor(const YCBCR_T& color) {
    return SetSpecial(kUnderflow, color);
}
RESULT CPalette::SetUnderflowColor(const RGB_T& color) {
    return SetSpecial(kUnderflow, ToYCbCr(color));
}
RESULT CPalette::SetUnderflowColor(const HSV_T& color) {
    return SetSpecial(kUnderflow, ToYCbCr(color));
}
RESULT CPalette::SetBelowSpanColor(const YCBCR_T& color) {
    return SetSpecial(kBelowSpan, color);
}
RESULT CPalette::SetBelowSpanColor(const RGB_T& color) {
    return SetSpecial(kBelowSpan, ToYCbCr(color));
}
RESULT CPalette::SetBelowSpanColor(const HSV_T& color) {
    return SetSpecial(kBelowSpan, ToYCbCr(color));
}
RESULT CPalette::SetAboveSpanColor(const YCBCR_T& color) {
    return SetSpecial(kAboveSpan, color);
}
RESULT CPalette::SetAboveSpanColor(const RGB_T& color) {
    return SetSpecial(kAboveSpan, ToYCbCr(color));
}
RESULT CPalette::SetAboveSpanColor(const HSV_T& color) {
    return SetSpecial(kAboveSpan, ToYCbCr(color));
}
RESULT CPalette::SetOverflowColor(const YCBCR_T& color) {
    return SetSpecial(kOverflow, color);
}
RESULT CPalette::SetOverflowColor(const RGB_T& color) {
    return SetSpecial(kOverflow, ToYCbCr(color));
}
RESULT CPalette::SetOverflowColor(const HSV_T& color) {
    return SetSpecial(kOverflow, ToYCbCr(color));
}

RESULT CPalette::SetPaletteColor(unsigned char index, const YCBCR_T& color) {
    if (index >= Entries()) {
        return ERR_BAD_DATA;
    }
    GetPaletteColors()[index] = color;
    return RES_OK;
}
RESULT CPalette::SetPaletteColor(unsigned char index, const RGB_T& color) {
    return SetPaletteColor(index, ToYCbCr(color));
}
RESULT CPalette::SetPaletteColor(unsigned char index, const HSV_T& color) {
    return SetPaletteColor(index, ToYCbCr(color));
}

RESULT CPalette::SetPaletteColors(unsigned char first, const YCBCR_T& firstColor, unsigned char last,
                                  const YCBCR_T& lastColor) {
    if (last < first || last >= Entries()) {
        return ERR_BAD_DATA;
    }
    YCBCR_T* colors = GetPaletteColors();
    const unsigned k = last - first;
    for (unsigned i = 0; i <= k; ++i) {
        YCBCR_T& entry = colors[first + i];
        entry.Y = static_cast<std::uint8_t>(RampValue(firstColor.Y, lastColor.Y, i, k));
        entry.Cr = static_cast<std::uint8_t>(RampValue(firstColor.Cr, lastColor.Cr, i, k));
        entry.Cb = static_cast<std::uint8_t>(RampValue(firstColor.Cb, lastColor.Cb, i, k));
    }
    return RES_OK;
}
RESULT CPalette::SetPaletteColors(unsigned char first, const RGB_T& firstColor, unsigned char last,
                                  const RGB_T& lastColor) {
    return SetPaletteColors(first, ToYCbCr(firstColor), last, ToYCbCr(lastColor));
}
RESULT CPalette::SetPaletteColors(unsigned char first, const HSV_T& firstColor, unsigned char last,
                                  const HSV_T& lastColor) {
    return SetPaletteColors(first, ToYCbCr(firstColor), last, ToYCbCr(lastColor));
}

void CPalette::BuildRamp(int start, int end, int count, int* values) {
    if (count <= 0 || values == nullptr) {
        return;
    }
    const auto k = static_cast<std::uint64_t>(count - 1);
    for (int i = 0; i < count; ++i) {
        values[i] = static_cast<int>(RampValue(start, end, static_cast<std::uint64_t>(i), k));
    }
}

RESULT CPalette::DefaultRamp() {
    if (!Allocate(kBuiltInColors)) {
        return ERR_OUT_OF_MEMORY;
    }
    PALETTE_DATA_T& header = *Header();
    header.useUnderOverflow = 3;
    const auto set = [](std::uint8_t* target, std::uint8_t y, std::uint8_t cr, std::uint8_t cb) {
        target[0] = y;
        target[1] = cr;
        target[2] = cb;
    };
    set(&header.aboveSpanColorY, 212, 144, 89);
    set(&header.belowSpanColorY, 26, 121, 172);
    set(&header.overflowColorY, 67, 216, 98);
    set(&header.underflowColorY, 16, 128, 128);
    set(&header.isotherm1ColorY, 100, 32, 32);
    set(&header.isotherm2ColorY, 100, 216, 98);
    SetText(header.filename, "default");
    SetText(header.description, "default");
    YCBCR_T* colors = GetPaletteColors();
    for (unsigned i = 0; i < kBuiltInColors; ++i) {
        colors[i] = YCBCR_T{static_cast<std::uint8_t>(16 + 220 * i / kBuiltInColors), 128, 128};
    }
    return RES_OK;
}

RESULT CPalette::CorrectedMonochromeRamp(unsigned char firstIndex, unsigned char firstY,
                                         unsigned char secondIndex, unsigned char secondY) {
    if (!Allocate(kBuiltInColors)) {
        return ERR_OUT_OF_MEMORY;
    }
    const YCBCR_T first{firstY, 128, 128};
    const YCBCR_T second{secondY, 128, 128};
    constexpr auto kLast = static_cast<unsigned char>(kBuiltInColors - 1);
    // Segments out of order or past the end are refused and stay zero.
    SetPaletteColors(0, kBlack, firstIndex, first);
    SetPaletteColors(secondIndex, second, kLast, kWhite);
    SetPaletteColors(firstIndex, first, secondIndex, second);
    SetUnderflowColor(kBlack);
    SetBelowSpanColor(kBlack);
    SetAboveSpanColor(kWhite);
    SetOverflowColor(kWhite);
    SetText(Header()->filename, "gamma");
    SetText(Header()->description, "gamma");
    return RES_OK;
}

void CPalette::SetRampSpecials(const RGB_T& underflow, const RGB_T& belowSpan, const RGB_T& aboveSpan,
                               const RGB_T& overflow) {
    SetUnderflowColor(underflow);
    SetBelowSpanColor(belowSpan);
    SetAboveSpanColor(aboveSpan);
    SetOverflowColor(overflow);
}

void CPalette::GrayRamp() {
    SetPaletteColors(0, kRgbBlack, kRampEntries - 1, kRgbWhite);
    SetRampSpecials(RGB_T{0, 255, 255}, RGB_T{0, 0, 255}, RGB_T{255, 0, 0}, RGB_T{255, 255, 0});
}

void CPalette::MonochromeRamp() {
    SetPaletteColors(0, kRgbBlack, kRampEntries - 1, kRgbWhite);
    SetRampSpecials(kRgbBlack, kRgbBlack, kRgbWhite, kRgbWhite);
}

void CPalette::ColorRamp() {
    // Never more hues than the record holds.
    const unsigned entries = std::min(kRampEntries, Entries());
    YCBCR_T* colors = GetPaletteColors();
    for (unsigned i = 0; i < entries; ++i) {
        const HSV_T hue{static_cast<std::uint16_t>((2 * i * 360 + 255) / (2 * 255)), 255, 255};
        colors[i] = ToYCbCr(hue);
    }
    SetRampSpecials(kRgbBlack, kRgbBlack, kRgbWhite, kRgbWhite);
}

RESULT CPalette::ReadFile(const char* name) {
    return ReadFile(name, DefaultPaletteFolders());
}

RESULT CPalette::ReadFile(const char* name, const PaletteFolders& folders) {
    std::string bytes;
    const RESULT loaded = LoadPaletteFile(name, {folders.system, folders.binaryEtc}, bytes);
    if (loaded == ERR_FILE_NOT_FOUND) {
        return kFileNotFound;
    }
    if (loaded != RES_OK) {
        return loaded;
    }
    const PaletteFileContent content = ParsePaletteText(bytes, name);
    if (content.hasTable) {
        if (!Allocate(content.header.noOfColors)) {
            return ERR_OUT_OF_MEMORY;
        }
        std::memcpy(mRecord.get(), &content.header, sizeof content.header);
        std::copy(content.colors.begin(), content.colors.end(), mRecord.get() + sizeof content.header);
    }
    return content.mask;
}

RESULT CPalette::ReadColor(const char* text, unsigned char& first, unsigned char& second,
                           unsigned char& third) {
    unsigned char bytes[3];
    if (text == nullptr || !ParsePaletteColor(text, bytes)) {
        return ERR_BAD_DATA;
    }
    first = bytes[0];
    second = bytes[1];
    third = bytes[2];
    return RES_OK;
}

RESULT CPalette::GetPaletteName(const char* fileName, char* name) {
    return GetPaletteName(fileName, name, DefaultPaletteFolders());
}

RESULT CPalette::GetPaletteName(const char* fileName, char* name, const PaletteFolders& folders) {
    std::string bytes;
    const RESULT loaded = LoadPaletteFile(fileName, {folders.system}, bytes);
    if (loaded == ERR_FILE_NOT_FOUND) {
        return 1;
    }
    if (loaded != RES_OK) {
        return loaded;
    }
    std::string found;
    if (name == nullptr || !ParsePaletteName(bytes, found)) {
        return 1;
    }
    std::memcpy(name, found.c_str(), found.size() + 1);  // at most 31 characters and the terminator
    return RES_OK;
}

unsigned CPalette::GetNoOfColors() const {
    const PALETTE_DATA_T* header = Header();
    return header == nullptr ? 0 : header->noOfColors;
}

YCBCR_T* CPalette::GetPaletteColors() {
    return mRecord ? reinterpret_cast<YCBCR_T*>(mRecord.get() + records::kPaletteHeaderSize) : nullptr;
}

const YCBCR_T* CPalette::GetPaletteColors() const {
    return mRecord ? reinterpret_cast<const YCBCR_T*>(mRecord.get() + records::kPaletteHeaderSize) : nullptr;
}

RESULT CPalette::Activate() {
    return ERR_UNSUPPORTED;
}

RESULT CPalette::DisplayColors() const {
    if (!mRecord) {
        return ERR_BAD_DATA;
    }
    const YCBCR_T* colors = GetPaletteColors();
    const unsigned entries = Entries();
    for (unsigned i = 0; i < entries; ++i) {
        SysLogExt::PrintF(4, "Color[%u] Y=%u Cr=%u Cb=%u", i, colors[i].Y, colors[i].Cr, colors[i].Cb);
    }
    return RES_OK;
}

RESULT CPalette::GetAsResourceValue(CResourceValue& value, CResourceValue::COPY_TYPE_T copyType) const {
    if (!mRecord) {
        return ERR_BAD_DATA;
    }
    value.SetType(CResourceValue::RES_VAL_TRANSPARENT);
    const auto size = static_cast<unsigned>(records::PaletteDataSize(static_cast<std::uint16_t>(Entries())));
    return value.Set(reinterpret_cast<const char*>(mRecord.get()), size, copyType, kRecordRevision);
}

}  // namespace VEXO

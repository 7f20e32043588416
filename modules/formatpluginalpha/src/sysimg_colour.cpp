// SysImg colour settings: level and span, the scale's limits, the colour-slot table and the palette part.
// Palette changes go through the part's own insert so a refused record leaves the old one in place.

#include <formats/alpha/sysimg.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <system_error>
#include <vector>

#include <imagefile/radiometry/palette.h>
#include <imagefile/system_image/basic_image_data.h>
#include <imagefile/system_image/palette_data.h>

namespace morva::formats::alpha {

namespace {

constexpr std::size_t kColorSlots = sizeof(PRES_PAR_T::colorDistr);
constexpr std::size_t kMaxPaletteColors = 0xFFFF;
// Longest path the palette reader takes.
constexpr std::size_t kMaxPalettePath = 255;
constexpr LATCH_MODE_T kLatchLevelSpan = 3;
constexpr LATCH_MODE_T kLatchTemperatureSpan = 1;

std::uint16_t clampSignal(std::int32_t signal) {
    return static_cast<std::uint16_t>(std::clamp<std::int32_t>(signal, 0, 0xFFFF));
}

image::ThermalValue kelvin(double value) {
    return {value, image::TemperatureUnit::Kelvin, 1};
}

CPaletteData& paletteOf(CSystemImagePart* part) {
    auto* palette = dynamic_cast<CPaletteData*>(part);
    if (palette == nullptr || palette->GetPaletteData() == nullptr) {
        throw std::system_error(make_error_code(VEXO::ERR_NOT_FOUND), "No palette");
    }
    return *palette;
}

void insertPalette(CPaletteData& palette, VEXO::CResourceValue& value) {
    if (const auto result = palette.InsertDataBlock(value, CSystemImagePart::LOCK_NOTIFY_NONE);
        result != VEXO::RES_OK) {
        throw std::system_error(make_error_code(result), "Palette not stored");
    }
}

void putColor(std::uint8_t& y, std::uint8_t& cr, std::uint8_t& cb, const Ycbcr& color) {
    y = color.y;
    cr = color.cr;
    cb = color.cb;
}

}  // namespace

span<const unsigned char> SysImg::getColorSlots() const {
    const auto* present = getPresentParameters();
    if (present == nullptr) {
        return {};
    }
    return {present->colorDistr, kColorSlots};
}

void SysImg::setColorSlots(span<const unsigned char> slots) {
    if (slots.size() > kColorSlots) {
        throw std::invalid_argument("Color slots exceed 32 bytes");
    }
    if (auto* present = getPresentParameters(); present != nullptr && !slots.empty()) {
        std::memcpy(present->colorDistr, slots.data(), slots.size());
    }
}

unsigned SysImg::setLevelSpan(int level, int span) {
    auto* present = getPresentParameters();
    if (present == nullptr) {
        return VEXO::ERR_NOT_FOUND;
    }
    present->level = level;
    present->span = span;
    return basicPart()->RecalcLatchMode(kLatchLevelSpan, CSystemImagePart::LATCH_LEVEL_SPAN_DERIVE,
                                        CSystemImagePart::LOCK_NOTIFY_NONE);
}

void SysImg::getLevelSpan(int& level, int& span) const {
    const auto* present = getPresentParameters();
    level = present != nullptr ? present->level : 0;
    span = present != nullptr ? present->span : 0;
}

image::ThermalValue SysImg::getSpanTemperatureMinValue() const {
    auto* basic = basicPart();
    return kelvin(basic != nullptr ? basic->GetExtraInfo()->lowT : 0.0);
}

image::ThermalValue SysImg::getSpanTemperatureMaxValue() const {
    auto* basic = basicPart();
    return kelvin(basic != nullptr ? basic->GetExtraInfo()->highT : 0.0);
}

unsigned short SysImg::getSpanSignalMinValue() const {
    auto* basic = basicPart();
    return basic != nullptr ? clampSignal(basic->GetExtraInfo()->low) : 0;
}

unsigned short SysImg::getSpanSignalMaxValue() const {
    auto* basic = basicPart();
    return basic != nullptr ? clampSignal(basic->GetExtraInfo()->high) : 0;
}

void SysImg::setPaletteTemperatureSpan(const image::ThermalValue& low, const image::ThermalValue& high) {
    auto* basic = basicPart();
    if (basic == nullptr) {
        return;
    }
    auto* extra = basic->GetExtraInfo();
    extra->lowT = image::convertTemperature(low.value, low.unit, image::TemperatureUnit::Kelvin);
    extra->highT = image::convertTemperature(high.value, high.unit, image::TemperatureUnit::Kelvin);
    basic->RecalcLatchMode(kLatchTemperatureSpan, CSystemImagePart::LATCH_LEVEL_SPAN_STORED,
                           CSystemImagePart::LOCK_NOTIFY_NONE);
}

unsigned short SysImg::getUnderflow() const {
    const auto* adjust = getAdjustParameters();
    return adjust != nullptr ? adjust->ipixUnderflow : 0;
}

unsigned short SysImg::getOverflow() const {
    const auto* adjust = getAdjustParameters();
    return adjust != nullptr ? adjust->ipixOverflow : 0;
}

void SysImg::setPalette(const image::Palette& palette) {
    if (palette.colors.size() > kMaxPaletteColors) {
        throw std::invalid_argument("Palette too big");
    }
    const auto method = static_cast<std::int32_t>(palette.method);
    if (method != 0 && method != 1) {
        throw std::invalid_argument("Invalid PaletteMethod");
    }
    auto& part = paletteOf(this->part(SYSIMG_PALETTE_DATA));
    const auto count = static_cast<std::uint16_t>(palette.colors.size());
    std::vector<char> record(records::PaletteDataSize(count), 0);
    auto* header = reinterpret_cast<PALETTE_DATA_T*>(record.data());
    std::memcpy(header->description, palette.name.data(),
                std::min(palette.name.size(), sizeof(header->description) - 1));
    header->stretch = palette.stretch;
    header->method = static_cast<std::uint8_t>(method);
    header->reversed = palette.isInverted ? 1 : 0;
    putColor(header->aboveSpanColorY, header->aboveSpanColorCr, header->aboveSpanColorCb,
             palette.aboveSpanColor);
    putColor(header->belowSpanColorY, header->belowSpanColorCr, header->belowSpanColorCb,
             palette.belowSpanColor);
    putColor(header->overflowColorY, header->overflowColorCr, header->overflowColorCb, palette.overflowColor);
    putColor(header->underflowColorY, header->underflowColorCr, header->underflowColorCb,
             palette.underflowColor);
    putColor(header->isotherm1ColorY, header->isotherm1ColorCr, header->isotherm1ColorCb,
             palette.isothermColor1);
    putColor(header->isotherm2ColorY, header->isotherm2ColorCr, header->isotherm2ColorCb,
             palette.isothermColor2);
    header->noOfColors = count;
    if (count != 0) {
        std::memcpy(record.data() + records::kPaletteHeaderSize, palette.colors.data(),
                    records::kPaletteColorSize * count);
    }
    VEXO::CResourceValue value(record.data(), static_cast<unsigned>(record.size()),
                               VEXO::CResourceValue::COPY_REFERENCE, VEXO::CResourceValue::HINT_NONE,
                               records::kPaletteDataRevision);
    insertPalette(part, value);
}

void SysImg::openPaletteFile(const std::filesystem::path& path) {
    const auto& name = path.native();
    if (name.size() > kMaxPalettePath) {
        throw std::system_error(std::make_error_code(std::errc::filename_too_long), "Palette path");
    }
    auto& part = paletteOf(this->part(SYSIMG_PALETTE_DATA));
    VEXO::CPalette palette;
    const auto read = palette.ReadFile(name.c_str());
    if (read == VEXO::CPalette::kFileNotFound) {
        throw std::system_error(make_error_code(VEXO::ERR_FILE_NOT_FOUND), "Palette file");
    }
    if (VEXO::Failed(read) && (read & 0xFF000000U) != 0) {
        throw std::system_error(make_error_code(read), "Palette file");
    }
    VEXO::CResourceValue value;
    if (const auto result = palette.GetAsResourceValue(value, VEXO::CResourceValue::COPY_REFERENCE);
        result != VEXO::RES_OK) {
        throw std::system_error(make_error_code(result), "Palette file");
    }
    insertPalette(part, value);
}

void SysImg::reversePalette() {
    auto* header = paletteOf(part(SYSIMG_PALETTE_DATA)).GetPaletteData();
    header->reversed = header->reversed != 0 ? 0 : 1;
}

}  // namespace morva::formats::alpha

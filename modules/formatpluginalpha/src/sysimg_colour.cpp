// SysImg colour settings: level and span, the scale's limits, the colour-slot table and the palette part.
// Palette changes go through the part's own insert so a refused record leaves the old one in place.

#include <formats/alpha/sysimg.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <vector>

#include <fmt/format.h>
#include <imagefile/radiometry/histogram.h>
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

// A colour distribution as the records hold it; unset members stay as stored.
struct StoredDistribution {
    std::optional<std::int16_t> useHistogram;
    std::uint8_t useDDE = 0;
    std::optional<std::uint16_t> ddeMethod;
    std::array<std::optional<std::uint16_t>, 11> params{};
};

constexpr std::uint16_t kMethodJtb = 2;
constexpr std::uint16_t kMethodPlateau = 3;
constexpr std::uint16_t kMethodDde = 4;
constexpr std::uint16_t kMethodEntropy = 5;
constexpr std::uint16_t kMethodAde = 6;
constexpr std::uint16_t kMethodHistogram = 7;
constexpr std::uint16_t kMethodLce = 8;
constexpr float kPercent = 100.0f;
constexpr float kFraction = 10000.0f;
constexpr std::array<float, 3> kJtbSigmas{512.0f, 1024.0f, 2048.0f};
constexpr float kJtbOtherSigma = 4096.0f;

// The stored form of value x scale, truncated; refused (naming the field) when it does not fit 16 bits.
std::uint16_t stored(float value, float scale, const char* field) {
    const double whole = std::trunc(static_cast<double>(value * scale));
    if (!(whole >= 0.0 && whole <= 65535.0)) {
        throw std::invalid_argument(fmt::format("Value out of range for {}", field));
    }
    return static_cast<std::uint16_t>(whole);
}

std::uint16_t stored(std::int32_t value, const char* field) {
    if (value < 0 || value > 0xFFFF) {
        throw std::invalid_argument(fmt::format("Value out of range for {}", field));
    }
    return static_cast<std::uint16_t>(value);
}

StoredDistribution detailKind(std::uint16_t method) {
    StoredDistribution out;
    out.useDDE = 1;
    out.ddeMethod = method;
    return out;
}

void putPlateau(StoredDistribution& out, const PlateauFields& in) {
    out.params[0] = stored(in.maxGain, kPercent, "maxGain");
    out.params[1] = stored(in.percentPerBin, kPercent, "percentPerBin");
    out.params[2] = stored(in.linearPercent, kPercent, "linearPercent");
    out.params[3] = stored(in.outlierPercent, kPercent, "outlierPercent");
    out.params[4] = stored(in.gamma, kPercent, "gamma");
}

void putDetail(StoredDistribution& out, const DetailFields& in) {
    putPlateau(out, in);
    out.params[5] = stored(in.detailHeadroom, kPercent, "detailHeadroom");
    out.params[6] = stored(in.d2br, kPercent, "d2br");
    out.params[7] = stored(in.smoothingFactor, 1.0f, "smoothingFactor");
}

StoredDistribution encode(const TemperatureLinearSettings&) {
    StoredDistribution out;
    out.useHistogram = 3;
    return out;
}

StoredDistribution encode(const SignalLinearSettings&) {
    StoredDistribution out;
    out.useHistogram = 0;
    return out;
}

StoredDistribution encode(const HistogramEqualizationSettings& in) {
    StoredDistribution out;
    out.useHistogram = 1;
    out.ddeMethod = kMethodHistogram;
    out.params[0] = stored(in.heqTailPercent, kPercent, "heqTailPercent");
    out.params[1] = stored(in.histogramDf, kPercent, "histogramDf");
    out.params[2] = stored(in.heqLinearPercent, kPercent, "heqLinearPercent");
    out.params[3] = stored(in.heqPlateauTruncation, "heqPlateauTruncation");
    out.params[4] = stored(in.df, kPercent, "df");
    out.params[5] = static_cast<std::uint16_t>(in.histogramModifierMode);
    return out;
}

StoredDistribution encode(const PlateauHistogramEqSettings& in) {
    auto out = detailKind(kMethodPlateau);
    putPlateau(out, in);
    return out;
}

StoredDistribution encode(const DdeSettings& in) {
    auto out = detailKind(kMethodDde);
    putDetail(out, in);
    return out;
}

StoredDistribution encode(const EntropySettings& in) {
    auto out = detailKind(kMethodEntropy);
    putDetail(out, in);
    return out;
}

StoredDistribution encode(const LceSettings& in) {
    auto out = detailKind(kMethodLce);
    putDetail(out, in);
    out.params[8] = stored(in.lceContrast, "lceContrast");
    return out;
}

StoredDistribution encode(const AdeSettings& in) {
    auto out = detailKind(kMethodAde);
    out.params[0] = stored(in.alphaNoise, 1.0f, "alphaNoise");
    out.params[1] = stored(in.betaLf, 1.0f, "betaLf");
    out.params[2] = stored(in.betaHf, 1.0f, "betaHf");
    out.params[3] = stored(in.betaMix, 1.0f, "betaMix");
    out.params[4] = stored(in.hpBlendingAmount, 1.0f, "hpBlendingAmount");
    out.params[5] = stored(in.adeLowLimit, kFraction, "adeLowLimit");
    out.params[6] = stored(in.adeHighLimit, kFraction, "adeHighLimit");
    out.params[7] = stored(in.adeHeadRoom, kFraction, "adeHeadRoom");
    out.params[8] = stored(in.adeFootRoom, kFraction, "adeFootRoom");
    out.params[9] = stored(in.adeGain, 1.0f, "adeGain");
    out.params[10] = stored(in.adeLinearMix, kFraction, "adeLinearMix");
    return out;
}

StoredDistribution encode(const JtbSettings& in) {
    if (std::isnan(in.jtbSigmaR)) {
        throw std::invalid_argument("Value out of range for jtbSigmaR");
    }
    auto out = detailKind(kMethodJtb);
    std::uint16_t code = kJtbSigmas.size();
    for (std::uint16_t i = 0; i < kJtbSigmas.size(); ++i) {
        if (std::trunc(in.jtbSigmaR) == kJtbSigmas[i]) {
            code = i;
        }
    }
    out.params[0] = code;
    out.params[1] = in.jtbAlpha;
    return out;
}

void putPlateauFields(PlateauFields& out, const EXTENDED_PRES_PAR_T& in) {
    out.maxGain = in.ddeParam[0] / kPercent;
    out.percentPerBin = in.ddeParam[1] / kPercent;
    out.linearPercent = in.ddeParam[2] / kPercent;
    out.outlierPercent = in.ddeParam[3] / kPercent;
    out.gamma = in.ddeParam[4] / kPercent;
}

void putDetailFields(DetailFields& out, const EXTENDED_PRES_PAR_T& in) {
    putPlateauFields(out, in);
    out.detailHeadroom = in.ddeParam[5] / kPercent;
    out.d2br = in.ddeParam[6] / kPercent;
    out.smoothingFactor = in.ddeParam[7];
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

namespace {

// The extended presentation parameters when the record holds the detail kind with that method.
const EXTENDED_PRES_PAR_T* holding(const BASIC_IMAGE_DATA_T* basic, std::uint16_t method) {
    if (basic == nullptr || basic->presentParams.useDDE != 1 ||
        basic->extendedPresentParams.ddeMethod != method) {
        return nullptr;
    }
    return &basic->extendedPresentParams;
}

void store(BASIC_IMAGE_DATA_T* basic, const StoredDistribution& distribution) {
    if (basic == nullptr) {
        return;
    }
    auto& present = basic->presentParams;
    auto& extended = basic->extendedPresentParams;
    if (distribution.useHistogram) {
        present.useHistogram = *distribution.useHistogram;
    }
    present.useDDE = distribution.useDDE;
    if (distribution.ddeMethod) {
        extended.ddeMethod = *distribution.ddeMethod;
    }
    for (std::size_t i = 0; i < distribution.params.size(); ++i) {
        if (distribution.params[i]) {
            extended.ddeParam[i] = *distribution.params[i];
        }
    }
}

}  // namespace

void SysImg::setColorDistributionSettings(const ColorDistributionSettings& settings) {
    store(getBasicImageData(), std::visit([](const auto& kind) { return encode(kind); }, settings));
}

ColorDistributionSettings SysImg::getColorDistributionSettings() const {
    const auto* basic = getBasicImageData();
    if (basic == nullptr) {
        return TemperatureLinearSettings{};
    }
    if (basic->presentParams.useDDE != 0) {
        switch (basic->extendedPresentParams.ddeMethod) {
            case kMethodJtb:
                return getJtb();
            case kMethodPlateau:
                return getPlateauHistogramEq();
            case kMethodEntropy:
                return getEntropy();
            case kMethodAde:
                return getAde();
            case kMethodLce:
                return getLce();
            default:
                return getDde();
        }
    }
    switch (basic->presentParams.useHistogram) {
        case 0:
            return SignalLinearSettings{};
        case 1:
            return getHistogramEqualization();
        default:
            return TemperatureLinearSettings{};
    }
}

void SysImg::setPlateauHistogramEq(const PlateauHistogramEqSettings& settings) {
    store(getBasicImageData(), encode(settings));
}

PlateauHistogramEqSettings SysImg::getPlateauHistogramEq() const {
    PlateauHistogramEqSettings out;
    if (const auto* in = holding(getBasicImageData(), kMethodPlateau)) {
        putPlateauFields(out, *in);
    }
    return out;
}

void SysImg::setDde(const DdeSettings& settings) {
    store(getBasicImageData(), encode(settings));
}

DdeSettings SysImg::getDde() const {
    DdeSettings out;
    if (const auto* in = holding(getBasicImageData(), kMethodDde)) {
        putDetailFields(out, *in);
    }
    return out;
}

void SysImg::setEntropy(const EntropySettings& settings) {
    store(getBasicImageData(), encode(settings));
}

EntropySettings SysImg::getEntropy() const {
    EntropySettings out;
    if (const auto* in = holding(getBasicImageData(), kMethodEntropy)) {
        putDetailFields(out, *in);
    }
    return out;
}

void SysImg::setLce(const LceSettings& settings) {
    store(getBasicImageData(), encode(settings));
}

LceSettings SysImg::getLce() const {
    LceSettings out;
    if (const auto* in = holding(getBasicImageData(), kMethodLce)) {
        putDetailFields(out, *in);
        out.lceContrast = in->ddeParam[8];
    }
    return out;
}

void SysImg::setAde(const AdeSettings& settings) {
    store(getBasicImageData(), encode(settings));
}

AdeSettings SysImg::getAde() const {
    AdeSettings out;
    if (const auto* in = holding(getBasicImageData(), kMethodAde)) {
        out.alphaNoise = in->ddeParam[0];
        out.betaLf = in->ddeParam[1];
        out.betaHf = in->ddeParam[2];
        out.betaMix = in->ddeParam[3];
        out.hpBlendingAmount = in->ddeParam[4];
        out.adeLowLimit = in->ddeParam[5] / kFraction;
        out.adeHighLimit = in->ddeParam[6] / kFraction;
        out.adeHeadRoom = in->ddeParam[7] / kFraction;
        out.adeFootRoom = in->ddeParam[8] / kFraction;
        out.adeGain = in->ddeParam[9];
        out.adeLinearMix = in->ddeParam[10] / kFraction;
    }
    return out;
}

void SysImg::setJtb(const JtbSettings& settings) {
    store(getBasicImageData(), encode(settings));
}

JtbSettings SysImg::getJtb() const {
    JtbSettings out;
    if (const auto* in = holding(getBasicImageData(), kMethodJtb)) {
        const auto code = in->ddeParam[0];
        out.jtbSigmaR = code < kJtbSigmas.size() ? kJtbSigmas[code] : kJtbOtherSigma;
        out.jtbAlpha = in->ddeParam[1];
    }
    return out;
}

HistogramEqualizationSettings SysImg::getHistogramEqualization() const {
    HistogramEqualizationSettings out;
    const auto* basic = getBasicImageData();
    if (basic == nullptr || basic->extendedPresentParams.ddeMethod != kMethodHistogram) {
        return out;
    }
    const auto& in = basic->extendedPresentParams;
    out.heqLinearPercent = in.ddeParam[2] / kPercent;
    out.heqPlateauTruncation = in.ddeParam[3];
    out.heqTailPercent = in.ddeParam[0] / kPercent;
    out.histogramDf = in.ddeParam[1] / kPercent;
    out.df = in.ddeParam[4] / kPercent;
    out.histogramModifierMode = static_cast<HistogramModifier>(in.ddeParam[5] & 0xFF);
    return out;
}

namespace {

constexpr std::uint32_t kHistogramBuckets = 512;
constexpr std::uint32_t kCoarseBucketSpan = 128;
constexpr float kTailPercent = 0.25f;
constexpr std::uint16_t kLinearPercent = 30;

// 512 buckets over the IR pixels from base on; fill, when given, counts them instead of the library.
void countPixels(VEXO::CHistogram& histogram, const _geometric_info_t& header, std::uint32_t base,
                 std::uint32_t bucketSpan, HistogramFunction fill) {
    histogram.SetSpan(base, bucketSpan);
    const VEXO::CVexoRect whole(header.imageWidth, header.imageHeight);
    if (fill == nullptr) {
        histogram.CreateHistogram(&header, whole);
        return;
    }
    fill(reinterpret_cast<const std::uint16_t*>(&header + 1), 2 * header.imageWidth,
         histogram.GetHistDataPtr(), static_cast<int>(kHistogramBuckets), static_cast<int>(base),
         static_cast<int>(bucketSpan), header.imageWidth, header.imageHeight, false);
    histogram.SetRect(whole);
}

}  // namespace

PRES_PAR_T SysImg::createPresentParams(bool autoSpan, ColorDistribution distribution,
                                       HistogramFunction histogram) const {
    const auto* stored = getPresentParameters();
    if (stored == nullptr) {
        return PRES_PAR_T{};
    }
    PRES_PAR_T result = *stored;
    if (distribution != ColorDistribution::histogramEqualization) {
        result.useHistogram = 0;
        return result;
    }
    result.useHistogram = 1;
    const auto* header = getGeometricInfo();
    const auto* calib = getCalibParameters();
    if (header == nullptr || calib == nullptr || header->pixelSize != 2 || header->imageWidth == 0 ||
        header->imageHeight == 0) {
        return result;
    }
    const double minSpan = autoSpan ? calib->TSpanMinAuto : calib->TSpanMin;

    VEXO::CHistogram counts;
    counts.SetNumBuckets(kHistogramBuckets);
    countPixels(counts, *header, 0, kCoarseBucketSpan, histogram);
    std::uint16_t base = 0;
    std::uint16_t shift = 0;
    counts.GetHighResHistInputs(&base, &shift, kTailPercent);
    countPixels(counts, *header, base, std::uint32_t{1} << shift, histogram);

    std::int64_t low = 0;
    std::int64_t high = 0;
    if (autoSpan) {
        int autoLow = 0;
        int autoHigh = 0;
        counts.GetAutoSpanLimits(&autoLow, &autoHigh, kTailPercent);
        low = static_cast<std::uint16_t>(tempToImage(imageToTemp(autoLow).value));
        high = autoHigh;
    } else {
        // 64-bit: a stored level and span near the 32-bit limits must not overflow.
        low = std::int64_t{stored->level} - stored->span / 2;
        high = std::int64_t{stored->level} + stored->span / 2;
    }
    const std::int64_t mid = (low + high) / 2;
    const auto midTemperature = imageToTemp(static_cast<long>(mid));
    const std::int64_t minSpanSignal = tempToImage(midTemperature.value + minSpan) - mid;
    const bool valid = midTemperature.state == 1 || midTemperature.state == 5;
    const std::int64_t span = std::max(std::abs(high - low), valid ? minSpanSignal : 0);
    const auto asInt = [](std::int64_t value) {
        return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, INT32_MIN, INT32_MAX));
    };
    result.level = asInt(mid);
    result.span = asInt(span);
    const auto* palette = getPaletteData();
    counts.CreateColorDistr(result.colorDistr, asInt(low), asInt(high),
                            palette != nullptr ? palette->noOfColors : 0,
                            static_cast<std::uint16_t>(std::clamp<std::int64_t>(minSpanSignal, 0, 0xFFFF)),
                            kLinearPercent, HIST_MODIFIER_SQRT, 0);
    return result;
}

}  // namespace morva::formats::alpha

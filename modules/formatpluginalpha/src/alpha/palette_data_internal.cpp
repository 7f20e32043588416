// The palette facet: every getter reads the image's current record anew, so edits through SysImg show at
// once; the frame id moves on each change so colour tables know to rebuild.

#include <formats/alpha/palette_data_internal.h>

#include <cstring>

#include <formats/alpha/sysimg.h>

namespace morva::formats::alpha {

namespace {

Ycbcr fromRecord(std::uint8_t y, std::uint8_t cr, std::uint8_t cb) {
    return {y, cb, cr};
}

// What an image without a palette record shows.
const PALETTE_DATA_T kEmptyPalette{};

}  // namespace

Ycbcr PaletteHelper::getAboveSpanColor(const PALETTE_DATA_T* record) {
    return fromRecord(record->aboveSpanColorY, record->aboveSpanColorCr, record->aboveSpanColorCb);
}

Ycbcr PaletteHelper::getBelowSpanColor(const PALETTE_DATA_T* record) {
    return fromRecord(record->belowSpanColorY, record->belowSpanColorCr, record->belowSpanColorCb);
}

Ycbcr PaletteHelper::getIsothermColor1(const PALETTE_DATA_T* record) {
    return fromRecord(record->isotherm1ColorY, record->isotherm1ColorCr, record->isotherm1ColorCb);
}

Ycbcr PaletteHelper::getIsothermColor2(const PALETTE_DATA_T* record) {
    return fromRecord(record->isotherm2ColorY, record->isotherm2ColorCr, record->isotherm2ColorCb);
}

Ycbcr PaletteHelper::getOverflowColor(const PALETTE_DATA_T* record) {
    return fromRecord(record->overflowColorY, record->overflowColorCr, record->overflowColorCb);
}

Ycbcr PaletteHelper::getUnderflowColor(const PALETTE_DATA_T* record) {
    return fromRecord(record->underflowColorY, record->underflowColorCr, record->underflowColorCb);
}

std::int32_t PaletteHelper::getMethod(const PALETTE_DATA_T* record) {
    return record->method == 1 ? 1 : 0;
}

std::uint16_t PaletteHelper::getNoOfColors(const PALETTE_DATA_T* record) {
    return record->noOfColors;
}

std::uint16_t PaletteHelper::getNoOfConstants(const PALETTE_DATA_T* record) {
    return record->noOfConstants;
}

std::uint8_t PaletteHelper::getStretch(const PALETTE_DATA_T* record) {
    return record->stretch;
}

bool PaletteHelper::isInverted(const PALETTE_DATA_T* record) {
    return record->reversed != 0;
}

bool PaletteHelper::isUsingExtremes(const PALETTE_DATA_T* record) {
    return record->useExtremes != 0;
}

bool PaletteHelper::isUsingUnderflow(const PALETTE_DATA_T* record) {
    return (record->useUnderOverflow & 0x1) != 0;
}

bool PaletteHelper::isUsingOverflow(const PALETTE_DATA_T* record) {
    return (record->useUnderOverflow & 0x2) != 0;
}

std::string PaletteHelper::getPaletteDescription(const PALETTE_DATA_T* record) {
    return {record->description, ::strnlen(record->description, sizeof(record->description))};
}

PaletteDataInternal::PaletteDataInternal(SysImg& image) : mImage(image), mPaletteFromImage(getPalette()) {}

const PALETTE_DATA_T* PaletteDataInternal::record() const {
    const auto* record = mImage.getPaletteData();
    return record != nullptr ? record : &kEmptyPalette;
}

Ycbcr PaletteDataInternal::getAboveSpanColor() const {
    return PaletteHelper::getAboveSpanColor(record());
}

Ycbcr PaletteDataInternal::getBelowSpanColor() const {
    return PaletteHelper::getBelowSpanColor(record());
}

Ycbcr PaletteDataInternal::getIsothermColor1() const {
    return PaletteHelper::getIsothermColor1(record());
}

Ycbcr PaletteDataInternal::getIsothermColor2() const {
    return PaletteHelper::getIsothermColor2(record());
}

std::int32_t PaletteDataInternal::getMethod() const {
    return PaletteHelper::getMethod(record());
}

std::uint16_t PaletteDataInternal::getNoOfColors() const {
    return PaletteHelper::getNoOfColors(record());
}

std::uint16_t PaletteDataInternal::getNoOfConstants() const {
    return PaletteHelper::getNoOfConstants(record());
}

Ycbcr PaletteDataInternal::getOverflowColor() const {
    return PaletteHelper::getOverflowColor(record());
}

std::uint8_t PaletteDataInternal::getStretch() const {
    return PaletteHelper::getStretch(record());
}

Ycbcr PaletteDataInternal::getUnderflowColor() const {
    return PaletteHelper::getUnderflowColor(record());
}

bool PaletteDataInternal::isInverted() const {
    return PaletteHelper::isInverted(record());
}

bool PaletteDataInternal::isUsingExtremes() const {
    return PaletteHelper::isUsingExtremes(record());
}

bool PaletteDataInternal::isUsingOverflow() const {
    return PaletteHelper::isUsingOverflow(record());
}

bool PaletteDataInternal::isUsingUnderflow() const {
    return PaletteHelper::isUsingUnderflow(record());
}

image::Palette PaletteDataInternal::getPalette() const {
    image::Palette palette;
    palette.name = getPaletteDescription();
    palette.stretch = getStretch();
    palette.method = static_cast<image::PaletteMethod>(getMethod());
    palette.isInverted = isInverted();
    palette.overflowColor = getOverflowColor();
    palette.underflowColor = getUnderflowColor();
    palette.aboveSpanColor = getAboveSpanColor();
    palette.belowSpanColor = getBelowSpanColor();
    palette.isothermColor1 = getIsothermColor1();
    palette.isothermColor2 = getIsothermColor2();
    if (const auto* colors = getPaletteColors(); colors != nullptr) {
        palette.colors.assign(colors, colors + getNoOfColors());
    }
    return palette;
}

image::Palette PaletteDataInternal::getPaletteFromImage() const {
    return mPaletteFromImage;
}

void PaletteDataInternal::setPalette(const image::Palette& palette) {
    mImage.setPalette(palette);
    setDirty();
}

void PaletteDataInternal::openPaletteFile(const std::filesystem::path& path) {
    mImage.openPaletteFile(path);
    setDirty();
}

const Ycbcr* PaletteDataInternal::getPaletteColors() const {
    if (mImage.getPaletteData() == nullptr || getNoOfColors() == 0) {
        return nullptr;
    }
    // The table's entries are Y, Cb, Cr like Ycbcr.
    return reinterpret_cast<const Ycbcr*>(mImage.getPaletteColors());
}

std::string PaletteDataInternal::getPaletteDescription() const {
    return PaletteHelper::getPaletteDescription(record());
}

void PaletteDataInternal::setPaletteTemperatureSpan(const image::ThermalValue& low,
                                                    const image::ThermalValue& high) {
    mImage.setPaletteTemperatureSpan(low, high);
    setDirty();
}

void PaletteDataInternal::reversePalette() {
    mImage.reversePalette();
    setDirty();
}

filterChain::FrameId PaletteDataInternal::getFrameId() const {
    return mFrameId;
}

void PaletteDataInternal::setFrameId(filterChain::FrameId id) {
    mFrameId = id;
}

void PaletteDataInternal::setDirty() {
    mFrameId = filterChain::nextFrameId(mFrameId);
}

}  // namespace morva::formats::alpha

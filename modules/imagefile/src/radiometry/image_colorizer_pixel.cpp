#include <imagefile/radiometry/image_colorizer.h>

namespace VEXO {

namespace {

const std::uint8_t* LutEntry(const CColorTable& table, std::uint16_t signal) {
    const std::uint8_t* lut = table.GetLut();
    if (table.GetTableType() != TABLE_TYPE_LUT || lut == nullptr) {
        return nullptr;
    }
    return lut + 3 * (std::size_t{signal} >> table.GetShift());
}

}  // namespace

RESULT CImageColorizer::ConvertPixel(std::uint16_t signal, YCBCR_T& color) const {
    const std::uint8_t* entry = LutEntry(mColorTable, signal);
    if (entry == nullptr) {
        return ERR_UNINITIALIZED;
    }
    if (IsYCbCrOutput()) {
        color = {entry[0], entry[1], entry[2]};
        return RES_OK;
    }
    const RGB_T rgb{entry[0], entry[1], entry[2]};
    return ConvertRGBtoYCBCR(&rgb, &color, COLOR_SPACE_YCBCR_JFIF);
}

RESULT CImageColorizer::ConvertPixel(std::uint16_t signal, RGB_T& color) const {
    const std::uint8_t* entry = LutEntry(mColorTable, signal);
    if (entry == nullptr) {
        return ERR_UNINITIALIZED;
    }
    if (IsYCbCrOutput()) {
        const YCBCR_T ycc{entry[0], entry[1], entry[2]};
        return ConvertYCBCRtoRGB(&ycc, &color, mColorSpace);
    }
    color = {entry[0], entry[1], entry[2]};
    return RES_OK;
}

}  // namespace VEXO

#pragma once
// The palette facet of one frame over the palette part of a system image, and single-field reads of a
// palette record. An image without a palette record reads as an empty palette (no colours, all fields 0).

#include <cstdint>
#include <string>

#include <formats/palettedata.h>
#include <image/palette.h>
#include <imagefile/records/palette_data.h>

namespace morva::formats::alpha {

class SysImg;

// Fields of a palette record; the record keeps its special colours as Y, Cr, Cb.
struct PaletteHelper {
    static Ycbcr getAboveSpanColor(const PALETTE_DATA_T* record);
    static Ycbcr getBelowSpanColor(const PALETTE_DATA_T* record);
    static Ycbcr getIsothermColor1(const PALETTE_DATA_T* record);
    static Ycbcr getIsothermColor2(const PALETTE_DATA_T* record);
    static Ycbcr getOverflowColor(const PALETTE_DATA_T* record);
    static Ycbcr getUnderflowColor(const PALETTE_DATA_T* record);
    // 1 when the byte is 1, else 0.
    static std::int32_t getMethod(const PALETTE_DATA_T* record);
    static std::uint16_t getNoOfColors(const PALETTE_DATA_T* record);
    static std::uint16_t getNoOfConstants(const PALETTE_DATA_T* record);
    static std::uint8_t getStretch(const PALETTE_DATA_T* record);
    static bool isInverted(const PALETTE_DATA_T* record);
    static bool isUsingExtremes(const PALETTE_DATA_T* record);
    static bool isUsingUnderflow(const PALETTE_DATA_T* record);
    static bool isUsingOverflow(const PALETTE_DATA_T* record);
    // Up to the first NUL, at most the field's 32 characters.
    static std::string getPaletteDescription(const PALETTE_DATA_T* record);
};

class PaletteDataInternal final : public Palettedata {
public:
    explicit PaletteDataInternal(SysImg& image);

    Ycbcr getAboveSpanColor() const override;
    Ycbcr getBelowSpanColor() const override;
    Ycbcr getIsothermColor1() const override;
    Ycbcr getIsothermColor2() const override;
    std::int32_t getMethod() const override;
    std::uint16_t getNoOfColors() const override;
    std::uint16_t getNoOfConstants() const override;
    Ycbcr getOverflowColor() const override;
    std::uint8_t getStretch() const override;
    Ycbcr getUnderflowColor() const override;
    bool isInverted() const override;
    bool isUsingExtremes() const override;
    bool isUsingOverflow() const override;
    bool isUsingUnderflow() const override;
    image::Palette getPalette() const override;
    image::Palette getPaletteFromImage() const override;
    // Changes advance the frame id only when the image took them.
    void setPalette(const image::Palette& palette) override;
    void openPaletteFile(const std::filesystem::path& path) override;
    // Null when the palette has no colours.
    const Ycbcr* getPaletteColors() const override;
    std::string getPaletteDescription() const override;
    void setPaletteTemperatureSpan(const image::ThermalValue& low, const image::ThermalValue& high) override;
    void reversePalette() override;
    filterChain::FrameId getFrameId() const override;

    void setFrameId(filterChain::FrameId id);
    void setDirty();

private:
    // The image's record, or an empty one.
    const PALETTE_DATA_T* record() const;

    SysImg& mImage;
    filterChain::FrameId mFrameId{};
    image::Palette mPaletteFromImage;
};

}  // namespace morva::formats::alpha

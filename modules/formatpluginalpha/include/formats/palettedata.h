#pragma once
// The colour palette of a frame.

#include <filter_chain/frame_objects.h>
#include <morva/color.h>

#include <cstdint>
#include <filesystem>
#include <string>

namespace morva::image {
struct Palette;
struct ThermalValue;
}  // namespace morva::image

namespace morva::formats {

// Slots of a colour table of three-byte colours that processPalColors fills.
struct PalProcessIndices {
    std::int32_t underflowIndex = 0;  // signals below the whole range
    std::int32_t belowSpanIndex = 0;  // just below the palette's span
    std::int32_t aboveSpanIndex = 0;  // just above the span
    std::int32_t overflowIndex = 0;   // signals above the whole range
    std::int32_t isothermColor1Index = 0;
    std::int32_t isothermColor2Index = 0;
    std::int32_t paletteStartIndex = 0;  // first of the palette's own colours
    friend bool operator==(const PalProcessIndices&, const PalProcessIndices&) = default;
};

class Palettedata {
public:
    virtual ~Palettedata() = default;

    virtual Ycbcr getAboveSpanColor() const = 0;
    virtual Ycbcr getBelowSpanColor() const = 0;
    virtual Ycbcr getIsothermColor1() const = 0;
    virtual Ycbcr getIsothermColor2() const = 0;
    virtual std::int32_t getMethod() const = 0;
    virtual std::uint16_t getNoOfColors() const = 0;
    virtual std::uint16_t getNoOfConstants() const = 0;
    virtual Ycbcr getOverflowColor() const = 0;
    virtual std::uint8_t getStretch() const = 0;
    virtual Ycbcr getUnderflowColor() const = 0;
    virtual bool isInverted() const = 0;
    virtual bool isUsingExtremes() const = 0;
    virtual bool isUsingOverflow() const = 0;
    virtual bool isUsingUnderflow() const = 0;
    virtual image::Palette getPalette() const = 0;
    // The copy taken from the image when the facet was made.
    virtual image::Palette getPaletteFromImage() const = 0;
    virtual void setPalette(const image::Palette& palette) = 0;
    virtual void openPaletteFile(const std::filesystem::path& path) = 0;
    // getNoOfColors() colours.
    virtual const Ycbcr* getPaletteColors() const = 0;
    virtual std::string getPaletteDescription() const = 0;
    virtual void setPaletteTemperatureSpan(const image::ThermalValue& low,
                                           const image::ThermalValue& high) = 0;
    virtual void reversePalette() = 0;
    virtual filterChain::FrameId getFrameId() const = 0;

    // Fills a colour table (Y to channel 0, Cb to 1, Cr to 2); made by the frame adapter.
    void processPalColors(Channels<std::uint8_t, 3>* table, const PalProcessIndices& indices) const;
};

}  // namespace morva::formats

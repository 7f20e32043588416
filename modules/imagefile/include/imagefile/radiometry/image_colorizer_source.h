#pragma once
// What a colouriser reads of an image while it initialises: one getter per record or pixel block. The system
// image implements it; a colouriser keeps copies and never calls it during a conversion. A getter answers
// null (or an empty block) for a part the image does not hold; the colouriser then leaves that feature off.

#include <cstdint>

#include <imagefile/color_space.h>
#include <imagefile/geometric_info.h>
#include <imagefile/records/basic_image_data.h>
#include <imagefile/records/fusion_data.h>
#include <imagefile/records/palette_data.h>
#include <vexo/result_codes.h>

namespace VEXO {

// One isotherm of the image's measurement data.
struct ColorizerIsotherm {
    std::uint16_t type = 0;   // below, above, interval, ... (0-8)
    std::uint16_t attr = 0;   // ISO_ATTR_T
    std::uint16_t color = 0;  // colour selector: palette 1 and 2, fixed colours 2-8, 10 its own colour
    std::uint32_t limit1 = 0;
    std::uint32_t limit2 = 0;
    std::uint8_t colorY = 0;
    std::uint8_t colorCb = 0;
    std::uint8_t colorCr = 0;
    bool active = false;
};

// A pixel block (header and pixels) with its length in bytes; not owned.
struct ColorizerBlock {
    const unsigned char* data = nullptr;
    unsigned length = 0;
};

class IColorizerSource {
public:
    virtual ~IColorizerSource() = default;

    virtual const ADJUST_PAR_T* GetAdjustParameters() const = 0;
    virtual const PRES_PAR_T* GetPresentParameters() const = 0;
    virtual const DISPLAY_PAR_T* GetDisplayParameters() const = 0;
    virtual const FUSION_DATA_T* GetFusionData() const = 0;
    virtual const PALETTE_DATA_T* GetPaletteData() const = 0;
    // noOfColors ramp colours of the palette record.
    virtual const YCBCR_T* GetPaletteColors() const = 0;
    // The 140-byte JPEG metadata record.
    virtual const unsigned char* GetJPEGMetaData() const = 0;
    // Overlay records (8 bytes: endianTest, format, visible) and the pixel block that follows them.
    virtual const unsigned char* GetIROverlayRecord() const = 0;
    virtual ColorizerBlock GetIROverlayPixels() const = 0;
    virtual const unsigned char* GetVisualOverlayRecord() const = 0;
    virtual ColorizerBlock GetVisualOverlayPixels() const = 0;
    // The 64-byte alternative colour scheme record and its colour-mask block (ERR_BAD_DATA when none).
    virtual const unsigned char* GetAltColorScheme() const = 0;
    virtual RESULT GetColorMaskPixels(ColorizerBlock& mask) const = 0;
    // The IR (16-bit) and visual (YCbCr) pixel blocks, empty unless their part holds data.
    virtual ColorizerBlock GetIRPixels() const = 0;
    virtual ColorizerBlock GetVisualPixels() const = 0;
    // Isotherm number 1 to 14 of the measurement data; false when there is none. The measurement data is
    // not modelled yet, so by default an image has no isotherms.
    virtual bool GetMIsotherm(unsigned number, ColorizerIsotherm& isotherm) const {
        (void)number;
        (void)isotherm;
        return false;
    }
};

}  // namespace VEXO

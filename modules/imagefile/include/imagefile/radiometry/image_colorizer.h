#pragma once
// CImageColorizer: renders an image's raw thermal pixels (and its visual picture) into 3-byte colour images
// through two signal-to-colour tables, with fusion, overlays, a colour mask, zoom, pan and crop. It copies
// everything it needs from the image at Init (through IColorizerSource) and reads nothing else later, so a
// conversion needs no lock on the image. One thread uses a colouriser at a time.
//
// Images are a 32-byte GEOMETRIC_INFO_T followed by the pixels. Images the colouriser hands out are made by
// AllocColorizerImage and freed by FreeColorizerImage.

#include <array>
#include <cstdint>
#include <vector>

#include <imagefile/color_space.h>
#include <imagefile/geometric_info.h>
#include <imagefile/radiometry/color_table.h>
#include <imagefile/radiometry/image_colorizer_source.h>
#include <imagefile/records/basic_image_data.h>
#include <imagefile/records/fusion_data.h>
#include <imagefile/records/palette_data.h>
#include <imagefile/vexo_rect.h>
#include <vexo/result_codes.h>

#pragma pack(push, 1)

// One isotherm as the colouriser keeps it.
struct MF_ISOTHERM_FUNC_DEF_DATA_T {
    std::uint16_t isoType;
    std::uint16_t isoAttr;
    std::uint16_t isoColor;
    std::uint16_t isoValid;
    std::uint32_t limit1;
    std::uint32_t limit2;
    std::uint8_t colorY;
    std::uint8_t colorCb;
    std::uint8_t colorCr;
};

// Record in front of an overlay's pixels.
struct OVERLAY_RECORD_T {
    std::uint16_t endianTest;
    std::uint16_t format;   // 1: pixels stored PNG-compressed
    std::uint16_t visible;  // 0: not drawn
    std::uint8_t padding[2];
};

// The alternative colour scheme: pixels of the colour mask are drawn with a table of their own.
struct ALT_COLOR_SCHEME_T {
    std::uint16_t endianTest;
    std::uint16_t visible;      // 0: mask not applied
    std::uint16_t type;         // 0 the image's palette, 1 one hue
    std::uint16_t compression;  // 2: mask pixels PNG-compressed
    PRES_PAR_T pres;
    std::uint16_t color;  // colour selector, as an isotherm's
    std::uint8_t colY;
    std::uint8_t colCb;
    std::uint8_t colCr;
    std::uint8_t padding[3];
};

#pragma pack(pop)

static_assert(sizeof(MF_ISOTHERM_FUNC_DEF_DATA_T) == 19);
static_assert(sizeof(OVERLAY_RECORD_T) == 8);
static_assert(sizeof(ALT_COLOR_SCHEME_T) == 64 && offsetof(ALT_COLOR_SCHEME_T, color) == 56);

namespace morva::filterChain {
class Buffer;
}

namespace VEXO {

// A zeroed header with the sizes and valid area, and width x height x pixelSize zeroed pixel bytes.
GEOMETRIC_INFO_T* AllocColorizerImage(unsigned width, unsigned height, unsigned pixelSize);
void FreeColorizerImage(GEOMETRIC_INFO_T* image);

// The images one conversion works on: the input images (not owned) and the rotated visual, enlarged IR and
// colourised images a conversion made (owned, kept for the next conversion). Lengths include the header.
// The inputs are fixed at construction; the kept enlargement and rotation stand for them in later
// conversions, so a new frame (even one written over the same memory) needs a new bundle.
class CColorizerPixels {
public:
    // GetColorizedImage: hand the image over, return a copy, or return it and keep owning it.
    enum OUTPUT_OPT_T { OUTPUT_KEEP = 0, OUTPUT_HAND_OVER = 1, OUTPUT_COPY = 2 };
    // Pixel-mask bits.
    static constexpr unsigned kMaskIR = 0x1;
    static constexpr unsigned kMaskVisual = 0x2;       // when there is no IR image or kMaskIR is clear
    static constexpr unsigned kMaskReuseOutput = 0x4;  // the colourised image is written over
    static constexpr unsigned kDefaultPixelMask = kMaskIR | kMaskVisual;

    CColorizerPixels(const GEOMETRIC_INFO_T* ir, unsigned irLen, const GEOMETRIC_INFO_T* visual,
                     unsigned visualLen, const GEOMETRIC_INFO_T* overlay, unsigned overlayLen,
                     unsigned firstColumn, unsigned firstRow);
    // The image's IR and visual pixel blocks, each when the image holds it.
    CColorizerPixels(const IColorizerSource* image, const GEOMETRIC_INFO_T* overlay, unsigned overlayLen,
                     unsigned firstColumn, unsigned firstRow);
    CColorizerPixels(const CColorizerPixels&) = delete;
    CColorizerPixels& operator=(const CColorizerPixels&) = delete;
    ~CColorizerPixels();

    // Null when there is no colourised image. A copy and a handed-over image are the caller's to free with
    // FreeColorizerImage.
    GEOMETRIC_INFO_T* GetColorizedImage(OUTPUT_OPT_T option);
    // Each frees the image held before (unless it is the same) and takes the new one.
    void SetColorizedImage(GEOMETRIC_INFO_T* image);
    void SetRotatedImage(GEOMETRIC_INFO_T* image);
    void SetScaledImage(GEOMETRIC_INFO_T* image);
    const GEOMETRIC_INFO_T* GetRotatedImage() const { return mRotated; }
    const GEOMETRIC_INFO_T* GetScaledImage() const { return mScaled; }
    unsigned GetPixelMask() const { return mPixelMask; }
    void SetPixelMask(unsigned mask) { mPixelMask = mask; }
    const CVexoRect& GetRenderCropRect() const { return mRenderCropRect; }
    void SetRenderCropRect(const CVexoRect& rect) { mRenderCropRect = rect; }

private:
    friend class CImageColorizer;

    const GEOMETRIC_INFO_T* mIR = nullptr;
    const GEOMETRIC_INFO_T* mVisual = nullptr;
    const GEOMETRIC_INFO_T* mOverlay = nullptr;
    GEOMETRIC_INFO_T* mRotated = nullptr;
    GEOMETRIC_INFO_T* mScaled = nullptr;
    GEOMETRIC_INFO_T* mColorized = nullptr;
    unsigned mIRLen = 0;
    unsigned mVisualLen = 0;
    unsigned mOverlayLen = 0;
    unsigned mFirstColumn = 0;
    unsigned mFirstRow = 0;
    unsigned mRotatedLen = 0;
    unsigned mScaledLen = 0;
    unsigned mPixelMask = kDefaultPixelMask;
    CVexoRect mRenderCropRect;
};

class CImageColorizer {
public:
    static constexpr unsigned kMaxIsotherms = 14;
    static constexpr std::size_t kDisplayParSize = 28;
    static constexpr std::size_t kJpegMetaSize = 140;
    // Init bits.
    static constexpr unsigned kInitRecords = 0x1001;  // records, palette and isotherms
    static constexpr unsigned kInitColorMask = 0x1002;
    static constexpr unsigned kInitOverlays = 0x1004;
    static constexpr unsigned kInitAll = 0x1007;
    // Behaviour bits.
    static constexpr unsigned kAttrRotateVisual = 0x1;
    static constexpr unsigned kAttrEnlargeIR = 0x10;
    static constexpr unsigned kAttrEnlargeToVisual = 0x20;

    CImageColorizer(const IColorizerSource* image, const GEOMETRIC_INFO_T* geom, unsigned shift,
                    COLOR_SPACE_T colorSpace, unsigned attr, bool ignoreOverlays);
    CImageColorizer(const CImageColorizer&) = delete;
    CImageColorizer& operator=(const CImageColorizer&) = delete;
    ~CImageColorizer() = default;

    // Copies what `what` names from the image. ERR_OUT_OF_MEMORY when the palette cannot be prepared,
    // ERR_BAD_POINTER without an image.
    RESULT Init(const IColorizerSource* image, const GEOMETRIC_INFO_T* geom, unsigned shift,
                COLOR_SPACE_T colorSpace, unsigned what);

    // Isotherm definitions into bands (at most kMaxIsotherms); returns 0.
    RESULT GetIsotherms(ISO_DATA_T* bands) const;
    // Y | Cb << 8 | Cr << 16 of an isotherm's colour selector.
    std::uint32_t ConvIsoColor(const MF_ISOTHERM_FUNC_DEF_DATA_T* def) const;

    // One signal value through the main table. ERR_UNINITIALIZED before a table was built.
    RESULT ConvertPixel(std::uint16_t signal, YCBCR_T& color) const;
    RESULT ConvertPixel(std::uint16_t signal, RGB_T& color) const;

    // Conversions of whole images; see image_colorizer_convert.cpp.
    // The bundle's enabled input (IR first) into its colourised image; the images the conversion made
    // replace the bundle's. ERR_BAD_DATA without an enabled input.
    RESULT Convert(CColorizerPixels* pixels) const;
    // Rendering into a filter-chain buffer is not offered: ERR_UNSUPPORTED.
    RESULT Convert(CColorizerPixels* pixels, morva::filterChain::Buffer* buffer) const;
    RESULT Convert(const GEOMETRIC_INFO_T* ir, unsigned irLen, const GEOMETRIC_INFO_T* visual,
                   unsigned visualLen, const GEOMETRIC_INFO_T* overlay, unsigned overlayLen,
                   GEOMETRIC_INFO_T** out, unsigned firstColumn, unsigned firstRow) const;
    RESULT ConvertIR(const GEOMETRIC_INFO_T* ir, unsigned irLen, float scale, const GEOMETRIC_INFO_T* visual,
                     unsigned visualLen, bool visualRotated, const GEOMETRIC_INFO_T* overlay,
                     unsigned overlayLen, unsigned firstColumn, unsigned firstRow, CVexoRect& crop,
                     GEOMETRIC_INFO_T** out, GEOMETRIC_INFO_T** scaledOut,
                     GEOMETRIC_INFO_T** rotatedOut) const;
    RESULT ConvertVisual(const GEOMETRIC_INFO_T* visual, unsigned visualLen, bool visualRotated,
                         const GEOMETRIC_INFO_T* overlay, unsigned overlayLen, unsigned firstColumn,
                         unsigned firstRow, CVexoRect& crop, GEOMETRIC_INFO_T** out,
                         GEOMETRIC_INFO_T** rotatedOut) const;

    // Renders src (3-byte pixels) rotated by angle degrees about its centre, zoomed and panned, into dst,
    // whose header gives the size. Destination pixels that map outside src are left as they are.
    void RotateImage(const GEOMETRIC_INFO_T* src, float zoom, float angle, int xPan, int yPan,
                     GEOMETRIC_INFO_T* dst) const;
    // The Y plane of rows x columns output pixels with a 2-pixel border, (rows + 4) x (columns + 4) bytes,
    // into plane (its storage is reused when large enough).
    void PrepareDCYForHCF(const GEOMETRIC_INFO_T* visual, unsigned rows, unsigned columns, float scale,
                          int xOffset, int yOffset, std::vector<std::uint8_t>& plane) const;
    // Detail at plane position (x + 2, y + 2): the 5 x 5 high-pass, scaled by alpha.
    int Conv2Avg(unsigned x, unsigned y, const std::uint8_t* plane, unsigned columns, float alpha) const;
    // Sum of the 5 x 5 window whose top-left corner is at plane.
    int Conv2AvgFlatten(const std::uint8_t* plane, unsigned columns) const;

    const ADJUST_PAR_T* GetAdjustParameters() const { return &mAdjustPar; }
    const PRES_PAR_T* GetPresentParameters() const { return &mPresPar; }
    const DISPLAY_PAR_T* GetDisplayParameters() const { return &mDispPar; }
    const FUSION_DATA_T* GetFusionParameters() const { return &mFusionData; }
    const std::vector<YCBCR_T>& GetPalColors() const { return mPalColors; }
    const std::vector<YCBCR_T>& GetMonoPalColors() const { return mMonoPalColors; }
    const CColorTable& GetColorTable() const { return mColorTable; }
    const CColorTable& GetAltColorTable() const { return mAltColorTable; }
    const std::array<ISO_DATA_T, kMaxIsotherms>& GetIsoData() const { return mIsoData; }
    bool HasColorMask() const { return !mColorMask.empty(); }
    bool HasIROverlay() const { return !mIROverlay.empty(); }
    bool HasVisualOverlay() const { return !mVisualOverlay.empty(); }
    void SetAttr(unsigned attr) { mAttr = attr; }
    unsigned GetAttr() const { return mAttr; }
    COLOR_SPACE_T GetColorSpace() const { return mColorSpace; }

    static void CreateFilters() {}
    static void CleanupFilters() {}

private:
    struct Plan;
    // Which overlays an output of input is laid under (the code image and the RGBA overlay given) and its
    // size; false for an output of no or more than 65,535 columns or rows.
    bool PlanOutput(const GEOMETRIC_INFO_T& input, const GEOMETRIC_INFO_T* overlay, unsigned overlayLen,
                    const std::vector<std::uint8_t>& rgba, const OVERLAY_RECORD_T& rgbaHeader,
                    Plan& plan) const;
    void InitRecords(const IColorizerSource& image, RESULT& result);
    void InitOverlays(const IColorizerSource& image);
    void InitColorMask(const IColorizerSource& image, unsigned shift);
    void InitIsotherms(const IColorizerSource& image, unsigned shift);
    // The colour of a selector: palette isotherm colours, fixed colours or the given own colour.
    YCBCR_T SelectorColor(unsigned selector, std::uint8_t y, std::uint8_t cb, std::uint8_t cr) const;
    bool IsYCbCrOutput() const {
        return mColorSpace == COLOR_SPACE_YCBCR601 || mColorSpace == COLOR_SPACE_YCBCR_JFIF;
    }
    void ApplyOverlayCode(std::uint8_t code, std::uint8_t* pixel) const;
    void BlendRGBA(const std::uint8_t* rgba, std::uint8_t* pixel) const;
    void ConvertLetterbox(const std::uint8_t* irPixels, const GEOMETRIC_INFO_T& ir, bool swapped,
                          GEOMETRIC_INFO_T* out) const;

    std::vector<std::uint8_t> mIROverlay;      // header and RGBA pixels, or empty
    std::vector<std::uint8_t> mVisualOverlay;  // header and RGBA pixels, or empty
    std::vector<std::uint8_t> mColorMask;      // header and one byte a pixel, or empty
    std::vector<YCBCR_T> mPalColors;
    std::vector<YCBCR_T> mMonoPalColors;
    bool mIgnoreOverlays = false;
    CColorTable mColorTable;
    CColorTable mAltColorTable;
    bool mAltTableBuilt = false;
    ADJUST_PAR_T mAdjustPar{};
    PRES_PAR_T mPresPar{};
    DISPLAY_PAR_T mDispPar{};
    FUSION_DATA_T mFusionData{};
    PALETTE_DATA_T mPaletteData{};
    GEOMETRIC_INFO_T mGeomInfo{};
    PALETTE_DATA_T mMonoPaletteData{};
    std::array<MF_ISOTHERM_FUNC_DEF_DATA_T, kMaxIsotherms> mIsoDefs{};
    alignas(4) std::array<ISO_DATA_T, kMaxIsotherms> mIsoData{};  // the table reads its fields in place
    std::array<std::uint8_t, kJpegMetaSize> mJpegMeta{};
    OVERLAY_RECORD_T mIROverlayHeader{};
    OVERLAY_RECORD_T mVisualOverlayHeader{};
    ALT_COLOR_SCHEME_T mAltColorScheme{};
    COLOR_SPACE_T mColorSpace = COLOR_SPACE_UNDEFINED;
    unsigned mAttr = 0;
};

}  // namespace VEXO

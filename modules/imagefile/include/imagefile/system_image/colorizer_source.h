#pragma once
// CSystemImageColorizerSource: a colouriser's view of one system image (IColorizerSource): each getter asks
// the image's part for its record or pixel block, and the isotherms come from its measurement data. The
// colouriser reads it only while it initialises, under whatever lock the caller holds for the image; the
// source holds no copies and must not outlive the image.

#include <imagefile/radiometry/image_colorizer_source.h>

class CSystemImage;
class CSystemImagePart;

class CSystemImageColorizerSource final : public VEXO::IColorizerSource {
public:
    explicit CSystemImageColorizerSource(const CSystemImage& image) : mImage(image) {}

    const ADJUST_PAR_T* GetAdjustParameters() const override;
    const PRES_PAR_T* GetPresentParameters() const override;
    const DISPLAY_PAR_T* GetDisplayParameters() const override;
    const FUSION_DATA_T* GetFusionData() const override;
    const PALETTE_DATA_T* GetPaletteData() const override;
    const YCBCR_T* GetPaletteColors() const override;
    const unsigned char* GetJPEGMetaData() const override;
    const unsigned char* GetIROverlayRecord() const override;
    VEXO::ColorizerBlock GetIROverlayPixels() const override;
    const unsigned char* GetVisualOverlayRecord() const override;
    VEXO::ColorizerBlock GetVisualOverlayPixels() const override;
    const unsigned char* GetAltColorScheme() const override;
    VEXO::RESULT GetColorMaskPixels(VEXO::ColorizerBlock& mask) const override;
    VEXO::ColorizerBlock GetIRPixels() const override;
    VEXO::ColorizerBlock GetVisualPixels() const override;
    bool GetMIsotherm(unsigned number, VEXO::ColorizerIsotherm& isotherm) const override;

private:
    // The slot's part when it is initialised; else null.
    CSystemImagePart* Part(int slot) const;
    const unsigned char* OverlayRecord(int slot) const;
    VEXO::ColorizerBlock OverlayPixels(int slot) const;
    VEXO::ColorizerBlock Pixels(int slot) const;

    const CSystemImage& mImage;
};

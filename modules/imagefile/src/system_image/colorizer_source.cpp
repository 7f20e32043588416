// A colouriser's view of a system image: every getter goes to the part that holds the record.

#include <imagefile/system_image/colorizer_source.h>

#include <imagefile/system_image/alt_color_scheme_data.h>
#include <imagefile/system_image/basic_image_data.h>
#include <imagefile/system_image/fusion_data.h>
#include <imagefile/system_image/image_overlay_data.h>
#include <imagefile/system_image/jpeg_meta_data.h>
#include <imagefile/system_image/palette_data.h>
#include <imagefile/system_image/system_image.h>

CSystemImagePart* CSystemImageColorizerSource::Part(int slot) const {
    CSystemImagePart* part = mImage.GetPart(static_cast<SYSIMG_PART_NAME_T>(slot));
    return part != nullptr && part->IsInitialized() ? part : nullptr;
}

const ADJUST_PAR_T* CSystemImageColorizerSource::GetAdjustParameters() const {
    const CBasicImageData* basic = mImage.GetBasicImageData();
    return basic != nullptr ? basic->GetAdjustParameters() : nullptr;
}

const PRES_PAR_T* CSystemImageColorizerSource::GetPresentParameters() const {
    const CBasicImageData* basic = mImage.GetBasicImageData();
    return basic != nullptr ? basic->GetPresentParameters() : nullptr;
}

const DISPLAY_PAR_T* CSystemImageColorizerSource::GetDisplayParameters() const {
    const CBasicImageData* basic = mImage.GetBasicImageData();
    return basic != nullptr ? basic->GetDisplayParameters() : nullptr;
}

const FUSION_DATA_T* CSystemImageColorizerSource::GetFusionData() const {
    const auto* fusion = dynamic_cast<const CFusionData*>(Part(SYSIMG_FUSION_DATA));
    return fusion != nullptr ? fusion->GetFusionData() : nullptr;
}

const PALETTE_DATA_T* CSystemImageColorizerSource::GetPaletteData() const {
    const auto* palette = dynamic_cast<const CPaletteData*>(Part(SYSIMG_PALETTE_DATA));
    return palette != nullptr ? palette->GetPaletteData() : nullptr;
}

const YCBCR_T* CSystemImageColorizerSource::GetPaletteColors() const {
    auto* palette = dynamic_cast<CPaletteData*>(Part(SYSIMG_PALETTE_DATA));
    return palette != nullptr ? reinterpret_cast<const YCBCR_T*>(palette->GetPaletteColors()) : nullptr;
}

const unsigned char* CSystemImageColorizerSource::GetJPEGMetaData() const {
    const auto* meta = dynamic_cast<const CJPEGMetaData*>(Part(SYSIMG_JPEG_META_DATA));
    return meta != nullptr ? reinterpret_cast<const unsigned char*>(meta->GetJpegMetaData()) : nullptr;
}

const unsigned char* CSystemImageColorizerSource::OverlayRecord(int slot) const {
    const auto* overlay = dynamic_cast<const CImageOverlayData*>(Part(slot));
    return overlay != nullptr ? reinterpret_cast<const unsigned char*>(overlay->GetOverlayHeader()) : nullptr;
}

VEXO::ColorizerBlock CSystemImageColorizerSource::OverlayPixels(int slot) const {
    const auto* overlay = dynamic_cast<const CImageOverlayData*>(Part(slot));
    VEXO::ColorizerBlock block;
    if (overlay == nullptr || overlay->GetOverlayPixels(block.data, block.length) != VEXO::RES_OK) {
        return {};
    }
    return block;
}

const unsigned char* CSystemImageColorizerSource::GetIROverlayRecord() const {
    return OverlayRecord(SYSIMG_IR_OVERLAY_DATA);
}

VEXO::ColorizerBlock CSystemImageColorizerSource::GetIROverlayPixels() const {
    return OverlayPixels(SYSIMG_IR_OVERLAY_DATA);
}

const unsigned char* CSystemImageColorizerSource::GetVisualOverlayRecord() const {
    return OverlayRecord(SYSIMG_VISUAL_OVERLAY_DATA);
}

VEXO::ColorizerBlock CSystemImageColorizerSource::GetVisualOverlayPixels() const {
    return OverlayPixels(SYSIMG_VISUAL_OVERLAY_DATA);
}

const unsigned char* CSystemImageColorizerSource::GetAltColorScheme() const {
    const auto* scheme = dynamic_cast<const CAltColorSchemeData*>(Part(SYSIMG_ALT_COLOR_SCHEME_DATA));
    return scheme != nullptr ? reinterpret_cast<const unsigned char*>(&scheme->GetAltColorScheme()) : nullptr;
}

VEXO::RESULT CSystemImageColorizerSource::GetColorMaskPixels(VEXO::ColorizerBlock& mask) const {
    auto* scheme = dynamic_cast<CAltColorSchemeData*>(Part(SYSIMG_ALT_COLOR_SCHEME_DATA));
    if (scheme == nullptr) {
        return VEXO::ERR_BAD_DATA;
    }
    return scheme->GetColorMaskPixels(mask.data, mask.length);
}

VEXO::ColorizerBlock CSystemImageColorizerSource::Pixels(int slot) const {
    const CSystemImagePart* part = Part(slot);
    if (part == nullptr || !part->IsInserted() || part->GetDataBlockBasePtr() == nullptr) {
        return {};
    }
    return {static_cast<const unsigned char*>(part->GetDataBlockBasePtr()), part->GetDataBlockSize()};
}

VEXO::ColorizerBlock CSystemImageColorizerSource::GetIRPixels() const {
    return Pixels(SYSIMG_PIXEL_DATA);
}

VEXO::ColorizerBlock CSystemImageColorizerSource::GetVisualPixels() const {
    return Pixels(SYSIMG_VISUAL_PIXEL_DATA);
}

bool CSystemImageColorizerSource::GetMIsotherm(unsigned number, VEXO::ColorizerIsotherm& isotherm) const {
    return mImage.GetMIsotherm(number, isotherm);
}

#include <imagefile/pixel_codecs.h>
#include <imagefile/radiometry/image_colorizer.h>

#include <vexo/platform/syslog.h>

#include <algorithm>
#include <cstring>

#include "image_colorizer_image.h"

namespace VEXO {

namespace {

// Y, Cb, Cr of the colour selectors 2 to 8.
constexpr YCBCR_T kFixedIsoColors[] = {
    {65, 99, 211},  {112, 72, 57},  {34, 211, 114},  {161, 44, 141},
    {131, 156, 44}, {83, 183, 198}, {126, 128, 128},
};
constexpr unsigned kSelectorPalette2 = 1;
constexpr unsigned kSelectorFirstFixed = 2;
constexpr unsigned kSelectorLastFixed = 8;
constexpr unsigned kSelectorOwn = 10;
constexpr std::uint16_t kFormatPng = 1;
constexpr std::uint16_t kMaskPng = 2;

enum IsoType : std::uint16_t {
    kIsoBelow = 0,
    kIsoAbove = 1,
    kIsoInterval = 2,
    kIsoFixScaleAbove = 3,
    kIsoDualAbove = 4,
    kIsoDualBelow = 5,
    kIsoInvInterval = 6,
    kIsoDewpoint = 7,
    kIsoFixScaleBelow = 8,
};

template <typename Record>
void CopyRecord(Record& copy, const void* record, std::size_t size = sizeof(Record)) {
    if (record != nullptr) {
        std::memcpy(&copy, record, size);
    } else {
        std::memset(&copy, 0, size);
    }
}

// A block as the colouriser keeps it: PNG-expanded or copied, with a host-order header. Empty when the block
// is unreadable; overlays and masks are optional, so that only turns the feature off.
std::vector<std::uint8_t> KeepBlock(const ColorizerBlock& block, bool compressed, const char* what) {
    std::vector<std::uint8_t> kept;
    if (block.data == nullptr || block.length <= kGeometricInfoSize) {
        return kept;
    }
    if (!compressed) {
        colorizer::ImageView view;
        if (colorizer::ReadImage(block.data, block.length, 0, view) == RES_OK) {
            kept.assign(block.data, block.data + block.length);
            std::memcpy(kept.data(), &view.info, kGeometricInfoSize);
        }
        return kept;
    }
    GEOMETRIC_INFO_T info{};
    std::memcpy(&info, block.data, kGeometricInfoSize);
    if (IsForeignByteOrder(block.data)) {
        EndianSwapStruct(reinterpret_cast<unsigned char*>(&info), kGeometricInfoSize,
                         records::kMetaGeometricInfo);
    }
    if (info.imageWidth == 0 || info.imageHeight == 0 || info.pixelSize == 0 || info.pixelSize > 4) {
        return kept;
    }
    kept.resize(PixelBlockBytes(info));
    std::memcpy(kept.data(), &info, kGeometricInfoSize);
    CPNGcompress png;
    const RESULT result = png.Decompress(
        block.data + kGeometricInfoSize, block.length - kGeometricInfoSize, info.imageWidth, info.imageHeight,
        static_cast<unsigned short>(info.pixelSize * 8), kept.data() + kGeometricInfoSize);
    if (result != RES_OK) {
        SysLogExt::PrintF(3, "%s(%s): PNG expansion failed 0x%x", __PRETTY_FUNCTION__, what, result);
        kept.clear();
    }
    return kept;
}

}  // namespace

GEOMETRIC_INFO_T* AllocColorizerImage(unsigned width, unsigned height, unsigned pixelSize) {
    const std::size_t bytes = kGeometricInfoSize + std::size_t{width} * height * pixelSize;
    auto* block = new (std::nothrow) std::uint8_t[bytes]();
    if (block == nullptr) {
        return nullptr;
    }
    auto* info = reinterpret_cast<GEOMETRIC_INFO_T*>(block);
    info->pixelSize = static_cast<std::uint16_t>(pixelSize);
    info->imageWidth = static_cast<std::uint16_t>(width);
    info->imageHeight = static_cast<std::uint16_t>(height);
    info->lastValidX = static_cast<std::uint16_t>(width - 1);
    info->lastValidY = static_cast<std::uint16_t>(height - 1);
    return info;
}

void FreeColorizerImage(GEOMETRIC_INFO_T* image) {
    delete[] reinterpret_cast<std::uint8_t*>(image);
}

CImageColorizer::CImageColorizer(const IColorizerSource* image, const GEOMETRIC_INFO_T* geom, unsigned shift,
                                 COLOR_SPACE_T colorSpace, unsigned attr, bool ignoreOverlays)
    : mIgnoreOverlays(ignoreOverlays) {
    (void)Init(image, geom, shift, colorSpace, kInitAll);
    mAttr = attr;
}

RESULT CImageColorizer::Init(const IColorizerSource* image, const GEOMETRIC_INFO_T* geom, unsigned shift,
                             COLOR_SPACE_T colorSpace, unsigned what) {
    if (image == nullptr) {
        SysLogExt::PrintF(2, "%s[%p](image=null): ERR_BAD_POINTER", __PRETTY_FUNCTION__,
                          static_cast<void*>(this));
        return ERR_BAD_POINTER;
    }
    if (colorSpace != mColorSpace) {
        mColorSpace = colorSpace;
        what |= 0x1003;
    }
    RESULT result = RES_OK;
    if ((what & kInitRecords) == kInitRecords) {
        InitRecords(*image, result);
    }
    if ((what & kInitOverlays) == kInitOverlays) {
        InitOverlays(*image);
    }
    if ((what & kInitColorMask) == kInitColorMask) {
        InitColorMask(*image, shift);
    } else {
        mAltColorScheme = {};
    }
    CopyRecord(mGeomInfo, geom);
    if ((what & kInitRecords) != kInitRecords || result != RES_OK) {
        return result;
    }
    InitIsotherms(*image, shift);
    return RES_OK;
}

void CImageColorizer::InitRecords(const IColorizerSource& image, RESULT& result) {
    CopyRecord(mAdjustPar, image.GetAdjustParameters());
    CopyRecord(mPresPar, image.GetPresentParameters());
    CopyRecord(mDispPar, image.GetDisplayParameters(), kDisplayParSize);
    CopyRecord(mFusionData, image.GetFusionData());
    CopyRecord(mPaletteData, image.GetPaletteData());
    CopyRecord(mJpegMeta, image.GetJPEGMetaData());
    const YCBCR_T* ramp = image.GetPaletteColors();
    if (ramp == nullptr) {
        mPaletteData.noOfColors = 0;
    }
    mPalColors = CColorTable::ProcessPalColors(mPaletteData, ramp);
    if (mPalColors.size() != std::size_t{mPaletteData.noOfColors} + CColorTable::kSpecialColors) {
        SysLogExt::PrintF(2, "%s[%p](colors=%u): ERR_OUT_OF_MEMORY", __PRETTY_FUNCTION__,
                          static_cast<void*>(this), unsigned{mPaletteData.noOfColors});
        mPalColors.clear();
        result = ERR_OUT_OF_MEMORY;
    }
}

void CImageColorizer::InitOverlays(const IColorizerSource& image) {
    const auto load = [this](const unsigned char* record, const ColorizerBlock& pixels, bool needGeometry,
                             OVERLAY_RECORD_T& header, std::vector<std::uint8_t>& overlay, const char* what) {
        overlay.clear();
        if (mIgnoreOverlays || record == nullptr) {
            header = {};
            return;
        }
        std::memcpy(&header, record, sizeof(header));
        if (header.format != kFormatPng || pixels.data == nullptr || pixels.length <= kGeometricInfoSize) {
            return;
        }
        overlay = KeepBlock(pixels, true, what);
        const auto* info = reinterpret_cast<const GEOMETRIC_INFO_T*>(overlay.data());
        if (!overlay.empty() && (info->pixelSize != 4 || (needGeometry && info->imageWidth == 0))) {
            overlay.clear();
        }
    };
    load(image.GetIROverlayRecord(), image.GetIROverlayPixels(), true, mIROverlayHeader, mIROverlay,
         "IR overlay");
    load(image.GetVisualOverlayRecord(), image.GetVisualOverlayPixels(), false, mVisualOverlayHeader,
         mVisualOverlay, "visual overlay");
}

void CImageColorizer::InitColorMask(const IColorizerSource& image, unsigned shift) {
    mColorMask.clear();
    mAltTableBuilt = false;
    ColorizerBlock mask;
    if (image.GetColorMaskPixels(mask) != RES_OK || mask.data == nullptr ||
        mask.length <= kGeometricInfoSize) {
        return;
    }
    CopyRecord(mAltColorScheme, image.GetAltColorScheme());
    mColorMask = KeepBlock(mask, mAltColorScheme.compression == kMaskPng, "colour mask");
    const YCBCR_T* palette = nullptr;
    if (mAltColorScheme.type == 0) {
        palette = mPalColors.empty() ? nullptr : mPalColors.data();
    } else if (mAltColorScheme.type == 1) {
        const unsigned n = mPaletteData.noOfColors;
        const YCBCR_T hue =
            SelectorColor(mAltColorScheme.color, 0, mAltColorScheme.colCb, mAltColorScheme.colCr);
        std::vector<YCBCR_T> ramp(n);
        for (unsigned k = 0; k < n; ++k) {
            ramp[k] = {static_cast<std::uint8_t>(16 + 219 * k / n), hue.Cb, hue.Cr};
        }
        mMonoPaletteData = mPaletteData;
        mMonoPalColors = CColorTable::ProcessPalColors(mMonoPaletteData, ramp.data());
        palette = mMonoPalColors.empty() ? nullptr : mMonoPalColors.data();
    }
    if (palette == nullptr) {
        return;
    }
    mAltColorTable.Init(TABLE_TYPE_LUT, shift, &mAdjustPar, &mAltColorScheme.pres, palette,
                        mPaletteData.noOfColors, nullptr, 0, mColorSpace, nullptr);
    mAltTableBuilt = mAltColorTable.Create(CREATE_FROM_PARAMETERS, true) == RES_OK;
}

void CImageColorizer::InitIsotherms(const IColorizerSource& image, unsigned shift) {
    mIsoDefs = {};
    mIsoData = {};
    unsigned next = 0;
    for (unsigned number = 1; number <= kMaxIsotherms; ++number) {
        ColorizerIsotherm iso;
        if (!image.GetMIsotherm(number, iso) || !iso.active) {
            continue;
        }
        mIsoDefs[next++] = {iso.type,   iso.attr,   iso.color,   1,          iso.limit1,
                            iso.limit2, iso.colorY, iso.colorCb, iso.colorCr};
    }
    GetIsotherms(mIsoData.data());
    mColorTable.Init(TABLE_TYPE_LUT, shift, &mAdjustPar, &mPresPar, mPalColors.data(),
                     mPaletteData.noOfColors, mIsoData.data(), kMaxIsotherms, mColorSpace, nullptr);
    if (const RESULT result = mColorTable.Create(CREATE_FROM_PARAMETERS, true); result != RES_OK) {
        SysLogExt::PrintF(3, "%s[%p]: colour table 0x%x", __PRETTY_FUNCTION__, static_cast<void*>(this),
                          result);
    }
}

YCBCR_T CImageColorizer::SelectorColor(unsigned selector, std::uint8_t y, std::uint8_t cb,
                                       std::uint8_t cr) const {
    if (selector == kSelectorPalette2) {
        return {mPaletteData.isotherm2ColorY, mPaletteData.isotherm2ColorCb, mPaletteData.isotherm2ColorCr};
    }
    if (selector >= kSelectorFirstFixed && selector <= kSelectorLastFixed) {
        return kFixedIsoColors[selector - kSelectorFirstFixed];
    }
    if (selector == kSelectorOwn) {
        return {y, cb, cr};
    }
    return {mPaletteData.isotherm1ColorY, mPaletteData.isotherm1ColorCb, mPaletteData.isotherm1ColorCr};
}

std::uint32_t CImageColorizer::ConvIsoColor(const MF_ISOTHERM_FUNC_DEF_DATA_T* def) const {
    if (def == nullptr) {
        return 0;
    }
    const YCBCR_T c = SelectorColor(def->isoColor, def->colorY, def->colorCb, def->colorCr);
    return std::uint32_t{c.Y} | std::uint32_t{c.Cb} << 8 | std::uint32_t{c.Cr} << 16;
}

RESULT CImageColorizer::GetIsotherms(ISO_DATA_T* bands) const {
    if (bands == nullptr) {
        return ERR_BAD_POINTER;
    }
    const std::uint32_t uf = mAdjustPar.ipixUnderflow;
    const std::uint32_t of = mAdjustPar.ipixOverflow;
    unsigned n = 0;
    for (const MF_ISOTHERM_FUNC_DEF_DATA_T& def : mIsoDefs) {
        if (n >= kMaxIsotherms || (def.limit1 == 0 && def.limit2 == 0)) {
            break;
        }
        if (def.isoType == kIsoFixScaleAbove || def.isoType == kIsoFixScaleBelow) {
            continue;
        }
        const YCBCR_T c = SelectorColor(def.isoColor, def.colorY, def.colorCb, def.colorCr);
        const std::uint32_t low = static_cast<std::uint32_t>(
            std::min(static_cast<std::int32_t>(def.limit1), static_cast<std::int32_t>(def.limit2)));
        ISO_DATA_T first{low, def.limit1, 0, def.isoAttr, c.Y, c.Cb, c.Cr, 1};
        ISO_DATA_T second = first;
        second.colorCb = static_cast<std::uint8_t>(256 - c.Cb);
        second.colorCr = static_cast<std::uint8_t>(256 - c.Cr);
        bool hasSecond = false;
        switch (def.isoType) {
            case kIsoBelow:
            case kIsoDewpoint:
                first.lowLimit = uf;
                break;
            case kIsoAbove:
                first.lowLimit = def.limit1;
                first.highLimit = of;
                break;
            case kIsoDualAbove:
                second.lowLimit = def.limit1;
                second.highLimit = of;
                hasSecond = true;
                break;
            case kIsoDualBelow:
                second.lowLimit = uf;
                second.highLimit = of;
                hasSecond = true;
                break;
            case kIsoInvInterval:
                first.lowLimit = def.limit1;
                first.highLimit = of;
                second.lowLimit = uf;
                second.highLimit = low;
                hasSecond = true;
                break;
            default:
                break;
        }
        bands[n++] = first;
        if (hasSecond && n < kMaxIsotherms) {
            bands[n++] = second;
        }
    }
    return RES_OK;
}

}  // namespace VEXO

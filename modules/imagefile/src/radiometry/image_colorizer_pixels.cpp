#include <imagefile/radiometry/image_colorizer.h>

#include <vexo/platform/syslog.h>

#include <algorithm>
#include <cstring>

#include "image_colorizer_image.h"

namespace VEXO {

namespace {

unsigned BlockLength(const GEOMETRIC_INFO_T* image) {
    return image == nullptr ? 0u : static_cast<unsigned>(PixelBlockBytes(*image));
}

// Frees held unless it is the image taking its place.
void Replace(GEOMETRIC_INFO_T*& held, GEOMETRIC_INFO_T* image) {
    if (held != image) {
        FreeColorizerImage(held);
        held = image;
    }
}

}  // namespace

CColorizerPixels::CColorizerPixels(const GEOMETRIC_INFO_T* ir, unsigned irLen, const GEOMETRIC_INFO_T* visual,
                                   unsigned visualLen, const GEOMETRIC_INFO_T* overlay, unsigned overlayLen,
                                   unsigned firstColumn, unsigned firstRow)
    : mIR(ir),
      mVisual(visual),
      mOverlay(overlay),
      mIRLen(irLen),
      mVisualLen(visualLen),
      mOverlayLen(overlayLen),
      mFirstColumn(firstColumn),
      mFirstRow(firstRow) {}

CColorizerPixels::CColorizerPixels(const IColorizerSource* image, const GEOMETRIC_INFO_T* overlay,
                                   unsigned overlayLen, unsigned firstColumn, unsigned firstRow)
    : mOverlay(overlay), mOverlayLen(overlayLen), mFirstColumn(firstColumn), mFirstRow(firstRow) {
    if (image == nullptr) {
        return;
    }
    const ColorizerBlock ir = image->GetIRPixels();
    if (ir.data != nullptr && ir.length != 0) {
        mIR = reinterpret_cast<const GEOMETRIC_INFO_T*>(ir.data);
        mIRLen = ir.length;
    }
    const ColorizerBlock visual = image->GetVisualPixels();
    if (visual.data != nullptr && visual.length != 0) {
        mVisual = reinterpret_cast<const GEOMETRIC_INFO_T*>(visual.data);
        mVisualLen = visual.length;
    }
}

CColorizerPixels::~CColorizerPixels() {
    FreeColorizerImage(mScaled);
    FreeColorizerImage(mRotated);
    FreeColorizerImage(mColorized);
}

GEOMETRIC_INFO_T* CColorizerPixels::GetColorizedImage(OUTPUT_OPT_T option) {
    GEOMETRIC_INFO_T* image = mColorized;
    if (option == OUTPUT_HAND_OVER) {
        mColorized = nullptr;
    } else if (option == OUTPUT_COPY && image != nullptr) {
        GEOMETRIC_INFO_T* copy = AllocColorizerImage(image->imageWidth, image->imageHeight, image->pixelSize);
        if (copy != nullptr) {
            std::memcpy(copy, image, BlockLength(image));
        }
        return copy;
    }
    return image;
}

void CColorizerPixels::SetColorizedImage(GEOMETRIC_INFO_T* image) {
    Replace(mColorized, image);
}

void CColorizerPixels::SetRotatedImage(GEOMETRIC_INFO_T* image) {
    Replace(mRotated, image);
    mRotatedLen = BlockLength(image);
}

void CColorizerPixels::SetScaledImage(GEOMETRIC_INFO_T* image) {
    Replace(mScaled, image);
    mScaledLen = BlockLength(image);
}

RESULT CImageColorizer::Convert(CColorizerPixels* pixels) const {
    if (pixels == nullptr) {
        SysLogExt::PrintF(2, "%s[%p](pixels=null): ERR_BAD_POINTER", __PRETTY_FUNCTION__,
                          static_cast<const void*>(this));
        return ERR_BAD_POINTER;
    }
    CColorizerPixels& p = *pixels;
    const GEOMETRIC_INFO_T* ir = p.mIR;
    unsigned irLen = p.mIRLen;
    float scale = 1.0f;
    if (p.mScaled != nullptr) {
        // The enlargement's ratio to the original, when that is readable; the scaled image is our own.
        colorizer::ImageView original;
        if (colorizer::ReadImage(p.mIR, p.mIRLen, 2, original) == RES_OK && original.info.imageWidth != 0 &&
            original.info.imageHeight != 0) {
            scale = std::max(static_cast<float>(p.mScaled->imageWidth) / original.info.imageWidth,
                             static_cast<float>(p.mScaled->imageHeight) / original.info.imageHeight);
        }
        ir = p.mScaled;
        irLen = p.mScaledLen;
    }
    const bool rotated = p.mRotated != nullptr;
    const GEOMETRIC_INFO_T* second = rotated ? p.mRotated : p.mVisual;
    const unsigned secondLen = rotated ? p.mRotatedLen : p.mVisualLen;
    GEOMETRIC_INFO_T* out = (p.mPixelMask & CColorizerPixels::kMaskReuseOutput) != 0 ? p.mColorized : nullptr;
    GEOMETRIC_INFO_T* scaledNew = nullptr;
    GEOMETRIC_INFO_T* rotatedNew = nullptr;
    CVexoRect crop = p.mRenderCropRect;
    RESULT result = RES_OK;
    if (ir != nullptr && (p.mPixelMask & CColorizerPixels::kMaskIR) != 0) {
        result = ConvertIR(ir, irLen, scale, second, secondLen, rotated, p.mOverlay, p.mOverlayLen,
                           p.mFirstColumn, p.mFirstRow, crop, &out, &scaledNew, &rotatedNew);
    } else if (second != nullptr && (p.mPixelMask & CColorizerPixels::kMaskVisual) != 0) {
        result = ConvertVisual(second, secondLen, rotated, p.mOverlay, p.mOverlayLen, p.mFirstColumn,
                               p.mFirstRow, crop, &out, &rotatedNew);
    } else {
        SysLogExt::PrintF(2, "%s[%p](pixels=%p): ERR_BAD_DATA (no enabled input)", __PRETTY_FUNCTION__,
                          static_cast<const void*>(this), static_cast<void*>(pixels));
        return ERR_BAD_DATA;
    }
    if (Failed(result)) {
        // Nothing made by a failed conversion is kept.
        if (out != p.mColorized) {
            FreeColorizerImage(out);
        }
        FreeColorizerImage(scaledNew);
        FreeColorizerImage(rotatedNew);
        return result;
    }
    if (scaledNew != nullptr) {
        p.SetScaledImage(scaledNew);
    }
    if (rotatedNew != nullptr) {
        p.SetRotatedImage(rotatedNew);
    }
    p.SetColorizedImage(out);
    return RES_OK;
}

RESULT CImageColorizer::Convert(CColorizerPixels* pixels, morva::filterChain::Buffer* buffer) const {
    (void)pixels;
    (void)buffer;
    return ERR_UNSUPPORTED;
}

}  // namespace VEXO

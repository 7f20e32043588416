#include <imagefile/radiometry/image_colorizer.h>

#include <imagefile/pixel_transform.h>
#include <vexo/platform/syslog.h>
#include <vexo/resource_value.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include <omp.h>

#include "image_colorizer_image.h"

namespace VEXO {

namespace {

using colorizer::ImageView;

struct ImageDeleter {
    void operator()(GEOMETRIC_INFO_T* image) const { FreeColorizerImage(image); }
};
using OwnedImage = std::unique_ptr<GEOMETRIC_INFO_T, ImageDeleter>;

constexpr std::uint8_t kOverlayBrighten = 1;
constexpr std::uint8_t kOverlayDarken = 2;
constexpr float kRotateEpsilon = 0.01f;

RESULT BadData(const char* function, const void* self, const char* why) {
    SysLogExt::PrintF(2, "%s[%p]: ERR_BAD_DATA (%s)", function, self, why);
    return ERR_BAD_DATA;
}

std::uint8_t* PixelsOf(GEOMETRIC_INFO_T* image) {
    return reinterpret_cast<std::uint8_t*>(image) + kGeometricInfoSize;
}

ImageView ViewOf(const std::vector<std::uint8_t>& block) {
    ImageView view;
    std::memcpy(&view.info, block.data(), kGeometricInfoSize);
    view.pixels = block.data() + kGeometricInfoSize;
    return view;
}

ImageView ViewOf(GEOMETRIC_INFO_T* image) {
    ImageView view;
    view.info = *image;
    view.pixels = PixelsOf(image);
    return view;
}

// Output position pos on an image of the given width laid over an output of width W: pos / f, f = W / width,
// truncated and kept below limit.
unsigned SampleAt(unsigned W, unsigned width, unsigned pos, unsigned limit) {
    const double f = static_cast<double>(W) / width;
    return std::min<unsigned>(static_cast<unsigned>(pos / f), limit - 1u);
}

// A pixel of an image laid over an output of width W and height H, sampled at (x / f, y / f); always inside
// it.
const std::uint8_t* Sample(const ImageView& image, unsigned W, unsigned x, unsigned y) {
    const unsigned col = SampleAt(W, image.info.imageWidth, x, image.info.imageWidth);
    const unsigned row = SampleAt(W, image.info.imageWidth, y, image.info.imageHeight);
    return image.pixels + (std::size_t{row} * image.info.imageWidth + col) * image.info.pixelSize;
}

// Output columns of the fused loop and the places they read, kept per thread so that frames of a stable size
// allocate nothing.
struct FusionColumns {
    std::vector<std::uint32_t> ir;       // IR column
    std::vector<std::int32_t> visual;    // byte offset in a visual row, -1 outside the picture
    std::vector<std::uint32_t> overlay;  // byte offset in an overlay-code row
    std::vector<std::uint32_t> mask;     // byte offset in a mask row
    std::vector<std::uint32_t> rgba;     // byte offset in an IR-overlay row
    std::vector<std::uint8_t> contour;   // inside the contour across
    std::vector<std::uint8_t> pip;       // inside the picture-in-picture columns

    void Resize(std::size_t n) {
        for (auto* v : {&ir, &overlay, &mask, &rgba}) {
            v->resize(n);
        }
        visual.resize(n);
        contour.resize(n);
        pip.resize(n);
    }
};

// Below this many output pixels per thread, waking a thread costs more than its share of the frame saves;
// a few threads are enough for a frame, a full team on a busy machine only waits for its slowest member.
constexpr std::size_t kPixelsPerThread = 64 * 1024;
constexpr std::size_t kMaxThreads = 8;

// Each byte of visual and thermal blended: (int)(visual x visualWeight + thermal x thermalWeight), in single
// precision, the result written over thermal. Vectorised: the bytes are independent.
void BlendRow(const std::uint8_t* visual, std::uint8_t* thermal, std::size_t count, float visualWeight,
              float thermalWeight) {
#pragma omp simd
    for (std::size_t i = 0; i < count; ++i) {
        thermal[i] = static_cast<std::uint8_t>(static_cast<int>(
            static_cast<float>(visual[i]) * visualWeight + static_cast<float>(thermal[i]) * thermalWeight));
    }
}

// count host-order signal values (unaligned) through the table into 3-byte colours.
void MapRow(const std::uint8_t* signal, const std::uint8_t* lut, unsigned shift, std::uint8_t* out,
            std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        std::uint16_t value;
        std::memcpy(&value, signal + 2 * i, 2);
        const std::uint8_t* c = lut + 3 * (std::size_t{value} >> shift);
        out[3 * i] = c[0];
        out[3 * i + 1] = c[1];
        out[3 * i + 2] = c[2];
    }
}

// The visual detail at (x, y) of a detail plane whose row y (of W + 4 bytes) starts at plane: the 5 x 5
// high-pass (Conv2Avg) with alpha x 256 already truncated.
int Detail(const std::uint8_t* plane, unsigned W, unsigned x, int alpha256) {
    const std::size_t stride = W + 4;
    int sum = 0;
    for (std::size_t r = 0; r < 5; ++r) {
        for (std::size_t c = 0; c < 5; ++c) {
            sum += plane[r * stride + x + c];
        }
    }
    const int d = 25 * plane[2 * stride + x + 2] - sum;
    const int w = std::clamp(41 * d / 1024, -128, 127);
    return w * alpha256 / 256;
}

int Clamp(double value, int high) {
    if (!(value >= 0)) {
        return 0;
    }
    return value >= high ? high - 1 : static_cast<int>(value);
}

std::uint8_t Limit(int value, int low, int high) {
    return static_cast<std::uint8_t>(std::clamp(value, low, high));
}

// *out when it fits, else a new image the caller owns.
GEOMETRIC_INFO_T* OutputImage(GEOMETRIC_INFO_T* out, unsigned W, unsigned H) {
    if (out != nullptr && out->imageWidth == W && out->imageHeight == H && out->pixelSize == 3) {
        return out;
    }
    return AllocColorizerImage(W, H, 3);
}

// The IR image enlarged to width x height by RescaleImage, into reuse when that has the size, else into a new
// image set in made (the caller's to free). A foreign-order image is brought to host order first.
RESULT EnlargeIR(const ImageView& ir, unsigned width, unsigned height, GEOMETRIC_INFO_T* reuse,
                 GEOMETRIC_INFO_T*& result, OwnedImage& made, COLOR_SPACE_T colorSpace) {
    const std::size_t count = std::size_t{ir.info.imageWidth} * ir.info.imageHeight;
    const std::size_t sourceBytes = kGeometricInfoSize + 2 * count;
    std::vector<std::uint8_t> host;
    const std::uint8_t* source = ir.pixels - kGeometricInfoSize;
    if (ir.swapped) {
        host.resize(sourceBytes);
        std::memcpy(host.data(), &ir.info, kGeometricInfoSize);
        for (std::size_t i = 0; i < count; ++i) {
            const std::uint16_t signal = colorizer::Signal(ir, i);
            std::memcpy(host.data() + kGeometricInfoSize + 2 * i, &signal, 2);
        }
        source = host.data();
    }
    GEOMETRIC_INFO_T* target = reuse;
    if (target == nullptr || target->imageWidth != width || target->imageHeight != height ||
        target->pixelSize != 2) {
        made.reset(AllocColorizerImage(width, height, 2));
        if (!made) {
            return ERR_OUT_OF_MEMORY;
        }
        target = made.get();
    }
    // Both values refer to the bytes in place: RescaleImage writes into the target it finds large enough.
    const CResourceValue in(reinterpret_cast<const char*>(source), static_cast<unsigned>(sourceBytes),
                            CResourceValue::COPY_REFERENCE, CResourceValue::HINT_NONE);
    CResourceValue out(reinterpret_cast<const char*>(target), static_cast<unsigned>(PixelBlockBytes(*target)),
                       CResourceValue::COPY_REFERENCE, CResourceValue::HINT_NONE);
    const RESULT rescaled = RescaleImage(in, width, height, out, nullptr, nullptr, nullptr, colorSpace);
    if (Failed(rescaled)) {
        made.reset();
        return rescaled;
    }
    result = target;
    return RES_OK;
}

}  // namespace

// The overlays an output is laid under, and its size.
struct CImageColorizer::Plan {
    ImageView
        overlay;     // code image (Y: 0 transparent, 1 brighten, 2 darken, above opaque); YCbCr output only
    ImageView rgba;  // the IR or the visual overlay
    bool useOverlay = false;
    bool useRGBA = false;
    unsigned W = 0;
    unsigned H = 0;
    unsigned largestW = 0;  // of the input and the overlays used
    unsigned largestH = 0;
};

bool CImageColorizer::PlanOutput(const GEOMETRIC_INFO_T& input, const GEOMETRIC_INFO_T* overlay,
                                 unsigned overlayLen, const std::vector<std::uint8_t>& rgba,
                                 const OVERLAY_RECORD_T& rgbaHeader, Plan& plan) const {
    plan.useOverlay = overlay != nullptr && IsYCbCrOutput() &&
                      colorizer::ReadImage(overlay, overlayLen, 3, plan.overlay) == RES_OK &&
                      plan.overlay.info.imageWidth != 0 && plan.overlay.info.imageHeight != 0;
    plan.useRGBA = !rgba.empty() && rgbaHeader.visible != 0;
    if (plan.useRGBA) {
        plan.rgba = ViewOf(rgba);
    }
    // The requested geometry or the input's, raised by the overlays; a zero side follows the input's aspect.
    plan.W = mGeomInfo.imageWidth;
    plan.H = mGeomInfo.imageHeight;
    if (plan.W == 0 && plan.H == 0) {
        plan.W = input.imageWidth;
        plan.H = input.imageHeight;
    }
    plan.largestW = input.imageWidth;
    plan.largestH = input.imageHeight;
    for (const ImageView* v :
         {plan.useOverlay ? &plan.overlay : nullptr, plan.useRGBA ? &plan.rgba : nullptr}) {
        if (v != nullptr) {
            plan.W = std::max<unsigned>(plan.W, v->info.imageWidth);
            plan.H = std::max<unsigned>(plan.H, v->info.imageHeight);
            plan.largestW = std::max<unsigned>(plan.largestW, v->info.imageWidth);
            plan.largestH = std::max<unsigned>(plan.largestH, v->info.imageHeight);
        }
    }
    if (plan.W == 0 && plan.H != 0) {
        plan.W = input.imageWidth * plan.H / input.imageHeight;
    } else if (plan.H == 0 && plan.W != 0) {
        plan.H = input.imageHeight * plan.W / input.imageWidth;
    }
    return plan.W != 0 && plan.H != 0 && plan.W <= 0xFFFF && plan.H <= 0xFFFF;
}

void CImageColorizer::ApplyOverlayCode(std::uint8_t code, std::uint8_t* pixel) const {
    const bool full = mColorSpace == COLOR_SPACE_YCBCR_JFIF;
    if (code == kOverlayBrighten) {
        pixel[0] = Limit(pixel[0] + 48, 0, full ? 255 : 235);
    } else if (code == kOverlayDarken) {
        pixel[0] = Limit(pixel[0] - 60, full ? 0 : 16, 255);
    }
}

void CImageColorizer::BlendRGBA(const std::uint8_t* rgba, std::uint8_t* pixel) const {
    const unsigned a = rgba[3];
    RGB_T rgb{pixel[0], pixel[1], pixel[2]};
    const bool ycc = IsYCbCrOutput();
    if (ycc) {
        const YCBCR_T c{pixel[0], pixel[1], pixel[2]};
        ConvertYCBCRtoRGB(&c, &rgb, COLOR_SPACE_YCBCR_JFIF);
    }
    rgb.R = static_cast<std::uint8_t>((rgba[0] * a + rgb.R * (255 - a)) >> 8);
    rgb.G = static_cast<std::uint8_t>((rgba[1] * a + rgb.G * (255 - a)) >> 8);
    rgb.B = static_cast<std::uint8_t>((rgba[2] * a + rgb.B * (255 - a)) >> 8);
    if (ycc) {
        YCBCR_T c{};
        ConvertRGBtoYCBCR(&rgb, &c, COLOR_SPACE_YCBCR_JFIF);
        pixel[0] = c.Y;
        pixel[1] = c.Cb;
        pixel[2] = c.Cr;
    } else {
        pixel[0] = rgb.R;
        pixel[1] = rgb.G;
        pixel[2] = rgb.B;
    }
}

void CImageColorizer::ConvertLetterbox(const std::uint8_t* irPixels, const GEOMETRIC_INFO_T& ir, bool swapped,
                                       GEOMETRIC_INFO_T* out) const {
    const unsigned W = out->imageWidth;
    const unsigned H = out->imageHeight;
    const unsigned irW = ir.imageWidth;
    const unsigned irH = ir.imageHeight;
    const double s = std::min(static_cast<double>(W) / irW, static_cast<double>(H) / irH);
    const unsigned rows = static_cast<unsigned>(irH * s);
    const unsigned cols = static_cast<unsigned>(irW * s);
    const unsigned n = (H - rows) / 2;
    const unsigned m = (W - cols) / 2;
    const std::uint8_t black[3] = {0, static_cast<std::uint8_t>(IsYCbCrOutput() ? 128 : 0),
                                   static_cast<std::uint8_t>(IsYCbCrOutput() ? 128 : 0)};
    std::uint8_t* dst = PixelsOf(out);
    // Every row outside the picture is black, the odd last one included.
    for (std::size_t i = 0; i < std::size_t{W} * H; ++i) {
        std::memcpy(dst + 3 * i, black, 3);
    }
    ImageView view;
    view.info = ir;
    view.pixels = irPixels;
    view.swapped = swapped;
    const std::uint8_t* lut = mColorTable.GetLut();
    const unsigned shift = mColorTable.GetShift();
    for (unsigned r = 0; r < rows && n + r < H; ++r) {
        const unsigned srcRow = std::min(static_cast<unsigned>(r / s), irH - 1);
        std::uint8_t* line = dst + 3 * (std::size_t{n + r} * W + m);
        for (unsigned c = 0; c < W - 2 * m; ++c) {
            const unsigned srcCol = std::min(static_cast<unsigned>(c / s), irW - 1);
            const std::uint16_t signal = colorizer::Signal(view, std::size_t{srcRow} * irW + srcCol);
            std::memcpy(line + 3 * c, lut + 3 * (std::size_t{signal} >> shift), 3);
        }
    }
}

RESULT CImageColorizer::ConvertIR(const GEOMETRIC_INFO_T* irBlock, unsigned irLen, float scale,
                                  const GEOMETRIC_INFO_T* visual, unsigned visualLen, bool visualRotated,
                                  const GEOMETRIC_INFO_T* overlay, unsigned overlayLen, unsigned firstColumn,
                                  unsigned firstRow, CVexoRect& crop, GEOMETRIC_INFO_T** out,
                                  GEOMETRIC_INFO_T** scaledOut, GEOMETRIC_INFO_T** rotatedOut) const {
    if (out == nullptr) {
        return ERR_BAD_POINTER;
    }
    const std::uint8_t* lut = mColorTable.GetLut();
    if (mColorTable.GetTableType() != TABLE_TYPE_LUT || lut == nullptr) {
        return ERR_UNINITIALIZED;
    }
    ImageView ir;
    if (colorizer::ReadImage(irBlock, irLen, 2, ir) != RES_OK || ir.info.imageWidth == 0 ||
        ir.info.imageHeight == 0) {
        return BadData(__PRETTY_FUNCTION__, this, "IR image");
    }
    unsigned irW = ir.info.imageWidth;
    unsigned irH = ir.info.imageHeight;
    const float zoom = mDispPar.zoomFactor > 1.0f ? mDispPar.zoomFactor : 1.0f;
    if (std::abs(mDispPar.xpanVal) > (irW - irW / zoom) / 2 ||
        std::abs(mDispPar.ypanVal) > (irH - irH / zoom) / 2) {
        return BadData(__PRETTY_FUNCTION__, this, "display pan");
    }
    const FUSION_DATA_T& fd = mFusionData;
    const bool fusion = visual != nullptr && fd.fusionMode != 0 && fd.zoomFactor > 0;
    ImageView vis;
    if (fusion && colorizer::ReadImage(visual, visualLen, 3, vis) != RES_OK) {
        return BadData(__PRETTY_FUNCTION__, this, "visual image");
    }
    if (fusion && (vis.info.imageWidth == 0 || vis.info.imageHeight == 0)) {
        return BadData(__PRETTY_FUNCTION__, this, "empty visual image");
    }
    // A visual image finer than the IR one: the IR image is enlarged towards it first.
    OwnedImage scaled;
    GEOMETRIC_INFO_T* enlarged = nullptr;
    if (fusion && std::abs(scale - 1.0f) < 0.00001f && (mAttr & kAttrEnlargeIR) != 0 &&
        vis.info.imageWidth / fd.zoomFactor > irW) {
        const bool toVisual = (mAttr & kAttrEnlargeToVisual) != 0;
        const unsigned width = toVisual ? vis.info.imageWidth : unsigned(vis.info.imageWidth / fd.zoomFactor);
        const unsigned height =
            toVisual ? vis.info.imageHeight : unsigned(vis.info.imageHeight / fd.zoomFactor);
        if (width != irW || height != irH) {
            const RESULT result = EnlargeIR(ir, width, height, scaledOut != nullptr ? *scaledOut : nullptr,
                                            enlarged, scaled, mColorSpace);
            if (Failed(result)) {
                SysLogExt::PrintF(2, "%s[%p]: RescaleImage to %ux%u: 0x%X", __PRETTY_FUNCTION__,
                                  static_cast<const void*>(this), width, height, result);
                return result;
            }
            scale = std::max(float(width) / irW, float(height) / irH);
            ir = ViewOf(enlarged);
            irW = width;
            irH = height;
        }
    }
    // On success the enlarged image goes to the caller when asked for (else it is freed).
    const auto handOutScaled = [&] {
        if (enlarged != nullptr && scaledOut != nullptr) {
            *scaledOut = enlarged;
            (void)scaled.release();
        }
    };

    Plan plan;
    const bool sized = PlanOutput(ir.info, overlay, overlayLen, mIROverlay, mIROverlayHeader, plan);
    const ImageView& ov = plan.overlay;
    const bool useOverlay = plan.useOverlay;
    const ImageView& irOv = plan.rgba;
    const bool useIROverlay = plan.useRGBA;
    ImageView mask;
    bool useMask = false;
    if (!mColorMask.empty() && mAltColorScheme.visible != 0 && mAltTableBuilt) {
        mask = ViewOf(mColorMask);
        useMask = mask.info.pixelSize == 1 && mask.info.imageWidth == irW && mask.info.imageHeight == irH;
    }
    if (!sized) {
        return BadData(__PRETTY_FUNCTION__, this, "output size");
    }
    const unsigned W = plan.W;
    const unsigned H = plan.H;
    double S = 1.0;
    if (useOverlay) {
        S = std::max(S, static_cast<double>(ov.info.imageWidth) / irW);
    }
    if (useIROverlay) {
        S = std::max(S, static_cast<double>(irOv.info.imageWidth) / irW);
    }

    GEOMETRIC_INFO_T* target = OutputImage(*out, W, H);
    if (target == nullptr) {
        return ERR_OUT_OF_MEMORY;
    }
    *out = target;
    if (W != plan.largestW || H != plan.largestH) {
        ConvertLetterbox(ir.pixels, ir.info, ir.swapped, target);
        handOutScaled();
        return RES_OK;
    }

    int left = 0;
    int top = 0;
    int right = static_cast<int>(W) - 1;
    int bottom = static_cast<int>(H) - 1;
    if (!crop.IsEmpty()) {
        left = std::clamp(crop.left, 0, right);
        top = std::clamp(crop.top, 0, bottom);
        right = std::clamp(crop.right, left, right);
        bottom = std::clamp(crop.bottom, top, bottom);
    }
    std::uint8_t* dst = PixelsOf(target);
    const unsigned shift = mColorTable.GetShift();
    const int dx = zoom > 1.0f ? mDispPar.xpanVal + static_cast<int>(irW - irW / zoom) / 2 : 0;
    const int dy = zoom > 1.0f ? mDispPar.ypanVal + static_cast<int>(irH - irH / zoom) / 2 : 0;

    // The common case: every output pixel one table look-up of the pixel below it.
    if (!fusion && !useOverlay && !useIROverlay && !useMask && zoom == 1.0f && S == 1.0 && !ir.swapped &&
        firstColumn == 0 && firstRow == 0) {
        const auto* signal = reinterpret_cast<const std::uint16_t*>(ir.pixels);
        for (int y = top; y <= bottom; ++y) {
            mColorTable.MapSignal(signal + std::size_t(y) * irW + left, dst + 3 * (std::size_t(y) * W + left),
                                  std::size_t(right - left + 1));
        }
        handOutScaled();
        return RES_OK;
    }

    // Fusion geometry.
    OwnedImage rotated;
    double v = 1.0;
    int vx = 0;
    int vy = 0;
    unsigned visW = 0;
    unsigned visH = 0;
    // The detail plane of fusion mode 3, kept per thread so that frames of a stable size allocate nothing.
    thread_local std::vector<std::uint8_t> plane;
    plane.clear();
    if (fusion) {
        visW = vis.info.imageWidth;
        visH = vis.info.imageHeight;
        if (!visualRotated) {
            v = static_cast<double>(W) / visW * fd.zoomFactor;
            vx = fd.xpanVal + static_cast<int>(visW - visW / fd.zoomFactor) / 2;
            vy = fd.ypanVal + static_cast<int>(visH - visH / fd.zoomFactor) / 2;
            if (std::abs(fd.rotateDeg) > kRotateEpsilon && (mAttr & kAttrRotateVisual) != 0) {
                rotated.reset(AllocColorizerImage(W, H, 3));
                if (!rotated) {
                    return ERR_OUT_OF_MEMORY;
                }
                RotateImage(visual, fd.zoomFactor, fd.rotateDeg, fd.xpanVal, fd.ypanVal, rotated.get());
                vis = ViewOf(rotated.get());
                v = 1.0;
                vx = 0;
                vy = 0;
            }
        }
        visW = vis.info.imageWidth;
        visH = vis.info.imageHeight;
        if (fd.fusionMode == 3) {
            GEOMETRIC_INFO_T* src = rotated ? rotated.get() : const_cast<GEOMETRIC_INFO_T*>(visual);
            PrepareDCYForHCF(src, H, W, static_cast<float>(v), vx, vy, plane);
        }
    }
    const bool intervalOn = (fd.useLevelSpan & 1) != 0;
    const std::uint16_t upper =
        (fd.useLevelSpan & 2) != 0
            ? static_cast<std::uint16_t>(fd.fusionLevel + std::int32_t(fd.fusionSpan / 2))
            : 0xFFFF;
    const std::uint16_t lower =
        (fd.useLevelSpan & 4) != 0
            ? static_cast<std::uint16_t>(fd.fusionLevel - std::int32_t(fd.fusionSpan / 2))
            : 0;
    const bool contour = fd.contourWidth >= 1 || fd.contourHeight >= 1;
    const double fz = fd.zoomFactor > 0 ? fd.zoomFactor : 1.0;
    const double cx0 = std::ceil(fd.contourWidth / fz);
    const double cx1 = std::ceil((double(visW) - fd.contourWidth) / fz);
    const double cy0 = std::ceil(fd.contourHeight / fz);
    const double cy1 = std::ceil((double(visH) - fd.contourHeight) / fz);
    const double k = scale * S;
    const int pipX0 = static_cast<int>(fd.firstFusionX * k);
    const int pipX1 = static_cast<int>(fd.lastFusionX * k);
    const int pipY0 = static_cast<int>(fd.firstFusionY * k);
    const int pipY1 = static_cast<int>(fd.lastFusionY * k);
    const std::uint8_t* altLut = useMask ? mAltColorTable.GetLut() : nullptr;
    const unsigned altShift = mAltColorTable.GetShift();
    const bool ycc = IsYCbCrOutput();

    const bool blending = fusion && fd.fusionMode == 1 && fd.useBlending == 1;
    const float visualWeight = 1.0f - fd.blend;
    const float thermalWeight = fd.blend;
    const int alpha256 = static_cast<int>(fd.hcfAlpha * 256);

    // Where each output column reads its sources: worked out once per conversion, not once per pixel.
    const int n = right - left + 1;
    // Worker threads reach the caller's thread-local storage through these names only.
    thread_local FusionColumns columnStore;
    thread_local std::vector<std::uint8_t> scratchStore;
    FusionColumns& columns = columnStore;
    const std::vector<std::uint8_t>& detailPlane = plane;
    columns.Resize(std::size_t(n));
    const double irStep = S * zoom;
    int areaBegin = n;
    int areaEnd = 0;
    for (int i = 0; i < n; ++i) {
        const int x = left + i;
        columns.ir[i] = static_cast<std::uint32_t>(Clamp(static_cast<int>(x / irStep) + dx, int(irW)));
        const bool area = !(x < firstColumn * S || x >= irW * S);
        if (area) {
            areaBegin = std::min(areaBegin, i);
            areaEnd = i + 1;
        }
        const double xv = x / v;
        const int visCol = static_cast<int>(x / v) + vx;
        columns.visual[i] = visCol >= 0 && visCol < int(visW) ? 3 * visCol : -1;
        columns.contour[i] = !contour || (xv >= cx0 && xv <= cx1);
        columns.pip[i] = !(x < pipX0 || x > pipX1);
        columns.overlay[i] = useOverlay ? 3 * SampleAt(W, ov.info.imageWidth, x, ov.info.imageWidth) : 0;
        columns.mask[i] = useMask ? SampleAt(W, mask.info.imageWidth, x, mask.info.imageWidth) : 0;
        columns.rgba[i] =
            useIROverlay ? irOv.info.pixelSize * SampleAt(W, irOv.info.imageWidth, x, irOv.info.imageWidth)
                         : 0;
    }
    // Runs of the common geometry: IR columns one after another, visual bytes read as they are, in one run.
    bool irRun = !ir.swapped && altLut == nullptr && areaBegin < areaEnd;
    bool visualRun = ycc && fd.colorMode != 1 && areaBegin < areaEnd;
    for (int i = areaBegin; i < areaEnd && (irRun || visualRun); ++i) {
        irRun = irRun && columns.ir[i] == columns.ir[areaBegin] + std::uint32_t(i - areaBegin);
        visualRun = visualRun && columns.visual[areaBegin] >= 0 &&
                    columns.visual[i] == columns.visual[areaBegin] + 3 * (i - areaBegin);
    }
    // A row of an image laid over the output, as Sample picks it.
    const auto overRow = [&](const ImageView& image, int y) {
        const std::size_t row = SampleAt(W, image.info.imageWidth, unsigned(y), image.info.imageHeight);
        return image.pixels + row * image.info.imageWidth * image.info.pixelSize;
    };

    // One output row; scratch holds 3 bytes a column.
    const auto convertRow = [&](int y, std::uint8_t* scratch) {
        std::uint8_t* line = dst + 3 * (std::size_t(y) * W + left);
        const std::uint8_t* ovRow = useOverlay ? overRow(ov, y) : nullptr;
        const bool rowArea = !(y < firstRow * S || y >= irH * S);
        if (!rowArea || areaBegin >= areaEnd) {
            for (int i = 0; ovRow != nullptr && i < n; ++i) {
                std::memcpy(line + 3 * i, ovRow + columns.overlay[i], 3);
            }
            return;
        }
        const std::size_t irRow = std::size_t(Clamp(y / irStep + dy, int(irH))) * irW;
        const std::uint8_t* maskRow = altLut != nullptr ? overRow(mask, y) : nullptr;
        const std::uint8_t* rgbaRow = useIROverlay ? overRow(irOv, y) : nullptr;
        const int visRowIndex = static_cast<int>(y / v) + vy;
        const std::uint8_t* visRow = fusion && visRowIndex >= 0 && visRowIndex < int(visH)
                                         ? vis.pixels + 3 * std::size_t(visRowIndex) * visW
                                         : nullptr;
        const double yv = y / v;
        const bool rowContour = !contour || (yv >= cy0 && yv <= cy1);
        const bool rowPip = !(y < pipY0 || y > pipY1);
        const std::uint8_t* planeRow =
            detailPlane.empty() ? nullptr : detailPlane.data() + std::size_t(y) * (W + 4);

        const auto tableOf = [&](int i, std::uint16_t signal) {
            return maskRow != nullptr && maskRow[columns.mask[i]] != 0
                       ? altLut + 3 * (std::size_t{signal} >> altShift)
                       : lut + 3 * (std::size_t{signal} >> shift);
        };
        const auto visualPixel = [&](int i, std::uint8_t* px) {
            YCBCR_T c{16, 128, 128};
            if (visRow != nullptr && columns.visual[i] >= 0) {
                std::memcpy(&c, visRow + columns.visual[i], 3);
            }
            if (fd.colorMode == 1) {
                c.Cb = 128;
                c.Cr = 128;
            }
            if (ycc) {
                std::memcpy(px, &c, 3);
            } else {
                RGB_T rgb{};
                ConvertYCBCRtoRGB(&c, &rgb, COLOR_SPACE_YCBCR601);
                std::memcpy(px, &rgb, 3);
            }
        };
        // Fusion of one pixel already holding its table colour (blending aside).
        const auto fuse = [&](int i, std::uint16_t signal, std::uint8_t* px) {
            const int x = left + i;
            switch (fd.fusionMode) {
                case 1:
                    if (!intervalOn ||
                        (rowContour && columns.contour[i] && (signal < lower || signal > upper))) {
                        visualPixel(i, px);
                    }
                    break;
                case 2:
                    if (!rowPip || !columns.pip[i]) {
                        visualPixel(i, px);
                    }
                    break;
                case 3:
                    if (rowContour && columns.contour[i] && planeRow != nullptr) {
                        const int detail = Detail(planeRow, W, unsigned(x), alpha256);
                        if (ycc) {
                            px[0] = Limit(px[0] + detail, 16, 235);
                        } else {
                            for (int k = 0; k < 3; ++k) {
                                px[k] = Limit(px[k] + ((detail * 298) >> 8), 0, 255);
                            }
                        }
                    }
                    break;
                default:
                    break;
            }
        };

        if (ovRow == nullptr && rgbaRow == nullptr) {
            // No overlay: the row's table colours, then the fusion over them.
            if (irRun) {
                MapRow(ir.pixels + 2 * (irRow + columns.ir[areaBegin]), lut, shift, line + 3 * areaBegin,
                       std::size_t(areaEnd - areaBegin));
            } else {
                for (int i = areaBegin; i < areaEnd; ++i) {
                    std::memcpy(line + 3 * i, tableOf(i, colorizer::Signal(ir, irRow + columns.ir[i])), 3);
                }
            }
            if (blending) {
                const std::uint8_t* visual = scratch + 3 * areaBegin;
                if (visualRun && visRow != nullptr) {
                    visual = visRow + columns.visual[areaBegin];
                } else {
                    for (int i = areaBegin; i < areaEnd; ++i) {
                        visualPixel(i, scratch + 3 * i);
                    }
                }
                BlendRow(visual, line + 3 * areaBegin, std::size_t(3) * (areaEnd - areaBegin), visualWeight,
                         thermalWeight);
            } else if (fusion) {
                for (int i = areaBegin; i < areaEnd; ++i) {
                    fuse(i, colorizer::Signal(ir, irRow + columns.ir[i]), line + 3 * i);
                }
            }
            return;
        }
        for (int i = 0; i < n; ++i) {
            std::uint8_t* px = line + 3 * i;
            const std::uint8_t* ovPx = ovRow != nullptr ? ovRow + columns.overlay[i] : nullptr;
            if (i < areaBegin || i >= areaEnd || (ovPx != nullptr && ovPx[0] > 2)) {
                if (ovPx != nullptr) {
                    std::memcpy(px, ovPx, 3);
                }
                continue;
            }
            const std::uint16_t signal = colorizer::Signal(ir, irRow + columns.ir[i]);
            const std::uint8_t* table = tableOf(i, signal);
            std::memcpy(px, table, 3);
            if (blending) {
                std::uint8_t vp[3];
                visualPixel(i, vp);
                BlendRow(vp, px, 3, visualWeight, thermalWeight);
            } else if (fusion) {
                fuse(i, signal, px);
            }
            if (ovPx != nullptr) {
                ApplyOverlayCode(ovPx[0], px);
            }
            if (rgbaRow != nullptr) {
                BlendRGBA(rgbaRow + columns.rgba[i], px);
            }
        }
    };

    // Rows are independent: large frames are split into a few contiguous blocks of rows.
    const int rows = bottom - top + 1;
    const int threads =
        static_cast<int>(std::min<std::size_t>({std::size_t(n) * rows / kPixelsPerThread, kMaxThreads,
                                                static_cast<std::size_t>(omp_get_max_threads())}));
    const std::size_t scratchPerThread = std::size_t(3) * n;
    if (scratchStore.size() < scratchPerThread * std::max(threads, 1)) {
        scratchStore.resize(scratchPerThread * std::max(threads, 1));
    }
    std::uint8_t* const scratch = scratchStore.data();
    if (threads < 2) {
        for (int y = top; y <= bottom; ++y) {
            convertRow(y, scratch);
        }
    } else {
        const int block = (rows + threads - 1) / threads;
#pragma omp parallel for num_threads(threads) schedule(static, 1)
        for (int t = 0; t < threads; ++t) {
            const int first = top + t * block;
            const int last = std::min(bottom, first + block - 1);
            for (int y = first; y <= last; ++y) {
                convertRow(y, scratch + scratchPerThread * t);
            }
        }
    }
    if (rotated && rotatedOut != nullptr) {
        *rotatedOut = rotated.release();
    }
    handOutScaled();
    return RES_OK;
}

RESULT CImageColorizer::ConvertVisual(const GEOMETRIC_INFO_T* visual, unsigned visualLen, bool visualRotated,
                                      const GEOMETRIC_INFO_T* overlay, unsigned overlayLen,
                                      unsigned firstColumn, unsigned firstRow, CVexoRect& crop,
                                      GEOMETRIC_INFO_T** out, GEOMETRIC_INFO_T** rotatedOut) const {
    (void)firstColumn;
    (void)firstRow;
    (void)crop;
    if (out == nullptr) {
        return ERR_BAD_POINTER;
    }
    ImageView vis;
    if (colorizer::ReadImage(visual, visualLen, 3, vis) != RES_OK || vis.info.imageWidth == 0 ||
        vis.info.imageHeight == 0) {
        return BadData(__PRETTY_FUNCTION__, this, "visual image");
    }
    Plan plan;
    if (!PlanOutput(vis.info, overlay, overlayLen, mVisualOverlay, mVisualOverlayHeader, plan)) {
        return BadData(__PRETTY_FUNCTION__, this, "output size");
    }
    const ImageView& ov = plan.overlay;
    const bool useOverlay = plan.useOverlay;
    const ImageView& visOv = plan.rgba;
    const bool useVisOverlay = plan.useRGBA;
    const unsigned W = plan.W;
    const unsigned H = plan.H;

    float zoomFactor = 0;
    std::int32_t hPan = 0;
    std::int32_t vPan = 0;
    float rotation = 0;
    std::memcpy(&zoomFactor, mJpegMeta.data() + 120, 4);
    std::memcpy(&hPan, mJpegMeta.data() + 124, 4);
    std::memcpy(&vPan, mJpegMeta.data() + 128, 4);
    std::memcpy(&rotation, mJpegMeta.data() + 132, 4);
    const bool zoomOn = mJpegMeta[136] != 0;
    if (zoomOn && !(zoomFactor > 0)) {
        return BadData(__PRETTY_FUNCTION__, this, "zoom factor");
    }
    OwnedImage rotated;
    double zoom = 1.0;
    int xo = 0;
    int yo = 0;
    if (zoomOn && zoomFactor > 1 && !visualRotated) {
        if (std::abs(rotation) > kRotateEpsilon && (mAttr & kAttrRotateVisual) != 0) {
            rotated.reset(AllocColorizerImage(W, H, 3));
            if (!rotated) {
                return ERR_OUT_OF_MEMORY;
            }
            RotateImage(visual, zoomFactor, rotation, hPan, vPan, rotated.get());
            vis = ViewOf(rotated.get());
        } else {
            zoom = zoomFactor;
            xo = static_cast<int>(vis.info.imageWidth - vis.info.imageWidth / zoomFactor) / 2 + hPan;
            yo = static_cast<int>(vis.info.imageHeight - vis.info.imageHeight / zoomFactor) / 2 + vPan;
        }
    }
    GEOMETRIC_INFO_T* target = OutputImage(*out, W, H);
    if (target == nullptr) {
        return ERR_OUT_OF_MEMORY;
    }
    *out = target;
    const unsigned visW = vis.info.imageWidth;
    const unsigned visH = vis.info.imageHeight;
    const double f = static_cast<double>(W) / visW;
    const bool ycc = IsYCbCrOutput();
    const std::uint8_t black[3] = {0, static_cast<std::uint8_t>(ycc ? 128 : 0),
                                   static_cast<std::uint8_t>(ycc ? 128 : 0)};
    std::uint8_t* dst = PixelsOf(target);
    for (unsigned y = 0; y < H; ++y) {
        const int row = static_cast<int>(y / (f * zoom) + yo);
        for (unsigned x = 0; x < W; ++x) {
            std::uint8_t* px = dst + 3 * (std::size_t{y} * W + x);
            const std::uint8_t* ovPx = useOverlay ? Sample(ov, W, x, y) : nullptr;
            if (ovPx != nullptr && ovPx[0] > 2) {
                std::memcpy(px, ovPx, 3);
                continue;
            }
            // Pans are outside input too: positions beyond the picture are black, never read.
            const int col = static_cast<int>(x / (f * zoom)) + xo;
            if (row < 0 || col < 0 || row >= int(visH) || col >= int(visW)) {
                std::memcpy(px, black, 3);
            } else if (ycc) {
                std::memcpy(px, vis.pixels + 3 * (std::size_t(row) * visW + col), 3);
            } else {
                YCBCR_T c;
                std::memcpy(&c, vis.pixels + 3 * (std::size_t(row) * visW + col), 3);
                ConvertYCBCRtoRGB(&c, reinterpret_cast<RGB_T*>(px), COLOR_SPACE_YCBCR_JFIF);
            }
            if (ovPx != nullptr && mColorSpace == COLOR_SPACE_YCBCR601) {
                ApplyOverlayCode(ovPx[0], px);
            }
            if (useVisOverlay) {
                BlendRGBA(Sample(visOv, W, x, y), px);
            }
        }
    }
    if (rotated && rotatedOut != nullptr) {
        *rotatedOut = rotated.release();
    }
    return RES_OK;
}

RESULT CImageColorizer::Convert(const GEOMETRIC_INFO_T* ir, unsigned irLen, const GEOMETRIC_INFO_T* visual,
                                unsigned visualLen, const GEOMETRIC_INFO_T* overlay, unsigned overlayLen,
                                GEOMETRIC_INFO_T** out, unsigned firstColumn, unsigned firstRow) const {
    CVexoRect crop;
    crop.SetEmpty();
    if (ir != nullptr) {
        return ConvertIR(ir, irLen, 1.0f, visual, visualLen, false, overlay, overlayLen, firstColumn,
                         firstRow, crop, out, nullptr, nullptr);
    }
    if (visual != nullptr) {
        return ConvertVisual(visual, visualLen, false, overlay, overlayLen, firstColumn, firstRow, crop, out,
                             nullptr);
    }
    return BadData(__PRETTY_FUNCTION__, this, "no image");
}

}  // namespace VEXO

// Rescaling pixel blocks: nearest neighbour into a letterbox, or bilinear stretch for 1- and 2-byte pixels
// when enlarging. Source positions are computed once per column and per row, never per pixel.

#include <imagefile/pixel_transform.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include <vexo/platform/syslog.h>

#include "block_io.h"

namespace {

using VEXO::RESULT;

constexpr const char* kDownscaleSignature =
    "ULONG DownscaleImage(const char*, const GEOMETRIC_INFO_T&, char**, size_t, GEOMETRIC_INFO_T&, "
    "COLOR_SPACE_T)";
constexpr const char* kUpscaleSignature =
    "ULONG UpscaleImage(const char*, const GEOMETRIC_INFO_T&, char**, size_t, GEOMETRIC_INFO_T&, "
    "COLOR_SPACE_T)";
constexpr const char* kRescaleSignature =
    "ULONG RescaleImage(const VEXO::CResourceValue&, ULONG, ULONG, VEXO::CResourceValue&, double*, SLONG*, "
    "SLONG*, "
    "COLOR_SPACE_T)";

// Scale factor r (single precision), the content size and the pads around it.
struct Letterbox {
    float r = 0;
    int contentW = 0;
    int contentH = 0;
    int left = 0;
    int right = 0;
    int top = 0;
    int bottom = 0;
};

float ScaleFactor(int oldW, int oldH, int newW, int newH) {
    return std::min(static_cast<float>(newW) / static_cast<float>(oldW),
                    static_cast<float>(newH) / static_cast<float>(oldH));
}

Letterbox MakeLetterbox(int oldW, int oldH, int newW, int newH) {
    Letterbox box;
    box.r = ScaleFactor(oldW, oldH, newW, newH);
    box.contentW = std::clamp(static_cast<int>(box.r * static_cast<float>(oldW)), 0, newW);
    box.contentH = std::clamp(static_cast<int>(box.r * static_cast<float>(oldH)), 0, newH);
    const int padH = newW - box.contentW;
    const int padV = newH - box.contentH;
    box.left = padH / 2;
    box.right = padH - box.left;
    box.top = padV / 2;
    box.bottom = padV - box.top;
    return box;
}

// Step 1 of both directions: true with the result (0 when one side is unchanged, else ERR_UNSUPPORTED) when
// the target does not go the function's way.
bool WrongDirection(bool downscale, int oldW, int oldH, int newW, int newH, RESULT& result) {
    const bool nothingToDo = downscale ? (newW >= oldW && newH >= oldH) : (newW <= oldW && newH <= oldH);
    if (!nothingToDo) {
        return false;
    }
    result = (newW == oldW || newH == oldH) ? VEXO::RES_OK : VEXO::ERR_UNSUPPORTED;
    return true;
}

void CompleteRecord(const GEOMETRIC_INFO_T& sourceInfo, const Letterbox& box, GEOMETRIC_INFO_T& info) {
    info.firstValidX = static_cast<std::uint16_t>(box.left);
    info.lastValidX = static_cast<std::uint16_t>(box.left + box.contentW - 1);
    info.firstValidY = static_cast<std::uint16_t>(box.top);
    info.lastValidY = static_cast<std::uint16_t>(box.top + box.contentH - 1);
    // Up to 65535 x 65535 does not fit an int; the radius is limited to what the record holds.
    const auto radius = static_cast<std::int64_t>(static_cast<float>(sourceInfo.minMeasRadius) * box.r);
    info.minMeasRadius = static_cast<std::uint16_t>(std::min<std::int64_t>(radius, 0xFFFF));
    info.pixelSize = sourceInfo.pixelSize;
}

template <std::size_t PixelSize>
void FillRun(unsigned char* out, std::size_t count, const unsigned char* blank) {
    for (std::size_t i = 0; i < count; ++i, out += PixelSize) {
        std::memcpy(out, blank, PixelSize);
    }
}

// Nearest neighbour into the letterbox: source column (int)(x / r), row (int)(y / r), pads of the blank
// pixel.
template <std::size_t PixelSize>
void NearestIntoLetterbox(const unsigned char* source, int oldW, int oldH, unsigned char* out, int newW,
                          const Letterbox& box, const unsigned char* blank) {
    std::vector<int> columns(static_cast<std::size_t>(box.contentW));
    for (int x = 0; x < box.contentW; ++x) {
        columns[static_cast<std::size_t>(x)] =
            std::min(static_cast<int>(static_cast<float>(x) / box.r), oldW - 1);
    }
    const std::size_t rowBytes = static_cast<std::size_t>(newW) * PixelSize;
    const std::size_t sourceRowBytes = static_cast<std::size_t>(oldW) * PixelSize;
    FillRun<PixelSize>(out, static_cast<std::size_t>(box.top) * static_cast<std::size_t>(newW), blank);
    out += static_cast<std::size_t>(box.top) * rowBytes;
    for (int y = 0; y < box.contentH; ++y, out += rowBytes) {
        const int sourceRow = std::min(static_cast<int>(static_cast<float>(y) / box.r), oldH - 1);
        const unsigned char* in = source + static_cast<std::size_t>(sourceRow) * sourceRowBytes;
        unsigned char* pixel = out;
        FillRun<PixelSize>(pixel, static_cast<std::size_t>(box.left), blank);
        pixel += static_cast<std::size_t>(box.left) * PixelSize;
        for (const int column : columns) {
            std::memcpy(pixel, in + static_cast<std::size_t>(column) * PixelSize, PixelSize);
            pixel += PixelSize;
        }
        FillRun<PixelSize>(pixel, static_cast<std::size_t>(box.right), blank);
    }
    FillRun<PixelSize>(out, static_cast<std::size_t>(box.bottom) * static_cast<std::size_t>(newW), blank);
}

void NearestIntoLetterbox(unsigned pixelSize, const unsigned char* source, int oldW, int oldH,
                          unsigned char* out, int newW, const Letterbox& box, const unsigned char* blank) {
    switch (pixelSize) {
        case 1:
            return NearestIntoLetterbox<1>(source, oldW, oldH, out, newW, box, blank);
        case 2:
            return NearestIntoLetterbox<2>(source, oldW, oldH, out, newW, box, blank);
        case 3:
            return NearestIntoLetterbox<3>(source, oldW, oldH, out, newW, box, blank);
        default:
            return NearestIntoLetterbox<4>(source, oldW, oldH, out, newW, box, blank);
    }
}

// Source position of every output column (or row) in 1/128 pixel: index, fraction and clamped neighbour.
struct Taps {
    std::vector<int> first;
    std::vector<int> second;
    std::vector<std::uint32_t> fraction;
};

Taps MakeTaps(int oldSize, int newSize) {
    Taps taps;
    taps.first.resize(static_cast<std::size_t>(newSize));
    taps.second.resize(static_cast<std::size_t>(newSize));
    taps.fraction.resize(static_cast<std::size_t>(newSize));
    const float step = static_cast<float>((oldSize - 1) * 128) / static_cast<float>(newSize);
    for (int i = 0; i < newSize; ++i) {
        const int position = static_cast<int>(static_cast<float>(i) * step);
        const auto index = static_cast<std::size_t>(i);
        taps.first[index] = std::min(position >> 7, oldSize - 1);
        // A neighbour beyond the last column only ever has weight 0; reading the last column instead is safe.
        taps.second[index] = std::min(taps.first[index] + 1, oldSize - 1);
        taps.fraction[index] = static_cast<std::uint32_t>(position & 127);
    }
    return taps;
}

template <typename Sample>
Sample LoadSample(const unsigned char* bytes) {
    Sample value;
    std::memcpy(&value, bytes, sizeof(value));
    return value;
}

// Samples go through memcpy: a block referred to inside a file image need not be aligned.
template <typename Sample>
void BilinearStretch(const unsigned char* source, int oldW, int oldH, unsigned char* out, int newW,
                     int newH) {
    constexpr std::size_t kSize = sizeof(Sample);
    const Taps columns = MakeTaps(oldW, newW);
    const Taps rows = MakeTaps(oldH, newH);
    const std::size_t sourceRowBytes = static_cast<std::size_t>(oldW) * kSize;
    for (int j = 0; j < newH; ++j) {
        const auto row = static_cast<std::size_t>(j);
        const unsigned char* upper = source + static_cast<std::size_t>(rows.first[row]) * sourceRowBytes;
        const unsigned char* lower = source + static_cast<std::size_t>(rows.second[row]) * sourceRowBytes;
        const std::uint32_t fy = rows.fraction[row];
        for (std::size_t i = 0; i < static_cast<std::size_t>(newW); ++i, out += kSize) {
            const std::size_t x0 = static_cast<std::size_t>(columns.first[i]) * kSize;
            const std::size_t x1 = static_cast<std::size_t>(columns.second[i]) * kSize;
            const std::uint32_t fx = columns.fraction[i];
            const std::uint32_t top =
                LoadSample<Sample>(upper + x0) * (128 - fx) + LoadSample<Sample>(upper + x1) * fx;
            const std::uint32_t bottom =
                LoadSample<Sample>(lower + x0) * (128 - fx) + LoadSample<Sample>(lower + x1) * fx;
            const auto value = static_cast<Sample>((top * (128 - fy) + bottom * fy) >> 14);
            std::memcpy(out, &value, kSize);
        }
    }
}

// Shared body of both directions.
RESULT Rescale(bool downscale, const char* source, const GEOMETRIC_INFO_T& sourceInfo, char** destination,
               std::size_t destinationSize, GEOMETRIC_INFO_T& destinationInfo, COLOR_SPACE_T colorSpace) {
    const int oldW = sourceInfo.imageWidth;
    const int oldH = sourceInfo.imageHeight;
    const int newW = destinationInfo.imageWidth;
    const int newH = destinationInfo.imageHeight;
    RESULT result = VEXO::RES_OK;
    if (WrongDirection(downscale, oldW, oldH, newW, newH, result)) {
        return result;
    }
    const unsigned pixelSize = sourceInfo.pixelSize;
    if (pixelSize == 0 || pixelSize > 4) {
        return VEXO::ERR_UNSUPPORTED_TYPE;
    }
    if (oldW == 0 || oldH == 0 || newW == 0 || newH == 0 || source == nullptr) {
        return VEXO::ERR_BAD_PARAMETER;
    }
    const Letterbox box = MakeLetterbox(oldW, oldH, newW, newH);
    const std::size_t required = static_cast<std::size_t>(newW) * static_cast<std::size_t>(newH) * pixelSize;
    if (destination == nullptr ||
        (destinationSize != 0 && (destinationSize < required || *destination == nullptr))) {
        VEXO::SysLogExt::PrintF(2,
                                "< %s(): ERR_BAD_PARAMETER, Output buffer to small or NULL, p=%p sz=%u bytes",
                                downscale ? kDownscaleSignature : kUpscaleSignature,
                                destination == nullptr ? nullptr : static_cast<void*>(*destination),
                                static_cast<unsigned>(required));
        return VEXO::ERR_BAD_PARAMETER;
    }
    const bool interpolate = !downscale && pixelSize <= 2;
    unsigned char blank[4] = {0, 0, 0, 0};  // stays 0 for values that are no colour space
    if (!interpolate) {
        if (const RESULT blankResult =
                GetBlankPixel(colorSpace, blank, static_cast<unsigned short>(pixelSize));
            VEXO::Failed(blankResult)) {
            return blankResult;
        }
    }
    if (destinationSize == 0) {
        *destination = new (std::nothrow) char[required];
        if (*destination == nullptr) {
            return VEXO::ERR_OUT_OF_MEMORY;
        }
    }
    CompleteRecord(sourceInfo, box, destinationInfo);
    auto* out = reinterpret_cast<unsigned char*>(*destination);
    const auto* in = reinterpret_cast<const unsigned char*>(source);
    if (interpolate && pixelSize == 1) {
        BilinearStretch<std::uint8_t>(in, oldW, oldH, out, newW, newH);
    } else if (interpolate) {
        BilinearStretch<std::uint16_t>(in, oldW, oldH, out, newW, newH);
    } else {
        NearestIntoLetterbox(pixelSize, in, oldW, oldH, out, newW, box, blank);
    }
    return VEXO::RES_OK;
}

}  // namespace

RESULT DownscaleImage(const char* source, const GEOMETRIC_INFO_T& sourceInfo, char** destination,
                      std::size_t destinationSize, GEOMETRIC_INFO_T& destinationInfo,
                      COLOR_SPACE_T colorSpace) {
    return Rescale(true, source, sourceInfo, destination, destinationSize, destinationInfo, colorSpace);
}

RESULT UpscaleImage(const char* source, const GEOMETRIC_INFO_T& sourceInfo, char** destination,
                    std::size_t destinationSize, GEOMETRIC_INFO_T& destinationInfo,
                    COLOR_SPACE_T colorSpace) {
    return Rescale(false, source, sourceInfo, destination, destinationSize, destinationInfo, colorSpace);
}

RESULT RescaleImage(const VEXO::CResourceValue& source, std::uint32_t newWidth, std::uint32_t newHeight,
                    VEXO::CResourceValue& destination, double* scale, std::int32_t* offsetX,
                    std::int32_t* offsetY, COLOR_SPACE_T colorSpace) {
    namespace pb = VEXO::pixel_block;
    pb::SourceBlock block;
    if (const RESULT result = pb::ReadSource(source, block); VEXO::Failed(result)) {
        VEXO::SysLogExt::PrintF(2, "%s(): 0x%X, Image[%%].GetTransparent() failed", kRescaleSignature,
                                result);
        return result;
    }
    const GEOMETRIC_INFO_T& info = block.info;
    // Only the length here: pixel sizes the scalers cannot handle are refused as a type below.
    if (block.size < VEXO::PixelBlockBytes(info)) {
        return VEXO::ERR_BAD_DATA;
    }
    if (newWidth == info.imageWidth && newHeight == info.imageHeight) {
        if (scale != nullptr) {
            *scale = 1.0;
        }
        if (offsetX != nullptr) {
            *offsetX = 0;
        }
        if (offsetY != nullptr) {
            *offsetY = 0;
        }
        return VEXO::RES_OK;
    }
    if (info.imageWidth == 0 || info.imageHeight == 0) {
        return VEXO::ERR_BAD_DATA;
    }
    if (newWidth == 0 || newHeight == 0 || newWidth > 0xFFFF || newHeight > 0xFFFF) {
        return VEXO::ERR_BAD_PARAMETER;
    }
    if (info.pixelSize == 0 || info.pixelSize > 4) {
        return VEXO::ERR_UNSUPPORTED_TYPE;
    }
    const std::uint64_t pixelBytes = std::uint64_t{newWidth} * newHeight * info.pixelSize;
    pb::OutputBlock output;
    if (const RESULT result = output.Prepare(destination, pixelBytes + VEXO::kGeometricInfoSize, block);
        VEXO::Failed(result)) {
        return result;
    }
    GEOMETRIC_INFO_T outInfo = info;
    outInfo.imageWidth = static_cast<std::uint16_t>(newWidth);
    outInfo.imageHeight = static_cast<std::uint16_t>(newHeight);
    auto* pixels = reinterpret_cast<char*>(output.Pixels());
    const bool downscale = newWidth < info.imageWidth || newHeight < info.imageHeight;
    const auto* sourcePixels = reinterpret_cast<const char*>(block.Pixels());
    const RESULT result = downscale
                              ? DownscaleImage(sourcePixels, info, &pixels, pixelBytes, outInfo, colorSpace)
                              : UpscaleImage(sourcePixels, info, &pixels, pixelBytes, outInfo, colorSpace);
    if (VEXO::Failed(result)) {
        return result;
    }
    if (const RESULT commit = output.Commit(outInfo, block.revision); VEXO::Failed(commit)) {
        return commit;
    }
    if (scale != nullptr) {
        *scale = static_cast<double>(ScaleFactor(info.imageWidth, info.imageHeight,
                                                 static_cast<int>(newWidth), static_cast<int>(newHeight)));
    }
    if (offsetX != nullptr) {
        *offsetX = outInfo.firstValidX;
    }
    if (offsetY != nullptr) {
        *offsetY = outInfo.firstValidY;
    }
    return VEXO::RES_OK;
}

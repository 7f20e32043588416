// SysImg fusion and visual image: the fusion record's mode, blending, WYR alpha and picture-in-picture area
// as the SDK's values, the visual picture's size and JPEG form, and the fusion check of a file.
// An image without a fusion record or visual part reads as thermal only and refuses the setters, so no
// caller ever reaches through a missing record.

#include <formats/alpha/sysimg.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <stdexcept>

#include <imagefile/radiometry/image_colorizer.h>
#include <imagefile/system_image/colorizer_source.h>
#include <imagefile/system_image/pixel_data.h>

#include "sysimg_internal.h"

namespace morva::formats::alpha {

namespace {

using image::FusionMode;

// The record's three stored values for each mode; thermalOnly is mode 1 with level/span use 1.
struct StoredMode {
    std::uint8_t useBlending;
    std::uint8_t useLevelSpan;
    std::uint8_t fusionMode;
};

constexpr StoredMode storedMode(FusionMode mode) {
    switch (mode) {
        case FusionMode::thermalOnly:
            return {0, 1, 1};
        case FusionMode::visualOnly:
            return {0, 0, 1};
        case FusionMode::blending:
            return {1, 1, 1};
        case FusionMode::wyr:
            return {0, 1, 3};
        case FusionMode::thermalFusion:
            return {0, 7, 1};
        case FusionMode::pictureInPicture:
            return {0, 1, 2};
        case FusionMode::colorNightVision:
            return {0, 1, 4};
    }
    return {0, 1, 0};
}

FUSION_DATA_T& requireFusion(FUSION_DATA_T* record) {
    if (record == nullptr) {
        throw std::logic_error("No fusion data");
    }
    return *record;
}

constexpr unsigned kJpegQuality = 100;
constexpr unsigned kPictureVersion = 100;
constexpr EXTRACT_STATE_T kExtractState = 1;
constexpr unsigned kColorizerOptions = 15;

}  // namespace

FusionMode SysImg::fusionModeFromFusionMode(int fusionMode, int useLevelSpan, int useBlending) {
    switch (fusionMode) {
        case 0:
            return FusionMode::thermalOnly;
        case 1:
            if (useBlending == 1) {
                return FusionMode::blending;
            }
            if (useLevelSpan == 0) {
                return FusionMode::visualOnly;
            }
            return useLevelSpan == 7 ? FusionMode::thermalFusion : FusionMode::thermalOnly;
        case 2:
            return FusionMode::pictureInPicture;
        case 3:
            return FusionMode::wyr;
        case 4:
            return FusionMode::colorNightVision;
        default:
            // Modes of later cameras pass through as they are stored.
            return fusionMode >= 5 ? static_cast<FusionMode>(fusionMode) : FusionMode::thermalOnly;
    }
}

FusionMode SysImg::getFusionMode() const {
    const auto* record = getFusionData();
    if (!isImageFusion() || record == nullptr) {
        return FusionMode::thermalOnly;
    }
    return fusionModeFromFusionMode(record->fusionMode, record->useLevelSpan, record->useBlending);
}

void SysImg::setFusionMode(FusionMode mode) {
    auto& record = requireFusion(getFusionData());
    const auto stored = storedMode(mode);
    record.useBlending = stored.useBlending;
    record.useLevelSpan = stored.useLevelSpan;
    record.fusionMode = stored.fusionMode;
}

float SysImg::getFusionWyrAlpha() const {
    const auto* record = getFusionData();
    return record != nullptr ? record->hcfAlpha : 0.0f;
}

void SysImg::setFusionWyrAlpha(float alpha) {
    requireFusion(getFusionData()).hcfAlpha = alpha;
}

float SysImg::getFusionBlend() const {
    const auto* record = getFusionData();
    return record != nullptr ? record->blend : 0.0f;
}

void SysImg::setFusionBlend(float blend) {
    requireFusion(getFusionData()).blend = blend;
}

void SysImg::setFusionPIP(const Rectangle& area) {
    setFusionPIP(requireFusion(getFusionData()), area);
}

void SysImg::setFusionPIP(FUSION_DATA_T& record, const Rectangle& area) const {
    const auto* ir = getGeometricInfo();
    const std::int64_t width = ir != nullptr ? ir->imageWidth : 0;
    const std::int64_t height = ir != nullptr ? ir->imageHeight : 0;
    if (area.width < 1 || area.height < 1) {
        throw std::invalid_argument("Fusion PIP dimensions must be greater than 0");
    }
    // In 64 bits: x + width must not wrap past the check.
    if (area.x < 0 || area.y < 0 || std::int64_t{area.x} + area.width > width ||
        std::int64_t{area.y} + area.height > height) {
        throw std::invalid_argument("Fusion PIP rectangle must be inside the image bounds");
    }
    // Inside a 16-bit sized IR image, so every end fits its 16-bit field.
    record.firstFusionX = static_cast<std::uint16_t>(area.x);
    record.lastFusionX = static_cast<std::uint16_t>(area.x + area.width - 1);
    record.firstFusionY = static_cast<std::uint16_t>(area.y);
    record.lastFusionY = static_cast<std::uint16_t>(area.y + area.height - 1);
}

Rectangle SysImg::getFusionPIP() const {
    const auto* record = getFusionData();
    if (record == nullptr) {
        return {};
    }
    return {record->firstFusionX, record->firstFusionY, record->lastFusionX - record->firstFusionX + 1,
            record->lastFusionY - record->firstFusionY + 1};
}

const _geometric_info_t* SysImg::getVisualGeometricInfo() const {
    const auto* visual = dynamic_cast<const CPixelPartBase*>(part(SYSIMG_VISUAL_PIXEL_DATA));
    return visual != nullptr && visual->IsInserted() ? visual->GetGeometricInfo() : nullptr;
}

unsigned short SysImg::getVisualWidth() const {
    const auto* header = getVisualGeometricInfo();
    return header != nullptr ? header->imageWidth : 0;
}

unsigned short SysImg::getVisualHeight() const {
    const auto* header = getVisualGeometricInfo();
    return header != nullptr ? header->imageHeight : 0;
}

void SysImg::getJpegCompressedVisualPixelData(std::vector<char>& jpeg) const {
    const auto* visual = getVisualGeometricInfo();
    if (visual == nullptr) {
        return;
    }
    auto buffer = makeImageBuffer();
    const unsigned quality = kJpegQuality;
    if (buffer->SetFileMode(VEXO::CFileFormat::FILEFORMAT_JPEG_NO_IR) != VEXO::RES_OK ||
        buffer->AddPart(VEXO::CImageBuffer::PART_JPEG_QUALITY, reinterpret_cast<const char*>(&quality),
                        sizeof(quality), 0, VEXO::CResourceValue::COPY_OWN) != VEXO::RES_OK ||
        getSystemImage()->ExtractToBuffer(*buffer, EXTRACT_VISUAL, kExtractState) != VEXO::RES_OK) {
        return;
    }
    // The extracted visual part becomes the picture part; its value lives until the buffer is written.
    std::unique_ptr<VEXO::CResourceValue> extracted;
    VEXO::CResourceValue* value = nullptr;
    if (buffer->GetPartValue(QVZ_TAG_VISUAL_PIXELS, value) == VEXO::RES_OK && value != nullptr &&
        buffer->RemovePart(QVZ_TAG_VISUAL_PIXELS, false) == VEXO::RES_OK) {
        extracted.reset(value);
        char* bytes = nullptr;
        unsigned size = 0;
        unsigned version = 0;
        if (value->GetTransparent(&bytes, size, version, VEXO::CResourceValue::COPY_REFERENCE) ==
            VEXO::RES_OK) {
            buffer->AddPart(VEXO::CImageBuffer::PART_VISUAL_PIXELS, bytes, size, kPictureVersion,
                            VEXO::CResourceValue::COPY_REFERENCE);
        }
    }
    const CSystemImageColorizerSource source(*getSystemImage());
    const VEXO::CImageColorizer colorizer(&source, nullptr, kColorizerOptions, COLOR_SPACE_YCBCR601, 0, true);
    VEXO::CColorizerPixels pixels(nullptr, 0, visual, static_cast<unsigned>(VEXO::PixelBlockBytes(*visual)),
                                  nullptr, 0, 0, 0);
    if (colorizer.Convert(&pixels) == VEXO::RES_OK) {
        const std::unique_ptr<GEOMETRIC_INFO_T, decltype(&VEXO::FreeColorizerImage)> converted(
            pixels.GetColorizedImage(VEXO::CColorizerPixels::OUTPUT_HAND_OVER), &VEXO::FreeColorizerImage);
        if (converted) {
            buffer->AddPart(VEXO::CImageBuffer::PART_VISUAL_PIXELS,
                            reinterpret_cast<const char*>(converted.get()),
                            static_cast<unsigned>(VEXO::PixelBlockBytes(*converted)), kPictureVersion,
                            VEXO::CResourceValue::COPY_OWN);
        }
    }
    const auto written = writeBuffer(*buffer);
    if (!written || written->data == nullptr) {
        return;
    }
    jpeg.assign(written->data.get(), written->data.get() + written->size);
}

bool SysImg::isImageFusion(const std::string& path) {
    VEXO::CImageBuffer buffer(VEXO::CImageBuffer::READ_TAG_LIST);
    switch (const auto result = buffer.ReadFile(path.c_str(), 0)) {
        case VEXO::RES_OK:
            break;
        case VEXO::ERR_CANT_OPEN_FOR_READING:
            throw std::runtime_error("Failed to open the image file: " + path +
                                     " with error code: ERR_CANT_OPEN_FILE_READ");
        case VEXO::ERR_CANT_READ_FILE:
            throw std::runtime_error("Failed to read the image file: " + path +
                                     " with error code: ERR_CANT_READ_FILE");
        case VEXO::ERR_OUT_OF_MEMORY:
            throw std::runtime_error("Out of memory");
        default:
            static_cast<void>(result);
            throw std::runtime_error("Unknown error");
    }
    VEXO::CResourceValue* list = nullptr;
    if (buffer.GetPartValue(VEXO::CImageBuffer::PART_QVZ_TAG_LIST, list) != VEXO::RES_OK || list == nullptr) {
        return false;
    }
    char* bytes = nullptr;
    unsigned size = 0;
    unsigned version = 0;
    if (list->GetTransparent(&bytes, size, version, VEXO::CResourceValue::COPY_REFERENCE) != VEXO::RES_OK ||
        bytes == nullptr) {
        return false;
    }
    std::vector<std::uint16_t> tags(size / sizeof(std::uint16_t));
    std::copy_n(bytes, tags.size() * sizeof(std::uint16_t), reinterpret_cast<char*>(tags.data()));
    const auto holds = [&](std::uint16_t tag) { return std::ranges::find(tags, tag) != tags.end(); };
    return holds(QVZ_TAG_VISUAL_PIXELS) && holds(QVZ_TAG_FUSION);
}

}  // namespace morva::formats::alpha

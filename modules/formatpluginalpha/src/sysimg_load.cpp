// SysImg loading: a file, stream or memory block read into a fresh buffer and recalled into the system
// image. The previous buffer stays until the read and the file-mode check succeeded, so a failed or refused
// load changes nothing.

#include <formats/alpha/sysimg.h>

#include <cstring>

#include <formats/errors.h>
#include <imagefile/measurement/measure_data.h>
#include <imagefile/system_image/basic_image_data.h>
#include <imagefile/system_image/pixel_data.h>
#include <morva/log.h>

#include "sysimg_internal.h"

namespace morva::formats::alpha {

namespace {

// File modes above this one (PNG 31, JQD 33) hold no image the adapter can use.
constexpr unsigned kLastImageMode = 29;
constexpr std::uint16_t kOrientationRotated90 = 6;
constexpr std::uint16_t kOrientationRotated270 = 8;
// EXIF record offset of the picture's width and height (two 32-bit values, width first).
constexpr std::size_t kExifSizeOffset = 68;

}  // namespace

std::error_code SysImg::loadImage(function_ref<unsigned(VEXO::CImageBuffer&)> reader, bool recallFlag) {
    auto fresh = makeImageBuffer();
    // Super-resolution frames stay separate parts instead of being merged into the IR part.
    VEXO::CImageBuffer::PIXEL_PROPERTIES_T keepFrames;
    keepFrames.flags[3] = 1;
    if (const auto result = fresh->SetDesiredPixelProperties(QVZ_TAG_SUPERRES_FRAME, keepFrames);
        result != VEXO::RES_OK) {
        return make_error_code(result);
    }
    if (const auto result = reader(*fresh); result != VEXO::RES_OK) {
        return make_error_code(result);
    }
    if (fresh->GetFileMode() > kLastImageMode) {
        return formats::make_error_code(errc::invalidFileFormat);
    }

    auto* basic = basicPart();
    const BASIC_IMAGE_DATA_T kept = *basic->GetBasicImageData();
    std::memset(basic->GetBasicImageData(), 0, sizeof(BASIC_IMAGE_DATA_T));
    std::swap(mImageBuffer, fresh);
    if (const auto result =
            mContainer->RecallBuffer(*mImageBuffer, mContainer->GetCurrentSysimgType(), recallFlag);
        result != VEXO::RES_OK) {
        // The recall refuses before it touches the image: put the old buffer and record back.
        std::swap(mImageBuffer, fresh);
        *basic->GetBasicImageData() = kept;
        return make_error_code(result);
    }
    return finishLoad();
}

std::error_code SysImg::finishLoad() {
    auto* visual = part(SYSIMG_VISUAL_PIXEL_DATA);
    if (visual != nullptr && !visual->IsInserted()) {
        if (auto picture = getPartValue(*mImageBuffer, VEXO::CImageBuffer::PART_VISUAL_PIXELS)) {
            if (const auto result = visual->InsertDataBlock(**picture, CSystemImagePart::LOCK_NOTIFY_NONE);
                result != VEXO::RES_OK) {
                return make_error_code(result);
            }
        }
    }
    if (auto* palette = part(SYSIMG_PALETTE_DATA)) {
        palette->Push();
    }

    const auto* irHeader = getGeometricInfo();
    std::uint32_t width = irHeader != nullptr ? irHeader->imageWidth : 0;
    std::uint32_t height = irHeader != nullptr ? irHeader->imageHeight : 0;
    auto* basic = basicPart();
    auto* measure = getMeasureData();
    const auto basicWidth = basic->GetGeometricInfo()->imageWidth;
    // A basic record without a width gives no factor (and no division by zero).
    if (irHeader != nullptr && measure != nullptr && measure->IsInserted() && basicWidth != 0 &&
        width != basicWidth) {
        measure->SetRescaleFactor(SYSIMG_PIXEL_DATA, static_cast<double>(width) / basicWidth, 0, 0);
        _geometric_info_t header = *irHeader;
        header.lastValidX = static_cast<std::uint16_t>(width - 1);
        header.lastValidY = static_cast<std::uint16_t>(height - 1);
        *basic->GetGeometricInfo() = header;
    }
    updateMeasureRect();
    basic->GetDistrData()->visualImage = part(SYSIMG_PIXEL_DATA)->IsInserted() ? 0 : 1;

    if (auto exifValue = getPartValue(*mImageBuffer, VEXO::CImageBuffer::PART_EXIF)) {
        if (auto exif = getTransparentObject<_exif_data_t>(**exifValue)) {
            auto& record = *exif->object;
            // Only the two quarter turns need work; every other orientation leaves the image as it is.
            if (record.orientation == kOrientationRotated90 || record.orientation == kOrientationRotated270) {
                const RotationAngle angle = record.orientation == kOrientationRotated90
                                                ? RotationAngle::degrees90
                                                : RotationAngle::degrees270;
                // A refused turn leaves the image and its orientation flag as stored, so a reader still
                // sees that it needs turning.
                if (const std::error_code turned = rotateImage(angle)) {
                    MORVA_LOG_WARN("The image could not be turned upright: {}", turned.message());
                } else {
                    record.orientation = 1;
                    std::swap(width, height);
                }
            }
            auto* bytes = reinterpret_cast<unsigned char*>(&record);
            std::memcpy(bytes + kExifSizeOffset, &width, sizeof(width));
            std::memcpy(bytes + kExifSizeOffset + sizeof(width), &height, sizeof(height));
        }
    }
    recalcMeasure();
    return {};
}

namespace {

// A FIFO or a device could block the read or never end: only regular files are opened.
std::error_code checkRegularFile(const std::filesystem::path& path) {
    std::error_code status;
    const auto kind = std::filesystem::status(path, status).type();
    if (kind == std::filesystem::file_type::not_found || status) {
        return make_error_code(VEXO::ERR_FILE_NOT_FOUND);
    }
    if (kind != std::filesystem::file_type::regular) {
        return formats::make_error_code(errc::invalidFileFormat);
    }
    return {};
}

}  // namespace

std::error_code SysImg::loadImage(const std::filesystem::path& path, bool recallFlag) {
    if (const auto error = checkRegularFile(path)) {
        return error;
    }
    const auto text = path.string();
    return loadImage([&](VEXO::CImageBuffer& buffer) { return buffer.ReadFile(text.c_str(), 0); },
                     recallFlag);
}

std::error_code SysImg::loadImage(const std::filesystem::path& path, unsigned long index) {
    if (const auto error = checkRegularFile(path)) {
        return error;
    }
    if (index > UINT32_MAX) {
        return make_error_code(VEXO::ERR_OUT_OF_RANGE);
    }
    const auto text = path.string();
    return loadImage(
        [&](VEXO::CImageBuffer& buffer) {
            return buffer.ReadFile(text.c_str(), static_cast<unsigned>(index));
        },
        true);
}

std::error_code SysImg::loadImage(std::istream& stream, bool recallFlag) {
    return loadImage([&](VEXO::CImageBuffer& buffer) { return buffer.ReadStream(stream, 0); }, recallFlag);
}

std::error_code SysImg::loadImage(span<const unsigned char> bytes, bool recallFlag) {
    if (bytes.size() > UINT32_MAX) {
        return make_error_code(VEXO::ERR_OUT_OF_RANGE);
    }
    return loadImage(
        [&](VEXO::CImageBuffer& buffer) {
            return buffer.ReadBuffer(reinterpret_cast<const char*>(bytes.data()),
                                     static_cast<unsigned>(bytes.size()), 0);
        },
        recallFlag);
}

}  // namespace morva::formats::alpha

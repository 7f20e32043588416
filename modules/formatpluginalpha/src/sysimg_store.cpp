// SysImg storing: a fresh buffer built from the system image (EXIF record, JPEG quality, the extracted
// parts, the picture of a JPEG carrier) handed to a writer. Every step is checked, and the writer is called
// only when all of them succeeded, so a failed store writes nothing.

#include <formats/alpha/sysimg.h>

#include <cstring>
#include <stdexcept>

#include <imagefile/system_image/basic_image_data.h>
#include <imagefile/system_image/fusion_data.h>

#include "sysimg_internal.h"

namespace morva::formats::alpha {

namespace {

constexpr unsigned kPartVersion = 100;
constexpr int kJpegQuality = 100;
constexpr EXTRACT_STATE_T kExtractState = 1;
constexpr char kDefaultModel[] = "Karovant VEXO Morva";
static_assert(sizeof(kDefaultModel) <= sizeof(_exif_data_t::model));

// Restores a part's extract mask when the store ends, whichever way.
class VisibilityGuard {
public:
    VisibilityGuard(CSystemImage& image, SYSIMG_PART_NAME_T slot, unsigned mask)
        : mImage(image), mSlot(slot) {
        mResult = image.SetVisibility(slot, mask, mOld);
    }
    VisibilityGuard(const VisibilityGuard&) = delete;
    VisibilityGuard& operator=(const VisibilityGuard&) = delete;
    ~VisibilityGuard() {
        if (mResult == VEXO::RES_OK) {
            unsigned ignored = 0;
            mImage.SetVisibility(mSlot, mOld, ignored);
        }
    }
    VEXO::RESULT result() const { return mResult; }

private:
    CSystemImage& mImage;
    SYSIMG_PART_NAME_T mSlot;
    unsigned mOld = 0;
    VEXO::RESULT mResult = VEXO::RES_OK;
};

}  // namespace

VEXO::CFileFormat::FILEFORMAT_T SysImg::getFileMode(image::FileFormat format) const {
    switch (format) {
        case image::FileFormat::jpeg:
            return isImageFusion() ? VEXO::CFileFormat::FILEFORMAT_JPEG_FUSION_JPG
                                   : VEXO::CFileFormat::FILEFORMAT_JPEG;
        case image::FileFormat::qvz:
            return VEXO::CFileFormat::FILEFORMAT_QVZ;
    }
    throw std::invalid_argument("Invalid FileFormat");
}

std::error_code SysImg::storeImage(function_ref<std::error_code(VEXO::CImageBuffer&)> writer,
                                   GeometricInfoPtr picture, image::FileFormat format) const {
    const auto mode = getFileMode(format);
    auto buffer = makeImageBuffer();
    if (const auto result = buffer->SetFileMode(mode); result != VEXO::RES_OK) {
        return make_error_code(result);
    }
    auto* image = getSystemImage();
    const bool visualOnly = basicPart()->GetDistrData()->visualImage != 0;

    _exif_data_t exif{};
    if (const auto result = image->GenerateEXIF(
            exif, visualOnly ? EXTRACT_EXIF_VISUAL : EXTRACT_EXIF_RADIOMETRIC, kExtractState);
        result != VEXO::RES_OK) {
        return make_error_code(result);
    }
    if (exif.model[0] == '\0') {
        std::memset(exif.model, 0, sizeof(exif.model));
        std::memcpy(exif.model, kDefaultModel, sizeof(kDefaultModel));
    }
    if (const auto result =
            buffer->AddPart(VEXO::CImageBuffer::PART_EXIF, reinterpret_cast<const char*>(&exif), sizeof(exif),
                            kPartVersion, VEXO::CResourceValue::COPY_OWN);
        result != VEXO::RES_OK) {
        return make_error_code(result);
    }
    if (const auto result =
            buffer->AddPart(VEXO::CImageBuffer::PART_JPEG_QUALITY,
                            VEXO::CResourceValue(kJpegQuality, VEXO::CResourceValue::HINT_NONE));
        result != VEXO::RES_OK) {
        return make_error_code(result);
    }

    const auto* fusion = getFusionData();
    if (visualOnly) {
        if (const auto result = image->ExtractToBuffer(*buffer, EXTRACT_VISUAL, kExtractState);
            result != VEXO::RES_OK) {
            return make_error_code(result);
        }
    } else if (fusion != nullptr && (fusion->fusionMode != 0 || fusion->originalMode != 0)) {
        // The fusion record goes with the visual parts too, so the carrier keeps its blending.
        VisibilityGuard visible(*image, SYSIMG_FUSION_DATA, EXTRACT_RADIOMETRIC);
        if (visible.result() != VEXO::RES_OK) {
            return make_error_code(visible.result());
        }
        for (const auto mask : {EXTRACT_VISUAL, EXTRACT_RADIOMETRIC}) {
            if (const auto result = image->ExtractToBuffer(*buffer, mask, kExtractState);
                result != VEXO::RES_OK) {
                return make_error_code(result);
            }
        }
    } else if (const auto result = image->ExtractToBuffer(*buffer, EXTRACT_RADIOMETRIC, kExtractState);
               result != VEXO::RES_OK) {
        return make_error_code(result);
    }

    if (format == image::FileFormat::jpeg && part(SYSIMG_PIXEL_DATA)->IsInserted()) {
        if (!picture) {
            return std::make_error_code(std::errc::invalid_argument);
        }
        const std::uint64_t size = VEXO::PixelBlockBytes(*picture);
        if (picture->imageWidth == 0 || picture->imageHeight == 0 || size > UINT32_MAX) {
            return std::make_error_code(std::errc::invalid_argument);
        }
        // The buffer owns the block from here on, also when it refuses it.
        auto* bytes = reinterpret_cast<char*>(picture.release());
        if (const auto result =
                buffer->AddPart(VEXO::CImageBuffer::PART_VISUAL_PIXELS, bytes, static_cast<unsigned>(size),
                                kPartVersion, VEXO::CResourceValue::COPY_TAKE_OVER);
            result != VEXO::RES_OK) {
            return make_error_code(result);
        }
    }
    return writer(*buffer);
}

std::error_code SysImg::storeImage(const std::filesystem::path& path, GeometricInfoPtr picture,
                                   image::FileFormat format) const {
    // Saving over the loaded file takes its path explicitly: an empty one is a mistake, not a default.
    if (path.empty()) {
        throw std::invalid_argument("The filePath is empty");
    }
    const auto text = path.string();
    return storeImage(
        [&](VEXO::CImageBuffer& buffer) {
            return make_error_code(buffer.WriteFile(text.c_str(), VEXO::CFileFormat::OVERWRITE_REPLACE));
        },
        std::move(picture), format);
}

std::error_code SysImg::storeImage(std::ostream& stream, GeometricInfoPtr picture,
                                   image::FileFormat format) const {
    return storeImage([&](VEXO::CImageBuffer& buffer) { return make_error_code(buffer.WriteStream(stream)); },
                      std::move(picture), format);
}

std::error_code SysImg::storeImage(std::vector<char>& bytes, GeometricInfoPtr picture,
                                   image::FileFormat format) const {
    return storeImage(
        [&](VEXO::CImageBuffer& buffer) {
            auto written = writeBuffer(buffer);
            if (!written) {
                return written.error();
            }
            bytes.assign(written->data.get(), written->data.get() + written->size);
            return std::error_code{};
        },
        std::move(picture), format);
}

}  // namespace morva::formats::alpha

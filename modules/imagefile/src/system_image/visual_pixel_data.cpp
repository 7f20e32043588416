// The visual pixel part: blocks go to the main node while the image is current and wait in the pushed copy
// otherwise; a pop decodes a JPEG-coded block before it writes it.

#include <algorithm>
#include <cstring>
#include <memory>

#include <imagefile/image_buffer.h>
#include <imagefile/jpeg_fileformat.h>
#include <imagefile/pixel_transform.h>
#include <imagefile/system_image/pixel_data.h>
#include <vexo/resource.h>

using VEXO::CResourceValue;
using VEXO::RESULT;

namespace {

// A preferred source block shorter than this holds no picture.
constexpr unsigned kMinSourceBytes = 1000;

}  // namespace

RESULT CVisualPixelData::Init(SYSIMG_PART_NAME_T part, VEXO::CServerResource* node, unsigned queueId,
                              const SYSIMG_FRAMEBUF_T& frameBuffer, CSystemImage* image,
                              CSystemImageContainer* container, SYSIMG_TYPE_T imageType) {
    return InitPixelPart(part, node, queueId, frameBuffer, image, container, imageType, true);
}

RESULT CVisualPixelData::Unload() {
    CloseNodes();
    return VEXO::RES_OK;
}

RESULT CVisualPixelData::InsertDataBlock(CResourceValue& value, LOCK_NOTIFY_T /*lockAndNotify*/) {
    if (GetContainer() == nullptr) {
        return VEXO::ERR_UNSUPPORTED;
    }
    CResourceValue rescaled(CResourceValue::RES_VAL_TRANSPARENT);
    RESULT result = RescaleToTarget(value, rescaled, true);
    if (result != VEXO::RES_OK) {
        return result;
    }
    const CResourceValue& block = rescaled.GetSize() != 0 ? rescaled : value;
    if (IsCurrentImage()) {
        result = MainNode() != nullptr ? MainNode()->Set(block, VEXO::CResource::RES_NO_WAIT)
                                       : VEXO::ERR_UNSUPPORTED;
    } else if (&block == &rescaled) {
        mPushed = std::move(rescaled);
    } else {
        mPushed = value;
    }
    UpdateInsertCount();
    Updated(nullptr);
    return result;
}

RESULT CVisualPixelData::ExtractDataBlock(CResourceValue& value, unsigned /*version*/,
                                          EXTRACT_STATE_T /*state*/) {
    if (mPrimary[0] != nullptr && mPrimary[0]->Get(value) == VEXO::RES_OK &&
        value.GetSize() >= kMinSourceBytes) {
        return VEXO::RES_OK;
    }
    if (MainNode() == nullptr) {
        return VEXO::ERR_UNSUPPORTED;
    }
    const RESULT read = MainNode()->Get(value);
    // A frame buffer that never received a block holds its placeholder, no picture.
    if (read == VEXO::RES_OK && value.GetSize() <= VEXO::kGeometricInfoSize) {
        return VEXO::ERR_BAD_DATA;
    }
    return read;
}

RESULT CVisualPixelData::SetCrop(double fx, double fy, double ox, double oy) {
    CropNode(MainNode(), fx, fy, ox, oy);
    return VEXO::RES_OK;
}

RESULT CVisualPixelData::SetRotate(int angle) {
    RotateNode(MainNode(), angle);
    return VEXO::RES_OK;
}

RESULT CVisualPixelData::SetFlip(int flip) {
    FlipNode(MainNode(), flip);
    return VEXO::RES_OK;
}

RESULT CVisualPixelData::Push() {
    const RESULT result = ExtractDataBlock(mPushed, 0, 0);
    if (result == VEXO::RES_OK) {
        UpdatePushCount();
    }
    return result;
}

RESULT CVisualPixelData::ResetPushed() {
    ClearPushCount();
    ClearPushed();
    return VEXO::RES_OK;
}

// The block's JPEG stream lacks its start-of-image marker; the picture is decoded reduced by the largest
// whole factor that keeps it above the target size.
RESULT CVisualPixelData::DecodeCompressed(const char* block, unsigned size, CResourceValue& decoded) const {
    GEOMETRIC_INFO_T header{};
    std::memcpy(&header, block, sizeof header);
    const unsigned streamBytes = size - static_cast<unsigned>(VEXO::kGeometricInfoSize);
    std::unique_ptr<char[]> stream(new char[streamBytes + 2]);
    stream[0] = static_cast<char>(0xFF);
    stream[1] = static_cast<char>(0xD8);
    std::memcpy(stream.get() + 2, block + VEXO::kGeometricInfoSize, streamBytes);

    VEXO::CImageBuffer picture(VEXO::CJPEGfileFormat::READ_PICTURE |
                               VEXO::CJPEGfileFormat::READ_PICTURE_ALWAYS);
    if (mTargetWidth != 0 && mTargetHeight != 0 && header.imageHeight > mTargetHeight &&
        header.imageWidth > mTargetWidth) {
        const unsigned reduction =
            std::min(header.imageHeight / mTargetHeight, header.imageWidth / mTargetWidth);
        if (reduction > 1) {
            VEXO::CImageBuffer::PIXEL_PROPERTIES_T wanted;
            wanted.rect.Set(0, 0, static_cast<int>(header.imageWidth / reduction) - 1,
                            static_cast<int>(header.imageHeight / reduction) - 1);
            wanted.flags[0] = 1;
            wanted.flags[1] = 1;
            picture.SetDesiredPixelProperties(VEXO::CImageBuffer::PART_VISUAL_PIXELS, wanted);
        }
    }
    CResourceValue* pixels = nullptr;
    if (picture.ReadBuffer(stream.get(), streamBytes + 2) != VEXO::RES_OK ||
        picture.GetPartValue(VEXO::CImageBuffer::PART_VISUAL_PIXELS, pixels) != VEXO::RES_OK ||
        pixels == nullptr) {
        return VEXO::ERR_BAD_DATA;
    }
    decoded = std::move(*pixels);
    return VEXO::RES_OK;
}

RESULT CVisualPixelData::Pop() {
    if (!IsPushed()) {
        return VEXO::ERR_WRONG_STATE;
    }
    if (mPushed.Type() != CResourceValue::RES_VAL_TRANSPARENT) {
        return VEXO::RES_OK;
    }
    char* bytes = nullptr;
    unsigned size = 0;
    unsigned revision = 0;
    mPushed.GetTransparent(&bytes, size, revision, CResourceValue::COPY_REFERENCE);
    CResourceValue block;
    const CResourceValue* source = &mPushed;
    if (bytes != nullptr && size > VEXO::kGeometricInfoSize) {
        GEOMETRIC_INFO_T header{};
        std::memcpy(&header, bytes, sizeof header);
        if (size < VEXO::PixelBytes(header)) {
            const RESULT decoded = DecodeCompressed(bytes, size, block);
            if (decoded != VEXO::RES_OK) {
                return decoded;
            }
            source = &block;
        }
    }
    CResourceValue rescaled(CResourceValue::RES_VAL_TRANSPARENT);
    const RESULT result = RescaleToTarget(*source, rescaled, false);
    if (result != VEXO::RES_OK) {
        return result;
    }
    if (rescaled.GetSize() != 0) {
        source = &rescaled;
    }
    const RESULT written = MainNode() != nullptr ? MainNode()->Set(*source, VEXO::CResource::RES_NO_WAIT)
                                                 : VEXO::ERR_UNSUPPORTED;
    Updated(nullptr);
    return written;
}

// The alternative colour-scheme part: a 64-byte header held in the part (swapped when its marker reads
// reversed; nothing beyond the 64 bytes is read as header) and an owned mask block of one-byte pixels.
// Whether a mask is raw follows from the block itself (exactly width x height + 32 bytes), and maskFormat
// is kept to match, so a header that disagrees with its block cannot send raw bytes to the PNG decoder.

#include <imagefile/system_image/alt_color_scheme_data.h>

#include <cstring>

#include <imagefile/geometric_info.h>
#include <imagefile/pixel_transform.h>
#include <imagefile/records/byte_order.h>
#include <imagefile/records/endian_swap_struct.h>
#include <imagefile/records/revision.h>
#include <imagefile/system_image/overlay_instr.h>
#include <vexo/server_resource.h>

#include "png_pixel_block.h"
#include "record_bytes.h"

using VEXO::CResourceValue;
using VEXO::RESULT;

namespace {

constexpr unsigned kHeaderSize = sizeof(ALT_COLOR_SCHEME_DATA_T);

std::uint16_t MaskFormatOf(const std::vector<unsigned char>& mask) {
    return sysimg::IsRawMaskBlock(mask.data(), static_cast<unsigned>(mask.size())) ? records::kMaskFormatRaw
                                                                                   : records::kMaskFormatPng;
}

}  // namespace

CAltColorSchemeData::~CAltColorSchemeData() {
    VEXO::CloseServerResource(mSubtree);
}

RESULT CAltColorSchemeData::Init(SYSIMG_PART_NAME_T part, VEXO::CServerResource* node, unsigned queueId,
                                 const SYSIMG_FRAMEBUF_T& frameBuffer, CSystemImage* image,
                                 CSystemImageContainer* container, SYSIMG_TYPE_T imageType) {
    CSystemImagePart::Init(part, node, queueId, frameBuffer, image, container, imageType);
    mHeader = {};
    mMask.clear();
    mPushedHeader = {};
    mPushedMask.clear();
    const RESULT created = CreatePart(LOCK_NOTIFY_LOCK, FORCE_COPY_NO);
    VEXO::CloseServerResource(mSubtree);
    mSubtree = nullptr;
    const RESULT subtree =
        CreateSubtree(0, LOCK_SYSIMG_LOCK, "altColorSchemeData", records::kMetaAltColorData, &mSubtree);
    if (created == VEXO::RES_OK && subtree == VEXO::RES_OK && mSubtree != nullptr) {
        VEXO::AddChild(mSubtree, new CResSysimgAltColorMaskPixels("pixelMask", container, imageType));
    }
    return created | subtree;
}

RESULT CAltColorSchemeData::Unload() {
    return CSystemImagePart::Unload();
}

void CAltColorSchemeData::KeepMask(std::vector<unsigned char> mask) {
    mMask = std::move(mask);
    mHeader.maskFormat = MaskFormatOf(mMask);
    // A raw mask written in the other byte order keeps its bytes; only its record is brought to host order.
    if (mHeader.maskFormat == records::kMaskFormatRaw) {
        VEXO::PixelBlockToHostOrder(mMask.data(), mMask.size(), VEXO::PixelSwap::none);
    }
}

RESULT CAltColorSchemeData::InsertDataBlock(CResourceValue& value, LOCK_NOTIFY_T /*lockAndNotify*/) {
    sysimg::RecordBytes bytes;
    const RESULT taken = bytes.Take(value);
    if (taken != VEXO::RES_OK) {
        return taken;
    }
    if (!records::IsRecordRevisionInRange(bytes.revision) || bytes.size < kHeaderSize) {
        return VEXO::ERR_BAD_DATA;
    }
    mMask.clear();
    if (bytes.size > kHeaderSize) {
        std::memcpy(&mHeader, bytes.data, kHeaderSize);
        if (records::MarkerIsOtherOrder(mHeader.endianTest)) {
            EndianSwapStruct(reinterpret_cast<unsigned char*>(&mHeader), kHeaderSize,
                             records::kMetaAltColorData);
        }
        KeepMask(std::vector<unsigned char>(bytes.data + kHeaderSize, bytes.data + bytes.size));
    }
    UpdateInsertCount();
    Updated(nullptr);
    return taken;
}

RESULT CAltColorSchemeData::ExtractDataBlock(CResourceValue& value, unsigned /*version*/,
                                             EXTRACT_STATE_T /*state*/) {
    if (mMask.empty()) {
        return VEXO::ERR_BAD_DATA;
    }
    std::vector<unsigned char> compressed;
    const std::vector<unsigned char>* mask = &mMask;
    if (mHeader.maskFormat == records::kMaskFormatRaw) {
        const RESULT result = sysimg::CompressPngBlock(mMask, compressed);
        if (result != VEXO::RES_OK) {
            return result;
        }
        mask = &compressed;
    }
    ALT_COLOR_SCHEME_DATA_T header = mHeader;
    header.maskFormat = records::kMaskFormatPng;
    std::vector<unsigned char> record(kHeaderSize + mask->size());
    std::memcpy(record.data(), &header, kHeaderSize);
    std::memcpy(record.data() + kHeaderSize, mask->data(), mask->size());
    return value.Set(reinterpret_cast<const char*>(record.data()), static_cast<unsigned>(record.size()),
                     CResourceValue::COPY_OWN, records::kAltColorSchemeRevision);
}

RESULT CAltColorSchemeData::GetColorMaskPixels(const unsigned char*& block, unsigned& size) {
    if (mMask.empty()) {
        return VEXO::ERR_BAD_DATA;
    }
    if (mHeader.maskFormat != records::kMaskFormatRaw) {
        sysimg::PixelBlock raw;
        const RESULT result = sysimg::ExpandPngBlock(mMask.data(), static_cast<unsigned>(mMask.size()), raw);
        if (result != VEXO::RES_OK) {
            return result;
        }
        if (!sysimg::IsRawMaskBlock(raw.data(), static_cast<unsigned>(raw.size()))) {
            return VEXO::ERR_BAD_DATA;
        }
        KeepMask(std::move(raw));
    }
    block = mMask.data();
    size = static_cast<unsigned>(mMask.size());
    return VEXO::RES_OK;
}

RESULT CAltColorSchemeData::SetColorMaskPixels(const unsigned char* block, unsigned size) {
    GEOMETRIC_INFO_T info{};
    if (block == nullptr || VEXO::ReadGeometricInfo(block, size, info) != VEXO::RES_OK ||
        info.pixelSize != 1) {
        return VEXO::ERR_BAD_DATA;
    }
    KeepMask(std::vector<unsigned char>(block, block + size));
    return VEXO::RES_OK;
}

template <typename Transform>
RESULT CAltColorSchemeData::TransformMask(const Transform& transform) {
    if (mMask.empty()) {
        return VEXO::RES_OK;
    }
    const bool compressed = mHeader.maskFormat == records::kMaskFormatPng;
    if (!compressed && mHeader.maskFormat != records::kMaskFormatRaw) {
        return VEXO::ERR_UNSUPPORTED;
    }
    sysimg::PixelBlock raw;
    RESULT result = compressed
                        ? sysimg::ExpandPngBlock(mMask.data(), static_cast<unsigned>(mMask.size()), raw)
                        : VEXO::RES_OK;
    const sysimg::PixelBlock& source = compressed ? raw : mMask;
    sysimg::PixelBlock changed;
    if (result == VEXO::RES_OK) {
        result = sysimg::TransformRawBlock(source, transform, changed);
    }
    GEOMETRIC_INFO_T info{};
    if (result != VEXO::RES_OK ||
        VEXO::ReadGeometricInfo(changed.data(), changed.size(), info) != VEXO::RES_OK ||
        info.pixelSize != 1) {
        return result;
    }
    if (compressed) {
        sysimg::PixelBlock packed;
        result = sysimg::CompressPngBlock(changed, packed);
        if (result != VEXO::RES_OK) {
            return result;
        }
        changed = std::move(packed);
    }
    KeepMask(std::move(changed));
    Updated(nullptr);
    return VEXO::RES_OK;
}

RESULT CAltColorSchemeData::SetRotate(int angle) {
    return TransformMask([=](const CResourceValue& source, CResourceValue& destination) {
        return RotateImage(source, static_cast<double>(angle), destination);
    });
}

RESULT CAltColorSchemeData::SetFlip(int flip) {
    return TransformMask([=](const CResourceValue& source, CResourceValue& destination) {
        return FlipImage(source, flip, destination);
    });
}

RESULT CAltColorSchemeData::SetInvalid() {
    mHeader = {};
    mMask.clear();
    Updated(nullptr);
    return VEXO::RES_OK;
}

RESULT CAltColorSchemeData::Push() {
    if (mMask.empty()) {
        return VEXO::ERR_BAD_DATA;
    }
    mPushedHeader = mHeader;
    mPushedMask = mMask;
    UpdatePushCount();
    return VEXO::RES_OK;
}

RESULT CAltColorSchemeData::Pop() {
    if (!IsPushed()) {
        return VEXO::ERR_WRONG_STATE;
    }
    if (mPushedMask.empty()) {
        return VEXO::ERR_BAD_DATA;
    }
    mHeader = mPushedHeader;
    mMask = mPushedMask;
    Updated(nullptr);
    return VEXO::RES_OK;
}

// The Zolk builder: pixels followed by a metadata container whose first entry describes the radiometric
// header at its byte 128. The container is the metadata's header and record around the pixels, in a layout
// fixed by the frame size.

#include <qvz/mono16_frame.h>

#include <algorithm>
#include <cstring>

#include <imagefile/records/basic_image_data.h>
#include <qvz/record_helpers.h>

#include "camera_frame_assembly.h"

namespace morva::qvz {

namespace {

constexpr std::uint64_t kRecordOffset = 128;
constexpr std::uint64_t kRecordSlot = sizeof(BASIC_IMAGE_DATA_T);
constexpr std::uint64_t kPixelBlockOffset = kRecordOffset + kRecordSlot;  // 2604
constexpr std::uint64_t kPixelOffset = kPixelBlockOffset + VEXO::kGeometricInfoSize;
constexpr std::uint32_t kEntryCount = 2;
constexpr std::uint32_t kPixelVersion = 101;
constexpr std::uint16_t kImageFrequency = 30;

void swapHeader(tagVEXOFILEHEAD& header) {
    swapStruct(WritableBytes(reinterpret_cast<std::uint8_t*>(&header), sizeof header),
               swapInfoVexoFileHeader);
}

void swapEntry(tagVEXOFILEINDEX& entry) {
    swapStruct(WritableBytes(reinterpret_cast<std::uint8_t*>(&entry), sizeof entry), swapInfoVexoFileIndex);
}

tagVEXOFILEINDEX entry(std::uint16_t mainTag, std::uint16_t subTag, std::uint32_t version,
                       std::uint64_t offset, std::uint64_t size) {
    tagVEXOFILEINDEX index{};
    index.mainTag = mainTag;
    index.subTag = subTag;
    index.version = version;
    index.dataOffset = static_cast<std::uint32_t>(offset);
    index.dataSize = static_cast<std::uint32_t>(size);
    return index;
}

QvzFrameStatus recordStatus(const DISTR_DATA_T& distr) {
    if ((distr.errStatus & 0x20) != 0) {
        return QvzFrameStatus::frameSkipped;
    }
    if ((distr.errStatus & 0x01) != 0) {
        return QvzFrameStatus::frameInvalid;
    }
    if (distr.errStatus == 0) {
        return QvzFrameStatus::radiometryMissing;
    }
    return QvzFrameStatus::ok;
}

// The pixel block's geometry is the camera's, with the size made the frame's so that the block is readable.
GEOMETRIC_INFO_T pixelGeometry(GEOMETRIC_INFO_T camera, const GEOMETRIC_INFO_T& frameSize) {
    camera.pixelSize = frameSize.pixelSize;
    camera.imageWidth = frameSize.imageWidth;
    camera.imageHeight = frameSize.imageHeight;
    if (camera.firstValidX > camera.lastValidX || camera.lastValidX >= camera.imageWidth ||
        camera.firstValidY > camera.lastValidY || camera.lastValidY >= camera.imageHeight) {
        camera.firstValidX = frameSize.firstValidX;
        camera.lastValidX = frameSize.lastValidX;
        camera.firstValidY = frameSize.firstValidY;
        camera.lastValidY = frameSize.lastValidY;
    }
    return camera;
}

}  // namespace

QvzFrameResult createQvzFromZolkFrame(Bytes frame, int width, int height, std::vector<std::uint8_t> buffer) {
    const GEOMETRIC_INFO_T geometry = frame::frameGeometry(width, height);
    const std::uint64_t pixelBytes = VEXO::PixelBytes(geometry);
    if (frame.size() < pixelBytes + kPixelBlockOffset) {
        buffer.clear();
        return {QvzFrameStatus::frameTooShort, std::move(buffer)};
    }
    const std::uint8_t* metadata = frame.data() + pixelBytes;
    if (!isHeaderQvz(metadata)) {
        buffer.clear();
        return {QvzFrameStatus::metadataMissing, std::move(buffer)};
    }

    // Header and entries keep the metadata's byte order; the record is host order either way.
    auto header = frame::loadAt<tagVEXOFILEHEAD>(metadata);
    const bool swapped = header.swapIndicator != VEXO::QVZ_SWAP_LITTLE_ENDIAN;
    auto first = frame::loadAt<tagVEXOFILEINDEX>(metadata + VEXO::QVZ_INDEX_OFFSET);
    if (swapped) {
        swapHeader(header);
        swapEntry(first);
    }
    if (!frame::knownVersion(header)) {
        buffer.clear();
        return {QvzFrameStatus::metadataMissing, std::move(buffer)};
    }
    // The record is held in its slot: a longer one is cut to the slot, a shorter one zero-filled.
    const std::size_t recordBytes =
        static_cast<std::size_t>(std::min<std::uint64_t>(first.dataSize, kRecordSlot));
    BASIC_IMAGE_DATA_T record{};
    std::memcpy(&record, metadata + kRecordOffset, recordBytes);
    if (const QvzFrameStatus status = recordStatus(record.distrData); status != QvzFrameStatus::ok) {
        buffer.clear();
        return {status, std::move(buffer)};
    }
    record.distrData.distrLive = 1;
    std::memset(record.distrData.imgName, 0, sizeof record.distrData.imgName);
    std::memcpy(record.distrData.imgName, "Live", 4);
    record.distrData.imageFreq = kImageFrequency;

    // The metadata's header describes the metadata; the container's index is its own.
    header.indexOffset = VEXO::QVZ_INDEX_OFFSET;
    header.indexEntries = kEntryCount;
    header.imageSize = 0;
    header.headerCrc = 0;
    tagVEXOFILEINDEX radiometry =
        entry(QVZ_TAG_BASIC_IMAGE_DATA, 0, first.version, kRecordOffset, kRecordSlot);
    tagVEXOFILEINDEX pixels = entry(QVZ_TAG_IR_PIXELS, nativePixelFormat, kPixelVersion, kPixelBlockOffset,
                                    pixelBytes + VEXO::kGeometricInfoSize);
    if (swapped) {
        swapHeader(header);
        swapEntry(radiometry);
        swapEntry(pixels);
    }

    buffer.resize(static_cast<std::size_t>(kPixelOffset + pixelBytes));
    std::uint8_t* out = buffer.data();
    std::memcpy(out, &header, sizeof header);
    std::memcpy(out + VEXO::QVZ_INDEX_OFFSET, &radiometry, sizeof radiometry);
    std::memcpy(out + VEXO::QVZ_INDEX_OFFSET + VEXO::QVZ_INDEX_ENTRY_SIZE, &pixels, sizeof pixels);
    std::memcpy(out + kRecordOffset, &record, sizeof record);
    const GEOMETRIC_INFO_T blockGeometry = pixelGeometry(record.geometricInfo, geometry);
    std::memcpy(out + kPixelBlockOffset, &blockGeometry, sizeof blockGeometry);
    std::memcpy(out + kPixelOffset, frame.data(), static_cast<std::size_t>(pixelBytes));
    return {QvzFrameStatus::ok, std::move(buffer)};
}

}  // namespace morva::qvz

#include "camera_frame_assembly.h"

#include <algorithm>
#include <bit>
#include <stdexcept>

#include <imagefile/records/basic_image_data.h>
#include <qvz/record_helpers.h>

namespace morva::qvz::frame {

namespace {

// Records are read and copied in host order, which is the containers' little-endian block order.
static_assert(std::endian::native == std::endian::little);

constexpr std::uint32_t kPixelVersion = 101;
// The radiometric header must reach through DISTR_DATA_T (errStatus), as the oldest known revision does.
constexpr std::uint64_t kMinRadiometrySize = offsetof(BASIC_IMAGE_DATA_T, distrData) + sizeof(DISTR_DATA_T);
constexpr std::size_t kErrStatusOffset =
    offsetof(BASIC_IMAGE_DATA_T, distrData) + offsetof(DISTR_DATA_T, errStatus);
constexpr std::size_t kOverflowOffset =
    offsetof(BASIC_IMAGE_DATA_T, adjustParams) + offsetof(ADJUST_PAR_T, ipixOverflow);

bool insideMetadata(Bytes metadata, const tagVEXOFILEINDEX& entry) {
    return std::uint64_t{entry.dataOffset} + entry.dataSize <= metadata.size();
}

FramePlan failed(FramePlan plan, QvzFrameStatus status, bool headerOnly = false) {
    plan.status = status;
    plan.headerOnly = headerOnly;
    return plan;
}

tagVEXOFILEINDEX entryAt(Bytes metadata, std::uint64_t offset, bool swapped) {
    auto entry = loadAt<tagVEXOFILEINDEX>(metadata.data() + offset);
    if (swapped) {
        swapStruct(WritableBytes(reinterpret_cast<std::uint8_t*>(&entry), sizeof entry),
                   swapInfoVexoFileIndex);
    }
    return entry;
}

// The frame's own verdict in its radiometric header (host order).
QvzFrameStatus radiometryStatus(Bytes metadata, const tagVEXOFILEINDEX& radiometry) {
    const std::uint8_t* record = metadata.data() + radiometry.dataOffset;
    const auto errStatus = loadAt<std::int16_t>(record + kErrStatusOffset);
    if ((errStatus & 0x20) != 0) {
        return QvzFrameStatus::frameSkipped;
    }
    if ((errStatus & 0x01) != 0) {
        return QvzFrameStatus::frameInvalid;
    }
    if (loadAt<std::uint16_t>(record + kOverflowOffset) == 0) {
        return QvzFrameStatus::radiometryMissing;
    }
    return QvzFrameStatus::ok;
}

// The container header: the metadata's, pointing at the new index.
tagVEXOFILEHEAD containerHeader(const FramePlan& plan) {
    tagVEXOFILEHEAD header = plan.header;
    header.indexOffset = VEXO::QVZ_INDEX_OFFSET;
    header.indexEntries = plan.entryCount;
    header.swapIndicator = 0;
    header.imageSize = 0;
    header.imageCount = 0;
    header.headerCrc = 0;
    return header;
}

tagVEXOFILEINDEX makeEntry(std::uint16_t mainTag, std::uint16_t subTag, std::uint32_t version,
                           std::uint32_t indexId, std::uint64_t offset, std::uint64_t size) {
    tagVEXOFILEINDEX entry{};
    entry.mainTag = mainTag;
    entry.subTag = subTag;
    entry.version = version;
    entry.indexId = indexId;
    entry.dataOffset = static_cast<std::uint32_t>(offset);
    entry.dataSize = static_cast<std::uint32_t>(size);
    return entry;
}

}  // namespace

GEOMETRIC_INFO_T frameGeometry(int width, int height) {
    GEOMETRIC_INFO_T geometry{};
    geometry.pixelSize = 2;
    setGeometricSize(geometry, Size{width, height});
    return geometry;
}

FramePlan planFrame(Bytes metadata, std::uint64_t pixelBytes) {
    FramePlan plan;
    if (metadata.size() < sizeof VEXO::QVZ_MAGIC || !isHeaderQvz(metadata.data())) {
        return failed(plan, QvzFrameStatus::metadataMissing);
    }
    if (metadata.size() < VEXO::QVZ_HEADER_SIZE) {
        return failed(plan, QvzFrameStatus::frameTooShort);
    }
    plan.header = loadAt<tagVEXOFILEHEAD>(metadata.data());
    plan.swapped = plan.header.swapIndicator != VEXO::QVZ_SWAP_LITTLE_ENDIAN;
    if (plan.swapped) {
        swapStruct(WritableBytes(reinterpret_cast<std::uint8_t*>(&plan.header), sizeof plan.header),
                   swapInfoVexoFileHeader);
    }
    if (!knownVersion(plan.header)) {
        return failed(plan, QvzFrameStatus::metadataMissing);
    }
    const std::uint64_t indexEnd = std::uint64_t{plan.header.indexOffset} +
                                   std::uint64_t{plan.header.indexEntries} * VEXO::QVZ_INDEX_ENTRY_SIZE;
    if (indexEnd > metadata.size()) {
        return failed(plan, QvzFrameStatus::frameTooShort);
    }

    bool radiometryFound = false;
    std::uint32_t gpsEntries = 0;
    for (std::uint32_t i = 0; i < plan.header.indexEntries; ++i) {
        const tagVEXOFILEINDEX entry = entryAt(
            metadata, plan.header.indexOffset + std::uint64_t{i} * VEXO::QVZ_INDEX_ENTRY_SIZE, plan.swapped);
        const bool used = entry.dataSize != 0 &&
                          (entry.mainTag == QVZ_TAG_BASIC_IMAGE_DATA || entry.mainTag == QVZ_TAG_GPS);
        if (!used) {
            continue;
        }
        if (!insideMetadata(metadata, entry)) {
            return failed(plan, QvzFrameStatus::frameTooShort);
        }
        if (entry.mainTag == QVZ_TAG_BASIC_IMAGE_DATA) {
            plan.radiometry = entry;
            radiometryFound = true;
        } else {
            plan.lastGps = entry;
            plan.gpsBytes += entry.dataSize;
            ++gpsEntries;
        }
    }
    // Blocks that overlap could repeat the metadata many times over; they hold no more than it does.
    if (plan.gpsBytes > metadata.size()) {
        return failed(plan, QvzFrameStatus::frameTooShort);
    }
    // One joined tag-43 entry however many the metadata had, so the index says what it holds.
    plan.entryCount = 2 + (gpsEntries > 0 ? 1 : 0);
    if (!radiometryFound) {
        return failed(plan, QvzFrameStatus::radiometryMissing, true);
    }
    if (plan.radiometry.dataSize < kMinRadiometrySize) {
        return failed(plan, QvzFrameStatus::radiometryMissing);
    }
    if (const QvzFrameStatus verdict = radiometryStatus(metadata, plan.radiometry);
        verdict != QvzFrameStatus::ok) {
        return failed(plan, verdict);
    }
    plan.radiometryOffset =
        VEXO::QVZ_INDEX_OFFSET + std::uint64_t{plan.entryCount} * VEXO::QVZ_INDEX_ENTRY_SIZE;
    plan.pixelBlockOffset = plan.radiometryOffset + plan.radiometry.dataSize + plan.gpsBytes;
    plan.totalSize = plan.pixelBlockOffset + VEXO::kGeometricInfoSize + pixelBytes;
    plan.tooLarge = plan.totalSize > kMaxContainerSize;
    return plan;
}

std::size_t layOutFrame(const FramePlan& plan, Bytes metadata, const GEOMETRIC_INFO_T& geometry,
                        std::uint16_t subTag, std::vector<std::uint8_t>& buffer) {
    // Every byte is written below, so a vector of the right size is reused without clearing it.
    buffer.resize(plan.totalSize);
    std::uint8_t* out = buffer.data();
    storeHeaderBigEndian(containerHeader(plan), out);

    const std::uint64_t gpsOffset = plan.radiometryOffset + plan.radiometry.dataSize;
    std::uint8_t* entry = out + VEXO::QVZ_INDEX_OFFSET;
    storeEntryBigEndian(makeEntry(QVZ_TAG_BASIC_IMAGE_DATA, plan.radiometry.subTag, plan.radiometry.version,
                                  plan.radiometry.indexId, plan.radiometryOffset, plan.radiometry.dataSize),
                        entry);
    entry += VEXO::QVZ_INDEX_ENTRY_SIZE;
    if (plan.gpsBytes > 0) {
        storeEntryBigEndian(makeEntry(QVZ_TAG_GPS, plan.lastGps.subTag, plan.lastGps.version,
                                      plan.lastGps.indexId, gpsOffset, plan.gpsBytes),
                            entry);
        entry += VEXO::QVZ_INDEX_ENTRY_SIZE;
    }
    const std::uint64_t pixelBytes = plan.totalSize - plan.pixelBlockOffset - VEXO::kGeometricInfoSize;
    storeEntryBigEndian(makeEntry(QVZ_TAG_IR_PIXELS, subTag, kPixelVersion, 0, plan.pixelBlockOffset,
                                  pixelBytes + VEXO::kGeometricInfoSize),
                        entry);

    // The radiometric header as the camera stored it, its geometry replaced by the frame's.
    std::uint8_t* radiometry = out + plan.radiometryOffset;
    std::memcpy(radiometry, metadata.data() + plan.radiometry.dataOffset, plan.radiometry.dataSize);
    std::memcpy(radiometry, &geometry, sizeof geometry);

    // The GPS blocks one after the other, in index order.
    std::uint8_t* gps = out + gpsOffset;
    for (std::uint32_t i = 0; plan.gpsBytes > 0 && i < plan.header.indexEntries; ++i) {
        const tagVEXOFILEINDEX gpsEntry = entryAt(
            metadata, plan.header.indexOffset + std::uint64_t{i} * VEXO::QVZ_INDEX_ENTRY_SIZE, plan.swapped);
        if (gpsEntry.mainTag == QVZ_TAG_GPS && gpsEntry.dataSize != 0) {
            std::memcpy(gps, metadata.data() + gpsEntry.dataOffset, gpsEntry.dataSize);
            gps += gpsEntry.dataSize;
        }
    }

    std::memcpy(out + plan.pixelBlockOffset, &geometry, sizeof geometry);
    return static_cast<std::size_t>(plan.pixelBlockOffset + VEXO::kGeometricInfoSize);
}

void leaveFailedFrame(const FramePlan& plan, std::vector<std::uint8_t>& buffer) {
    if (plan.headerOnly) {
        buffer.resize(VEXO::QVZ_HEADER_SIZE);
        storeHeaderBigEndian(containerHeader(plan), buffer.data());
    } else {
        buffer.clear();
    }
}

QvzFrameResult assembleFrame(Bytes metadata, const GEOMETRIC_INFO_T& geometry, std::uint16_t subTag,
                             Bytes pixels, std::vector<std::uint8_t> buffer) {
    const FramePlan plan = planFrame(metadata, pixels.size());
    if (plan.status != QvzFrameStatus::ok) {
        leaveFailedFrame(plan, buffer);
        return {plan.status, std::move(buffer)};
    }
    if (plan.tooLarge) {
        throw std::invalid_argument("Container size must not exceed INT32_MAX (2147483647)");
    }
    const std::size_t pixelOffset = layOutFrame(plan, metadata, geometry, subTag, buffer);
    std::memcpy(buffer.data() + pixelOffset, pixels.data(), pixels.size());
    return {QvzFrameStatus::ok, std::move(buffer)};
}

bool knownVersion(const tagVEXOFILEHEAD& header) {
    return header.version == VEXO::QVZ_VERSION_PLAIN || header.version == VEXO::QVZ_VERSION_SIZED;
}

void storeHeaderBigEndian(const tagVEXOFILEHEAD& header, std::uint8_t* at) {
    std::memcpy(at, &header, sizeof header);
    swapStruct(WritableBytes(at, sizeof header), swapInfoVexoFileHeader);
    std::memcpy(at, VEXO::QVZ_MAGIC, sizeof VEXO::QVZ_MAGIC);
}

void storeEntryBigEndian(const tagVEXOFILEINDEX& entry, std::uint8_t* at) {
    std::memcpy(at, &entry, sizeof entry);
    swapStruct(WritableBytes(at, sizeof entry), swapInfoVexoFileIndex);
}

}  // namespace morva::qvz::frame

#pragma once
// Camera frames made by the tests: metadata containers of either byte order with chosen index entries, the
// radiometric header cameras put in them, JPEG-LS streams, and the frame layouts around them.

#include <cstdint>
#include <cstring>
#include <vector>

#include <charls/charls.h>

#include <imagefile/qvz/qvz_format.h>
#include <imagefile/records/basic_image_data.h>
#include <imagefile/records/gps_data.h>
#include <qvz/record_helpers.h>

namespace morva::qvz::test {

template <typename T>
T readAt(const std::vector<std::uint8_t>& bytes, std::size_t offset) {
    T value;
    std::memcpy(&value, bytes.data() + offset, sizeof value);
    return value;
}

template <typename T>
void writeAt(std::vector<std::uint8_t>& bytes, std::size_t offset, const T& value) {
    std::memcpy(bytes.data() + offset, &value, sizeof value);
}

inline std::vector<std::uint8_t> asVector(const void* bytes, std::size_t size) {
    const auto* begin = static_cast<const std::uint8_t*>(bytes);
    return {begin, begin + size};
}

// A header and entries in host order; stored in either byte order.
inline tagVEXOFILEHEAD hostHeader(bool bigEndian) {
    tagVEXOFILEHEAD header{};
    std::memcpy(header.creator, "camera", 6);
    header.version = 101;
    header.indexOffset = 64;
    header.nextIndexId = 9;
    header.swapIndicator = bigEndian ? 0 : 1;
    header.reserved[2] = 0x1234;
    header.imageSize = 777;
    header.headerCrc = 0xDEADBEEF;
    return header;
}

inline tagVEXOFILEHEAD headerAt(const std::vector<std::uint8_t>& bytes, std::size_t offset, bool bigEndian) {
    auto header = readAt<tagVEXOFILEHEAD>(bytes, offset);
    if (bigEndian) {
        swapStruct(WritableBytes(reinterpret_cast<std::uint8_t*>(&header), sizeof header),
                   swapInfoVexoFileHeader);
    }
    return header;
}

inline tagVEXOFILEINDEX entryAt(const std::vector<std::uint8_t>& bytes, std::size_t offset, bool bigEndian) {
    auto entry = readAt<tagVEXOFILEINDEX>(bytes, offset);
    if (bigEndian) {
        swapStruct(WritableBytes(reinterpret_cast<std::uint8_t*>(&entry), sizeof entry),
                   swapInfoVexoFileIndex);
    }
    return entry;
}

// The camera's radiometric header: a usable one unless the test changes it.
inline BASIC_IMAGE_DATA_T cameraRecord(std::int16_t errStatus = 0, std::uint16_t overflow = 16383) {
    BASIC_IMAGE_DATA_T record;
    std::memset(&record, 0x5A, sizeof record);
    record.geometricInfo = GEOMETRIC_INFO_T{};
    record.adjustParams.ipixOverflow = overflow;
    record.distrData.errStatus = errStatus;
    return record;
}

struct MetadataEntry {
    std::uint16_t mainTag = 0;
    std::vector<std::uint8_t> block;
    std::uint16_t subTag = 0;
    std::uint32_t version = 0;
    std::uint32_t indexId = 0;
};

// A metadata container: the header, the entries at 64, the blocks back to back after them.
inline std::vector<std::uint8_t> metadataContainer(const std::vector<MetadataEntry>& entries,
                                                   bool bigEndian = false) {
    tagVEXOFILEHEAD header = hostHeader(bigEndian);
    header.indexEntries = static_cast<std::uint32_t>(entries.size());
    std::size_t offset = 64 + 32 * entries.size();
    std::vector<std::uint8_t> bytes(offset);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        tagVEXOFILEINDEX entry{};
        entry.mainTag = entries[i].mainTag;
        entry.subTag = entries[i].subTag;
        entry.version = entries[i].version;
        entry.indexId = entries[i].indexId;
        entry.dataOffset = static_cast<std::uint32_t>(offset);
        entry.dataSize = static_cast<std::uint32_t>(entries[i].block.size());
        entry.dataCrc = 0x11111111;
        if (bigEndian) {
            swapStruct(WritableBytes(reinterpret_cast<std::uint8_t*>(&entry), sizeof entry),
                       swapInfoVexoFileIndex);
        }
        writeAt(bytes, 64 + 32 * i, entry);
        bytes.insert(bytes.end(), entries[i].block.begin(), entries[i].block.end());
        offset += entries[i].block.size();
    }
    if (bigEndian) {
        swapStruct(WritableBytes(reinterpret_cast<std::uint8_t*>(&header), sizeof header),
                   swapInfoVexoFileHeader);
    }
    writeAt(bytes, 0, header);
    std::memcpy(bytes.data(), "QVZ\0", 4);
    return bytes;
}

inline MetadataEntry radiometryEntry(const BASIC_IMAGE_DATA_T& record) {
    return {QVZ_TAG_BASIC_IMAGE_DATA, asVector(&record, sizeof record), 3, 116, 5};
}

inline MetadataEntry gpsEntry(std::uint8_t fill, std::uint32_t indexId) {
    return {QVZ_TAG_GPS, std::vector<std::uint8_t>(sizeof(GPS_DATA_T), fill), 1, 100, indexId};
}

// Pixels numbered from a seed, 16-bit little-endian.
inline std::vector<std::uint8_t> pixelBytes(int width, int height, unsigned seed = 1) {
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(width) * height * 2);
    for (std::size_t i = 0; i < bytes.size() / 2; ++i) {
        const auto value = static_cast<std::uint16_t>((i * 37 + seed) & 0x3FFF);
        std::memcpy(bytes.data() + 2 * i, &value, 2);
    }
    return bytes;
}

inline std::vector<std::uint8_t> concat(std::initializer_list<std::vector<std::uint8_t>> parts) {
    std::vector<std::uint8_t> joined;
    for (const auto& part : parts) {
        joined.insert(joined.end(), part.begin(), part.end());
    }
    return joined;
}

inline std::vector<std::uint8_t> mono16Frame(const std::vector<std::uint8_t>& pixels,
                                             const std::vector<std::uint8_t>& metadata) {
    return concat({pixels, std::vector<std::uint8_t>(32, 0xEE), metadata});
}

// A JPEG-LS stream of 16-bit grey pixels (or of other bits and components).
inline std::vector<std::uint8_t> jpegLs(const std::vector<std::uint8_t>& pixels, int width, int height,
                                        int bitsPerSample = 16, int components = 1) {
    const charls::frame_info info{static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height),
                                  bitsPerSample, components};
    return charls::jpegls_encoder::encode(pixels, info);
}

inline std::vector<std::uint8_t> compressedFrame(const std::vector<std::uint8_t>& stream,
                                                 const std::vector<std::uint8_t>& metadata,
                                                 std::uint32_t declaredLength) {
    std::vector<std::uint8_t> length = {
        static_cast<std::uint8_t>(declaredLength >> 24), static_cast<std::uint8_t>(declaredLength >> 16),
        static_cast<std::uint8_t>(declaredLength >> 8), static_cast<std::uint8_t>(declaredLength)};
    return concat({length, stream, metadata});
}
inline std::vector<std::uint8_t> compressedFrame(const std::vector<std::uint8_t>& stream,
                                                 const std::vector<std::uint8_t>& metadata) {
    return compressedFrame(stream, metadata, static_cast<std::uint32_t>(stream.size()));
}

}  // namespace morva::qvz::test

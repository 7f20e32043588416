#pragma once
// Fixtures of the adapter's tests, made by the project's own writers: a simulated camera frame (a
// little-endian container with IR, visual, basic and fusion parts) and the same image in the container
// writer's big-endian form.

#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

#include <formats/alpha/sysimg.h>
#include <gtest/gtest.h>
#include <imagefile/qvz/qvz_fileformat.h>
#include <qvz/qvz_simulator.h>

namespace morva::formats::alpha::test {

using Bytes = std::vector<unsigned char>;

inline constexpr Size kIrSize{32, 24};
inline constexpr Size kVisualSize{16, 12};

inline Bytes simulatorFrame() {
    qvz::QVZSimulator simulator(true);
    simulator.create(kIrSize, kVisualSize);
    simulator.updateNextFrame();
    const auto data = simulator.getQVZData();
    return {data.begin(), data.end()};
}

// The container's parts read into buffer.
inline void readFrame(VEXO::CImageBuffer& buffer, const Bytes& frame) {
    EXPECT_EQ(
        buffer.ReadBuffer(reinterpret_cast<const char*>(frame.data()), static_cast<unsigned>(frame.size())),
        VEXO::RES_OK);
}

// A container read back and written again by the container writer, which writes big-endian, without the
// parts of dropTag when one is given.
inline Bytes rewrittenFrame(const Bytes& frame, std::optional<QVZ_TAG_MAIN_T> dropTag = std::nullopt) {
    VEXO::CImageBuffer buffer(VEXO::CImageBuffer::READ_LOAD_PARTS);
    readFrame(buffer, frame);
    if (dropTag) {
        EXPECT_EQ(buffer.RemovePart(*dropTag), VEXO::RES_OK);
    }
    VEXO::CQVZfileFormat writer;
    char* block = nullptr;
    unsigned size = 0;
    EXPECT_EQ(writer.WriteFile(buffer, &block, size), VEXO::RES_OK);
    Bytes bytes(block, block + size);
    delete[] block;
    return bytes;
}

// The frame in the container writer's big-endian form.
inline Bytes bigEndianFrame() {
    return rewrittenFrame(simulatorFrame());
}

// A small picture in the PNG writer's form: a file the adapter must refuse.
inline Bytes pngFile() {
    VEXO::CImageBuffer buffer(VEXO::CImageBuffer::READ_LOAD_PARTS);
    EXPECT_EQ(buffer.AllowFormat(VEXO::CFileFormat::FILEFORMAT_PNG, true), VEXO::RES_OK);
    EXPECT_EQ(buffer.SetFileMode(VEXO::CFileFormat::FILEFORMAT_PNG), VEXO::RES_OK);
    const auto header = VEXO::MakeGeometricInfo(4, 4, 3);
    std::vector<char> block(VEXO::PixelBlockBytes(header), 0x40);
    std::memcpy(block.data(), &header, sizeof(header));
    EXPECT_EQ(buffer.AddPart(VEXO::CImageBuffer::PART_VISUAL_PIXELS, block.data(),
                             static_cast<unsigned>(block.size()), 100, VEXO::CResourceValue::COPY_OWN),
              VEXO::RES_OK);
    char* bytes = nullptr;
    unsigned size = 0;
    EXPECT_EQ(buffer.WriteBuffer(&bytes, size), VEXO::RES_OK);
    Bytes file(bytes, bytes + size);
    delete[] bytes;
    return file;
}

// The bytes of the buffer's first part of a main tag (empty when there is none).
inline Bytes tagBytes(const VEXO::CImageBuffer& buffer, int tag) {
    VEXO::CResourceValue* value = nullptr;
    if (buffer.GetPartValue(static_cast<QVZ_TAG_MAIN_T>(tag), value) != VEXO::RES_OK || value == nullptr) {
        return {};
    }
    char* bytes = nullptr;
    unsigned size = 0;
    unsigned version = 0;
    if (value->GetTransparent(&bytes, size, version, VEXO::CResourceValue::COPY_OWN) != VEXO::RES_OK) {
        return {};
    }
    Bytes copy(bytes, bytes + size);
    delete[] bytes;
    return copy;
}

// What a load must leave alone: the image's records and pixels.
struct ImageSnapshot {
    Bytes basic;
    Bytes ir;
    Bytes visual;
    bool operator==(const ImageSnapshot&) const = default;
};

inline ImageSnapshot snapshot(const SysImg& image) {
    ImageSnapshot shot;
    if (const auto* basic = image.getBasicImageData()) {
        const auto* bytes = reinterpret_cast<const unsigned char*>(basic);
        shot.basic.assign(bytes, bytes + sizeof(*basic));
    }
    if (const auto* ir = image.getGeometricInfo()) {
        const auto* bytes = reinterpret_cast<const unsigned char*>(ir);
        shot.ir.assign(bytes, bytes + VEXO::PixelBlockBytes(*ir));
    }
    if (const auto* pixels = image.getVisualpixels()) {
        const auto* header = reinterpret_cast<const _geometric_info_t*>(pixels) - 1;
        const auto* bytes = reinterpret_cast<const unsigned char*>(header);
        shot.visual.assign(bytes, bytes + VEXO::PixelBlockBytes(*header));
    }
    return shot;
}

// Container layout: the header, then 32-byte index entries.
inline constexpr std::size_t kHead = 64;
inline constexpr std::size_t kEntry = 32;

template <typename T>
inline T read(const Bytes& bytes, std::size_t offset) {
    T value;
    std::memcpy(&value, bytes.data() + offset, sizeof(value));
    return value;
}

template <typename T>
inline void write(Bytes& bytes, std::size_t offset, T value) {
    std::memcpy(bytes.data() + offset, &value, sizeof(value));
}

// Offset of field `field` of index entry i.
inline std::size_t entryField(std::size_t i, std::size_t field) {
    return kHead + kEntry * i + field;
}

inline std::size_t entryOf(const Bytes& frame, std::uint16_t mainTag) {
    for (std::size_t i = 0; i < read<std::uint32_t>(frame, 28); ++i) {
        if (read<std::uint16_t>(frame, entryField(i, 0)) == mainTag) {
            return i;
        }
    }
    ADD_FAILURE() << "no tag " << mainTag;
    return 0;
}

// Header and index in the other byte order; the part data stay as they are.
inline Bytes swapHeaderAndIndex(Bytes frame) {
    const auto count = read<std::uint32_t>(frame, 28);
    const auto swap16 = [&](std::size_t at) {
        write(frame, at, __builtin_bswap16(read<std::uint16_t>(frame, at)));
    };
    const auto swap32 = [&](std::size_t at) {
        write(frame, at, __builtin_bswap32(read<std::uint32_t>(frame, at)));
    };
    for (const std::size_t at : {0, 20, 24, 28, 32, 52, 56, 60}) {
        swap32(at);
    }
    for (std::size_t at = 36; at <= 50; at += 2) {
        swap16(at);
    }
    for (std::size_t i = 0; i < count; ++i) {
        swap16(entryField(i, 0));
        swap16(entryField(i, 2));
        for (std::size_t at = 4; at < kEntry; at += 4) {
            swap32(entryField(i, at));
        }
    }
    return frame;
}

}  // namespace morva::formats::alpha::test

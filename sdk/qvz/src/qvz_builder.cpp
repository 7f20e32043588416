#include <qvz/qvz_builder.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <system_error>

#include <imagefile/qvz/qvz_format.h>
#include <qvz/record_helpers.h>

namespace morva::qvz {

namespace {

// Header, entries and records are copied in host order into a container marked little-endian.
static_assert(std::endian::native == std::endian::little);

constexpr std::uint32_t kIndexSlots = 4;
constexpr std::uint32_t kDataStart = VEXO::QVZ_HEADER_SIZE + kIndexSlots * VEXO::QVZ_INDEX_ENTRY_SIZE;
constexpr std::uint16_t kIrPixelSize = 2;
constexpr std::uint16_t kVisualPixelSize = 3;
constexpr std::size_t kCreatorLength = 15;

struct Block {
    std::uint16_t mainTag = 0;
    std::uint16_t subTag = 0;
    std::uint32_t version = 0;
    std::uint32_t offset = 0;
    std::uint32_t size = 0;
    std::uint16_t pixelSize = 0;  // 0 for a record
    Size pixels;
};

// The blocks of one container in their order; no allocation, as it is planned for every frame.
struct Layout {
    std::array<Block, kIndexSlots> blocks{};
    std::uint32_t count = 0;
    std::uint32_t totalSize = kDataStart;
};

void addBlock(Layout& layout, Block block, std::uint64_t size) {
    if (layout.totalSize + size > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) {
        throw std::invalid_argument("Container size must not exceed INT32_MAX (2147483647)");
    }
    block.offset = layout.totalSize;
    block.size = static_cast<std::uint32_t>(size);
    layout.blocks[layout.count++] = block;
    layout.totalSize += block.size;
}

void addPixelBlock(Layout& layout, std::uint16_t mainTag, std::uint16_t subTag, std::uint32_t version,
                   std::uint16_t pixelSize, Size size) {
    GEOMETRIC_INFO_T check{};
    setGeometricSize(check, size);  // throws for sizes the record cannot hold
    const std::uint64_t bytes =
        VEXO::kGeometricInfoSize + std::uint64_t{check.imageWidth} * check.imageHeight * pixelSize;
    addBlock(layout, Block{mainTag, subTag, version, 0, 0, pixelSize, size}, bytes);
}

Layout planLayout(std::optional<Size> irSize, std::optional<Size> visualSize, EnumFlags<AllocatePart> parts) {
    Layout layout;
    if (irSize) {
        addPixelBlock(layout, QVZ_TAG_IR_PIXELS, QVZ_SUBTAG_UNCOMPRESSED, 101, kIrPixelSize, *irSize);
    }
    if (visualSize) {
        addPixelBlock(layout, QVZ_TAG_VISUAL_PIXELS, 0, 100, kVisualPixelSize, *visualSize);
    }
    if (parts.test(AllocatePart::basicData)) {
        addBlock(layout, Block{QVZ_TAG_BASIC_IMAGE_DATA, 0, 116, 0, 0, 0, {}}, sizeof(BASIC_IMAGE_DATA_T));
    }
    if (parts.test(AllocatePart::fusionData)) {
        addBlock(layout, Block{QVZ_TAG_FUSION, 0, 102, 0, 0, 0, {}}, sizeof(FUSION_DATA_T));
    }
    return layout;
}

template <typename T>
T readAt(const std::vector<std::uint8_t>& buffer, std::size_t offset) {
    T value;
    std::memcpy(&value, buffer.data() + offset, sizeof value);
    return value;
}

template <typename T>
void writeAt(std::vector<std::uint8_t>& buffer, std::size_t offset, const T& value) {
    std::memcpy(buffer.data() + offset, &value, sizeof value);
}

std::size_t entryOffset(std::uint32_t index) {
    return VEXO::QVZ_INDEX_OFFSET + std::size_t{index} * VEXO::QVZ_INDEX_ENTRY_SIZE;
}

using Prefix = std::array<std::uint8_t, kDataStart>;

// Header and index of the layout; unused entries zero.
Prefix headerAndIndex(std::string_view creator, const Layout& layout) {
    Prefix prefix{};
    tagVEXOFILEHEAD header{};
    std::memcpy(&header.formatId, VEXO::QVZ_MAGIC, sizeof VEXO::QVZ_MAGIC);
    std::memcpy(header.creator, creator.data(), std::min(creator.size(), kCreatorLength));
    header.version = VEXO::QVZ_VERSION_PLAIN;
    header.indexOffset = VEXO::QVZ_INDEX_OFFSET;
    header.indexEntries = layout.count;
    header.nextIndexId = layout.count + 1;
    header.swapIndicator = VEXO::QVZ_SWAP_LITTLE_ENDIAN;
    std::memcpy(prefix.data(), &header, sizeof header);

    for (std::uint32_t i = 0; i < layout.count; ++i) {
        const Block& block = layout.blocks[i];
        tagVEXOFILEINDEX entry{};
        entry.mainTag = block.mainTag;
        entry.subTag = block.subTag;
        entry.version = block.version;
        entry.dataOffset = block.offset;
        entry.dataSize = block.size;
        std::memcpy(prefix.data() + entryOffset(i), &entry, sizeof entry);
    }
    return prefix;
}

// Whether a buffer holds exactly this layout (its creator aside), so that it can be reused as it is. Anything
// else, such as a buffer of another origin that happens to have the size, is rebuilt: its index would send
// the builders elsewhere, and a stale sub tag or checksum would make the container unreadable.
bool holdsLayout(const std::vector<std::uint8_t>& buffer, const Layout& layout) {
    if (buffer.size() != layout.totalSize) {
        return false;
    }
    const std::string_view creator(
        reinterpret_cast<const char*>(buffer.data()) + offsetof(tagVEXOFILEHEAD, creator),
        sizeof tagVEXOFILEHEAD::creator);
    const Prefix expected = headerAndIndex(creator, layout);
    if (std::memcmp(buffer.data(), expected.data(), expected.size()) != 0) {
        return false;
    }
    for (std::uint32_t i = 0; i < layout.count; ++i) {
        const Block& block = layout.blocks[i];
        if (block.pixelSize != 0) {
            const auto geometry = readAt<GEOMETRIC_INFO_T>(buffer, block.offset);
            if (geometry.pixelSize != block.pixelSize || geometry.imageWidth != block.pixels.width ||
                geometry.imageHeight != block.pixels.height) {
                return false;
            }
        }
    }
    return true;
}

void writeLayout(std::vector<std::uint8_t>& buffer, std::string_view creator, const Layout& layout) {
    buffer.assign(layout.totalSize, 0);
    const Prefix prefix = headerAndIndex(creator, layout);
    std::memcpy(buffer.data(), prefix.data(), prefix.size());
    for (std::uint32_t i = 0; i < layout.count; ++i) {
        const Block& block = layout.blocks[i];
        if (block.pixelSize != 0) {
            GEOMETRIC_INFO_T geometry{};
            geometry.pixelSize = block.pixelSize;
            setGeometricSize(geometry, block.pixels);
            writeAt(buffer, block.offset, geometry);
        }
    }
}

// The block of index entry i; allocateQvz has made sure the entry describes bytes of the buffer.
std::uint8_t* blockOf(std::vector<std::uint8_t>& buffer, std::uint32_t index) {
    return buffer.data() + readAt<tagVEXOFILEINDEX>(buffer, entryOffset(index)).dataOffset;
}

// Sizes the pixel block of entry i, sets its frame counter (or advances it when frameCounter is null) and
// downloads the pixels when a source is given.
void fillPixelBlock(std::vector<std::uint8_t>& buffer, std::uint32_t index, Size size,
                    const std::uint16_t* frameCounter, const filterChain::Buffer* pixels) {
    std::uint8_t* block = blockOf(buffer, index);
    GEOMETRIC_INFO_T geometry;
    std::memcpy(&geometry, block, sizeof geometry);
    setGeometricSize(geometry, size);
    geometry.frameCtr = frameCounter ? *frameCounter : static_cast<std::uint16_t>(geometry.frameCtr + 1);
    std::memcpy(block, &geometry, sizeof geometry);
    if (pixels == nullptr) {
        return;
    }
    const int stride = geometry.pixelSize * geometry.imageWidth;
    const Result<void> downloaded =
        pixels->download(block + VEXO::kGeometricInfoSize, stride, geometry.imageWidth, geometry.imageHeight);
    if (!downloaded) {
        throw std::system_error(downloaded.error());
    }
}

std::vector<std::uint8_t> buildQvz(std::string_view creator, const filterChain::Buffer* ir,
                                   std::optional<Size> visualSize, const filterChain::Buffer* visualPixels,
                                   const BASIC_IMAGE_DATA_T* basic, const FUSION_DATA_T* fusion,
                                   std::vector<std::uint8_t> buffer) {
    EnumFlags<AllocatePart> parts;
    if (basic != nullptr) {
        parts |= AllocatePart::basicData;
    }
    if (fusion != nullptr) {
        parts |= AllocatePart::fusionData;
    }
    const std::optional<Size> irSize = ir != nullptr ? std::optional<Size>(ir->getSize()) : std::nullopt;
    buffer = allocateQvz(creator, irSize, visualSize, parts, std::move(buffer));

    const std::uint16_t basicFrameCounter = basic != nullptr ? basic->geometricInfo.frameCtr : 0;
    const std::uint16_t* frameCounter = basic != nullptr ? &basicFrameCounter : nullptr;
    std::uint32_t entry = 0;
    if (ir != nullptr) {
        fillPixelBlock(buffer, entry++, *irSize, frameCounter, ir);
    }
    if (visualSize) {
        fillPixelBlock(buffer, entry++, *visualSize, frameCounter, visualPixels);
    }
    if (basic != nullptr) {
        std::memcpy(blockOf(buffer, entry++), basic, sizeof *basic);
    }
    if (fusion != nullptr) {
        std::memcpy(blockOf(buffer, entry++), fusion, sizeof *fusion);
    }
    return buffer;
}

}  // namespace

std::vector<std::uint8_t> allocateQvz(std::string_view creator, std::optional<Size> irSize,
                                      std::optional<Size> visualSize, EnumFlags<AllocatePart> parts,
                                      std::vector<std::uint8_t> buffer) {
    const Layout layout = planLayout(irSize, visualSize, parts);
    if (!holdsLayout(buffer, layout)) {
        writeLayout(buffer, creator, layout);
    }
    return buffer;
}

std::vector<std::uint8_t> createQvz(std::string_view creator, const filterChain::Buffer* ir,
                                    const filterChain::Buffer* visual, const BASIC_IMAGE_DATA_T* basic,
                                    const FUSION_DATA_T* fusion, std::vector<std::uint8_t> buffer) {
    const std::optional<Size> visualSize =
        visual != nullptr ? std::optional<Size>(visual->getSize()) : std::nullopt;
    return buildQvz(creator, ir, visualSize, visual, basic, fusion, std::move(buffer));
}

std::vector<std::uint8_t> createQvz(std::string_view creator, const filterChain::Buffer* ir,
                                    std::optional<Size> visualSize, const BASIC_IMAGE_DATA_T* basic,
                                    const FUSION_DATA_T* fusion, std::vector<std::uint8_t> buffer) {
    return buildQvz(creator, ir, visualSize, nullptr, basic, fusion, std::move(buffer));
}

}  // namespace morva::qvz

#include <qvz/qvz_image.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <ostream>

#include <imagefile/geometric_info.h>
#include <qvz/camera_frame_codec.h>
#include <qvz/record_helpers.h>

#include <morva/log.h>

namespace morva::qvz {

namespace {

constexpr std::uint32_t kMinimumIndexEntries = 31;
constexpr std::uint32_t kSavedVersion = 101;
constexpr std::streamoff kImageCountOffset = offsetof(tagVEXOFILEHEAD, imageCount);

template <typename T>
void swapInPlace(T& record, const std::int16_t* descriptor) {
    swapStruct(WritableBytes(reinterpret_cast<std::uint8_t*>(&record), sizeof record), descriptor);
}

// The sub tag a block is compressed to when the flag is set; 0 for a block stored as it is.
std::uint16_t compressedSubTag(const QvzTagData& tag) {
    const tagVEXOFILEINDEX& index = tag.getIndex();
    if (tag.getData().size() <= VEXO::kGeometricInfoSize || index.subTag > QVZ_SUBTAG_UNCOMPRESSED) {
        return 0;
    }
    switch (index.mainTag) {
        case QVZ_TAG_IR_PIXELS:
        case QVZ_TAG_SUPERRES_FRAME:
            return QVZ_SUBTAG_JPEG_LS;
        case QVZ_TAG_VISUAL_PIXELS:
            return QVZ_SUBTAG_JPEG;
        default:
            return 0;
    }
}

struct Compressed {
    std::unique_ptr<std::uint8_t[]> bytes;
    std::uint32_t size = 0;
};

// The block compressed losslessly, or nothing when the coder refuses it.
Compressed compress(const QvzTagData& tag, std::uint16_t subTag) {
    const std::vector<std::uint8_t>& block = tag.getData();
    // The sizes as the coder reads the record: a block of the other byte order is coded as it is stored.
    GEOMETRIC_INFO_T geometry;
    if (VEXO::ReadGeometricInfo(block.data(), block.size(), geometry) != VEXO::RES_OK ||
        block.size() > std::numeric_limits<std::uint32_t>::max()) {
        return {};
    }
    std::uint8_t* out = nullptr;
    auto size = static_cast<std::uint32_t>(block.size());
    if (compressPixels(subTag, block.data(), geometry.imageWidth, geometry.imageHeight, &out, &size, 0) !=
        VEXO::RES_OK) {
        return {};
    }
    return {std::unique_ptr<std::uint8_t[]>(out), size};
}

void storeHeader(const tagVEXOFILEHEAD& header, std::vector<std::uint8_t>& out) {
    tagVEXOFILEHEAD stored = header;
    swapInPlace(stored, swapInfoVexoFileHeader);
    std::memcpy(out.data(), &stored, sizeof stored);
    std::memcpy(out.data(), formatIdQvz.data(), formatIdQvz.size());
}

}  // namespace

QvzImage::QvzImage() : manager_(std::make_unique<QvzDataManager>()) {}
QvzImage::~QvzImage() = default;

QvzImage::QvzImage(QvzImage&& other) noexcept
    : manager_(std::move(other.manager_)),
      compress_(other.compress_),
      irPixelsNearLossless_(other.irPixelsNearLossless_) {}

QvzImage& QvzImage::operator=(QvzImage&& other) noexcept {
    manager_ = std::move(other.manager_);
    compress_ = other.compress_;
    irPixelsNearLossless_ = other.irPixelsNearLossless_;
    return *this;
}

// A moved-from image gets a fresh, empty manager when it is used again.
QvzDataManager& QvzImage::manager() {
    if (!manager_) {
        manager_ = std::make_unique<QvzDataManager>();
    }
    return *manager_;
}

QvzDataManager::TagList& QvzImage::getTags() {
    return manager().getTags();
}

const QvzDataManager::TagList& QvzImage::getTags() const {
    static const QvzDataManager::TagList none;
    return manager_ ? manager_->getTags() : none;
}

QvzDataManager& QvzImage::getDataManager() {
    return manager();
}

void QvzImage::clear() {
    manager().clear();
}

std::error_code QvzImage::load(Bytes bytes) {
    QvzDataManager& data = manager();
    data.clear();
    if (bytes.empty() || bytes.size() < VEXO::QVZ_HEADER_SIZE) {
        return std::make_error_code(std::errc::invalid_argument);
    }
    tagVEXOFILEHEAD header;
    std::memcpy(&header, bytes.data(), sizeof header);
    const bool swapped = header.swapIndicator != VEXO::QVZ_SWAP_LITTLE_ENDIAN;
    if (swapped) {
        swapInPlace(header, swapInfoVexoFileHeader);
    }
    // Blocks of a sound container lie apart within the bytes; entries that name the same bytes again and
    // again would otherwise have them copied once per entry.
    std::uint64_t kept = 0;
    bool overlapReported = false;
    for (std::uint64_t i = 0; i < header.indexEntries; ++i) {
        const std::uint64_t at = header.indexOffset + i * VEXO::QVZ_INDEX_ENTRY_SIZE;
        if (at + VEXO::QVZ_INDEX_ENTRY_SIZE > bytes.size()) {
            break;  // the rest of the index lies beyond the bytes
        }
        tagVEXOFILEINDEX entry;
        std::memcpy(&entry, bytes.data() + at, sizeof entry);
        if (swapped) {
            swapInPlace(entry, swapInfoVexoFileIndex);
        }
        if (entry.mainTag == QVZ_TAG_NONE || entry.dataSize == 0 ||
            std::uint64_t{entry.dataOffset} + entry.dataSize > bytes.size()) {
            continue;
        }
        if (kept + entry.dataSize > bytes.size()) {
            if (!overlapReported) {
                log::warn("Container blocks overlap: entries past {} bytes dropped", kept);
                overlapReported = true;
            }
            continue;
        }
        kept += entry.dataSize;
        data.add(entry, bytes.subspan(entry.dataOffset, entry.dataSize));
    }
    // A saved image puts its index where this one had it; an offset that did not lie within the bytes would
    // only pad the saved image with nothing.
    if (header.indexOffset < VEXO::QVZ_INDEX_OFFSET || header.indexOffset > bytes.size()) {
        header.indexOffset = VEXO::QVZ_INDEX_OFFSET;
    }
    data.setHeader(header);
    return {};
}

std::error_code QvzImage::getData(std::vector<std::uint8_t>& out, std::size_t minimumSize) {
    QvzDataManager& data = manager();
    if (data.count() == 0) {
        return std::make_error_code(std::errc::invalid_argument);
    }
    const std::uint64_t entries = std::max<std::uint64_t>(data.count(), kMinimumIndexEntries);
    std::uint64_t indexOffset =
        minimumSize != 0 ? VEXO::QVZ_INDEX_OFFSET
                         : std::max<std::uint64_t>(data.getHeader().indexOffset, VEXO::QVZ_INDEX_OFFSET);
    std::uint64_t total = indexOffset + entries * VEXO::QVZ_INDEX_ENTRY_SIZE;
    for (const QvzTagData& tag : data.getTags()) {
        total += tag.getData().size();
    }
    if (total < minimumSize) {
        indexOffset += minimumSize - total;
        total = minimumSize;
    }
    constexpr std::uint64_t kLimit = std::numeric_limits<std::uint32_t>::max();
    if (total > kLimit) {
        return std::make_error_code(std::errc::value_too_large);
    }
    out.resize(static_cast<std::size_t>(total));
    // The space between the header and the index is written by nobody: the vector may hold an earlier image.
    std::fill(out.begin() + VEXO::QVZ_HEADER_SIZE, out.begin() + static_cast<std::ptrdiff_t>(indexOffset), 0);

    tagVEXOFILEHEAD header = data.getHeader();
    header.version = kSavedVersion;
    header.imageCount = 0;
    header.headerCrc = 0;
    header.indexOffset = static_cast<std::uint32_t>(indexOffset);
    header.indexEntries = static_cast<std::uint32_t>(entries);
    header.nextIndexId = static_cast<std::uint32_t>(entries + 1);
    header.imageSize = static_cast<std::uint32_t>(total);
    header.swapIndicator = 0;

    // Blocks go one after the other, so a compressed block moves the ones behind it.
    std::uint64_t position = indexOffset + entries * VEXO::QVZ_INDEX_ENTRY_SIZE;
    std::uint32_t number = 0;
    for (const QvzTagData& tag : data.getTags()) {
        tagVEXOFILEINDEX entry = tag.getIndex();
        const std::uint8_t* bytes = tag.getData().data();
        std::uint64_t size = tag.getData().size();
        Compressed compressed;
        if (const std::uint16_t subTag = compress_ ? compressedSubTag(tag) : 0; subTag != 0) {
            compressed = compress(tag, subTag);
            if (compressed.bytes) {
                total = total - size + compressed.size;
                if (total > kLimit) {
                    return std::make_error_code(std::errc::value_too_large);
                }
                out.resize(static_cast<std::size_t>(total));
                entry.subTag = subTag;
                bytes = compressed.bytes.get();
                size = compressed.size;
            }
        }
        if (size != 0) {
            std::memcpy(out.data() + position, bytes, static_cast<std::size_t>(size));
        }
        entry.indexId = ++number;
        entry.dataCrc = 0;
        entry.dataOffset = static_cast<std::uint32_t>(position);
        entry.dataSize = static_cast<std::uint32_t>(size);
        swapInPlace(entry, swapInfoVexoFileIndex);
        std::memcpy(out.data() + indexOffset + (number - 1) * std::uint64_t{VEXO::QVZ_INDEX_ENTRY_SIZE},
                    &entry, sizeof entry);
        position += size;
    }
    std::memset(out.data() + indexOffset + std::uint64_t{number} * VEXO::QVZ_INDEX_ENTRY_SIZE, 0,
                static_cast<std::size_t>((entries - number) * VEXO::QVZ_INDEX_ENTRY_SIZE));
    header.imageSize = static_cast<std::uint32_t>(total);
    storeHeader(header, out);
    return {};
}

std::error_code QvzImage::save(std::ostream& out) {
    std::vector<std::uint8_t>& bytes = manager().output();
    if (const std::error_code error = getData(bytes, 0)) {
        return error;
    }
    errno = 0;
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        return std::error_code(errno != 0 ? errno : EIO, std::generic_category());
    }
    return {};
}

void QvzImage::reserveSpace(std::uint32_t bytes) {
    QvzDataManager& data = manager();
    tagVEXOFILEHEAD header = data.getHeader();
    header.indexOffset = static_cast<std::uint32_t>(std::min<std::uint64_t>(
        VEXO::QVZ_INDEX_OFFSET + std::uint64_t{bytes}, std::numeric_limits<std::uint32_t>::max()));
    data.setHeader(header);
}

std::error_code QvzImage::updateNumberOfImages(std::ostream& out, std::uint32_t count) {
    const char bigEndian[4] = {static_cast<char>(count >> 24), static_cast<char>(count >> 16),
                               static_cast<char>(count >> 8), static_cast<char>(count)};
    errno = 0;
    out.seekp(kImageCountOffset);
    out.write(bigEndian, sizeof bigEndian);
    if (!out) {
        return std::error_code(errno != 0 ? errno : EIO, std::generic_category());
    }
    return {};
}

}  // namespace morva::qvz

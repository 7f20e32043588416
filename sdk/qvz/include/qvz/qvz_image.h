#pragma once
// The SDK's own light model of one container image (QVZ): the header and the tagged blocks as byte vectors,
// loaded from bytes, edited by tag and saved to a stream. It checks no magic, version or checksum and
// converts no record; the thermal sequence recorder uses it to turn each frame's container into a sequence
// image.

#include <array>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <system_error>
#include <vector>

#include <morva/span.h>
#include <qvz/qvz_tag_data.h>

namespace morva::qvz {

// The magic written at the start of every saved image.
inline constexpr std::array<std::uint8_t, 4> formatIdQvz = {'Q', 'V', 'Z', '\0'};

class QvzImage {
public:
    QvzImage();
    ~QvzImage();
    // Moving takes the blocks over; the source is left without them and empty.
    QvzImage(QvzImage&& other) noexcept;
    QvzImage& operator=(QvzImage&& other) noexcept;
    QvzImage(const QvzImage&) = delete;
    QvzImage& operator=(const QvzImage&) = delete;

    // Replaces the content with the header and every used block of the bytes (either byte order, by the
    // header's swap indicator). Entries whose block lies beyond the bytes, or that lie beyond them
    // themselves, are dropped silently, and so are blocks beyond the total of the bytes (entries naming the
    // same bytes again and again). Fewer than 64 bytes: invalid_argument (generic category), the image left
    // empty.
    std::error_code load(Bytes bytes);

    // Serialises into the vector: a big-endian version-101 image with at least 31 index entries, the blocks
    // back to back and no checksums. With a minimum size the index follows the header and the image is padded
    // to that size by moving the index out (blocks compressed afterwards make it shorter again); with 0 the
    // index goes where the header's indexOffset says. The space before a moved index is zero, whatever the
    // vector held. invalid_argument without blocks; value_too_large beyond 32-bit offsets.
    std::error_code getData(std::vector<std::uint8_t>& out, std::size_t minimumSize);

    // getData with minimum size 0 into the image's own output vector, written to the stream; a failed write
    // gives errno (generic category), or EIO when the stream set none.
    std::error_code save(std::ostream& out);

    QvzDataManager::TagList& getTags();
    const QvzDataManager::TagList& getTags() const;
    QvzDataManager& getDataManager();
    void clear();

    // Whether getData compresses uncompressed IR (JPEG-LS) and visual (JPEG) blocks.
    void setCompressionFlag(bool compress) noexcept { compress_ = compress; }
    bool getCompressionFlag() const noexcept { return compress_; }
    // Kept for the recorder's settings; getData always compresses losslessly.
    void setIrPixelsNearLossless(std::int32_t nearLossless) noexcept { irPixelsNearLossless_ = nearLossless; }
    std::int32_t getIrPixelsNearLossless() const noexcept { return irPixelsNearLossless_; }

    // Nothing to do for this model; called by the recorder before every save.
    void normalize() noexcept {}

    // Puts the index that many bytes behind the header on the next save with minimum size 0; the bytes
    // between are zero.
    void reserveSpace(std::uint32_t bytes);

    // Writes count as the big-endian imageCount of the image at the stream's start (byte 56).
    static std::error_code updateNumberOfImages(std::ostream& out, std::uint32_t count);

private:
    QvzDataManager& manager();

    std::unique_ptr<QvzDataManager> manager_;
    bool compress_ = false;
    std::int32_t irPixelsNearLossless_ = 0;
};

}  // namespace morva::qvz

// Reads arbitrary bytes as a radiometric JPEG from memory: container pieces, picture, EXIF record and
// thumbnail, with wanted sizes that vary with the input's length. A file that reads is written again and read
// back. The same bytes are read once more keeping the decoders, and a small kept picture is copied into a
// new JPEG by its coefficients.

#include <imagefile/image_buffer.h>
#include <imagefile/jpeg_fileformat.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

namespace {

using VEXO::CFileFormat;
using VEXO::CImageBuffer;
using VEXO::CJPEGfileFormat;

constexpr std::uint32_t kAll =
    CJPEGfileFormat::READ_DEFAULT | CJPEGfileFormat::READ_PICTURE_ALWAYS | CJPEGfileFormat::READ_THUMBNAIL;
constexpr std::uint64_t kLargestCopiedPixels = 1 << 20;

std::unique_ptr<CImageBuffer> NewBuffer(std::uint32_t flags) {
    auto buffer = std::make_unique<CImageBuffer>(flags);
    for (unsigned mode = 1; mode < CFileFormat::kModeCount; ++mode) {
        buffer->AllowFormat(static_cast<CFileFormat::FILEFORMAT_T>(mode), true);
    }
    buffer->SetFileMode(CFileFormat::FILEFORMAT_JPEG);
    return buffer;
}

CImageBuffer::PIXEL_PROPERTIES_T Wanted(int width, int height, unsigned variant, bool keep) {
    CImageBuffer::PIXEL_PROPERTIES_T properties;
    properties.rect = VEXO::CVexoRect(width, height);
    properties.flags[0] = (variant & 1) != 0 ? 1 : 0;
    properties.flags[1] = (variant & 2) != 0 ? 1 : 0;
    properties.flags[2] = keep ? 1 : 0;
    return properties;
}

VEXO::RESULT ReadBytes(CImageBuffer& buffer, const char* bytes, unsigned size) {
    CJPEGfileFormat format;
    return format.ReadFile(buffer, bytes, size, 0);
}

// Writes the buffer as a JPEG and reads the result back.
void WriteAndReadBack(const CImageBuffer& buffer) {
    CJPEGfileFormat writer;
    char* block = nullptr;
    unsigned size = 0;
    if (writer.WriteFile(buffer, &block, size) == VEXO::RES_OK && block != nullptr) {
        auto back = NewBuffer(kAll);
        ReadBytes(*back, block, size);
    }
    delete[] block;
}

bool SmallKeptPicture(const CImageBuffer& buffer) {
    VEXO::CResourceValue* value = nullptr;
    if (buffer.GetPartValue(CImageBuffer::PART_JPEG_DECODER, value) != VEXO::RES_OK) {
        return false;
    }
    char* bytes = nullptr;
    unsigned size = 0;
    unsigned revision = 0;
    if (value->GetTransparent(&bytes, size, revision, VEXO::CResourceValue::COPY_REFERENCE) != VEXO::RES_OK ||
        size < sizeof(jpeg_decompress_struct)) {
        return false;
    }
    jpeg_decompress_struct cinfo{};
    std::memcpy(&cinfo, bytes, sizeof cinfo);
    return std::uint64_t{cinfo.image_width} * cinfo.image_height <= kLargestCopiedPixels;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > (1u << 20)) {
        return 0;
    }
    const auto* bytes = reinterpret_cast<const char*>(data);
    const auto length = static_cast<unsigned>(size);
    const unsigned variant = static_cast<unsigned>(size % 4);

    auto buffer = NewBuffer(kAll);
    buffer->SetDesiredPixelProperties(CImageBuffer::PART_VISUAL_PIXELS, Wanted(48, 36, variant, false));
    buffer->SetDesiredPixelProperties(CImageBuffer::PART_THUMBNAIL_PIXELS, Wanted(16, 12, variant, false));
    if (ReadBytes(*buffer, bytes, length) == VEXO::RES_OK) {
        WriteAndReadBack(*buffer);
    }

    auto kept = NewBuffer(kAll);
    kept->SetDesiredPixelProperties(CImageBuffer::PART_VISUAL_PIXELS, Wanted(48, 36, variant, true));
    kept->SetDesiredPixelProperties(CImageBuffer::PART_THUMBNAIL_PIXELS, Wanted(16, 12, variant, true));
    if (ReadBytes(*kept, bytes, length) == VEXO::RES_OK && SmallKeptPicture(*kept)) {
        kept->SetFileMode(CFileFormat::FILEFORMAT_JPEG_NO_IR);
        WriteAndReadBack(*kept);
    }
    return 0;
}

// JPEG coding of visual blocks rides on the JPEG carrier: a temporary image buffer holds the block as its
// visual picture (or its compressed picture) and the carrier writes a plain JPEG behind the block's record;
// decoding reads that JPEG back into a visual block of the size the caller wants.

#include <imagefile/pixel_codecs.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <new>

#include <imagefile/geometric_info.h>
#include <imagefile/image_buffer.h>
#include <imagefile/jpeg_fileformat.h>
#include <imagefile/qvz/qvz_format.h>
#include <vexo/failure_log.h>

namespace VEXO {

namespace {

constexpr std::uint64_t kStreamSourceReserve = 0x80000;
constexpr unsigned kTemporaryPartVersion = 100;
constexpr unsigned kRecordReserve = static_cast<unsigned>(kGeometricInfoSize);

// Room for the JPEG: a stream source plus room for the segments around it, or a tenth of the pixels' bytes
// (the writer grows its block when that is not enough).
std::uint64_t Capacity(bool jpegSource, unsigned length, unsigned short width, unsigned short height) {
    const std::uint64_t capacity = jpegSource ? std::uint64_t{length} + kStreamSourceReserve
                                              : std::uint64_t{width} * height * 3 / 10 + 32;
    return std::min<std::uint64_t>(capacity, std::numeric_limits<int>::max() / 4);
}

// Copies the first part of a type from one buffer to another under a new type.
void CopyPart(const CImageBuffer& from, CImageBuffer::PART_TYPE_T type, CImageBuffer& to,
              CImageBuffer::PART_TYPE_T newType) {
    CResourceValue* value = nullptr;
    if (from.GetPartValue(type, value) == RES_OK) {
        to.AddPart(newType, *value);
    }
}

}  // namespace

RESULT CJPEGcompress::CompressPixels(unsigned char** output, unsigned* length, const unsigned char* block,
                                     unsigned short width, unsigned short height, const CImageBuffer& buffer,
                                     bool jpegSource) {
    GEOMETRIC_INFO_T info{};
    if (length == nullptr || ReadGeometricInfo(block, *length, info) != RES_OK || info.pixelSize != 3) {
        return VEXO_FAIL(ERR_BAD_DATA, "JPEG codes 3-byte visual blocks only");
    }
    if (output == nullptr) {
        return ERR_BAD_POINTER;
    }
    CImageBuffer picture(CJPEGfileFormat::READ_DEFAULT);
    RESULT result = picture.AddPart(
        jpegSource ? CImageBuffer::PART_JPEG_STREAM : CImageBuffer::PART_VISUAL_PIXELS,
        reinterpret_cast<const char*>(block), *length, kTemporaryPartVersion, CResourceValue::COPY_REFERENCE);
    if (result != RES_OK) {
        return result;
    }
    picture.SetFileMode(CFileFormat::FILEFORMAT_JPEG_NO_IR);
    CopyPart(buffer, CImageBuffer::PART_EXIF_TO_WRITE, picture, CImageBuffer::PART_EXIF);

    const std::uint64_t capacity = Capacity(jpegSource, *length, width, height);
    auto* allocation = new (std::nothrow) unsigned char[capacity + kRecordReserve];
    if (allocation == nullptr) {
        return ERR_OUT_OF_MEMORY;
    }
    std::memcpy(allocation, block, kRecordReserve);
    char* jpeg = reinterpret_cast<char*>(allocation + kRecordReserve);
    auto written = static_cast<unsigned>(capacity);
    CJPEGfileFormat writer;
    result = writer.WriteFile(picture, &jpeg, written, kRecordReserve);
    // The writer may have moved the JPEG to a larger block; the reserve in front is ours either way.
    std::unique_ptr<unsigned char[]> compressed(
        jpeg != nullptr ? reinterpret_cast<unsigned char*>(jpeg) - kRecordReserve : nullptr);
    if (result != RES_OK) {
        return result;
    }
    if (!compressed || written > std::numeric_limits<unsigned>::max() - kRecordReserve) {
        return ERR_CANT_COMPRESS;
    }
    std::memcpy(compressed.get(), block, kRecordReserve);
    *output = compressed.release();
    *length = written + kRecordReserve;
    return RES_OK;
}

RESULT CJPEGcompress::DecompressPixels(unsigned char** output, unsigned* length, const unsigned char* block,
                                       CImageBuffer& buffer) {
    if (output == nullptr || length == nullptr || block == nullptr) {
        return ERR_BAD_POINTER;
    }
    if (*length <= kGeometricInfoSize) {
        return VEXO_FAIL(ERR_BAD_DATA, "JPEG-coded block of %u bytes", *length);
    }
    // Only the picture and the EXIF record: a container its JPEG may carry could hold JPEG-coded blocks
    // again, each read through this codec, nested as deep as the stream allows.
    CImageBuffer picture(CJPEGfileFormat::READ_PICTURE | CJPEGfileFormat::READ_EXIF_RECORD);
    CImageBuffer::PIXEL_PROPERTIES_T wanted;
    buffer.GetDesiredPixelProperties(QVZ_TAG_VISUAL_PIXELS, wanted);
    picture.SetDesiredPixelProperties(CImageBuffer::PART_VISUAL_PIXELS, wanted);
    CJPEGfileFormat reader;
    RESULT result = reader.ReadFile(picture, reinterpret_cast<const char*>(block + kGeometricInfoSize),
                                    *length - kRecordReserve, 0);
    if (result != RES_OK) {
        return result;
    }
    CResourceValue* value = nullptr;
    char* bytes = nullptr;
    unsigned size = 0;
    unsigned revision = 0;
    if (picture.GetPartValue(CImageBuffer::PART_VISUAL_PIXELS, value) != RES_OK ||
        value->GetTransparent(&bytes, size, revision, CResourceValue::COPY_REFERENCE) != RES_OK ||
        bytes == nullptr || size <= kGeometricInfoSize) {
        return VEXO_FAIL(ERR_BAD_DATA, "the JPEG-coded block holds no visual picture");
    }
    auto* expanded = new (std::nothrow) unsigned char[size];
    if (expanded == nullptr) {
        return ERR_OUT_OF_MEMORY;
    }
    std::memcpy(expanded, bytes, size);
    *output = expanded;
    *length = size;
    CopyPart(picture, CImageBuffer::PART_EXIF, buffer, CImageBuffer::PART_EXIF_TO_WRITE);
    CopyPart(picture, CImageBuffer::PART_RESCALE, buffer, CImageBuffer::PART_RESCALE);
    return RES_OK;
}

}  // namespace VEXO

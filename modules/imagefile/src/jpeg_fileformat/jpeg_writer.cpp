// Writing an image buffer as a radiometric JPEG: the picture from YCbCr pixels, a compressed stream or the
// coefficients of a JPEG read before, the EXIF segment with its thumbnail, and the buffer as a container
// split over "VEXO" segments. Everything that can be refused is refused before the first byte goes out.

#include <imagefile/jpeg_fileformat.h>

#include <algorithm>
#include <climits>
#include <csetjmp>
#include <cstring>
#include <new>
#include <ostream>

#include <jerror.h>

#include <imagefile/exif_writer.h>
#include <imagefile/qvz/qvz_fileformat.h>
#include <morva/log.h>
#include <vexo/failure_log.h>

namespace VEXO {

namespace {

constexpr std::uint32_t kStreamReserve = 524288;  // room beyond a compressed stream's length
constexpr int kLargestQuality = 100;

// The first visible part of the type: its bytes and size, or null.
const unsigned char* PartBytes(const CImageBuffer& buffer, CImageBuffer::PART_TYPE_T type, unsigned& size) {
    CResourceValue* value = nullptr;
    size = 0;
    if (buffer.GetPartValue(type, value) != RES_OK || value == nullptr) {
        return nullptr;
    }
    char* bytes = nullptr;
    unsigned revision = 0;
    if (value->GetTransparent(&bytes, size, revision, CResourceValue::COPY_REFERENCE) != RES_OK) {
        size = 0;
        return nullptr;
    }
    return reinterpret_cast<const unsigned char*>(bytes);
}

jpeg_decompress_struct* KeptDecoder(const CImageBuffer& buffer, CImageBuffer::PART_TYPE_T type) {
    unsigned size = 0;
    const unsigned char* bytes = PartBytes(buffer, type, size);
    if (bytes == nullptr || size < sizeof(jpeg_decompress_struct)) {
        return nullptr;
    }
    return reinterpret_cast<jpeg_decompress_struct*>(const_cast<unsigned char*>(bytes));
}

// Bytes into the destination; like the library's own writers it never leaves the destination full.
void EmitBytes(j_compress_ptr cinfo, const unsigned char* bytes, std::size_t count) {
    jpeg_destination_mgr* dest = cinfo->dest;
    while (count > 0) {
        if (dest->free_in_buffer == 0 && !(*dest->empty_output_buffer)(cinfo)) {
            ERREXIT(cinfo, JERR_CANT_SUSPEND);
        }
        const std::size_t taken = std::min(count, dest->free_in_buffer);
        std::memcpy(dest->next_output_byte, bytes, taken);
        dest->next_output_byte += taken;
        dest->free_in_buffer -= taken;
        bytes += taken;
        count -= taken;
    }
    if (dest->free_in_buffer == 0 && !(*dest->empty_output_buffer)(cinfo)) {
        ERREXIT(cinfo, JERR_CANT_SUSPEND);
    }
}

// A kept decoder goes back to its own error manager after it lent its coefficients.
void ReturnDecoder(jpeg_decompress_struct* cinfo) {
    if (cinfo != nullptr) {
        cinfo->err = &reinterpret_cast<CJPEGfileFormat::DECODER_T*>(cinfo)->err;
        cinfo->client_data = nullptr;
    }
}

}  // namespace

RESULT CJPEGfileFormat::WriteFile(const CImageBuffer& buffer, std::ostream& out) {
    return WriteFileCommon(buffer, &out, nullptr);
}

RESULT CJPEGfileFormat::WriteFile(const CImageBuffer& buffer, char** block, unsigned& size) {
    if (block == nullptr) {
        return ERR_BAD_DATA;
    }
    *block = nullptr;
    return WriteFile(buffer, block, size, 0);
}

RESULT CJPEGfileFormat::WriteFile(const CImageBuffer& buffer, char** block, unsigned& size,
                                  unsigned reserve) {
    if (block == nullptr || reserve > INT_MAX / 2 || (*block != nullptr && size > INT_MAX)) {
        return ERR_BAD_PARAMETER;
    }
    MEMORY_OUT_T memory;
    memory.block = reinterpret_cast<unsigned char**>(block);
    memory.size = &size;
    memory.reserve = reserve;
    return WriteFileCommon(buffer, nullptr, &memory);
}

RESULT CJPEGfileFormat::WriteFileCommon(const CImageBuffer& buffer, std::ostream* out, MEMORY_OUT_T* memory) {
    RESULT result = RES_OK;
    try {
        ReleaseWriteState();
        mVersion = CImageBuffer::GetVersionString().AsChar();
        unsigned size = 0;
        if (const unsigned char* record = PartBytes(buffer, CImageBuffer::PART_EXIF, size)) {
            std::memcpy(&mExifData, record, std::min<std::size_t>(size, kExifDataSize));
        } else {
            std::memset(mExifData.model, 0, sizeof mExifData.model);
            std::memcpy(mExifData.model, "VEXO", 4);
        }
        PICTURE_T picture;
        result = GatherPicture(buffer, picture);
        if (result == RES_OK && picture.embedContainer) {
            result = MakeContainerChunk(buffer);
        }
        if (result == RES_OK) {
            result = CreateJPEG(out, memory, picture);
        }
    } catch (...) {
        result = ToErrorCode(std::current_exception());
    }
    ReleaseWriteState();
    return result;
}

RESULT CJPEGfileFormat::GatherPicture(const CImageBuffer& buffer, PICTURE_T& picture) const {
    unsigned pixelBytes = 0;
    const unsigned char* pixels = PartBytes(buffer, CImageBuffer::PART_VISUAL_PIXELS, pixelBytes);
    if (pixelBytes <= kGeometricInfoSize) {
        pixels = nullptr;
    }
    unsigned streamBytes = 0;
    const unsigned char* stream = PartBytes(buffer, CImageBuffer::PART_JPEG_STREAM, streamBytes);
    if (streamBytes <= kGeometricInfoSize || buffer.GetFileMode() == FILEFORMAT_JPEG_VISUAL_PREVIEW) {
        stream = nullptr;
    }
    picture.decoder = KeptDecoder(buffer, CImageBuffer::PART_JPEG_DECODER);
    picture.thumbnailDecoder = KeptDecoder(buffer, CImageBuffer::PART_THUMBNAIL_DECODER);
    if (pixels == nullptr && stream == nullptr && picture.decoder == nullptr) {
        return VEXO_FAIL(ERR_BAD_DATA, "no picture to write");
    }
    if (pixels != nullptr) {
        GEOMETRIC_INFO_T info{};
        if (ReadGeometricInfo(pixels, pixelBytes, info) != RES_OK || info.pixelSize != 3 ||
            CheckPixelBlock(info, pixelBytes) != RES_OK) {
            return VEXO_FAIL(ERR_BAD_DATA, "visual pixels are not a YCbCr block");
        }
        picture.pixels = pixels + kGeometricInfoSize;
        picture.width = info.imageWidth;
        picture.height = info.imageHeight;
    }
    if (stream != nullptr) {
        GEOMETRIC_INFO_T info{};
        ReadGeometricInfo(stream, streamBytes, info);
        if (info.pixelSize != 1 && info.pixelSize != 3) {
            return VEXO_FAIL(ERR_BAD_DATA, "compressed picture of pixel size %u", info.pixelSize);
        }
        picture.stream = stream + kGeometricInfoSize;
        picture.streamWidth = info.imageWidth;
        picture.streamHeight = info.imageHeight;
        picture.streamLength = streamBytes - static_cast<std::uint32_t>(kGeometricInfoSize);
    }
    if (picture.decoder == nullptr) {
        const bool fromStream = stream != nullptr;
        const std::uint32_t width = fromStream ? picture.streamWidth : picture.width;
        const std::uint32_t height = fromStream ? picture.streamHeight : picture.height;
        if (width == 0 || height == 0) {
            return VEXO_FAIL(ERR_BAD_DATA, "a picture of %u x %u pixels", width, height);
        }
    }
    unsigned qualityBytes = 0;
    if (const unsigned char* quality = PartBytes(buffer, CImageBuffer::PART_JPEG_QUALITY, qualityBytes);
        quality != nullptr && qualityBytes >= sizeof(std::int32_t)) {
        std::int32_t value = 0;
        std::memcpy(&value, quality, sizeof value);
        picture.quality = value > kLargestQuality ? kDefaultQuality : value;
    }
    CImageBuffer::PIXEL_PROPERTIES_T thumbnail;
    buffer.GetDesiredPixelProperties(CImageBuffer::PART_THUMBNAIL_PIXELS, thumbnail);
    if (!thumbnail.rect.IsEmpty()) {
        picture.thumbnailHeight = static_cast<std::uint32_t>(thumbnail.rect.Height());
    }
    picture.embedContainer = buffer.GetFileMode() != FILEFORMAT_JPEG_NO_IR;
    return RES_OK;
}

RESULT CJPEGfileFormat::MakeContainerChunk(const CImageBuffer& buffer) {
    CQVZfileFormat container;
    char* block = nullptr;
    unsigned size = 0;
    const RESULT result = container.WriteFile(buffer, &block, size);
    if (result != RES_OK) {
        return result;
    }
    auto* chunk = new (std::nothrow) CHUNK_T;
    if (chunk == nullptr) {
        delete[] block;
        return ERR_OUT_OF_MEMORY;
    }
    chunk->data = reinterpret_cast<unsigned char*>(block);
    chunk->length = size;
    mQvzChunks = chunk;
    mQvzTail = chunk;
    mQvzLength = size;
    unsigned segments = 0;
    return ContainerSegmentCount(size, segments);
}

RESULT CJPEGfileFormat::CreateJPEG(std::ostream* out, MEMORY_OUT_T* memory, const PICTURE_T& picture) {
    RESULT result = CreateThumbnail(picture.pixels, picture.thumbnailHeight, picture.height, picture.width,
                                    picture.thumbnailDecoder);
    if (result != RES_OK) {
        return result;
    }
    mTranscodingSource = nullptr;
    mEncoder = NewEncoder();
    if (mEncoder == nullptr) {
        return ERR_OUT_OF_MEMORY;
    }
    Attach(mEncodeContext, this, reinterpret_cast<j_common_ptr>(&mEncoder->cinfo));
    if (setjmp(mEncodeContext.jump.jump) != 0) {
        ReturnDecoder(picture.decoder);
        if (memory != nullptr && memory->allocatedHere && *memory->block != nullptr) {
            delete[](*memory->block - memory->reserve);
            *memory->block = nullptr;
        }
        FreeEncoder(mEncoder);
        return ERR_CANT_WRITE_FILE;
    }
    result = EncodePicture(out, memory, picture);
    ReturnDecoder(picture.decoder);
    FreeEncoder(mEncoder);
    return result;
}

// Runs under the jump point of CreateJPEG.
RESULT CJPEGfileFormat::EncodePicture(std::ostream* out, MEMORY_OUT_T* memory, const PICTURE_T& picture) {
    j_compress_ptr cinfo = &mEncoder->cinfo;
    jpeg_create_compress(cinfo);
    mEncoder->created = true;
    SetUpEncoder(cinfo, picture);
    if (const RESULT result = PrepareExifSegment(cinfo); result != RES_OK) {
        return result;
    }
    int written = 0;
    if (out != nullptr) {
        vexo_jpeg_stdio_dest(cinfo, out);
    } else {
        std::uint64_t initial = *memory->block != nullptr ? *memory->size : 0;
        if (*memory->block == nullptr) {
            initial = picture.stream != nullptr
                          ? std::uint64_t{picture.streamLength} + kStreamReserve
                          : std::uint64_t{cinfo->image_width} * cinfo->image_height * 3 / 10;
            initial = std::clamp<std::uint64_t>(initial, kJpegMemoryDestMinimumSize, INT_MAX / 4);
            auto* allocation = new (std::nothrow) unsigned char[memory->reserve + initial];
            if (allocation == nullptr) {
                return ERR_OUT_OF_MEMORY;
            }
            std::memset(allocation, 0, memory->reserve);
            *memory->block = allocation + memory->reserve;
            memory->allocatedHere = true;
        }
        vexo_jpeg_memory_dest(cinfo, memory->block, static_cast<int>(initial), &written,
                              static_cast<int>(memory->reserve));
    }
    if (mTranscodingSource != nullptr) {
        jpeg_write_coefficients(cinfo, mTranscodingSource);
    } else {
        jpeg_start_compress(cinfo, picture.stream == nullptr ? TRUE : FALSE);
    }
    EmitBytes(cinfo, mExifSegment.data(), mExifSegment.size());
    if (picture.embedContainer) {
        EmitAppTag(cinfo);
    }
    if (picture.stream != nullptr && mTranscodingSource == nullptr) {
        EmitBytes(cinfo, picture.stream, picture.streamLength);
        // The picture is complete: the library only adds its end.
        cinfo->next_scanline = cinfo->image_height;
    } else if (mTranscodingSource == nullptr) {
        const std::size_t rowBytes = std::size_t{picture.width} * 3;
        for (std::uint32_t y = 0; y < picture.height; ++y) {
            JSAMPROW row = const_cast<unsigned char*>(picture.pixels + y * rowBytes);
            jpeg_write_scanlines(cinfo, &row, 1);
        }
    }
    jpeg_finish_compress(cinfo);
    if (memory != nullptr) {
        *memory->size = static_cast<unsigned>(written);
    }
    return static_cast<RESULT>(cinfo->err->num_warnings);
}

void CJPEGfileFormat::SetUpEncoder(j_compress_ptr cinfo, const PICTURE_T& picture) {
    if (picture.decoder != nullptr) {
        jpeg_decompress_struct* source = picture.decoder;
        source->err = cinfo->err;
        source->client_data = cinfo->client_data;
        mTranscodingSource = jpeg_read_coefficients(source);
        jpeg_copy_critical_parameters(source, cinfo);
        mExifData.imageWidth = source->image_width;
        mExifData.imageHeight = source->image_height;
        return;
    }
    mExifData.imageWidth = picture.width;
    mExifData.imageHeight = picture.height;
    const bool fromStream = picture.stream != nullptr;
    cinfo->image_width = fromStream ? picture.streamWidth : picture.width;
    cinfo->image_height = fromStream ? picture.streamHeight : picture.height;
    cinfo->input_components = 3;
    cinfo->in_color_space = JCS_YCbCr;
    jpeg_set_defaults(cinfo);
    jpeg_set_quality(cinfo, picture.quality, TRUE);
}

RESULT CJPEGfileFormat::PrepareExifSegment(j_compress_ptr cinfo) {
    EXIF_WRITE_INPUT_T input;
    input.software = mVersion.c_str();
    input.imageWidth = cinfo->image_width;
    input.imageHeight = cinfo->image_height;
    if (mThumbnail != nullptr && mThumbnail->data != nullptr && mThumbnail->length > 0) {
        input.thumbnail = mThumbnail->data + mThumbnail->offset;
        input.thumbnailLength = mThumbnail->length;
    }
    bool dropped = false;
    const RESULT result = BuildExifSegment(mExifData, input, mExifSegment, &dropped);
    if (dropped) {
        morva::log::warn("JPEG thumbnail of {} bytes left out: the EXIF block would not fit its segment",
                         input.thumbnailLength);
    }
    DeleteChunkData(&mThumbnail);
    return result;
}

void CJPEGfileFormat::EmitAppTag(j_compress_ptr cinfo) {
    const CHUNK_T* chunk = mQvzChunks;
    unsigned count = 0;
    if (chunk == nullptr || ContainerSegmentCount(chunk->length, count) != RES_OK) {
        return;
    }
    const unsigned char* data = chunk->data + chunk->offset;
    std::uint32_t remaining = chunk->length;
    for (unsigned i = 0; i < count; ++i) {
        const std::uint32_t taken = std::min(remaining, kSegmentPayload);
        const std::uint32_t length = taken + 10;
        const unsigned char header[] = {0xFF,
                                        0xE1,
                                        static_cast<unsigned char>(length >> 8),
                                        static_cast<unsigned char>(length),
                                        'V',
                                        'E',
                                        'X',
                                        'O',
                                        0,
                                        kSegmentVersion,
                                        static_cast<unsigned char>(i),
                                        static_cast<unsigned char>(count - 1)};
        EmitBytes(cinfo, header, sizeof header);
        EmitBytes(cinfo, data, taken);
        data += taken;
        remaining -= taken;
    }
    DeleteChunkData(&mQvzChunks);
    mQvzTail = nullptr;
    mQvzLength = 0;
}

}  // namespace VEXO

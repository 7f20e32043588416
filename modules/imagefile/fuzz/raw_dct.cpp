// Copies out the DCT coefficients of arbitrary bytes read as a JPEG: once from the decoder an image buffer
// keeps after reading the picture, once from a decoder the caller made and read the header with. A copy
// that succeeds must hold the decoder structure and every component's blocks.

#include <imagefile/image_buffer.h>
#include <imagefile/jpeg_fileformat.h>
#include <imagefile/jpeg_managers.h>
#include <imagefile/jpeg_view/decoder_limits.h>

#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

using VEXO::CFileFormat;
using VEXO::CImageBuffer;
using VEXO::CJPEGfileFormat;

constexpr std::size_t kMaxInput = 1 << 18;

void CheckCopy(const jpeg_decompress_struct& cinfo, const unsigned char* raw, unsigned size) {
    std::uint64_t expected = sizeof(jpeg_decompress_struct);
    for (int c = 0; c < cinfo.num_components; ++c) {
        expected += std::uint64_t{cinfo.comp_info[c].height_in_blocks} * cinfo.comp_info[c].width_in_blocks *
                    sizeof(JBLOCK);
    }
    if (raw == nullptr || size != expected) {
        std::abort();
    }
}

void FromKeptDecoder(const char* bytes, unsigned size) {
    CImageBuffer buffer(CJPEGfileFormat::READ_PICTURE);
    buffer.AllowFormat(CFileFormat::FILEFORMAT_JPEG, true);
    buffer.SetFileMode(CFileFormat::FILEFORMAT_JPEG);
    CImageBuffer::PIXEL_PROPERTIES_T wanted;
    wanted.rect = VEXO::CVexoRect(8, 8);
    wanted.flags[2] = 1;  // keep the decoder
    buffer.SetDesiredPixelProperties(CImageBuffer::PART_VISUAL_PIXELS, wanted);
    CJPEGfileFormat reader;
    if (reader.ReadFile(buffer, bytes, size, 0) != VEXO::RES_OK) {
        return;
    }
    VEXO::CResourceValue* value = nullptr;
    if (buffer.GetPartValue(CImageBuffer::PART_JPEG_DECODER, value) != VEXO::RES_OK) {
        return;
    }
    char* kept = nullptr;
    unsigned keptSize = 0;
    unsigned revision = 0;
    if (value->GetTransparent(&kept, keptSize, revision, VEXO::CResourceValue::COPY_REFERENCE) !=
            VEXO::RES_OK ||
        keptSize != sizeof(jpeg_decompress_struct)) {
        return;
    }
    auto* cinfo = reinterpret_cast<jpeg_decompress_struct*>(kept);
    CJPEGfileFormat format;
    unsigned char* raw = nullptr;
    unsigned rawSize = 0;
    if (format.GetRawDCT(&raw, rawSize, cinfo) == VEXO::RES_OK) {
        CheckCopy(*cinfo, raw, rawSize);
    }
    delete[] raw;
}

void FromOwnDecoder(const std::uint8_t* data, std::size_t size) {
    jpeg_decompress_struct cinfo{};
    jpeg_error_mgr err{};
    VEXO::JPEG_JUMP_CONTEXT_T context{};
    cinfo.err = VEXO::vexo_jpeg_std_error(&err);
    jpeg_create_decompress(&cinfo);
    cinfo.mem->max_memory_to_use = VEXO::kDecoderMemoryLimit;
    cinfo.client_data = &context;
    if (setjmp(context.jump) != 0) {
        return;  // the error exit destroyed the decoder
    }
    jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
    if (jpeg_read_header(&cinfo, TRUE) != JPEG_HEADER_OK) {
        jpeg_destroy_decompress(&cinfo);
        return;
    }
    CJPEGfileFormat format;
    unsigned char* raw = nullptr;
    unsigned rawSize = 0;
    if (format.GetRawDCT(&raw, rawSize, &cinfo) == VEXO::RES_OK) {
        CheckCopy(cinfo, raw, rawSize);
        if (cinfo.client_data != &context) {
            std::abort();  // the caller's client data comes back
        }
    }
    delete[] raw;
    jpeg_destroy_decompress(&cinfo);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > kMaxInput) {
        return 0;
    }
    FromKeptDecoder(reinterpret_cast<const char*>(data), static_cast<unsigned>(size));
    FromOwnDecoder(data, size);
    return 0;
}

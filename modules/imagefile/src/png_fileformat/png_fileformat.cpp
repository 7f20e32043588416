// Plain RGB PNG pictures in and out of the visual pixel part of an image buffer.

#include <imagefile/png_fileformat.h>

#include <imagefile/color_space.h>
#include <imagefile/geometric_info.h>
#include <imagefile/image_buffer.h>
#include <imagefile/pixel_transform.h>
#include <vexo/failure_log.h>
#include <vexo/platform/syslog.h>

#include <cstring>
#include <istream>
#include <memory>
#include <new>
#include <optional>
#include <ostream>
#include <vector>

#include "../codecs/png_support.h"

namespace VEXO {

CFileFormat* NewPNGfileFormat() {
    return new CPNGfileFormat();
}

namespace {

constexpr unsigned kPixelSize = 3;

#pragma pack(push, 1)
struct RescaleRecord {
    double scale;
    std::int32_t offsetX;
    std::int32_t offsetY;
};
#pragma pack(pop)
static_assert(sizeof(RescaleRecord) == 16);

// libpng reads and writes through these; a stream failure (or exception) becomes a libpng error.
void ReadFromStream(png_structp png, png_bytep bytes, png_size_t count) {
    auto* in = static_cast<std::istream*>(png_get_io_ptr(png));
    bool complete = false;
    try {
        complete = in->read(reinterpret_cast<char*>(bytes), static_cast<std::streamsize>(count)).gcount() ==
                   static_cast<std::streamsize>(count);
    } catch (...) {
        complete = false;
    }
    if (!complete) {
        png_error(png, "stream ends early");
    }
}

void WriteToStream(png_structp png, png_bytep bytes, png_size_t count) {
    auto* out = static_cast<std::ostream*>(png_get_io_ptr(png));
    bool written = false;
    try {
        written = static_cast<bool>(
            out->write(reinterpret_cast<const char*>(bytes), static_cast<std::streamsize>(count)));
    } catch (...) {
        written = false;
    }
    if (!written) {
        png_error(png, "stream refuses the bytes");
    }
}

void FlushNothing(png_structp /*png*/) {}

// The bytes libpng handed over may still wait in the stream's buffer: failing to pass them on fails the
// write.
bool Flushed(std::ostream& out) noexcept {
    try {
        return !out.flush().fail();
    } catch (...) {
        return false;
    }
}

// Bytes left in a seekable stream; nothing when it cannot tell.
std::optional<std::uint64_t> BytesLeft(std::istream& in) {
    try {
        const std::istream::pos_type here = in.tellg();
        if (here == std::istream::pos_type(-1) || !in.seekg(0, std::ios::end)) {
            in.clear();
            return std::nullopt;
        }
        const std::istream::pos_type end = in.tellg();
        in.seekg(here);
        if (end == std::istream::pos_type(-1) || !in || end < here) {
            in.clear();
            return std::nullopt;
        }
        return static_cast<std::uint64_t>(end - here);
    } catch (...) {
        return std::nullopt;
    }
}

struct Picture {
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int bitDepth = 0;
    int colorType = 0;
};

// Reads the header; 3-channel pictures only, 16-bit samples scaled to 8.
RESULT ReadPicture(png_structp png, png_infop info, std::istream& in, Picture& picture) {
    png_byte channels = 0;
    if (!png::Guarded(png, [&] {
            png_set_read_fn(png, &in, ReadFromStream);
            png_read_info(png, info);
            picture.width = png_get_image_width(png, info);
            picture.height = png_get_image_height(png, info);
            picture.bitDepth = png_get_bit_depth(png, info);
            picture.colorType = png_get_color_type(png, info);
            channels = png_get_channels(png, info);
        })) {
        return VEXO_FAIL(CPNGfileFormat::kLibraryError, "PNG header unreadable");
    }
    if (channels != 3 || picture.colorType != PNG_COLOR_TYPE_RGB) {
        return VEXO_FAIL(CPNGfileFormat::kNotRgb, "PNG of %u channels, colour type %d", channels,
                         picture.colorType);
    }
    if (!png::Guarded(png, [&] {
            if (picture.bitDepth == 16) {
                png_set_scale_16(png);
            }
            png_set_interlace_handling(png);
            png_read_update_info(png, info);
        })) {
        return VEXO_FAIL(CPNGfileFormat::kLibraryError, "PNG transformation refused");
    }
    return RES_OK;
}

// A new block for the picture: the record and room for the pixels.
RESULT NewBlock(const Picture& picture, std::unique_ptr<unsigned char[]>& block, std::uint64_t& size) {
    const GEOMETRIC_INFO_T info = MakeGeometricInfo(static_cast<std::uint16_t>(picture.width),
                                                    static_cast<std::uint16_t>(picture.height), kPixelSize);
    size = PixelBlockBytes(info);
    block.reset(new (std::nothrow) unsigned char[size]);
    if (!block) {
        return VEXO_FAIL(CPNGfileFormat::kNoMemory, "no memory for %u x %u pixels", picture.width,
                         picture.height);
    }
    std::memcpy(block.get(), &info, sizeof info);
    return RES_OK;
}

RESULT ReadRows(png_structp png, const Picture& picture, unsigned char* pixels) {
    const std::uint64_t rowBytes = std::uint64_t{picture.width} * kPixelSize;
    std::vector<png_bytep> rows(picture.height);
    for (png_uint_32 r = 0; r < picture.height; ++r) {
        rows[r] = pixels + r * rowBytes;
    }
    if (!png::Guarded(png, [&] { png_read_image(png, rows.data()); })) {
        return VEXO_FAIL(CPNGfileFormat::kLibraryError, "PNG pixels unreadable");
    }
    return RES_OK;
}

// The visual pixel part, rescaled to the desired size when one is asked for and the rescale succeeds.
RESULT AddVisualParts(CImageBuffer& buffer, std::unique_ptr<unsigned char[]> block, std::uint64_t size) {
    CImageBuffer::PIXEL_PROPERTIES_T wanted;
    buffer.GetDesiredPixelProperties(CImageBuffer::PART_VISUAL_PIXELS, wanted);
    GEOMETRIC_INFO_T info{};
    std::memcpy(&info, block.get(), sizeof info);
    const bool rescale = !wanted.rect.IsEmpty() &&
                         (wanted.rect.Width() != info.imageWidth || wanted.rect.Height() != info.imageHeight);
    if (rescale) {
        const CResourceValue source(reinterpret_cast<const char*>(block.get()), static_cast<unsigned>(size),
                                    CResourceValue::COPY_REFERENCE, CResourceValue::HINT_NONE);
        CResourceValue rescaled(CResourceValue::RES_VAL_TRANSPARENT);
        RescaleRecord record{};
        if (RescaleImage(source, static_cast<std::uint32_t>(wanted.rect.Width()),
                         static_cast<std::uint32_t>(wanted.rect.Height()), rescaled, &record.scale,
                         &record.offsetX, &record.offsetY, COLOR_SPACE_YCBCR601) == RES_OK) {
            RESULT result =
                buffer.AddPart(CImageBuffer::PART_RESCALE, reinterpret_cast<const char*>(&record),
                               sizeof record, CPNGfileFormat::kRescalePartVersion, CResourceValue::COPY_OWN);
            if (result != RES_OK) {
                return result;
            }
            rescaled.SetRevision(CPNGfileFormat::kVisualPartVersion);
            result = buffer.AddPart(CImageBuffer::PART_VISUAL_PIXELS, rescaled);
            if (result != RES_OK) {
                buffer.RemovePart(buffer.GetNumParts() - 1);  // the rescale record added above
            }
            return result;
        }
        SysLogExt::PrintF(3, "PNG picture of %u x %u kept: rescaling to %d x %d failed", info.imageWidth,
                          info.imageHeight, wanted.rect.Width(), wanted.rect.Height());
    }
    return buffer.AddPart(CImageBuffer::PART_VISUAL_PIXELS, reinterpret_cast<const char*>(block.release()),
                          static_cast<unsigned>(size), CPNGfileFormat::kVisualPartVersion,
                          CResourceValue::COPY_TAKE_OVER);
}

// A copy of the visual block in host order, its record checked: 3-byte pixels, at least the bytes announced.
RESULT CopyVisualBlock(const CImageBuffer& buffer, std::vector<unsigned char>& copy, GEOMETRIC_INFO_T& info) {
    CResourceValue* value = nullptr;
    RESULT result = buffer.GetPartValue(CImageBuffer::PART_VISUAL_PIXELS, value);
    if (result != RES_OK) {
        return result;
    }
    unsigned size = value->GetSize();
    copy.resize(size);
    char* bytes = reinterpret_cast<char*>(copy.data());
    unsigned revision = 0;
    result = value->GetTransparent(&bytes, size, revision, CResourceValue::COPY_INTO_EXISTING);
    if (result != RES_OK) {
        return result;
    }
    copy.resize(size);
    if (ReadGeometricInfo(copy.data(), copy.size(), info) != RES_OK) {
        return VEXO_FAIL(ERR_BAD_DATA, "visual block of %u bytes", size);
    }
    if (info.pixelSize != kPixelSize) {
        return VEXO_FAIL(CPNGfileFormat::kNotRgb, "visual block of %u-byte pixels", info.pixelSize);
    }
    if (info.imageWidth == 0 || info.imageHeight == 0 ||
        CheckPixelBlockAtLeast(info, copy.size()) != RES_OK) {
        return VEXO_FAIL(ERR_BAD_DATA, "visual block of %u x %u pixels in %u bytes", info.imageWidth,
                         info.imageHeight, size);
    }
    return RES_OK;
}

}  // namespace

RESULT CPNGfileFormat::ReadFile(CImageBuffer& buffer, std::istream& in, unsigned /*imageIndex*/) {
    png::ReadStructs structs;
    if (structs.png == nullptr || structs.info == nullptr) {
        return VEXO_FAIL(kNoMemory, "libpng structures not made");
    }
    const std::optional<std::uint64_t> available = BytesLeft(in);
    Picture picture;
    RESULT result = ReadPicture(structs.png, structs.info, in, picture);
    if (result != RES_OK) {
        return result;
    }
    const std::uint64_t rowBytes =
        std::uint64_t{picture.width} * kPixelSize * (picture.bitDepth == 16 ? 2 : 1);
    if (picture.width > png::kMaxDimension || picture.height > png::kMaxDimension ||
        (available && !png::RowsFitStream(picture.height, rowBytes, *available))) {
        return VEXO_FAIL(kLibraryError, "PNG header claims %u x %u pixels", picture.width, picture.height);
    }
    std::unique_ptr<unsigned char[]> block;
    std::uint64_t size = 0;
    result = NewBlock(picture, block, size);
    if (result != RES_OK) {
        return result;
    }
    unsigned char* pixels = block.get() + kGeometricInfoSize;
    result = ReadRows(structs.png, picture, pixels);
    if (result != RES_OK) {
        return result;
    }
    auto* colours = reinterpret_cast<RGB_T*>(pixels);
    ConvertRGBtoYCBCRRow(colours, reinterpret_cast<YCBCR_T*>(colours),
                         std::size_t{picture.width} * picture.height, COLOR_SPACE_YCBCR601);
    buffer.SetFileMode(CFileFormat::FILEFORMAT_PNG);
    return AddVisualParts(buffer, std::move(block), size);
}

RESULT CPNGfileFormat::WriteFile(const CImageBuffer& buffer, std::ostream& out) {
    std::vector<unsigned char> copy;
    GEOMETRIC_INFO_T info{};
    RESULT result = CopyVisualBlock(buffer, copy, info);
    if (result != RES_OK) {
        return result;
    }
    unsigned char* pixels = copy.data() + kGeometricInfoSize;
    auto* colours = reinterpret_cast<YCBCR_T*>(pixels);
    ConvertYCBCRtoRGBRow(colours, reinterpret_cast<RGB_T*>(colours),
                         std::size_t{info.imageWidth} * info.imageHeight, COLOR_SPACE_YCBCR601);
    std::vector<png_bytep> rows(info.imageHeight);
    for (std::size_t r = 0; r < rows.size(); ++r) {
        rows[r] = pixels + r * info.imageWidth * kPixelSize;
    }
    png::WriteStructs structs;
    if (structs.png == nullptr || structs.info == nullptr) {
        return VEXO_FAIL(kNoMemory, "libpng structures not made");
    }
    png_structp png = structs.png;
    png_infop pngInfo = structs.info;
    const bool written = png::Guarded(png, [&] {
        png_set_write_fn(png, &out, WriteToStream, FlushNothing);
        png_set_IHDR(png, pngInfo, info.imageWidth, info.imageHeight, 8, PNG_COLOR_TYPE_RGB,
                     PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_set_compression_level(png, png::kFastCompression);
        png_set_rows(png, pngInfo, rows.data());
        png_write_png(png, pngInfo, PNG_TRANSFORM_IDENTITY, nullptr);
    });
    if (!written || !Flushed(out)) {
        return VEXO_FAIL(kLibraryError, "PNG of %u x %u pixels not written", info.imageWidth,
                         info.imageHeight);
    }
    return RES_OK;
}

}  // namespace VEXO

// JPEG-LS files: they start like JPEGs, but libjpeg-turbo cannot decode them. The whole stream goes through
// the JPEG-LS pixel codec; grey 16-bit pictures become infrared pixels, 8-bit ones the visual picture.

#include <imagefile/jpeg_fileformat.h>

#include <morva/endian.h>

#include <cstring>
#include <istream>
#include <limits>
#include <memory>
#include <new>

#include <imagefile/color_space.h>
#include <imagefile/image_buffer.h>
#include <imagefile/pixel_codec.h>
#include <imagefile/pixel_transform.h>
#include <imagefile/qvz_format.h>
#include <vexo/failure_log.h>

namespace VEXO {

namespace {

constexpr unsigned char kMarker = 0xFF;
constexpr unsigned char kStartOfImage = 0xD8;
constexpr unsigned char kEndOfImage = 0xD9;
constexpr unsigned char kStartOfScan = 0xDA;
constexpr unsigned char kJpegLsFrame = 0xF7;
constexpr std::uint16_t kJpegLsSubTag = 4;

bool StandaloneMarker(unsigned char marker) {
    return marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7);
}

// The stream from the current position to the end, behind room for a block record.
std::unique_ptr<unsigned char[]> ReadWhole(std::istream& in, std::uint64_t& length, RESULT& error) {
    in.clear();
    const std::streamoff start = in.tellg();
    in.seekg(0, std::ios::end);
    const std::streamoff end = in.tellg();
    if (start < 0 || end < start || in.fail()) {
        error = VEXO_FAIL(ERR_BAD_DATA, "the JPEG-LS stream cannot be sought");
        return nullptr;
    }
    length = static_cast<std::uint64_t>(end - start);
    if (length == 0 || length > std::numeric_limits<unsigned>::max() - kGeometricInfoSize) {
        error = VEXO_FAIL(ERR_BAD_DATA, "a JPEG-LS stream of %llu bytes",
                          static_cast<unsigned long long>(length));
        return nullptr;
    }
    std::unique_ptr<unsigned char[]> block(new (std::nothrow) unsigned char[length + kGeometricInfoSize]);
    if (!block) {
        error = ERR_OUT_OF_MEMORY;
        return nullptr;
    }
    in.seekg(start);
    in.read(reinterpret_cast<char*>(block.get() + kGeometricInfoSize), static_cast<std::streamsize>(length));
    if (static_cast<std::uint64_t>(in.gcount()) != length) {
        error = VEXO_FAIL(ERR_BAD_DATA, "the JPEG-LS stream could not be read");
        return nullptr;
    }
    error = RES_OK;
    return block;
}

// A block of 8-bit samples as YCbCr pixels: Y the sample, Cb and Cr 128.
unsigned char* WidenGrey(const unsigned char* block, std::uint64_t pixels, GEOMETRIC_INFO_T info) {
    auto* wide = new (std::nothrow) unsigned char[pixels * 3 + kGeometricInfoSize];
    if (wide == nullptr) {
        return nullptr;
    }
    info.pixelSize = 3;
    std::memcpy(wide, &info, sizeof info);
    const unsigned char* samples = block + kGeometricInfoSize;
    unsigned char* out = wide + kGeometricInfoSize;
    for (std::uint64_t i = 0; i < pixels; ++i, out += 3) {
        out[0] = samples[i];
        out[1] = 128;
        out[2] = 128;
    }
    return wide;
}

}  // namespace

RESULT WalkJpegSegments(const unsigned char* stream, std::size_t length,
                        morva::function_ref<bool(unsigned char, std::size_t, std::size_t)> visit) {
    if (stream == nullptr || length < 2 || stream[0] != kMarker || stream[1] != kStartOfImage) {
        return ERR_BAD_DATA;
    }
    std::size_t position = 2;
    while (position + 1 < length) {
        if (stream[position] != kMarker) {
            return ERR_BAD_DATA;
        }
        const unsigned char marker = stream[position + 1];
        position += 2;
        if (marker == kMarker) {
            --position;  // fill byte
            continue;
        }
        if (StandaloneMarker(marker)) {
            continue;
        }
        if (marker == kEndOfImage || position + 2 > length) {
            return ERR_BAD_DATA;
        }
        const std::size_t segment = morva::filesystem::loadBigEndian<std::uint16_t>(stream + position);
        if (segment < 2 || position + segment > length) {
            return ERR_BAD_DATA;
        }
        if (visit(marker, position + 2, segment - 2)) {
            return RES_OK;
        }
        if (marker == kStartOfScan) {
            return ERR_BAD_DATA;
        }
        position += segment;
    }
    return ERR_BAD_DATA;
}

RESULT ReadJpegLsFrame(const unsigned char* stream, std::size_t length, JPEGLS_FRAME_T& frame) {
    RESULT result = ERR_BAD_DATA;
    const RESULT walked =
        WalkJpegSegments(stream, length, [&](unsigned char marker, std::size_t offset, std::size_t size) {
            if (marker != kJpegLsFrame) {
                return false;
            }
            if (size >= 6) {
                const unsigned char* p = stream + offset;
                frame.bits = p[0];
                frame.height = morva::filesystem::loadBigEndian<std::uint16_t>(p + 1);
                frame.width = morva::filesystem::loadBigEndian<std::uint16_t>(p + 3);
                frame.components = p[5];
                result = RES_OK;
            }
            return true;
        });
    return walked == RES_OK ? result : walked;
}

RESULT CJPEGfileFormat::ViewJPEGLS(CImageBuffer& buffer, std::istream& in) {
    std::uint64_t length = 0;
    RESULT result = RES_OK;
    std::unique_ptr<unsigned char[]> compressed = ReadWhole(in, length, result);
    if (!compressed) {
        return result;
    }
    JPEGLS_FRAME_T frame;
    if (ReadJpegLsFrame(compressed.get() + kGeometricInfoSize, length, frame) != RES_OK) {
        return VEXO_FAIL(ERR_BAD_DATA, "no JPEG-LS frame header");
    }
    // One or three components of 2 to 16 bits; wider samples than 8 bits take two bytes.
    if ((frame.components != 1 && frame.components != 3) || frame.bits < 2 || frame.bits > 16 ||
        (frame.components == 3 && frame.bits > 8) || frame.width == 0 || frame.height == 0 ||
        frame.width > 0xFFFF || frame.height > 0xFFFF) {
        return VEXO_FAIL(ERR_BAD_DATA, "JPEG-LS picture of %u x %u, %u components of %u bits", frame.width,
                         frame.height, frame.components, frame.bits);
    }
    const unsigned pixelSize = frame.components * ((frame.bits + 7) / 8);
    const std::uint64_t pixels = std::uint64_t{frame.width} * frame.height;
    const std::uint64_t decodedBytes = pixels * pixelSize + kGeometricInfoSize;
    if (decodedBytes > kMaxDecodedBlockBytes) {
        return VEXO_FAIL(ERR_OUT_OF_MEMORY, "a %u x %u JPEG-LS picture is too large", frame.width,
                         frame.height);
    }
    GEOMETRIC_INFO_T info =
        MakeGeometricInfo(static_cast<std::uint16_t>(frame.width), static_cast<std::uint16_t>(frame.height),
                          static_cast<std::uint16_t>(pixelSize));
    std::memcpy(compressed.get(), &info, sizeof info);
    std::unique_ptr<unsigned char[]> decoded;
    auto size = static_cast<unsigned>(length + kGeometricInfoSize);
    result = GetPixelCodecs().DecompressPixels(kJpegLsSubTag, decoded, size, compressed.get(), buffer);
    compressed.reset();
    if (result != RES_OK || !decoded || size != decodedBytes) {
        if (result == ERR_UNSUPPORTED || result == ERR_OUT_OF_MEMORY) {
            return result;
        }
        return VEXO_FAIL(ERR_BAD_DATA, "the JPEG-LS stream does not decode (0x%X)", result);
    }
    std::memcpy(&info, decoded.get(), sizeof info);
    return StoreJpegLs(buffer, decoded.release(), decodedBytes, frame.components, frame.bits);
}

RESULT CJPEGfileFormat::StoreJpegLs(CImageBuffer& buffer, unsigned char* block, std::uint64_t size,
                                    unsigned components, unsigned bits) {
    std::unique_ptr<unsigned char[]> owned(block);
    GEOMETRIC_INFO_T info{};
    std::memcpy(&info, block, sizeof info);
    if (components == 3) {
        auto* pixels = reinterpret_cast<RGB_T*>(block + kGeometricInfoSize);
        ConvertRGBtoYCBCRRow(pixels, reinterpret_cast<YCBCR_T*>(pixels),
                             std::size_t{info.imageWidth} * info.imageHeight, COLOR_SPACE_YCBCR601);
    }
    CImageBuffer::PIXEL_PROPERTIES_T wanted;
    buffer.GetDesiredPixelProperties(CImageBuffer::PART_VISUAL_PIXELS, wanted);
    if (!wanted.rect.IsEmpty() && (wanted.flags[0] != 0 || info.imageWidth > wanted.rect.Width() ||
                                   info.imageHeight > wanted.rect.Height())) {
        const CResourceValue source(reinterpret_cast<const char*>(block), static_cast<unsigned>(size),
                                    CResourceValue::COPY_REFERENCE, CResourceValue::HINT_NONE,
                                    kDecodedBlockRevision);
        CResourceValue rescaled(CResourceValue::RES_VAL_TRANSPARENT);
        _jpeg_rescale_t rescale{1.0, 0, 0};
        char* bytes = nullptr;
        unsigned bytesSize = 0;
        unsigned revision = 0;
        if (RescaleImage(source, static_cast<std::uint32_t>(wanted.rect.Width()),
                         static_cast<std::uint32_t>(wanted.rect.Height()), rescaled, &rescale.factor,
                         &rescale.offsetX, &rescale.offsetY, COLOR_SPACE_YCBCR601) == RES_OK &&
            rescaled.GetTransparent(&bytes, bytesSize, revision, CResourceValue::COPY_REFERENCE) == RES_OK &&
            bytes != nullptr && bytesSize >= kGeometricInfoSize) {
            owned.reset(new unsigned char[bytesSize]);
            std::memcpy(owned.get(), bytes, bytesSize);
            block = owned.get();
            size = bytesSize;
            std::memcpy(&info, block, sizeof info);
            buffer.AddPart(CImageBuffer::PART_RESCALE, reinterpret_cast<const char*>(&rescale),
                           sizeof rescale, kJpegRescaleRevision, CResourceValue::COPY_OWN);
        }
    }
    if (components == 1 && bits > 8) {
        buffer.SetFileMode(FILEFORMAT_JPEG);
        const std::uint16_t tag = QVZ_TAG_IR_PIXELS;
        RESULT result = buffer.AddPart(CImageBuffer::PART_QVZ_TAG_LIST, reinterpret_cast<const char*>(&tag),
                                       sizeof tag, 0, CResourceValue::COPY_OWN);
        if (result != RES_OK) {
            return result;
        }
        return buffer.AddPart(QVZ_TAG_IR_PIXELS, 1, reinterpret_cast<const char*>(owned.release()),
                              static_cast<unsigned>(size), 100, CResourceValue::COPY_TAKE_OVER);
    }
    if (components == 1) {
        unsigned char* wide = WidenGrey(block, std::uint64_t{info.imageWidth} * info.imageHeight, info);
        if (wide == nullptr) {
            return ERR_OUT_OF_MEMORY;
        }
        owned.reset(wide);
        size = std::uint64_t{info.imageWidth} * info.imageHeight * 3 + kGeometricInfoSize;
    }
    buffer.SetFileMode(FILEFORMAT_JPEG_NO_IR);
    return buffer.AddPart(CImageBuffer::PART_VISUAL_PIXELS, reinterpret_cast<const char*>(owned.release()),
                          static_cast<unsigned>(size), kDecodedBlockRevision, CResourceValue::COPY_TAKE_OVER);
}

}  // namespace VEXO

// JPEG-LS coding of pixel blocks through CharLS. Buffers hold (bits + 7) / 8 bytes per sample, sized in 64
// bits, and CharLS gets their exact lengths.

#include <charls/charls.h>

#include <imagefile/pixel_codecs.h>
#include <vexo/failure_log.h>

#include <new>

namespace VEXO {

namespace {

struct SampleLayout {
    std::int32_t bitsPerSample = 0;
    std::int32_t components = 0;
    std::uint64_t bytesPerSample = 0;
};

// 24 bits are three 8-bit components; 2 to 16 bits one component. Anything else: false.
bool LayoutOf(unsigned short bitsPerPixel, SampleLayout& layout) {
    if (bitsPerPixel == 24) {
        layout = {8, 3, 1};
    } else if (bitsPerPixel >= 2 && bitsPerPixel <= 16) {
        layout = {bitsPerPixel, 1, (bitsPerPixel + 7u) / 8u};
    } else {
        return false;
    }
    return true;
}

std::uint64_t RowBytes(unsigned short width, const SampleLayout& layout) {
    return std::uint64_t{width} * static_cast<std::uint64_t>(layout.components) * layout.bytesPerSample;
}

RESULT RefuseLayout(unsigned short bitsPerPixel) {
    return VEXO_FAIL(ERR_UNSUPPORTED_TYPE, "JPEG-LS codes 2 to 16 bits per sample, not %u-bit pixels",
                     static_cast<unsigned>(bitsPerPixel));
}

// CharLS 2.4 decodes a scan whose bytes run out before a marker extremely slowly (seconds for a few
// hundred bytes), so a stream must end with its end-of-image marker before CharLS sees it.
RESULT CheckEndMarker(const unsigned char* stream, unsigned streamLength) {
    if (stream == nullptr || streamLength < 4 || stream[streamLength - 2] != 0xFF ||
        stream[streamLength - 1] != 0xD9) {
        return VEXO_FAIL(ERR_BAD_DATA, "JPEG-LS stream of %u bytes does not end with its end marker",
                         streamLength);
    }
    return RES_OK;
}

// CharLS's code of a failure, as the codec's result.
RESULT CodeOf(const charls::jpegls_error& error) {
    return static_cast<RESULT>(error.code().value());
}

// The stream's frame must fill exactly the picture: same size and components, and samples of the same
// bytes that fit in the wanted bits (camera frames of 14 bits go into 16-bit blocks).
RESULT CheckFrame(const charls::jpegls_decoder& decoder, unsigned short width, unsigned short height,
                  const SampleLayout& layout) {
    const charls::frame_info& frame = decoder.frame_info();
    const auto streamBytesPerSample = static_cast<std::uint64_t>((frame.bits_per_sample + 7) / 8);
    if (frame.width != width || frame.height != height || frame.component_count != layout.components ||
        frame.bits_per_sample > layout.bitsPerSample || streamBytesPerSample != layout.bytesPerSample) {
        return VEXO_FAIL(ERR_BAD_DATA,
                         "JPEG-LS frame %u x %u, %d components of %d bits for %u x %u, %d of %d bits",
                         frame.width, frame.height, frame.component_count, frame.bits_per_sample, width,
                         height, layout.components, layout.bitsPerSample);
    }
    if (layout.components > 1 && decoder.interleave_mode() == charls::interleave_mode::none) {
        return VEXO_FAIL(ERR_UNSUPPORTED_TYPE, "JPEG-LS colour planes are not interleaved");
    }
    return RES_OK;
}

}  // namespace

RESULT CJPEGLScompress::Compress(const unsigned char* pixels, unsigned short width, unsigned short height,
                                 unsigned short bitsPerPixel, unsigned char* output, unsigned* outputLength) {
    SampleLayout layout;
    if (!LayoutOf(bitsPerPixel, layout)) {
        return RefuseLayout(bitsPerPixel);
    }
    if (pixels == nullptr || output == nullptr || outputLength == nullptr) {
        return ERR_BAD_POINTER;
    }
    const std::uint64_t rowBytes = RowBytes(width, layout);
    try {
        charls::jpegls_encoder encoder;
        encoder.frame_info({width, height, layout.bitsPerSample, layout.components})
            .near_lossless(mNear)
            .interleave_mode(layout.components > 1 ? charls::interleave_mode::sample
                                                   : charls::interleave_mode::none);
        encoder.destination(output, *outputLength);
        const std::size_t written =
            encoder.encode(pixels, rowBytes * height, static_cast<std::uint32_t>(rowBytes));
        *outputLength = static_cast<unsigned>(written);
    } catch (const charls::jpegls_error& error) {
        return CodeOf(error);
    } catch (const std::bad_alloc&) {
        return ERR_OUT_OF_MEMORY;
    }
    return RES_OK;
}

RESULT CJPEGLScompress::CheckStream(const unsigned char* stream, unsigned streamLength, unsigned short width,
                                    unsigned short height, unsigned short bitsPerPixel) {
    SampleLayout layout;
    if (!LayoutOf(bitsPerPixel, layout)) {
        return RefuseLayout(bitsPerPixel);
    }
    if (const RESULT ended = CheckEndMarker(stream, streamLength); ended != RES_OK) {
        return ended;
    }
    try {
        const charls::jpegls_decoder decoder(stream, streamLength, true);
        return CheckFrame(decoder, width, height, layout);
    } catch (const charls::jpegls_error& error) {
        return CodeOf(error);
    } catch (const std::bad_alloc&) {
        return ERR_OUT_OF_MEMORY;
    }
}

RESULT CJPEGLScompress::Decompress(const unsigned char* stream, unsigned streamLength, unsigned short width,
                                   unsigned short height, unsigned short bitsPerPixel,
                                   unsigned char* output) {
    SampleLayout layout;
    if (!LayoutOf(bitsPerPixel, layout)) {
        return RefuseLayout(bitsPerPixel);
    }
    if (stream == nullptr || output == nullptr) {
        return ERR_BAD_POINTER;
    }
    if (const RESULT ended = CheckEndMarker(stream, streamLength); ended != RES_OK) {
        return ended;
    }
    try {
        charls::jpegls_decoder decoder(stream, streamLength, true);
        const RESULT frame = CheckFrame(decoder, width, height, layout);
        if (frame != RES_OK) {
            return frame;
        }
        decoder.decode(output, RowBytes(width, layout) * height);
    } catch (const charls::jpegls_error& error) {
        return CodeOf(error);
    } catch (const std::bad_alloc&) {
        return ERR_OUT_OF_MEMORY;
    }
    return RES_OK;
}

bool CJPEGLScompress::StreamDidNotFit(RESULT result) const {
    return result == static_cast<RESULT>(charls::jpegls_errc::destination_buffer_too_small);
}

std::uint64_t CJPEGLScompress::FallbackCapacity(unsigned short width, unsigned short height,
                                                unsigned short bitsPerPixel) const {
    // A sample's code is limited to 4 times its bits, plus stuffed bits after 0xFF bytes and the markers.
    SampleLayout layout;
    if (!LayoutOf(bitsPerPixel, layout)) {
        return 0;
    }
    return RowBytes(width, layout) * height * 5 + 1024;
}

}  // namespace VEXO

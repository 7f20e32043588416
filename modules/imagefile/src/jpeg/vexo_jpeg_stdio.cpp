// The stream source and the stream destination. Stream calls live in small helpers that never throw, so that
// the library's error exit (a long jump) never crosses a frame with live objects or a pending exception.

#include <imagefile/jpeg_managers.h>

#include <istream>
#include <ostream>

#include <jerror.h>

namespace {

const JOCTET kEndOfImage[2] = {0xFF, JPEG_EOI};

// A short read before leaves end-of-file and failure set; only a broken stream stays failed.
void ClearAfterShortRead(std::istream& in) {
    if (!in.bad()) {
        in.clear();
    }
}

// The stream position, or fallback when the stream cannot tell it.
std::uint64_t PositionOr(std::istream& in, std::uint64_t fallback) noexcept {
    try {
        ClearAfterShortRead(in);
        const std::streamoff position = in.tellg();
        return position < 0 ? fallback : static_cast<std::uint64_t>(position);
    } catch (...) {
        return fallback;
    }
}

std::size_t ReadSome(std::istream* in, JOCTET* buffer, std::size_t size) noexcept {
    if (in == nullptr) {
        return 0;
    }
    try {
        in->read(reinterpret_cast<char*>(buffer), static_cast<std::streamsize>(size));
    } catch (...) {
        // A stream that throws on a short read still tells how much it read.
    }
    const std::streamsize got = in->gcount();
    return got > 0 ? static_cast<std::size_t>(got) : 0;
}

// Moves forward; a stream that cannot go that far is left at its end, so the next fill finds nothing.
void SeekForward(std::istream& in, std::uint64_t distance) noexcept {
    bool moved = false;
    try {
        ClearAfterShortRead(in);
        in.seekg(static_cast<std::streamoff>(distance), std::ios::cur);
        moved = !in.fail();
    } catch (...) {
    }
    if (moved) {
        return;
    }
    try {
        ClearAfterShortRead(in);
        in.seekg(0, std::ios::end);
    } catch (...) {
    }
}

// ---- Source ----

VEXO::JPEG_STREAM_SOURCE_T* Source(j_decompress_ptr cinfo) {
    return reinterpret_cast<VEXO::JPEG_STREAM_SOURCE_T*>(cinfo->src);
}

void InitSource(j_decompress_ptr cinfo) {
    Source(cinfo)->startOfFile = true;
}

void TermSource(j_decompress_ptr) {}

boolean FillInputBuffer(j_decompress_ptr cinfo) {
    VEXO::JPEG_STREAM_SOURCE_T* source = Source(cinfo);
    const std::uint64_t expected = source->bufferPosition + source->count;
    source->bufferPosition = source->stream == nullptr ? expected : PositionOr(*source->stream, expected);
    std::size_t got = ReadSome(source->stream, source->buffer, VEXO::kJpegStreamReadBufferSize);
    if (got == 0) {
        if (source->startOfFile) {
            ERREXIT(cinfo, JERR_INPUT_EMPTY);
        }
        WARNMS(cinfo, JWRN_JPEG_EOF);
        source->buffer[0] = kEndOfImage[0];
        source->buffer[1] = kEndOfImage[1];
        got = sizeof(kEndOfImage);
    }
    source->pub.next_input_byte = source->buffer;
    source->pub.bytes_in_buffer = got;
    source->count = got;
    source->startOfFile = false;
    return TRUE;
}

void SkipInputData(j_decompress_ptr cinfo, long count) {
    if (count <= 0) {
        return;
    }
    VEXO::JPEG_STREAM_SOURCE_T* source = Source(cinfo);
    if (static_cast<unsigned long>(count) <= source->pub.bytes_in_buffer) {
        source->pub.next_input_byte += count;
        source->pub.bytes_in_buffer -= static_cast<std::size_t>(count);
        return;
    }
    const std::uint64_t beyond = static_cast<std::uint64_t>(count) - source->pub.bytes_in_buffer;
    const std::uint64_t expected = source->bufferPosition + source->count + beyond;
    if (source->stream != nullptr) {
        SeekForward(*source->stream, beyond);
    }
    source->pub.bytes_in_buffer = 0;
    source->count = 0;
    source->bufferPosition = source->stream == nullptr ? expected : PositionOr(*source->stream, expected);
}

// ---- Destination ----

struct StreamDest {
    jpeg_destination_mgr pub;
    std::ostream* stream;
    JOCTET* buffer;
};

StreamDest* Dest(j_compress_ptr cinfo) {
    return reinterpret_cast<StreamDest*>(cinfo->dest);
}

bool WriteAll(std::ostream* out, const JOCTET* bytes, std::size_t size, bool flush) noexcept {
    if (out == nullptr) {
        return false;
    }
    try {
        if (size > 0) {
            out->write(reinterpret_cast<const char*>(bytes), static_cast<std::streamsize>(size));
        }
        if (flush) {
            out->flush();
        }
        return !out->fail();
    } catch (...) {
        return false;
    }
}

void InitDestination(j_compress_ptr cinfo) {
    StreamDest* dest = Dest(cinfo);
    dest->buffer = static_cast<JOCTET*>((*cinfo->mem->alloc_small)(
        reinterpret_cast<j_common_ptr>(cinfo), JPOOL_IMAGE, VEXO::kJpegStreamWriteBufferSize));
    dest->pub.next_output_byte = dest->buffer;
    dest->pub.free_in_buffer = VEXO::kJpegStreamWriteBufferSize;
}

boolean EmptyOutputBuffer(j_compress_ptr cinfo) {
    StreamDest* dest = Dest(cinfo);
    if (!WriteAll(dest->stream, dest->buffer, VEXO::kJpegStreamWriteBufferSize, false)) {
        ERREXIT(cinfo, JERR_FILE_WRITE);
    }
    dest->pub.next_output_byte = dest->buffer;
    dest->pub.free_in_buffer = VEXO::kJpegStreamWriteBufferSize;
    return TRUE;
}

void TermDestination(j_compress_ptr cinfo) {
    StreamDest* dest = Dest(cinfo);
    const std::size_t pending = VEXO::kJpegStreamWriteBufferSize - dest->pub.free_in_buffer;
    if (!WriteAll(dest->stream, dest->buffer, pending, true)) {
        ERREXIT(cinfo, JERR_FILE_WRITE);
    }
}

}  // namespace

namespace VEXO {

JPEG_STREAM_SOURCE_T* JpegStreamSource(j_decompress_ptr cinfo) noexcept {
    if (cinfo == nullptr || cinfo->src == nullptr || cinfo->src->init_source != InitSource) {
        return nullptr;
    }
    return Source(cinfo);
}

void vexo_jpeg_stdio_src(j_decompress_ptr cinfo, std::istream* stream) {
    JPEG_STREAM_SOURCE_T* source = JpegStreamSource(cinfo);
    if (source == nullptr) {
        const auto common = reinterpret_cast<j_common_ptr>(cinfo);
        source = static_cast<JPEG_STREAM_SOURCE_T*>(
            (*cinfo->mem->alloc_small)(common, JPOOL_PERMANENT, sizeof(JPEG_STREAM_SOURCE_T)));
        source->buffer = static_cast<JOCTET*>(
            (*cinfo->mem->alloc_small)(common, JPOOL_PERMANENT, kJpegStreamReadBufferSize));
        cinfo->src = &source->pub;
    }
    source->pub.init_source = InitSource;
    source->pub.fill_input_buffer = FillInputBuffer;
    source->pub.skip_input_data = SkipInputData;
    source->pub.resync_to_restart = jpeg_resync_to_restart;
    source->pub.term_source = TermSource;
    source->pub.bytes_in_buffer = 0;
    source->pub.next_input_byte = nullptr;
    source->kind = JPEG_SOURCE_STREAM;
    source->stream = stream;
    source->startOfFile = true;
    source->count = 0;
    source->bufferPosition = stream == nullptr ? 0 : PositionOr(*stream, 0);
}

void vexo_jpeg_stdio_dest(j_compress_ptr cinfo, std::ostream* stream) {
    auto* dest = reinterpret_cast<StreamDest*>(cinfo->dest);
    if (dest == nullptr || dest->pub.init_destination != InitDestination) {
        dest = static_cast<StreamDest*>((*cinfo->mem->alloc_small)(reinterpret_cast<j_common_ptr>(cinfo),
                                                                   JPOOL_PERMANENT, sizeof(StreamDest)));
        cinfo->dest = &dest->pub;
    }
    dest->pub.init_destination = InitDestination;
    dest->pub.empty_output_buffer = EmptyOutputBuffer;
    dest->pub.term_destination = TermDestination;
    dest->stream = stream;
    dest->buffer = nullptr;
}

}  // namespace VEXO

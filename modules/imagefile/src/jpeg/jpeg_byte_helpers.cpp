// Byte-level access to the installed source (for the APP1 processor) and destination (for the writer's own
// segments).

#include <imagefile/jpeg_managers.h>

#include <algorithm>
#include <climits>
#include <cstring>

#include <jerror.h>

namespace {

// Makes sure the source holds at least one byte.
void Refill(j_decompress_ptr cinfo) {
    jpeg_source_mgr* source = cinfo->src;
    if (source->bytes_in_buffer > 0) {
        return;
    }
    if (!(*source->fill_input_buffer)(cinfo) || source->bytes_in_buffer == 0) {
        ERREXIT(cinfo, JERR_CANT_SUSPEND);
    }
}

// Stream position of the next byte for a stream source, 0 otherwise.
unsigned long NextPosition(j_decompress_ptr cinfo) {
    const VEXO::JPEG_STREAM_SOURCE_T* stream = VEXO::JpegStreamSource(cinfo);
    if (stream == nullptr) {
        return 0;
    }
    return static_cast<unsigned long>(stream->bufferPosition + stream->count - stream->pub.bytes_in_buffer);
}

}  // namespace

namespace VEXO {

int jpeg_getc(j_decompress_ptr cinfo, unsigned long& position) {
    Refill(cinfo);
    position = NextPosition(cinfo);
    jpeg_source_mgr* source = cinfo->src;
    --source->bytes_in_buffer;
    return *source->next_input_byte++;
}

// Fills only when bytes are wanted, so that reading the last bytes of a block is not an error.
unsigned long jpeg_read(j_decompress_ptr cinfo, unsigned char* destination, unsigned long count) {
    if (count == 0) {
        return 0;
    }
    Refill(cinfo);
    jpeg_source_mgr* source = cinfo->src;
    const std::size_t taken = std::min<std::size_t>(count, source->bytes_in_buffer);
    std::memcpy(destination, source->next_input_byte, taken);
    source->next_input_byte += taken;
    source->bytes_in_buffer -= taken;
    return taken;
}

void jpeg_skipc(j_decompress_ptr cinfo, unsigned long count, unsigned long& position) {
    const long distance = count > static_cast<unsigned long>(LONG_MAX) ? LONG_MAX : static_cast<long>(count);
    (*cinfo->src->skip_input_data)(cinfo, distance);
    position = NextPosition(cinfo);
}

void EmitByte(j_compress_ptr cinfo, int value) {
    jpeg_destination_mgr* dest = cinfo->dest;
    if (dest->free_in_buffer == 0 && !(*dest->empty_output_buffer)(cinfo)) {
        ERREXIT(cinfo, JERR_CANT_SUSPEND);
    }
    *dest->next_output_byte++ = static_cast<JOCTET>(value);
    if (--dest->free_in_buffer == 0 && !(*dest->empty_output_buffer)(cinfo)) {
        ERREXIT(cinfo, JERR_CANT_SUSPEND);
    }
}

}  // namespace VEXO

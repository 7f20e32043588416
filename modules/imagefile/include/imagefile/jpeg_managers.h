#pragma once
// Sources, destinations and the error exit that the JPEG carrier installs in libjpeg-turbo: a source over a
// memory block, a source over a std::istream that knows the stream position of every byte it hands out, a
// destination into a growing memory block with a reserve of caller bytes in front, a destination into a
// std::ostream, the byte helpers the APP1 processor and the writer use, and the error exit that stores a
// result code and jumps back to the caller.
//
// Library errors are raised through the error exit, which long-jumps: callers set the jump point in a frame
// that holds no objects with destructors between it and the library call.

#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <iosfwd>

#include <jpeglib.h>

#include <vexo/result_codes.h>

namespace VEXO {

// ---- Sources ----------------------------------------------------------------------------------------------

inline constexpr std::size_t kJpegStreamReadBufferSize = 32768;
inline constexpr std::size_t kJpegStreamWriteBufferSize = 8192;

enum JPEG_SOURCE_KIND_T : std::int32_t { JPEG_SOURCE_STREAM = 0, JPEG_SOURCE_MEMORY = 1 };

struct JPEG_MEMORY_SOURCE_T {
    jpeg_source_mgr pub;
    std::int32_t kind;  // JPEG_SOURCE_MEMORY
};

struct JPEG_STREAM_SOURCE_T {
    jpeg_source_mgr pub;
    std::int32_t kind;  // JPEG_SOURCE_STREAM
    std::istream* stream;
    JOCTET* buffer;  // kJpegStreamReadBufferSize bytes, permanent pool
    bool startOfFile;
    std::uint64_t count;           // bytes the last fill put into the buffer
    std::uint64_t bufferPosition;  // stream position of the buffer's first byte
};

// Reads the size bytes at data. At the end of the data the source supplies an end-of-image marker with the
// library's premature-end warning, so a cut-off picture ends instead of suspending.
void vexo_jpeg_memory_src(j_decompress_ptr cinfo, const unsigned char* data, unsigned long size);
// Reads the stream from its current position in blocks of 32 KiB. An empty stream raises JERR_INPUT_EMPTY; a
// stream that ends early draws the warning JWRN_JPEG_EOF and an end-of-image marker.
void vexo_jpeg_stdio_src(j_decompress_ptr cinfo, std::istream* stream);

// The installed source record when it is one of ours, else null.
JPEG_STREAM_SOURCE_T* JpegStreamSource(j_decompress_ptr cinfo) noexcept;
JPEG_MEMORY_SOURCE_T* JpegMemorySource(j_decompress_ptr cinfo) noexcept;

// Byte helpers over the installed source. Each fills the source when it is empty; a source that cannot fill
// raises JERR_CANT_SUSPEND. Positions are stream positions for a stream source and 0 for any other source.
// jpeg_getc: the next byte, position = where it stood.
int jpeg_getc(j_decompress_ptr cinfo, unsigned long& position);
// Copies up to count bytes and returns how many; callers repeat until they have all.
unsigned long jpeg_read(j_decompress_ptr cinfo, unsigned char* destination, unsigned long count);
// Skips count bytes through the source's skip callback; position = where the next byte stands.
void jpeg_skipc(j_decompress_ptr cinfo, unsigned long count, unsigned long& position);

// ---- Destinations -----------------------------------------------------------------------------------------

// Smallest block the memory destination works with: a smaller (or missing) block is replaced at once, so
// that the library never writes into a block without room.
inline constexpr int kJpegMemoryDestMinimumSize = 256;

struct JPEG_MEMORY_DEST_T {
    jpeg_destination_mgr pub;
    unsigned char* block;  // where the JPEG data begins; reserve bytes of the caller stand in front
    std::int32_t blockSize;
    std::uint64_t bytesWritten;  // set at the end
    int* counter;                // increased at the end by the bytes written; may be null
    std::int32_t reserve;
    unsigned char** blockOut;  // kept pointing at the block as it moves; may be null
};

// Writes into block, which begins reserve bytes into an allocation made with new[] (or is null). The block
// doubles when full, keeping the reserve bytes in front; the old allocation is released with delete[]. Read
// the block (the record's block, or *blockOut) and the counter afterwards: growing moves the block. Running
// out of memory raises JERR_OUT_OF_MEMORY. Returns the record, which lives as long as the encoder.
JPEG_MEMORY_DEST_T* jpeg_memory_dest(j_compress_ptr cinfo, unsigned char* block, int size, int* counter,
                                     int reserve);
// The same, with *block updated whenever the block moves, so the caller still owns it when the library's
// error exit ends the encoder early.
JPEG_MEMORY_DEST_T* vexo_jpeg_memory_dest(j_compress_ptr cinfo, unsigned char** block, int size, int* counter,
                                          int reserve);
// The installed memory destination, or null when another destination is installed.
JPEG_MEMORY_DEST_T* JpegMemoryDest(j_compress_ptr cinfo) noexcept;

// Writes to the stream in blocks of 8 KiB; a failing stream raises JERR_FILE_WRITE.
void vexo_jpeg_stdio_dest(j_compress_ptr cinfo, std::ostream* stream);

// One byte into the installed destination; a destination that cannot take more raises JERR_CANT_SUSPEND.
void EmitByte(j_compress_ptr cinfo, int value);

// ---- Errors -----------------------------------------------------------------------------------------------

// Result code of a library message: 0x64011000 plus the message's number in the libjpeg 8 interface, found by
// the message's name, so that the codes stay the same whatever interface the installed library has.
RESULT JpegMessageResult(int messageCode) noexcept;
// The message number in the libjpeg 8 interface (-1 when the name is unknown there).
int JpegMessageNumber80(int messageCode) noexcept;

// Where the error exit returns to. A decoder's or encoder's client_data points at it.
struct JPEG_JUMP_CONTEXT_T {
    std::jmp_buf jump;
    RESULT lastError;  // stored by the error exit, 0 when none
};

// The library's standard error manager with JpegGlobalErrorExit as error exit and the messages routed to the
// SDK logger. Set cinfo->client_data to a JPEG_JUMP_CONTEXT_T before the first library call.
jpeg_error_mgr* vexo_jpeg_std_error(jpeg_error_mgr* err);
// Formats the message, destroys the decoder or encoder state, stores JpegMessageResult unless a code is
// already stored, and jumps back to the context.
[[noreturn]] void JpegGlobalErrorExit(j_common_ptr cinfo);

}  // namespace VEXO

#pragma once
// Buffers to and from files and memory: image files read by content (whatever OpenCV's codecs recognise),
// raw matrix files as the fallback, headerless raw pixel files, PNG/JPEG/TIFF encoded in memory, one buffer
// written through the export filter, several buffers as one multi-page TIFF, and numbered file series.
//
// Paths given as std::string or const char* convert to std::filesystem::path as UTF-8 (the native narrow
// encoding here), so the path forms serve all three.
//
// Sizes read from outside are checked before anything is allocated from them: a raw matrix header must
// describe data the file holds, and a raw pixel file must be exactly width x height x bytes per pixel (64-bit
// sizes) before it is read.

#include <cstdint>
#include <filesystem>
#include <vector>

#include <filter_chain/buffer.h>
#include <filter_chain/cpu_buffer.h>
#include <filter_chain/enums.h>
#include <morva/mio.h>
#include <morva/span.h>

namespace morva::filterChain {

// An image file, or else a raw matrix file. Throws std::invalid_argument "The filePath is empty",
// std::system_error for a read or upload failure, std::runtime_error with OpenCV's text for a codec error,
// std::runtime_error "Not a mio file" for neither an image nor an acceptable raw matrix, and
// std::invalid_argument "Destination buffer is too small." for raw matrix data larger than its image.
void load(const std::filesystem::path& file, Buffer& buffer);
CPUBuffer load(const std::filesystem::path& file);
// The same for a file's bytes already in memory.
void loadFromMemory(Bytes bytes, Buffer& buffer);
// Appends root/sub/<i><suffix> for i from first to last (decimal, no leading zeros); stops at the first
// failure, keeping what was appended before it.
void load(const std::filesystem::path& root, const std::filesystem::path& sub,
          const std::filesystem::path& suffix, unsigned long first, unsigned long last,
          std::vector<CPUBuffer>& out);

// A headerless file of height packed rows of width x bytes per pixel. Throws std::invalid_argument "The
// filePath is empty" or "Unsupported pixel type" (row size 0), std::runtime_error "Data size doesn't match"
// when the file size differs, std::system_error for a read or upload failure.
void loadPixelData(const std::filesystem::path& file, Buffer& buffer, int width, int height, PixelType type);
CPUBuffer loadPixelData(const std::filesystem::path& file, int width, int height, PixelType type);
// The same for bytes in memory.
void loadPixelData(Bytes bytes, Buffer& buffer, int width, int height, PixelType type);
void loadPixelData(const std::filesystem::path& root, const std::filesystem::path& sub,
                   const std::filesystem::path& suffix, int width, int height, unsigned long first,
                   unsigned long last, PixelType type, std::vector<CPUBuffer>& out);

// Writes the buffer's rows packed. The parent directory must exist; an existing file is overwritten.
void savePixelData(const std::filesystem::path& file, const Buffer& buffer);

// PNG, JPEG or TIFF in memory (colour in OpenCV's blue-green-red order); other formats throw
// std::invalid_argument "Unsupported encoding" after the download.
void encodeBuffer(const Buffer& buffer, std::vector<unsigned char>& out, ImageFileFormat format);
// Any image OpenCV decodes, as one channel of its stored depth. Throws std::runtime_error "Failed to decode
// the data" for bytes that are no image.
void decodeBuffer(const std::vector<unsigned char>& bytes, Buffer& buffer);
CPUBuffer decodeBuffer(const std::vector<unsigned char>& bytes);

// Through the export filter, which appends the format's extension. Throws std::invalid_argument "pointer is
// null" (logging that the export filter is not available) when the factory has none, and std::runtime_error
// "Failed to save the image:<path>" when the filter fails or passes nothing on.
void save(const std::filesystem::path& file, const Buffer& buffer, ImageFileFormat format);

// One file holding every buffer in order; a TIFF name gives a multi-page TIFF.
void saveAsTiffSequence(const std::filesystem::path& file, morva::span<const CPUBuffer> buffers);

}  // namespace morva::filterChain

// The pixel type of raw matrix data: u16c1 for 16-bit, f32c1 for float, u8c1/u8c3/u8c4 for 8-bit by
// channels (1, 3, anything else), undefined for every other element type.
morva::filterChain::PixelType mioTypeToPixelType(morva::filesystem::mio::ElementType type, int channels);

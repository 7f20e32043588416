#pragma once
// Decoding a JPEG picture into a pixel block of a wanted size: the choice of libjpeg-turbo's built-in
// downscaling, and the row converters that place the decoded rows into the block one to one, reduced by
// two thirds or doubled, centred, with blank pixels around. The converters read their rows through a small
// row source, so they work on any row producer (the decoder, or a test's rows).

#include <cstddef>
#include <cstdint>

#include <imagefile/geometric_info.h>
#include <morva/functional.h>
#include <vexo/result_codes.h>

#pragma pack(push, 1)

// How a decoded view relates to the picture in the file; stored as image-buffer part type 10.
struct _jpeg_rescale_t {
    double factor;         // size of the decoded picture relative to the picture in the file
    std::int32_t offsetX;  // > 0: blank columns in front of the picture; < 0: picture columns cut away
    std::int32_t offsetY;  // the same for rows
};

#pragma pack(pop)

static_assert(sizeof(_jpeg_rescale_t) == 16);

namespace VEXO {

inline constexpr std::uint32_t kJpegRescaleRevision = 100;
inline constexpr std::uint32_t kDecodedBlockRevision = 80;
inline constexpr std::uint32_t kJpegDecoderRevision = 80;

// The largest decoded block (header included) a view allocates. Pictures whose headers promise more are
// refused with ERR_OUT_OF_MEMORY instead of being allocated: the header is outside input.
inline constexpr std::uint64_t kMaxDecodedBlockBytes = std::uint64_t{1} << 30;
// Memory libjpeg-turbo may use for one decoder (coefficient buffers of progressive pictures).
inline constexpr long kDecoderMemoryLimit = 512L << 20;
// Scans a decoder reads before it gives up on a picture (a progressive picture has about ten).
inline constexpr int kMaxJpegScans = 1000;
// Pixels of the largest thumbnail decoded; an EXIF thumbnail is a small picture.
inline constexpr std::uint64_t kMaxThumbnailPixels = std::uint64_t{1} << 24;

// The largest scale-down the library performs: 1/8.
inline constexpr unsigned kMaxScaleDenominator = 8;

// The denominator d for decoding a W x H picture towards a w x h block, doubling from start (a start of 0
// counts as 1) and never beyond kMaxScaleDenominator.
// Without fit: while 10(W/d) > 18w, 10(H/d) > 18h or 10(W/d)(H/d) > 22wh (integer divisions).
// With fit: while W/d > 2w and H/d > 2h.
unsigned ChooseScaleDenominator(std::uint32_t pictureWidth, std::uint32_t pictureHeight, std::uint32_t width,
                                std::uint32_t height, bool fit, unsigned start = 1);

// The final step from a decoded ow x oh picture to a w x h block (without fit).
enum class JpegFinalStep { threeToTwo, oneToOne, oneToTwo };
JpegFinalStep ChooseFinalStep(std::uint32_t outputWidth, std::uint32_t outputHeight, std::uint32_t width,
                              std::uint32_t height);

// Rows of three-byte pixels, read one at a time.
struct JPEG_ROW_SOURCE_T {
    std::uint32_t width = 0;   // pixels per row
    std::uint32_t height = 0;  // rows
    unsigned char blank[3] = {};
    // Fills row (width x 3 bytes) with the next row; false when no row is left.
    bool (*readRow)(void* context, unsigned char* row) = nullptr;
    void* context = nullptr;
    // Two rows of width x 3 bytes the converters work in.
    unsigned char* scratch[2] = {};
};

// Each fills every pixel of a rows x columns target (three bytes a pixel) and sets the offsets of the
// picture in it (see _jpeg_rescale_t). They stop reading once the target is full.
// One to one, centred.
void ConvertImage1to1(unsigned char* pixels, std::uint32_t rows, std::uint32_t columns, int& offsetX,
                      int& offsetY, JPEG_ROW_SOURCE_T& source);
// Two target pixels for every three picture pixels, in both directions: rows alternate between one picture
// row and the average of the next two; within a row the first of three pixels alone, then the average of the
// other two.
void ConvertImage3to2(unsigned char* pixels, std::uint32_t rows, std::uint32_t columns, int& offsetX,
                      int& offsetY, JPEG_ROW_SOURCE_T& source);
// Every picture pixel doubled in both directions.
void ConvertImage1to2(unsigned char* pixels, std::uint32_t rows, std::uint32_t columns, int& offsetX,
                      int& offsetY, JPEG_ROW_SOURCE_T& source);

// The record of a decoded block: pixelSize 3, the size, the valid area the whole block, all else 0.
GEOMETRIC_INFO_T MakeDecodedInfo(std::uint16_t width, std::uint16_t height);

// Nearest-neighbour thumbnail sampling: the thumbnail width for a thumbnail height (height x width / height
// rounded down, but at least 1), and the scaled pixels (three bytes each).
std::uint32_t ThumbnailWidth(std::uint32_t thumbnailHeight, std::uint32_t width, std::uint32_t height);
void SampleThumbnail(const unsigned char* pixels, std::uint32_t width, std::uint32_t height,
                     unsigned char* thumbnail, std::uint32_t thumbnailWidth, std::uint32_t thumbnailHeight);

// The frame header of a JPEG-LS stream (marker FF F7).
struct JPEGLS_FRAME_T {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    unsigned bits = 0;  // per sample
    unsigned components = 0;
};
// Walks the markers from the start-of-image marker to the frame header. ERR_BAD_DATA when the stream has
// none before its first scan or ends first.
RESULT ReadJpegLsFrame(const unsigned char* stream, std::size_t length, JPEGLS_FRAME_T& frame);

// Walks the marker segments of a JPEG or JPEG-LS stream by their lengths, from its start-of-image marker up
// to and including the first scan header, as a decoder reads them (fill bytes and standalone markers
// skipped). visit sees each segment's marker, the offset of its bytes behind the length field and their
// count, and returns true to stop there. RES_OK when it stopped; ERR_BAD_DATA when the stream breaks its
// markers, reaches an end of image or runs out first, or the scan header passes unclaimed.
RESULT WalkJpegSegments(
    const unsigned char* stream, std::size_t length,
    morva::function_ref<bool(unsigned char marker, std::size_t offset, std::size_t size)> visit);

}  // namespace VEXO

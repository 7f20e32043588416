#pragma once
// The row converters that place decoded rows into a pixel block one to one, reduced by two thirds or
// doubled, centred, with blank pixels around. They read their rows through a small row source, so they work
// on any row producer (the decoder, or a test's rows).

#include <cstdint>

namespace VEXO {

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

}  // namespace VEXO

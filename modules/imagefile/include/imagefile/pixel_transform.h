#pragma once
// Geometry changes of pixel blocks (geometry record + pixels): rescaling, cropping, quarter-turn rotation and
// flipping. DownscaleImage and UpscaleImage work on raw pixel memory; the others take a block held in a
// transparent resource value and produce one in another.
//
// Output ownership of the value-based forms: when the destination already holds at least the output size in
// one piece (and that piece does not overlap the source), the output is written there and the destination
// keeps its size and revision; otherwise a new block of exactly the output size is handed to the destination
// with the source's revision. No operation changes its source, and after a failure the destination is
// unchanged.
//
// Source blocks are outside input: sizes are checked against the bytes held, in 64 bits, before any pixel
// loop.

#include <cstddef>
#include <cstdint>

#include <imagefile/color_space.h>
#include <imagefile/geometric_info.h>
#include <vexo/resource_value.h>
#include <vexo/result_codes.h>

// CropImage with zoom 1 in both directions: nothing to do, no new block made.
inline constexpr VEXO::RESULT RES_CROP_NOTHING_TO_DO = 0xB0010001;

// Nearest-neighbour rescale into a letterbox for a target narrower or lower than the source (returns 0 at
// once when neither is smaller and one side is unchanged, ERR_UNSUPPORTED when both grow). The target size
// comes in through destinationInfo.imageWidth/imageHeight; destinationInfo goes out completed (valid area =
// the content, minMeasRadius scaled). destinationSize 0: the pixel area is allocated with new[] and stored in
// *destination (the caller releases it); otherwise *destination must hold at least width x height x pixelSize
// bytes (ERR_BAD_PARAMETER, logged). Pads are the colour space's blank pixel (its failure is returned). The
// source must hold sourceInfo's pixels: the caller checks that. Pixel sizes other than 1-4:
// ERR_UNSUPPORTED_TYPE.
VEXO::RESULT DownscaleImage(const char* source, const GEOMETRIC_INFO_T& sourceInfo, char** destination,
                            std::size_t destinationSize, GEOMETRIC_INFO_T& destinationInfo,
                            COLOR_SPACE_T colorSpace);

// The mirror of DownscaleImage for a target at least as wide and high: 1- and 2-byte pixels are interpolated
// bilinearly (1/128 pixel) over the whole target; 3- and 4-byte pixels go nearest-neighbour into a letterbox.
VEXO::RESULT UpscaleImage(const char* source, const GEOMETRIC_INFO_T& sourceInfo, char** destination,
                          std::size_t destinationSize, GEOMETRIC_INFO_T& destinationInfo,
                          COLOR_SPACE_T colorSpace);

// Rescales the block to newWidth x newHeight (1-65535). The same size returns 0 with scale 1 and offsets 0
// and leaves the destination untouched. scale and the content offsets (each may be null) are set on success.
// ERR_BAD_DATA for a source shorter than its record says or without pixels.
VEXO::RESULT RescaleImage(const VEXO::CResourceValue& source, std::uint32_t newWidth, std::uint32_t newHeight,
                          VEXO::CResourceValue& destination, double* scale, std::int32_t* offsetX,
                          std::int32_t* offsetY, COLOR_SPACE_T colorSpace);

// Keeps a window of (width / zoomX, height / zoomY), centred and shifted by (panX, panY) pixels. Zoom 1 in
// both directions: RES_CROP_NOTHING_TO_DO; a zoom below 1: ERR_UNSUPPORTED; a window outside the image or
// empty, or a short source: ERR_BAD_DATA.
VEXO::RESULT CropImage(const VEXO::CResourceValue& source, double zoomX, double zoomY, int panX, int panY,
                       VEXO::CResourceValue& destination);
// The shift as a fraction (-0.5 to 0.5, else ERR_UNSUPPORTED before anything else) of the width and height.
VEXO::RESULT CropImage(const VEXO::CResourceValue& source, double zoomX, double zoomY, double panFractionX,
                       double panFractionY, VEXO::CResourceValue& destination);
// One zoom for both directions.
VEXO::RESULT CropImage(const VEXO::CResourceValue& source, double zoom, int panX, int panY,
                       VEXO::CResourceValue& destination);

// A quarter turn: 90 clockwise or -90; any other angle ERR_UNSUPPORTED (a half turn is FlipImage type 3).
// The source must be a complete block (ERR_BAD_DATA otherwise).
VEXO::RESULT RotateImage(const VEXO::CResourceValue& source, double degrees,
                         VEXO::CResourceValue& destination);

// Flip types: 1 mirrors each row, 2 reverses the row order, 3 both; others ERR_UNSUPPORTED.
VEXO::RESULT FlipImage(const VEXO::CResourceValue& source, int flipType, VEXO::CResourceValue& destination);

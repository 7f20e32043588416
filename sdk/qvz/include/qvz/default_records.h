#pragma once
// Default records of a container image that exists only in memory: the radiometric header for a sensor
// size, the fusion record and the grey palette.

#include <memory>
#include <utility>

#include <imagefile/records/basic_image_data.h>
#include <imagefile/records/fusion_data.h>
#include <imagefile/records/palette_data.h>
#include <morva/geometry.h>

namespace morva::qvz {

// A 16-bit IR image of that size with generic calibration and presentation values, stamped with the
// current time (UTC, offset 0). Sizes outside 1 to 65535 throw like setGeometricSize.
BASIC_IMAGE_DATA_T createDefaultBasicData(Size sensorSize);

// Fusion mode 3, blend 0.5, zoom 1, the fusion area reaching to the basic data's last valid pixel.
FUSION_DATA_T createDefaultFusionData(const BASIC_IMAGE_DATA_T& basic);

// A grey ramp of 224 colours. The record lies at the start of the array (112 + 3 x 224 bytes), which owns
// it; the array is new[]-allocated, so an image buffer can take it over.
std::pair<PALETTE_DATA_T*, std::unique_ptr<char[]>> createDefaultPalette();

}  // namespace morva::qvz

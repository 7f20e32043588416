#pragma once
// Small images for the measurement fuzz targets and tests, written by our own container writer and recalled
// into a standalone image container: a basic-image-data record, a 16-bit pixel block and any further parts.

#include <cstdint>
#include <vector>

#include <imagefile/records/basic_image_data.h>
#include <vexo/result_codes.h>

class CSystemImageContainer;

namespace measure_fuzz {

// A basic-image-data record of a width x height image with 16-bit pixels, a plain radiometric calibration
// and a valid area that leaves out the first column and the last row, so the frame and the valid area differ.
BASIC_IMAGE_DATA_T BasicImageData(std::uint16_t width, std::uint16_t height);

// The bytes of a record, as a container part holds them.
std::vector<char> RecordBytes(const BASIC_IMAGE_DATA_T& record);

// The bytes of BasicImageData(width, height).
std::vector<char> BasicRecord(std::uint16_t width, std::uint16_t height);

// A further tagged part of a container.
struct TaggedPart {
    std::uint16_t tag = 0;
    unsigned version = 100;
    std::vector<char> bytes;
};

// A little-endian container of the record, a width x height pixel block of signals (row by row; pixels past
// the end of signals are 0) and the further parts; empty when the writer refuses.
std::vector<char> ImageFile(const std::vector<char>& basicRecord, std::uint16_t width, std::uint16_t height,
                            const std::vector<std::uint16_t>& signals,
                            const std::vector<TaggedPart>& parts = {});

// InitStandalone, then file read and recalled as the first image of images.
VEXO::RESULT RecallFile(CSystemImageContainer& images, const std::vector<char>& file);

// ImageFile of the record and signals, recalled as the first image of images.
VEXO::RESULT RecallImage(CSystemImageContainer& images, const std::vector<char>& basicRecord,
                         std::uint16_t width, std::uint16_t height,
                         const std::vector<std::uint16_t>& signals);

// The same with BasicRecord(width, height).
VEXO::RESULT RecallImage(CSystemImageContainer& images, std::uint16_t width, std::uint16_t height,
                         const std::vector<std::uint16_t>& signals);

}  // namespace measure_fuzz

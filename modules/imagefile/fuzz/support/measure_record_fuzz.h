#pragma once
// Fuzzing entry for the measurement record: the input is a 16-bit version (little-endian) and the bytes of a
// record, in either byte order, read into the measurement part of a small image (every function type, as
// the stand-alone set-up makes them), made once and brought back to its state after Init before each input,
// so every input is reproducible alone. A
// record the part accepts is written back, read again and written once more: the entry aborts when the part
// refuses its own record or the two writes differ. Returns 0 always, as libFuzzer expects.

#include <cstddef>
#include <cstdint>
#include <vector>

class CMeasureData;

namespace measure_fuzz {

// Sample records the seeds are made of, written by the part after these settings.
enum SampleRecord {
    kSampleAllShapes,  // a spot (the reference, labelled), a box with a mask, circle, line, polyline,
                       // isotherms by signal and by temperature, a reference temperature, a difference, a
                       // grid
    kSampleSpot,       // one labelled spot
};

// The input for a sample record: version, then the record (in the other byte order with swapped).
std::vector<char> SampleRecordInput(SampleRecord sample, std::uint16_t version, bool swapped);

// The part's record as ExtractDataBlock writes it; empty when it writes none.
std::vector<char> WriteRecord(CMeasureData& part);

// The record with the times of the tree dumps it holds (script parameters: "# Generated at ...") zeroed,
// since every write stamps the time anew.
std::vector<char> WithoutDumpTimes(std::vector<char> record);

int FuzzMeasureRecordRead(const std::uint8_t* data, std::size_t size);

}  // namespace measure_fuzz

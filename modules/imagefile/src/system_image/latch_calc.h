#pragma once
// The latched computation shared by the parts that keep a level and span in raw signal and its ends in
// power and temperature (the basic image data and the fusion part).

#include <cstdint>

#include <imagefile/radiometry/measure_conv.h>
#include <imagefile/system_image/system_image_types.h>
#include <vexo/result_codes.h>

namespace sysimg_latch {

// One point of the scale in its three representations.
struct Triplet {
    std::int32_t& signal;
    double& power;
    double& temp;
};

std::int32_t Saturate32(std::int64_t value);
// level -/+ span / 2 with integer halving, without overflow.
std::int32_t LowOf(std::int32_t level, std::int32_t span);
std::int32_t HighOf(std::int32_t level, std::int32_t span);
std::int32_t Mid(std::int32_t a, std::int32_t b);
std::int32_t Diff(std::int32_t high, std::int32_t low);

double PowToTemp(const VEXO::CMeasureConv& conv, double power);
double TempToPow(const VEXO::CMeasureConv& conv, double temp, int* clip);

// Recomputes the members of the triplet that the latch type (0 signal, 1 power, 2 temperature) does not
// keep. Other types change nothing and answer ERR_BAD_DATA.
VEXO::RESULT CalcLatchedValues(const VEXO::CMeasureConv& conv, Triplet t, unsigned latchType, int& clip);
void Latch(const VEXO::CMeasureConv& conv, Triplet t, unsigned latchType);
// Modes 0, 1, 2 select latch types 0, 2, 1; any other mode the record's type.
unsigned LatchTypeOfMode(LATCH_MODE_T mode, unsigned recordType);

}  // namespace sysimg_latch

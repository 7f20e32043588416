#pragma once
// Per-pixel temperatures through a table: ImgToDblTemp (clipping included) of every 16-bit raw value, built
// once per change of the converter and then read by index. Holds its storage for its whole life, so neither a
// rebuild nor a frame allocates.

#include <cstddef>
#include <cstdint>
#include <vector>

#include <imagefile/radiometry/measure_conv.h>

namespace VEXO {

class CMeasureConvTable {
public:
    static constexpr std::size_t kEntries = 65536;

    CMeasureConvTable();

    // Builds from conv unless the table already holds conv's current state; answers whether it built.
    bool Update(const CMeasureConv& conv);
    bool IsCurrent(const CMeasureConv& conv) const { return mRevision == conv.GetRevision(); }

    // Kelvin and clip state (CMeasureConv::CLIP_STATE_T) of one raw value, as ImgToDblTemp gives them.
    double Temp(std::uint16_t raw) const { return mTemp[raw]; }
    int State(std::uint16_t raw) const { return mState[raw]; }

    // out[i] = temperature of raw[i], for count pixels; the float form rounds the Kelvin value once. Large
    // frames are split over a few OpenMP threads.
    void ToTemp(const std::uint16_t* raw, std::size_t count, double* out) const;
    void ToTemp(const std::uint16_t* raw, std::size_t count, float* out) const;

private:
    std::vector<double> mTemp;
    std::vector<float> mTempFloat;
    std::vector<std::uint8_t> mState;
    std::uint64_t mRevision = 0;  // converters never take revision 0
};

}  // namespace VEXO

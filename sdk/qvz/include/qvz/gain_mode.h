#pragma once
// The measurement ranges of a camera's detector; the values are single bits so that sets of modes
// combine by or.

#include <cstdint>

namespace morva::qvz {

enum class GainMode : std::uint8_t {
    high = 1,  // the high-gain range, up to 120 C ("ds120C" in calibration row names)
    low = 2,   // the low-gain range, up to 400 C ("ds400C")
};

}  // namespace morva::qvz

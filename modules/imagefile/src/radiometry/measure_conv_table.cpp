#include <imagefile/radiometry/measure_conv_table.h>

#include <algorithm>
#include <limits>

namespace VEXO {

namespace {

constexpr double kFloatMax = std::numeric_limits<float>::max();

template <typename T>
void Look(const T* table, const std::uint16_t* raw, std::size_t count, T* out) {
    for (std::size_t i = 0; i < count; ++i) {
        out[i] = table[raw[i]];
    }
}

}  // namespace

CMeasureConvTable::CMeasureConvTable() : mTemp(kEntries), mTempFloat(kEntries), mState(kEntries) {}

bool CMeasureConvTable::Update(const CMeasureConv& conv) {
    if (IsCurrent(conv)) {
        return false;
    }
    for (std::size_t raw = 0; raw < kEntries; ++raw) {
        int state = CMeasureConv::CLIP_NO_LIMITS;
        const double kelvin = conv.ImgToDblTemp(static_cast<long>(raw), &state);
        mTemp[raw] = kelvin;
        // Only an absurd calibration gives more than a float holds; it saturates rather than overflow.
        mTempFloat[raw] = static_cast<float>(std::clamp<double>(kelvin, -kFloatMax, kFloatMax));
        mState[raw] = static_cast<std::uint8_t>(state);
    }
    mRevision = conv.GetRevision();
    return true;
}

void CMeasureConvTable::ToTemp(const std::uint16_t* raw, std::size_t count, double* out) const {
    Look(mTemp.data(), raw, count, out);
}

void CMeasureConvTable::ToTemp(const std::uint16_t* raw, std::size_t count, float* out) const {
    Look(mTempFloat.data(), raw, count, out);
}

}  // namespace VEXO

#include <imagefile/radiometry/measure_conv_table.h>

#include <omp.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>

namespace VEXO {

namespace {

constexpr double kFloatMax = std::numeric_limits<float>::max();

static_assert(std::endian::native == std::endian::little, "the first raw value is the low 16 bits of a load");

// Four raw values per 64-bit load: the loop is bound by its loads, and gathers are slower than scalar loads
// on the machines we measured.
template <typename T>
void Look(const T* __restrict table, const std::uint16_t* __restrict raw, std::size_t count,
          T* __restrict out) {
    std::size_t i = 0;
    for (; i + 8 <= count; i += 8) {
        std::uint64_t lo = 0;
        std::uint64_t hi = 0;
        std::memcpy(&lo, raw + i, sizeof(lo));
        std::memcpy(&hi, raw + i + 4, sizeof(hi));
        out[i] = table[lo & 0xFFFF];
        out[i + 1] = table[(lo >> 16) & 0xFFFF];
        out[i + 2] = table[(lo >> 32) & 0xFFFF];
        out[i + 3] = table[lo >> 48];
        out[i + 4] = table[hi & 0xFFFF];
        out[i + 5] = table[(hi >> 16) & 0xFFFF];
        out[i + 6] = table[(hi >> 32) & 0xFFFF];
        out[i + 7] = table[hi >> 48];
    }
    for (; i < count; ++i) {
        out[i] = table[raw[i]];
    }
}

// Below this many pixels per thread, waking a thread costs more than its share of the frame saves.
constexpr std::size_t kPixelsPerThread = 64 * 1024;
constexpr int kMaxThreads = 8;

// Frames are split into a few contiguous blocks: the look-up is bound by one core's load and store ports,
// so a second and third core pay off, while a full team on a busy machine only waits for its slowest member.
template <typename T>
void LookParallel(const T* table, const std::uint16_t* raw, std::size_t count, T* out) {
    const int threads = static_cast<int>(std::min<std::size_t>(
        {count / kPixelsPerThread, kMaxThreads, static_cast<std::size_t>(omp_get_max_threads())}));
    if (threads < 2) {
        Look(table, raw, count, out);
        return;
    }
    const std::size_t block = (count + threads - 1) / threads;
#pragma omp parallel for num_threads(threads) schedule(static, 1)
    for (int t = 0; t < threads; ++t) {
        const std::size_t first = static_cast<std::size_t>(t) * block;
        const std::size_t mine = std::min(block, count - std::min(count, first));
        Look(table, raw + first, mine, out + first);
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
    LookParallel(mTemp.data(), raw, count, out);
}

void CMeasureConvTable::ToTemp(const std::uint16_t* raw, std::size_t count, float* out) const {
    LookParallel(mTempFloat.data(), raw, count, out);
}

}  // namespace VEXO

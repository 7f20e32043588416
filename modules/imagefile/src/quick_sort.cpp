#include <imagefile/quick_sort.h>

#include <utility>

extern "C" void qksort(std::uint16_t* values, int first, int last) {
    if (values == nullptr) {
        return;
    }
    // Three-way partition around the middle value; recurse into the smaller side and loop on the larger one,
    // so the depth stays logarithmic whatever the input.
    while (first < last) {
        const std::uint16_t pivot = values[first + (last - first) / 2];
        int i = first;
        int j = first;
        int k = last;
        while (k >= i) {
            if (values[k] > pivot) {
                --k;
                continue;
            }
            std::swap(values[i], values[k]);
            if (values[i] < pivot) {
                std::swap(values[i], values[j]);
                ++j;
            }
            ++i;
        }
        if (j - 1 - first < last - (k + 1)) {
            qksort(values, first, j - 1);
            first = k + 1;
        } else {
            qksort(values, k + 1, last);
            last = j - 1;
        }
    }
}

extern "C" void usqrt(std::uint32_t x, std::uint16_t* integerPart, std::uint16_t* fraction) {
    // Digit by digit over bit pairs: 16 pairs of x, then 16 pairs of zeros for the fraction bits.
    std::uint64_t remainder = 0;
    std::uint64_t root = 0;
    for (int step = 0; step < 32; ++step) {
        const std::uint64_t pair = step < 16 ? (x >> (30 - 2 * step)) & 3u : 0u;
        remainder = (remainder << 2) | pair;
        const std::uint64_t trial = 4 * root + 1;
        root <<= 1;
        if (remainder >= trial) {
            remainder -= trial;
            root |= 1;
        }
    }
    if (integerPart != nullptr) {
        *integerPart = static_cast<std::uint16_t>(root >> 16);
    }
    if (fraction != nullptr) {
        *fraction = static_cast<std::uint16_t>(root & 0xFFFF);
    }
}

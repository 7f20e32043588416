// The values of the GPS IFD that take more than one rational.

#include <imagefile/exif_reader.h>

#include <algorithm>

namespace VEXO {

// Degrees + minutes / 60 + seconds / 3600 from up to three rationals; a term with denominator 0 is left out.
double CExifWalker::Degrees(const Entry& entry) const noexcept {
    static constexpr double kUnit[3] = {1.0, 60.0, 3600.0};
    double degrees = 0;
    const std::uint32_t terms = std::min<std::uint32_t>(entry.count, 3);
    for (std::uint32_t i = 0; entry.Outside() && i < terms; ++i) {
        std::uint32_t numerator = 0;
        std::uint32_t denominator = 0;
        if (Rational(entry.valuePosition + 8 * std::uint64_t{i}, numerator, denominator) &&
            denominator != 0) {
            degrees += static_cast<double>(numerator) / denominator / kUnit[i];
        }
    }
    return degrees;
}

// hhmmss from three rationals, each the integer quotient; a term with a zero number is left out.
std::uint32_t CExifWalker::TimeOfDay(const Entry& entry) const noexcept {
    static constexpr std::uint64_t kWeight[3] = {10000, 100, 1};
    std::uint64_t time = 0;
    const std::uint32_t terms = std::min<std::uint32_t>(entry.count, 3);
    for (std::uint32_t i = 0; entry.Outside() && i < terms; ++i) {
        std::uint32_t numerator = 0;
        std::uint32_t denominator = 0;
        if (Rational(entry.valuePosition + 8 * std::uint64_t{i}, numerator, denominator) && numerator != 0 &&
            denominator != 0) {
            time += numerator / denominator * kWeight[i];
        }
    }
    return static_cast<std::uint32_t>(time);
}

}  // namespace VEXO

// The tags of the GPS IFD.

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

void CExifWalker::ApplyGpsTag(const Entry& entry, bool& latitude, bool& longitude) {
    _exif_gps_t& gps = mRecord.gps;
    const bool fieldInside = Inside(entry.position + 8, 4);
    const unsigned char* field = fieldInside ? mData + entry.position + 8 : nullptr;
    std::uint32_t numerator = 0;
    std::uint32_t denominator = 0;
    const bool rational = entry.Outside() && Rational(entry.valuePosition, numerator, denominator) &&
                          numerator != 0 && denominator != 0;
    switch (entry.tag) {
        case 0x0001:
        case 0x0003:
            if (field != nullptr) {
                char* ref = entry.tag == 0x0001 ? gps.latitudeRef : gps.longitudeRef;
                ref[0] = static_cast<char>(field[0]);
                ref[1] = 0;
            }
            break;
        case 0x0002:
            gps.latitude = Degrees(entry);
            latitude = true;
            break;
        case 0x0004:
            gps.longitude = Degrees(entry);
            longitude = true;
            break;
        case 0x0005:
            if (field != nullptr) {
                gps.altitudeRef = field[0];
            }
            break;
        case 0x0006:
            if (rational) {
                gps.altitude = static_cast<float>(static_cast<double>(numerator) / denominator);
            }
            break;
        case 0x0007:
            gps.gpsTime = TimeOfDay(entry);
            break;
        case 0x0008:
            CopyInlineOrText(entry, gps.satellites, sizeof(gps.satellites) - 1);
            break;
        case 0x0009:
            if (field != nullptr) {
                gps.gpsStatus[0] = static_cast<char>(field[0]);
                gps.gpsStatus[1] = static_cast<char>(field[1]);
            }
            break;
        case 0x000B:
            if (rational) {
                gps.dop = static_cast<float>(static_cast<double>(numerator) / denominator);
            }
            break;
        case 0x0010:
            if (field != nullptr) {
                gps.imgDirectionRef = static_cast<char>(field[0]);
            }
            break;
        case 0x0011:
            if (rational) {
                gps.imgDirection = static_cast<double>(numerator) / denominator;
            }
            break;
        case 0x0012:
            CopyInlineOrText(entry, gps.mapDatum, sizeof(gps.mapDatum) - 1);
            break;
        case 0x001D:
            if (entry.Outside()) {
                CopyText(entry, gps.dateStamp, sizeof(gps.dateStamp) - 1);
            } else {
                gps.dateStamp[0] = 0;
            }
            break;
        default:
            break;
    }
}

}  // namespace VEXO

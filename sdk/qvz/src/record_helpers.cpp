#include <qvz/record_helpers.h>

#include <morva/endian.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <stdexcept>

#include <fmt/format.h>

namespace morva::qvz {

void setGeometricSize(GEOMETRIC_INFO_T& geometry, Size size) {
    if (size.width < 1 || size.height < 1) {
        throw std::invalid_argument("Size dimensions must be greater than 0");
    }
    if (size.width > USHRT_MAX || size.height > USHRT_MAX) {
        throw std::invalid_argument(fmt::format("Size dimensions must not exceed USHRT_MAX ({})", USHRT_MAX));
    }
    geometry.imageWidth = static_cast<std::uint16_t>(size.width);
    geometry.imageHeight = static_cast<std::uint16_t>(size.height);
    geometry.firstValidX = 0;
    geometry.firstValidY = 0;
    geometry.lastValidX = static_cast<std::uint16_t>(size.width - 1);
    geometry.lastValidY = static_cast<std::uint16_t>(size.height - 1);
}

void setImageTimeInfo(IMAGEINFO_T& info, std::chrono::system_clock::time_point time,
                      std::chrono::minutes timeZoneOffset) {
    const auto sinceEpoch = time.time_since_epoch();
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(sinceEpoch);
    const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(sinceEpoch - seconds);
    info.imageTime = static_cast<std::uint32_t>(seconds.count());
    info.imageMilliTime = static_cast<std::uint32_t>(millis.count());
    info.timeZoneBias = static_cast<std::int16_t>(-timeZoneOffset.count());
}

namespace {

// Bytes the descriptor walks over.
std::size_t describedLength(const std::int16_t* descriptor) {
    std::size_t length = 0;
    for (const std::int16_t* step = descriptor; *step != 0; ++step) {
        length += *step == -2 ? 4 : *step == -1 ? 2 : *step > 0 ? static_cast<std::size_t>(*step) : 0;
    }
    return length;
}

}  // namespace

void swapStruct(WritableBytes bytes, const std::int16_t* descriptor) {
    if (descriptor == nullptr) {
        return;
    }
    if (describedLength(descriptor) > bytes.size()) {
        throw std::out_of_range("Byte-order descriptor reaches past the record");
    }
    std::uint8_t* at = bytes.data();
    for (const std::int16_t* step = descriptor; *step != 0; ++step) {
        if (*step == -2) {
            filesystem::swapEndianInPlace(at, 4);
            at += 4;
        } else if (*step == -1) {
            filesystem::swapEndianInPlace(at, 2);
            at += 2;
        } else if (*step > 0) {
            at += *step;
        }
    }
}

bool isHeaderQvz(const void* header) noexcept {
    return header != nullptr && std::memcmp(header, "QVZ\0", 4) == 0;
}

}  // namespace morva::qvz

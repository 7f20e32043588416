#include <imagefile/records/byte_order.h>

#include <cstring>

namespace records {
namespace {

std::uint16_t HostWordAt(const unsigned char* bytes) {
    std::uint16_t word = 0;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

}  // namespace

bool RecordMarkerIsOtherOrder(const unsigned char* record, std::size_t size, std::size_t markerOffset) {
    if (record == nullptr || markerOffset > size || size - markerOffset < sizeof(std::uint16_t)) {
        return false;
    }
    return MarkerIsOtherOrder(HostWordAt(record + markerOffset));
}

bool BasicImageDataIsOtherOrder(const unsigned char* record, std::size_t size) {
    return record != nullptr && size > 0 && record[0] == 0;
}

}  // namespace records

#pragma once
// Readings of external sensors stored with an image.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace morva::kelmora {

struct Channel {
    std::int32_t quantity = 0;
    std::int32_t auxInfo = 0;
    std::int32_t measInfo = 0;
    double value = 0.0;
    std::int64_t time = 0;  // nanoseconds
    std::uint64_t precision = 0;
    bool isDiff = false;
    std::optional<bool> valueValid;
    std::string text1;
    std::string text2;
    friend bool operator==(const Channel&, const Channel&) = default;
};

struct SensorPoll {
    std::int32_t protocolVersion = 0;
    std::uint8_t measFunc = 0;
    std::int32_t tag1 = 0;
    std::int32_t tag2 = 0;
    std::string name;
    std::string id;
    std::vector<Channel> channels;
    friend bool operator==(const SensorPoll&, const SensorPoll&) = default;
};

}  // namespace morva::kelmora

#pragma once
// Fuzzing entry for the measurement results block: bytes are one block, inserted into the results part of a
// small image (3 spot and 2 box results; entries of every area type counted) read from a container once.
// The entry aborts when an accepted block leaves a result with a state outside the states, or a refused one
// changes a result. Returns 0 always, as libFuzzer expects. ResultBlock writes blocks for the seeds.

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace measure_fuzz {

// One entry: its header fields and its data as (width in bits, value) fields in order.
struct ResultEntry {
    std::uint16_t type;
    std::uint16_t id;
    std::vector<std::pair<int, std::uint32_t>> data;
    std::uint16_t revision = 0x100;
    std::uint16_t ownerType = 0;
    std::uint16_t ownerId = 0;
};

// A block of the entries (the last with size 0), little-endian or in the other order.
std::vector<char> ResultBlock(const std::vector<ResultEntry>& entries, bool bigEndian = false);

int FuzzMeasureResultRead(const std::uint8_t* data, std::size_t size);

}  // namespace measure_fuzz

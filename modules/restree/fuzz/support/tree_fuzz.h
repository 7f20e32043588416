#pragma once
// Fuzzing entry: reloads bytes as tree text into a fresh tree with a few nodes, dumps and reloads the result.
// Returns 0 always, as libFuzzer expects; a crash or sanitizer report is the finding.

#include <cstddef>
#include <cstdint>

namespace VEXO {

int FuzzReloadOnce(const std::uint8_t* data, std::size_t size);

}  // namespace VEXO

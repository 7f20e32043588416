// Reloads arbitrary bytes as tree text; what is accepted is dumped and reloaded again.

#include "tree_fuzz.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return VEXO::FuzzReloadOnce(data, size);
}

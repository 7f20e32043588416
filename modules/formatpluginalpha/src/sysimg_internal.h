#pragma once
// What the adapter's source files share and nothing outside needs.

#include <cstdint>
#include <memory>

#include <imagefile/image_buffer.h>

namespace morva::formats::alpha {

// Read options of every buffer the adapter makes: load the parts' data (0x2) and the reader flags 0x48.
inline constexpr std::uint32_t kReadOptions = 0x4A;

// An empty buffer with read options 74 that allows every file mode.
std::unique_ptr<VEXO::CImageBuffer> makeImageBuffer();

}  // namespace morva::formats::alpha

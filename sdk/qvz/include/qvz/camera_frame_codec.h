#pragma once
// The pixel codecs for the SDK-side container model: one pixel block compressed by sub tag.

#include <cstdint>

namespace morva::qvz {

// Compresses a pixel block (its 32-byte geometry record, then width x height pixels): sub tag 4 with the
// JPEG-LS coder and nearLossless as its allowed error, 5 with the JPEG coder, any other with the PNG coder.
// *outSize holds the block's size on entry; a block of another size than its record describes is refused by
// the coder. On success *out is the record followed by the stream, a new[] array the caller releases with
// delete[], and *outSize its length. The coder's result code is returned as it is (0 on success); null
// arguments give 0x64070001 (bad parameter).
std::uint32_t compressPixels(std::uint16_t subTag, const std::uint8_t* pixels, std::uint16_t width,
                             std::uint16_t height, std::uint8_t** out, std::uint32_t* outSize,
                             int nearLossless);

}  // namespace morva::qvz

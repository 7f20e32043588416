#pragma once
// Container images (QVZ, little-endian) built in memory for every camera frame: an IR block, optionally a
// visual block, the basic image data and the fusion record, written into a byte vector that the caller
// hands back in for the next frame, so that a stream of equal frames allocates once.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include <filter_chain/buffer.h>
#include <imagefile/records/basic_image_data.h>
#include <imagefile/records/fusion_data.h>
#include <morva/enum_flags.h>
#include <morva/geometry.h>

namespace morva::qvz {

// Optional records of a container built in memory.
enum class AllocatePart : std::uint8_t {
    basicData = 1,
    fusionData = 2,
};

constexpr EnumFlags<AllocatePart> operator|(AllocatePart a, AllocatePart b) noexcept {
    return EnumFlags<AllocatePart>(a) | EnumFlags<AllocatePart>(b);
}

// The container laid out for the given parts: a 64-byte header, four index entries and the blocks back to
// back, in the order IR, visual, basic data, fusion; blocks zero except the pixel blocks' geometry. When the
// buffer already holds exactly that layout (the size, the header and index as written here, its creator
// aside, and the pixel blocks' size), it is returned unchanged with its content; otherwise it is replaced by
// a fresh one. Sizes outside 1 to 65535 throw std::invalid_argument like setGeometricSize; a container above
// INT32_MAX bytes throws std::invalid_argument.
std::vector<std::uint8_t> allocateQvz(std::string_view creator, std::optional<Size> irSize,
                                      std::optional<Size> visualSize, EnumFlags<AllocatePart> parts,
                                      std::vector<std::uint8_t> buffer);

// A container holding the given buffers' pixels (IR as 16-bit, visual as 3 bytes per pixel) and copies of
// the records. The pixel blocks' frame counter is the basic data's, or counts on from the previous frame
// in the buffer. A failed download throws std::system_error with its code.
std::vector<std::uint8_t> createQvz(std::string_view creator, const filterChain::Buffer* ir,
                                    const filterChain::Buffer* visual, const BASIC_IMAGE_DATA_T* basic,
                                    const FUSION_DATA_T* fusion, std::vector<std::uint8_t> buffer);

// The same with a visual block of that size whose pixels keep what the buffer held (zero when fresh).
std::vector<std::uint8_t> createQvz(std::string_view creator, const filterChain::Buffer* ir,
                                    std::optional<Size> visualSize, const BASIC_IMAGE_DATA_T* basic,
                                    const FUSION_DATA_T* fusion, std::vector<std::uint8_t> buffer);

}  // namespace morva::qvz

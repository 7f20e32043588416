// The seed corpus of the buffer_file fuzz target: one raw matrix per accepted element type and channel rule,
// the refusals (short header, data missing, more data than the image, no frames), text that is no file, and
// small 8-bit and 16-bit PNG images. The committed seeds must equal what is made here; TKV_WRITE_FUZZ_SEEDS=1
// writes them instead.

#include <filter_chain/buffer_file_io.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <tkv_testing/seed_corpus.h>

namespace morva::filterChain {
namespace {

std::string rawMatrix(std::vector<std::int32_t> header, std::size_t dataBytes) {
    std::string bytes(header.size() * 4 + dataBytes, '\0');
    std::memcpy(bytes.data(), header.data(), header.size() * 4);
    for (std::size_t i = 0; i < dataBytes; ++i) {
        bytes[header.size() * 4 + i] = static_cast<char>(i * 37 + 1);
    }
    return bytes;
}

std::string png(PixelType type) {
    CPUBuffer image(3, 2, type, Buffer::Flag::zeroFill);
    std::vector<unsigned char> bytes;
    encodeBuffer(image, bytes, ImageFileFormat::png);
    return std::string(bytes.begin(), bytes.end());
}

TEST(BufferFileSeeds, StoredSeedsMatch) {
    const std::map<std::string, std::string> seeds = {
        {"mio_u8c1", rawMatrix({0, 1, 1, 2, 3}, 6)},
        {"mio_u8c3", rawMatrix({0, 1, 3, 2, 5}, 30)},
        {"mio_u8c4", rawMatrix({0, 1, 4, 1, 2}, 8)},
        {"mio_u16c1", rawMatrix({2, 1, 1, 2, 2}, 8)},
        {"mio_f32c1", rawMatrix({11, 1, 1, 1, 2}, 8)},
        {"mio_short_header", rawMatrix({0, 1, 1}, 0)},
        {"mio_data_missing", rawMatrix({2, 1, 1, 2, 2}, 7)},
        {"mio_too_much_data", rawMatrix({2, 1, 3, 1, 2}, 12)},
        {"mio_no_frames", rawMatrix({0, 0, 1, 300, 300}, 0)},
        {"text", "abcdefghij"},
        {"dicom_signature", std::string(128, '\xff') + "DICM" + std::string(8, '\x01')},
        {"png_u8c1", png(PixelType::u8c1)},
        {"png_u16c1", png(PixelType::u16c1)},
    };
    tkv_test::ExpectStoredSeeds("buffer_file", seeds, 512);
}

}  // namespace
}  // namespace morva::filterChain

// The seed corpus of the mio_read fuzz target: raw matrix files of every element size, refused headers, and
// one input laid out for the stream part (offset and direction pairs). The committed seeds must equal what
// is made here; TKV_WRITE_FUZZ_SEEDS=1 writes them instead.

#include <morva/mio.h>

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <map>
#include <string>

#include <tkv_testing/seed_corpus.h>

namespace morva {
namespace {

namespace mio = filesystem::mio;

void appendLittleEndian(std::string& bytes, std::uint64_t value, int size) {
    for (int i = 0; i < size; ++i) {
        bytes.push_back(static_cast<char>(value >> (8 * i)));
    }
}

// A header of the type code and four dimensions, then the data bytes.
std::string matrixFile(std::int32_t type, const std::array<std::int32_t, 4>& dimensions,
                       const std::string& data = {}) {
    std::string bytes;
    appendLittleEndian(bytes, static_cast<std::uint32_t>(type), 4);
    for (const std::int32_t dimension : dimensions) {
        appendLittleEndian(bytes, static_cast<std::uint32_t>(dimension), 4);
    }
    return bytes + data;
}

std::string raw(std::initializer_list<std::uint8_t> values) {
    return std::string(values.begin(), values.end());
}

std::int32_t code(mio::ElementType type) {
    return static_cast<std::int32_t>(type);
}

// Eight seeks of the stream part: an offset of 8 bytes and a direction byte (0 start, 1 current, 2 end,
// 3 absolute position) each.
std::string streamSeeks() {
    struct Seek {
        std::int64_t offset;
        std::uint8_t direction;
    };
    const Seek seeks[] = {
        {20, 0},
        {-4, 1},
        {-3, 2},
        {40, 3},
        {0, 2},
        {-1, 3},
        {std::numeric_limits<std::int64_t>::min(), 1},
        {std::numeric_limits<std::int64_t>::max(), 2},
    };
    std::string bytes;
    for (const Seek& seek : seeks) {
        appendLittleEndian(bytes, static_cast<std::uint64_t>(seek.offset), 8);
        bytes.push_back(static_cast<char>(seek.direction));
    }
    return bytes;
}

TEST(MioReadSeeds, StoredSeedsMatch) {
    const std::map<std::string, std::string> seeds = {
        {"empty_matrix", matrixFile(code(mio::ElementType::int32), {0, 7, 1, 1})},
        {"float32_2x2", matrixFile(code(mio::ElementType::float32), {1, 2, 2, 1},
                                   raw({0x00, 0x00, 0x80, 0x3f, 0x00, 0x00, 0x00, 0x40, 0x00, 0x00, 0x60,
                                        0x40, 0x00, 0x00, 0x80, 0xc0}))},
        {"int128_one", matrixFile(code(mio::ElementType::int128), {1, 1, 1, 1},
                                  raw({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}))},
        {"negative_dimension",
         matrixFile(code(mio::ElementType::uint8), {-1, -1, 1, 1}, std::string(4, '\0'))},
        {"overflowing_size",
         matrixFile(code(mio::ElementType::int128), {0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF})},
        {"short_data", matrixFile(code(mio::ElementType::uint64), {1, 1, 1, 3}, std::string(20, '\0'))},
        {"short_header", matrixFile(code(mio::ElementType::uint8), {1, 1, 1, 1}).substr(0, 13)},
        {"trailing_bytes",
         matrixFile(code(mio::ElementType::uint16), {1, 1, 1, 2}, raw({1, 2, 3, 4}) + "extra")},
        {"uint8_2x3", matrixFile(code(mio::ElementType::uint8), {2, 3, 1, 1}, raw({0, 1, 2, 3, 4, 5}))},
        {"unknown_type", matrixFile(77, {1, 1, 1, 3}, "abc")},
        // The element sizes of the other types, one element each.
        {"int8_one", matrixFile(code(mio::ElementType::int8), {1, 1, 1, 1}, raw({0x80}))},
        {"int16_one", matrixFile(code(mio::ElementType::int16), {1, 1, 1, 1}, raw({0x00, 0x80}))},
        {"float16_one", matrixFile(code(mio::ElementType::float16), {1, 1, 1, 1}, raw({0x00, 0x3c}))},
        {"uint32_one",
         matrixFile(code(mio::ElementType::uint32), {1, 1, 1, 1}, raw({0xff, 0xff, 0xff, 0xff}))},
        {"int64_one", matrixFile(code(mio::ElementType::int64), {1, 1, 1, 1}, std::string(8, '\0'))},
        {"float64_one", matrixFile(code(mio::ElementType::float64), {1, 1, 1, 1}, std::string(8, '\0'))},
        {"uint128_one", matrixFile(code(mio::ElementType::uint128), {1, 1, 1, 1}, std::string(16, '\0'))},
        {"stream_seeks", streamSeeks()},
    };
    tkv_test::ExpectStoredSeeds("mio_read", seeds, 256);
}

}  // namespace
}  // namespace morva

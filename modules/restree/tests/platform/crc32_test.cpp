#include <vexo/platform/crc32.h>

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

std::vector<unsigned char> TestBytes() {
    std::vector<unsigned char> data(10007);
    for (std::size_t i = 0; i < data.size(); ++i) {
        data[i] = static_cast<unsigned char>(i * 131 + (i >> 7));
    }
    return data;
}

// Bit by bit, the definition itself.
std::uint32_t ReferenceCrc(std::uint32_t reflectedPolynomial, const std::vector<unsigned char>& data) {
    std::uint32_t state = 0xFFFFFFFF;
    for (const unsigned char byte : data) {
        state ^= byte;
        for (int bit = 0; bit < 8; ++bit) {
            state = (state & 1u) ? (state >> 1) ^ reflectedPolynomial : state >> 1;
        }
    }
    return ~state;
}

std::uint32_t FedInChunks(std::uint32_t polynomial, const std::vector<unsigned char>& data,
                          std::size_t chunk) {
    VEXO::CCrc32 crc(polynomial);
    std::uint32_t last = 0;
    for (std::size_t offset = 0; offset < data.size(); offset += chunk) {
        last = crc.Calc(data.data() + offset, std::min(chunk, data.size() - offset));
    }
    EXPECT_EQ(crc.Value(), last);
    return last;
}

TEST(PlatformCrc32, ChunksGiveTheCrcOfTheWhole) {
    const auto data = TestBytes();
    const auto zlibValue = static_cast<std::uint32_t>(crc32(0, data.data(), static_cast<uInt>(data.size())));
    const std::uint32_t castagnoli = ReferenceCrc(0x82F63B78, data);
    for (const std::size_t chunk : {1u, 7u, 13u, 64u, 4096u, 10007u}) {
        EXPECT_EQ(FedInChunks(VEXO::CCrc32::kStandardPolynomial, data, chunk), zlibValue) << chunk;
        EXPECT_EQ(FedInChunks(0x1EDC6F41, data, chunk), castagnoli) << chunk;
    }
}

// The standard polynomial against zlib for every short length (across the vector and folding paths' block
// sizes), at every alignment of the start, from both start states, whole and fed in two calls.
TEST(PlatformCrc32, StandardPolynomialMatchesZlib) {
    const auto data = TestBytes();
    for (const bool startAtZero : {false, true}) {
        // zlib's initial value is the complement of the running state.
        const uLong zlibStart = startAtZero ? 0xFFFFFFFFul : 0ul;
        for (std::size_t offset = 0; offset < 16; ++offset) {
            for (std::size_t length = 0; length <= 300; ++length) {
                const unsigned char* bytes = data.data() + offset;
                const auto expected =
                    static_cast<std::uint32_t>(crc32(zlibStart, bytes, static_cast<uInt>(length)));
                VEXO::CCrc32 whole(VEXO::CCrc32::kStandardPolynomial, startAtZero);
                VEXO::CCrc32 split(VEXO::CCrc32::kStandardPolynomial, startAtZero);
                split.Calc(bytes, length / 3);
                const std::uint32_t wholeValue = whole.Calc(bytes, length);
                const std::uint32_t splitValue = split.Calc(bytes + length / 3, length - length / 3);
                if (wholeValue != expected || splitValue != expected) {
                    FAIL() << "start at zero " << startAtZero << ", offset " << offset << ", length "
                           << length << std::hex << ": whole " << wholeValue << ", split " << splitValue
                           << ", zlib " << expected;
                }
            }
        }
    }
}

TEST(PlatformCrc32, KnownCheckValues) {
    const std::string check = "123456789";
    struct Case {
        std::uint32_t polynomial;
        std::uint32_t expected;
    };
    const Case cases[] = {
        {0x04C11DB7, 0xCBF43926},  // CRC-32 (zlib)
        {0x1EDC6F41, 0xE3069283},  // CRC-32C (Castagnoli)
        {0xF4ACFB13, 0x1697D06A},  // CRC-32/AUTOSAR
        {0xA833982B, 0x87315576},  // CRC-32/BASE91-D
    };
    for (const auto& c : cases) {
        VEXO::CCrc32 crc(c.polynomial);
        EXPECT_EQ(crc.Calc(check.data(), check.size()), c.expected) << std::hex << c.polynomial;
        // A second instance fed byte by byte agrees.
        VEXO::CCrc32 bytewise(c.polynomial);
        for (const char byte : check) {
            bytewise.Calc(&byte, 1);
        }
        EXPECT_EQ(bytewise.Value(), c.expected);
    }
}

TEST(PlatformCrc32, StartStateAndReset) {
    const std::string check = "123456789";
    // Starting at 0 instead of 0xFFFFFFFF: the table path and the zlib path agree with each other.
    VEXO::CCrc32 zlibPath(VEXO::CCrc32::kStandardPolynomial, true);
    std::uint32_t state = 0;
    for (const char byte : check) {
        state ^= static_cast<unsigned char>(byte);
        for (int bit = 0; bit < 8; ++bit) {
            state = (state & 1u) ? (state >> 1) ^ 0xEDB88320u : state >> 1;
        }
    }
    EXPECT_EQ(zlibPath.Calc(check.data(), check.size()), ~state);

    VEXO::CCrc32 crc;
    EXPECT_EQ(crc.Calc(nullptr, 5), 0u);  // nothing fed: the complement of the start state
    crc.Calc("abc", 3);
    crc.Reset();
    EXPECT_EQ(crc.Calc(check.data(), check.size()), 0xCBF43926u);
}

}  // namespace

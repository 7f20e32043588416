#include <morva/endian.h>
#include <morva/memory_streambuf.h>

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <istream>
#include <iterator>
#include <limits>
#include <string>

namespace morva::filesystem {
namespace {

static_assert(swapEndian(std::uint16_t{0x1234}) == 0x3412);
static_assert(swapEndian(std::uint32_t{0x12345678}) == 0x78563412u);
static_assert(swapEndian(std::uint64_t{0x0102030405060708}) == 0x0807060504030201u);

TEST(Endian, StoresAndLoadsInEitherOrder) {
    std::array<unsigned char, 8> stored{};
    storeBigEndian(std::uint32_t{0x01020304}, stored.data());
    storeLittleEndian(std::uint16_t{0x0506}, stored.data() + 4);
    EXPECT_EQ(stored, (std::array<unsigned char, 8>{1, 2, 3, 4, 6, 5, 0, 0}));
    EXPECT_EQ(loadBigEndian<std::uint64_t>(stored.data()), 0x0102030406050000u);
    EXPECT_EQ(loadLittleEndian<std::uint32_t>(stored.data() + 1), 0x06040302u);
}

TEST(Endian, SwapsInPlaceElementByElement) {
    std::array<unsigned char, 8> stored{1, 2, 3, 4, 6, 5, 0, 0};
    swapEndianInPlace(stored.data() + 1, 2, 3);
    EXPECT_EQ(stored, (std::array<unsigned char, 8>{1, 3, 2, 6, 4, 0, 5, 0}));
}

TEST(Endian, DoublesTravelBigEndian) {
    EXPECT_EQ(hostToBigEndian(hostToBigEndian(-1.5)), -1.5);
    EXPECT_EQ(std::bit_cast<std::uint64_t>(hostToBigEndian(1.0)), 0xF03Fu);
}

TEST(Endian, StreamReadsEachWidthAndFailOnShortInput) {
    const std::array<std::uint8_t, 14> bytes{0x12, 0x34, 0x12, 0x34, 0x01, 0x02, 0x03,
                                             0x04, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06};
    memory_streambuf buffer(bytes);
    std::istream in(&buffer);
    EXPECT_EQ(readBeU16(in), 0x1234);
    EXPECT_EQ(readLeU16(in), 0x3412);
    EXPECT_EQ(readLeU32(in), 0x04030201u);
    in.seekg(4);
    EXPECT_EQ(readBeU32(in), 0x01020304u);
    in.seekg(0);
    EXPECT_EQ(readBeU64(in), 0x1234123401020304u);
    EXPECT_TRUE(in.good());
    // Six bytes left: a 64-bit read fails, gives 0 and leaves the fail state.
    EXPECT_EQ(readLeU64(in), 0u);
    EXPECT_TRUE(in.fail());
}

TEST(MemoryStreambuf, ReadsInPlaceAndStopsAtTheEnd) {
    const std::string text = "hello world";
    memory_streambuf buffer({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
    std::istream in(&buffer);
    std::string word;
    in >> word;
    EXPECT_EQ(word, "hello");
    EXPECT_EQ(in.tellg(), 5);
    EXPECT_EQ(in.rdbuf()->in_avail(), 6);
    const std::string rest{std::istreambuf_iterator<char>(in), {}};
    EXPECT_EQ(rest, " world");
    EXPECT_EQ(in.get(), std::char_traits<char>::eof());
    EXPECT_TRUE(in.eof());
    EXPECT_EQ(buffer.in_avail(), -1);

    memory_streambuf empty(span<const std::uint8_t>{});
    std::istream none(&empty);
    EXPECT_EQ(none.get(), std::char_traits<char>::eof());
}

TEST(MemoryStreambuf, SeeksOnlyInsideTheBytes) {
    const std::array<std::uint8_t, 10> bytes{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    memory_streambuf buffer(bytes);
    const auto in = std::ios_base::in;
    const std::streampos failed(std::streamoff(-1));
    struct Case {
        std::streamoff offset;
        std::ios_base::seekdir direction;
        std::streamoff expected;  // -1 when refused
    };
    const Case cases[] = {
        {3, std::ios_base::beg, 3},
        {2, std::ios_base::cur, 5},
        {-1, std::ios_base::end, 9},
        {0, std::ios_base::end, 10},
        {-11, std::ios_base::cur, -1},
        {11, std::ios_base::beg, -1},
        {-1, std::ios_base::beg, -1},
        {1, std::ios_base::end, -1},
        {std::numeric_limits<std::streamoff>::max(), std::ios_base::cur, -1},
        {std::numeric_limits<std::streamoff>::min(), std::ios_base::end, -1},
    };
    buffer.pubseekoff(0, std::ios_base::beg, in);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.offset);
        const auto before = buffer.pubseekoff(0, std::ios_base::cur, in);
        const auto result = buffer.pubseekoff(c.offset, c.direction, in);
        EXPECT_EQ(result, c.expected < 0 ? failed : std::streampos(c.expected));
        if (c.expected < 0) {
            EXPECT_EQ(buffer.pubseekoff(0, std::ios_base::cur, in), before) << "position kept";
        } else if (c.expected < 10) {
            EXPECT_EQ(buffer.sgetc(), c.expected);
        }
    }
    EXPECT_EQ(buffer.pubseekpos(7, in), std::streampos(7));
    EXPECT_EQ(buffer.sgetc(), 7);
    EXPECT_EQ(buffer.pubseekpos(11, in), failed);
}

TEST(MemoryStreambuf, NeverWritesIntoTheCallersBytes) {
    const std::array<std::uint8_t, 10> bytes{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    memory_streambuf buffer(bytes);
    const std::streampos failed(std::streamoff(-1));
    EXPECT_EQ(buffer.pubseekoff(0, std::ios_base::beg, std::ios_base::out), failed) << "read-only";
    // Putting back a different byte never writes into the caller's memory.
    ASSERT_EQ(buffer.pubseekpos(7, std::ios_base::in), std::streampos(7));
    EXPECT_EQ(buffer.sputbackc('x'), std::char_traits<char>::eof());
    EXPECT_EQ(bytes[6], 6);
}

}  // namespace
}  // namespace morva::filesystem

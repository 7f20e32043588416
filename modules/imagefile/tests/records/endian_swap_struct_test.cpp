#include <imagefile/records/endian_swap_struct.h>

#include <gtest/gtest.h>

#include <ostream>

#include <cctype>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

constexpr SI_STRUCT_METADATA_T kEnd{nullptr, SI_TYPE_NONE, 0, 0};

Bytes Counting(std::size_t size) {
    Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<unsigned char>(i + 1);
    }
    return bytes;
}

struct SwapCase {
    const char* what;
    std::vector<SI_STRUCT_METADATA_T> table;  // without the end entry
    Bytes before;
    Bytes after;
    int result;
};

void PrintTo(const SwapCase& c, std::ostream* out) {
    *out << c.what;
}

class EndianSwapStructCases : public ::testing::TestWithParam<SwapCase> {};

TEST_P(EndianSwapStructCases, TurnsTheDescribedElements) {
    const SwapCase& c = GetParam();
    std::vector<SI_STRUCT_METADATA_T> table = c.table;
    table.push_back(kEnd);
    Bytes bytes = c.before;
    EXPECT_EQ(EndianSwapStruct(bytes.data(), bytes.size(), table.data()), c.result);
    EXPECT_EQ(bytes, c.after);
}

INSTANTIATE_TEST_SUITE_P(
    Records, EndianSwapStructCases,
    ::testing::Values(
        SwapCase{"marker", {{"m", SI_USHORT, 0, 0}}, {0x00, 0x35}, {0x35, 0x00}, 0},
        SwapCase{"short then long",
                 {{"a", SI_SSHORT, 0, 0}, {"b", SI_SLONG, 0, 0}},
                 Counting(6),
                 {2, 1, 6, 5, 4, 3},
                 0},
        SwapCase{"array of three shorts", {{"a", SI_USHORT, 0, 3}}, Counting(6), {2, 1, 4, 3, 6, 5}, 0},
        SwapCase{"double between two longs",
                 {{"a", SI_ULONG, 0, 0}, {"d", SI_DOUBLE, 0, 0}, {"b", SI_FLOAT, 0, 0}},
                 Counting(16),
                 {4, 3, 2, 1, 12, 11, 10, 9, 8, 7, 6, 5, 16, 15, 14, 13},
                 0},
        SwapCase{"text and bytes stay",
                 {{"t", SI_ASCII, 0, 3},
                  {"h", SI_ASCII_HEX, 0, 2},
                  {"c", SI_SCHAR, 0, 0},
                  {"u", SI_UCHAR, 0, 2},
                  {"s", SI_USHORT, 0, 0}},
                 Counting(10),
                 {1, 2, 3, 4, 5, 6, 7, 8, 10, 9},
                 0},
        SwapCase{"padding walked by its type",
                 {{SI_PAD_NAME, SI_UCHAR, 0, 2}, {SI_PAD_NAME, SI_SLONG, 0, 0}},
                 Counting(6),
                 {1, 2, 6, 5, 4, 3},
                 0},
        SwapCase{"type 0 and unknown codes do not advance",
                 {{"z", SI_TYPE_NONE, 0, 4}, {"x", 11, 0, 4}, {"s", SI_USHORT, 0, 0}},
                 Counting(2),
                 {2, 1},
                 0},
        SwapCase{"table longer than the buffer",
                 {{"a", SI_ULONG, 0, 5}, {"b", SI_ULONG, 0, 5}},
                 Counting(20),
                 {4, 3, 2, 1, 8, 7, 6, 5, 12, 11, 10, 9, 16, 15, 14, 13, 20, 19, 18, 17},
                 ENDIAN_SWAP_SHORT_BUFFER},
        SwapCase{"element across the end is left alone",
                 {{"a", SI_USHORT, 0, 0}, {"b", SI_ULONG, 0, 0}},
                 Counting(5),
                 {2, 1, 3, 4, 5},
                 ENDIAN_SWAP_SHORT_BUFFER},
        SwapCase{"text running past the end stops the walk",
                 {{"t", SI_ASCII, 0, 4}, {"s", SI_USHORT, 0, 0}},
                 Counting(3),
                 {1, 2, 3},
                 ENDIAN_SWAP_SHORT_BUFFER},
        SwapCase{"empty table, empty buffer", {}, {}, {}, 0},
        SwapCase{"empty buffer", {{"s", SI_USHORT, 0, 0}}, {}, {}, ENDIAN_SWAP_SHORT_BUFFER}),
    [](const ::testing::TestParamInfo<SwapCase>& info) {
        std::string name;
        for (const char* p = info.param.what; *p != '\0'; ++p) {
            name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        }
        return name;
    });

TEST(EndianSwapStruct, TwiceGivesTheRecordBack) {
    const SI_STRUCT_METADATA_T table[] = {{"a", SI_SSHORT, 0, 3}, {"t", SI_ASCII, 0, 5},
                                          {"d", SI_DOUBLE, 0, 2}, {"f", SI_FLOAT, 0, 0},
                                          {"b", SI_UCHAR, 0, 1},  kEnd};
    const Bytes original = Counting(32);
    Bytes bytes = original;
    EXPECT_EQ(EndianSwapStruct(bytes.data(), bytes.size(), table), 0);
    EXPECT_NE(bytes, original);
    EXPECT_EQ(EndianSwapStruct(bytes.data(), bytes.size(), table), 0);
    EXPECT_EQ(bytes, original);
}

TEST(EndianSwapStruct, ElementaryHelpers) {
    unsigned char word[] = {1, 2};
    unsigned char dword[] = {1, 2, 3, 4};
    SwapShort(word);
    SwapLong(dword);
    EXPECT_EQ(Bytes(word, word + 2), (Bytes{2, 1}));
    EXPECT_EQ(Bytes(dword, dword + 4), (Bytes{4, 3, 2, 1}));
}

}  // namespace

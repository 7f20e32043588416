#include <morva/filesystem.h>
#include <morva/mio.h>

#include <tkv_testing/temp_folder.h>

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <limits>
#include <vector>

namespace morva::filesystem::mio {
namespace {

using tkv_test::TempFolder;

// The header as the format stores it: five little-endian 32-bit values.
std::vector<std::uint8_t> header(std::int32_t type, std::int32_t d0, std::int32_t d1, std::int32_t d2,
                                 std::int32_t d3) {
    std::vector<std::uint8_t> bytes;
    for (const std::int32_t value : {type, d0, d1, d2, d3}) {
        for (int i = 0; i < 4; ++i) {
            bytes.push_back(static_cast<std::uint8_t>(static_cast<std::uint32_t>(value) >> (8 * i)));
        }
    }
    return bytes;
}

struct HeaderFields {
    std::uint64_t size = 99;
    ElementType type = ElementType::float32;
    int d0 = 0, d1 = 0, d2 = 0, d3 = 0;

    std::error_code load(const std::filesystem::path& path) {
        return loadHeader(path, size, type, d0, d1, d2, d3);
    }
    std::array<int, 4> dimensions() const { return {d0, d1, d2, d3}; }
};

TEST(Mio, ElementSizes) {
    const std::array<std::size_t, 14> expected{1, 1, 2, 2, 4, 4, 8, 8, 16, 16, 2, 4, 8, 1};
    for (std::size_t code = 0; code < expected.size(); ++code) {
        EXPECT_EQ(getElementSize(static_cast<ElementType>(code)), expected[code]) << code;
    }
    EXPECT_EQ(getElementSize(static_cast<ElementType>(-5)), 1u);
}

TEST(Mio, SavedFilesLoadBackUnchanged) {
    TempFolder folder;
    const auto file = folder / "m.mio";
    std::vector<std::uint16_t> values(2 * 3 * 4);
    for (std::size_t i = 0; i < values.size(); ++i) {
        values[i] = static_cast<std::uint16_t>(1000 + i);
    }
    ASSERT_FALSE(save(file, values.data(), ElementType::uint16, 1, 2, 3, 4));

    const auto bytes = readFileU8(file).value();
    ASSERT_EQ(bytes.size(), headerSize + values.size() * 2);
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.begin() + headerSize, header(2, 1, 2, 3, 4).begin()));

    HeaderFields fields;
    EXPECT_FALSE(fields.load(file));
    EXPECT_EQ(fields.size, values.size() * 2);
    EXPECT_EQ(fields.type, ElementType::uint16);
    EXPECT_EQ(fields.dimensions(), (std::array<int, 4>{1, 2, 3, 4}));

    std::vector<std::uint16_t> loaded(values.size() + 5, 0xEEEE);
    EXPECT_FALSE(load(file, loaded.data(), loaded.size() * 2));
    EXPECT_TRUE(std::equal(values.begin(), values.end(), loaded.begin()));
    EXPECT_EQ(loaded.back(), 0xEEEE) << "nothing written past the data";

    // An empty matrix is a valid file.
    ASSERT_FALSE(save(file, nullptr, ElementType::float32, 0, 3, 3, 3));
    EXPECT_FALSE(load(file, nullptr, 0));
}

TEST(Mio, SmallCapacityIsRefusedWithoutWriting) {
    TempFolder folder;
    const auto file = folder / "m.mio";
    const std::vector<float> values(6, 1.5f);
    ASSERT_FALSE(save(file, values.data(), ElementType::float32, 1, 1, 2, 3));
    std::vector<float> small(5, 0.0f);
    try {
        (void)load(file, small.data(), small.size() * sizeof(float));
        FAIL() << "no exception";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "Destination buffer is too small.");
    }
    EXPECT_EQ(small, std::vector<float>(5, 0.0f));
}

TEST(Mio, MalformedFilesKeepTheCallersFieldsAndLoadNothing) {
    TempFolder folder;
    struct Case {
        const char* label;
        std::vector<std::uint8_t> bytes;
    };
    auto truncated = header(0, 1, 1, 4, 4);
    truncated.resize(truncated.size() + 15);  // one byte short of 16
    auto negative = header(0, 1, 1, -4, -4);
    negative.resize(negative.size() + 16);
    auto overflowing = header(8, 0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF);  // 16 * (2^31-1)^4 > 2^64
    auto shortHeader = header(0, 1, 1, 1, 1);
    shortHeader.resize(19);
    const Case cases[] = {{"truncated data", truncated},
                          {"negative dimensions", negative},
                          {"overflowing size", overflowing},
                          {"short header", shortHeader},
                          {"empty file", {}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const auto file = folder / "bad.mio";
        ASSERT_FALSE(writeFile(file, c.bytes));
        HeaderFields fields;
        fields.d0 = 1;
        fields.d1 = 2;
        EXPECT_EQ(fields.load(file), std::errc::bad_message);
        EXPECT_EQ(fields.type, ElementType::float32);
        EXPECT_EQ(fields.dimensions(), (std::array<int, 4>{1, 2, 0, 0}));
        EXPECT_EQ(fields.size, 0u) << "computed from the caller's dimensions";

        std::array<std::uint8_t, 64> destination{};
        EXPECT_EQ(load(file, destination.data(), destination.size()), std::errc::bad_message);
    }
}

TEST(Mio, AMissingFileIsReportedAndTheSizeComesFromTheCallersFields) {
    TempFolder folder;
    HeaderFields fields;
    fields.d0 = fields.d1 = fields.d2 = fields.d3 = 2;
    EXPECT_EQ(fields.load(folder / "missing.mio"), std::errc::no_such_file_or_directory);
    EXPECT_EQ(fields.size, 16u * 4u);
    std::array<std::uint8_t, 4> destination{};
    EXPECT_EQ(load(folder / "missing.mio", destination.data(), destination.size()),
              std::errc::no_such_file_or_directory);
}

TEST(Mio, SaveReportsFailures) {
    TempFolder folder;
    const std::array<std::uint8_t, 4> data{};
    EXPECT_EQ(save(folder / "neg.mio", data.data(), ElementType::uint8, 1, -1, 2, 2),
              std::errc::invalid_argument);
    EXPECT_EQ(save(folder / "null.mio", nullptr, ElementType::uint8, 1, 1, 2, 2),
              std::errc::invalid_argument);
    const int big = std::numeric_limits<int>::max();
    EXPECT_EQ(save(folder / "huge.mio", data.data(), ElementType::int128, big, big, big, big),
              std::errc::invalid_argument);
    EXPECT_FALSE(std::filesystem::exists(folder / "neg.mio"));
    EXPECT_EQ(save(folder / "missing/x.mio", data.data(), ElementType::uint8, 1, 1, 2, 2),
              std::errc::no_such_file_or_directory);
    const auto full = save("/dev/full", data.data(), ElementType::uint8, 1, 1, 2, 2);
    EXPECT_TRUE(full == std::errc::no_space_on_device || full == std::errc::io_error) << full.message();
}

}  // namespace
}  // namespace morva::filesystem::mio

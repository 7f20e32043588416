#include <morva/format.h>
#include <morva/version.h>

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <optional>
#include <string>

namespace morva {
namespace {

TEST(Version, ComparesPartByPartAndPrints) {
    EXPECT_LT((Version{1, 2, 3}), (Version{1, 10, 0}));
    EXPECT_LT((Version{1, 2, 3}), (Version{2, 0, 0}));
    EXPECT_EQ((Version{1, 2, 0}), (Version{1, 2, 0}));
    EXPECT_GT((Version{-1, 0, 0}), (Version{-2, 5, 5}));
    EXPECT_EQ(toString(Version{1, 2, 3}), "1.2.3");
    EXPECT_EQ(toOstreamString(Version{3, 0, 0}), "3.0.0");
    EXPECT_EQ(fmt::format("v{}", Version{4, 5, 6}), "v4.5.6");
}

TEST(Version, ParsesTwoOrThreeNumbers) {
    const std::pair<const char*, std::optional<Version>> cases[] = {
        {"1.2", Version{1, 2, 0}},
        {"1.2.3", Version{1, 2, 3}},
        {"10.20.30-beta", Version{10, 20, 30}},
        {"1.2.x", Version{1, 2, 0}},
        {"1.2.3.4", Version{1, 2, 3}},
        {"2.1 vendor", Version{2, 1, 0}},
        {"1", std::nullopt},
        {"1.", std::nullopt},
        {"", std::nullopt},
        {"v1.2", std::nullopt},
        {"1..2", std::nullopt},
        {"99999999999.1", std::nullopt},
        {"1.2.99999999999", std::nullopt},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(parseVersionString(text), expected) << text;
    }
}

}  // namespace
}  // namespace morva

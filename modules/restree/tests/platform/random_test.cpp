#include <vexo/platform/random.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <thread>
#include <vector>

namespace {

bool StartsWithTheSeed5489Sequence() {
    return genrand_int32() == 3499211612u && genrand_int32() == 581869302u && genrand_int32() == 3890346734u;
}

TEST(PlatformRandom, FirstUseIsSeededWith5489) {
    // A fresh process (the threadsafe style re-runs the binary) draws without anybody seeding.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::exit(StartsWithTheSeed5489Sequence() ? 0 : 1), ::testing::ExitedWithCode(0), "");
    init_genrand(5489);
    EXPECT_TRUE(StartsWithTheSeed5489Sequence());
}

TEST(PlatformRandom, SeedingByArrayGivesThePublishedSequence) {
    const std::uint32_t key[] = {0x123, 0x234, 0x345, 0x456};
    init_by_array(key, 4);
    EXPECT_EQ(genrand_int32(), 1067595299u);
    EXPECT_EQ(genrand_int32(), 955945823u);
    EXPECT_EQ(genrand_int32(), 477289528u);
    // Past the first block of 624 the state is regenerated; the sequence stays reproducible.
    init_by_array(key, 4);
    std::vector<std::uint32_t> first(1000);
    for (auto& value : first) {
        value = genrand_int32();
    }
    init_by_array(key, 4);
    for (std::size_t i = 0; i < first.size(); ++i) {
        ASSERT_EQ(genrand_int32(), first[i]) << i;
    }
}

TEST(PlatformRandom, EmptyKeyLeavesTheGeneratorAlone) {
    init_genrand(5489);
    init_by_array(nullptr, 4);
    const std::uint32_t key[] = {1};
    init_by_array(key, 0);
    EXPECT_EQ(genrand_int32(), 3499211612u);
}

TEST(PlatformRandom, ThreadsShareOneSequenceWithoutRepeats) {
    init_genrand(1);
    constexpr int kPerThread = 2000;
    std::vector<std::uint32_t> drawn[4];
    std::vector<std::thread> threads;
    for (auto& list : drawn) {
        threads.emplace_back([&list] {
            for (int i = 0; i < kPerThread; ++i) {
                list.push_back(genrand_int32());
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    std::set<std::uint32_t> all;
    for (const auto& list : drawn) {
        all.insert(list.begin(), list.end());
    }
    init_genrand(1);
    std::set<std::uint32_t> expected;
    for (int i = 0; i < 4 * kPerThread; ++i) {
        expected.insert(genrand_int32());
    }
    EXPECT_EQ(all, expected);
}

}  // namespace

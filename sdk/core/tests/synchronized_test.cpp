#include <morva/synchronized.h>

#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace morva {
namespace {

TEST(Synchronized, ConcurrentUpdatesAreNotLost) {
    Synchronized<std::map<int, int>> counts;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 1000; ++i) {
                counts.with([i](std::map<int, int>& map) { ++map[i % 10]; });
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    const auto& view = counts;
    EXPECT_EQ(view.with([](const std::map<int, int>& map) { return map.at(3); }), 400);
}

TEST(Synchronized, ThrowingCallbackReleasesTheLock) {
    Synchronized<std::string> text(std::string("a"));
    EXPECT_THROW(text.with([](std::string&) -> int { throw std::runtime_error("x"); }), std::runtime_error);
    std::thread other([&] { text.with([](std::string& value) { value += "b"; }); });
    other.join();
    EXPECT_EQ(text.with([](const std::string& value) { return value; }), "ab");
}

TEST(Synchronized, RecursiveMutexAllowsNestedAccess) {
    Synchronized<int, std::recursive_mutex> value(std::in_place, 1);
    const int result = value.with([&](int& outer) {
        outer += value.with([](int& inner) { return inner; });
        return outer;
    });
    EXPECT_EQ(result, 2);
}

}  // namespace
}  // namespace morva

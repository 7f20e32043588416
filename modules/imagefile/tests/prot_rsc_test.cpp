#include <imagefile/prot_rsc.h>

#include <imagefile/quick_sort.h>
#include <imagefile/semaphore.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <random>
#include <thread>
#include <vector>

namespace {

using VEXO::CProtRsc;
using VEXO::CSemaphore;

// Polls until the condition holds; false after a generous bound (a hang shows as a failure, not a stall).
bool WaitUntil(const std::function<bool()>& condition) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

TEST(Semaphore, CountsPostsAndWaits) {
    CSemaphore semaphore;
    EXPECT_FALSE(semaphore.IsValid());
    EXPECT_LT(semaphore.P(), 0);  // not made yet: fails instead of passing
    ASSERT_EQ(semaphore.Init(0, 1), VEXO::RES_OK);
    EXPECT_EQ(semaphore.Init(-1, 1), VEXO::ERR_CANNOT_GET_HANDLE);
    ASSERT_EQ(semaphore.Init(1, 1), VEXO::RES_OK);
    EXPECT_EQ(semaphore.P(), 0);

    std::atomic<bool> passed{false};
    std::thread waiter([&] {
        semaphore.P();
        passed = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_FALSE(passed.load());
    EXPECT_EQ(semaphore.V(), 0);
    waiter.join();
    EXPECT_TRUE(passed.load());
}

class ProtRsc : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(guard.Init(&resource), VEXO::RES_OK); }

    int resource = 7;
    CProtRsc guard;
};

TEST_F(ProtRsc, ReadersShareAWriterWaitsAndLaterReadersQueueBehindIt) {
    std::atomic<int> step{0};
    std::atomic<bool> writerIn{false};
    std::atomic<bool> lateReaderIn{false};
    std::atomic<bool> release{false};

    auto reader = [&] {
        void* got = nullptr;
        guard.ReadAlloc(&got);
        EXPECT_EQ(got, &resource);
        ++step;
        WaitUntil([&] { return release.load(); });
        guard.ReadDealloc();
    };
    std::thread first(reader);
    std::thread second(reader);
    ASSERT_TRUE(WaitUntil([&] { return step.load() == 2; }));
    EXPECT_EQ(guard.GetNumReading(), 2);

    std::thread writer([&] {
        guard.UpdateAlloc(nullptr);
        writerIn = true;
        EXPECT_FALSE(lateReaderIn.load());
        EXPECT_EQ(guard.GetNumReading(), 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        guard.UpdateDealloc();
    });
    ASSERT_TRUE(WaitUntil([&] { return guard.GetNumWriteWaiting() == 1; }));

    std::thread lateReader([&] {
        guard.ReadAlloc(nullptr);
        lateReaderIn = true;
        EXPECT_TRUE(writerIn.load());
        guard.ReadDealloc();
    });
    ASSERT_TRUE(WaitUntil([&] { return guard.GetNumReadWaiting() == 1; }));
    EXPECT_FALSE(writerIn.load());
    EXPECT_FALSE(lateReaderIn.load());

    release = true;
    first.join();
    second.join();
    writer.join();
    lateReader.join();
    EXPECT_TRUE(writerIn.load());
    EXPECT_TRUE(lateReaderIn.load());
    EXPECT_EQ(guard.GetNumReading(), 0);
    EXPECT_EQ(guard.GetNumWriting(), 0);
    EXPECT_EQ(guard.GetNumReadWaiting(), 0);
    EXPECT_EQ(guard.GetNumWriteWaiting(), 0);
}

TEST_F(ProtRsc, AWriterNestsWritesAndReads) {
    void* got = nullptr;
    ASSERT_EQ(guard.UpdateAlloc(&got), VEXO::RES_OK);
    EXPECT_EQ(got, &resource);
    ASSERT_EQ(guard.ReadAlloc(nullptr), VEXO::RES_OK);
    ASSERT_EQ(guard.UpdateAlloc(nullptr), VEXO::RES_OK);
    EXPECT_EQ(guard.GetNumWriting(), 2);
    EXPECT_EQ(guard.GetNumReading(), 1);
    guard.UpdateDealloc();
    guard.ReadDealloc();
    guard.UpdateDealloc();
    EXPECT_EQ(guard.GetNumWriting(), 0);

    // Released completely: another thread gets the write lock.
    std::thread other([&] {
        guard.UpdateAlloc(nullptr);
        guard.UpdateDealloc();
    });
    other.join();
}

TEST_F(ProtRsc, WritersExcludeEachOther) {
    int shared = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 200; ++i) {
                guard.UpdateAlloc(nullptr);
                const int seen = shared;
                std::this_thread::yield();
                shared = seen + 1;
                guard.UpdateDealloc();
                guard.ReadAlloc(nullptr);
                guard.ReadDealloc();
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(shared, 800);
}

TEST_F(ProtRsc, SixteenReadAccessesGrowTheThreadList) {
    EXPECT_EQ(guard.GetThreadListSize(), 16u);
    for (int i = 0; i < 15; ++i) {
        ASSERT_EQ(guard.ReadAlloc(nullptr), VEXO::RES_OK);
    }
    EXPECT_EQ(guard.GetThreadListSize(), 16u);
    ASSERT_EQ(guard.ReadAlloc(nullptr), VEXO::RES_OK);
    EXPECT_EQ(guard.GetThreadListSize(), 32u);
    EXPECT_EQ(guard.GetNumReading(), 16);
    for (int i = 0; i < 16; ++i) {
        guard.ReadDealloc();
    }
    EXPECT_EQ(guard.GetNumReading(), 0);
    guard.ReadDealloc();  // one release too many changes nothing
    EXPECT_EQ(guard.GetNumReading(), 0);
}

TEST_F(ProtRsc, ThreadList) {
    guard.AddReader(11);
    guard.AddReader(12);
    guard.AddReader(11);
    EXPECT_TRUE(guard.FindReader(11));
    guard.RemoveReader(11);
    EXPECT_TRUE(guard.FindReader(11));  // one slot per access
    guard.RemoveReader(11);
    EXPECT_FALSE(guard.FindReader(11));
    EXPECT_TRUE(guard.FindReader(12));
    EXPECT_FALSE(guard.FindReader(0));
    for (unsigned long id = 100; id < 131; ++id) {
        guard.AddReader(id);
    }
    EXPECT_EQ(guard.GetThreadListSize(), 64u);
    EXPECT_TRUE(guard.FindReader(130));
}

TEST(ProtRscUninitialised, RefusesInsteadOfRunningUnguarded) {
    CProtRsc guard;
    EXPECT_EQ(guard.ReadAlloc(nullptr), VEXO::ERR_UNINITIALIZED);
    EXPECT_EQ(guard.UpdateAlloc(nullptr), VEXO::ERR_UNINITIALIZED);
    guard.ReadDealloc();
    guard.UpdateDealloc();
    EXPECT_EQ(guard.GetNumReading(), 0);
}

// ---- Numeric helpers ----

TEST(QuickSort, SortsTheInclusiveRangeOnly) {
    std::vector<std::uint16_t> values{5, 1, 5, 3, 5};
    qksort(values.data(), 0, 4);
    EXPECT_EQ(values, (std::vector<std::uint16_t>{1, 3, 5, 5, 5}));

    values = {9, 8, 7, 6, 5, 4};
    qksort(values.data(), 1, 4);
    EXPECT_EQ(values, (std::vector<std::uint16_t>{9, 5, 6, 7, 8, 4}));
    qksort(values.data(), 3, 3);
    qksort(values.data(), 4, 2);
    qksort(nullptr, 0, 10);
    EXPECT_EQ(values, (std::vector<std::uint16_t>{9, 5, 6, 7, 8, 4}));
}

TEST(QuickSort, AgreesWithTheStandardSort) {
    std::mt19937 random(1234);
    for (const int size : {2, 3, 17, 1000}) {
        for (const unsigned spread : {2u, 65536u}) {
            std::vector<std::uint16_t> values(static_cast<std::size_t>(size));
            for (auto& v : values) {
                v = static_cast<std::uint16_t>(random() % spread);
            }
            std::vector<std::uint16_t> expected = values;
            std::sort(expected.begin(), expected.end());
            qksort(values.data(), 0, size - 1);
            EXPECT_EQ(values, expected) << size << " " << spread;
        }
    }
    // Long runs of equal and ordered values.
    std::vector<std::uint16_t> ordered(5000);
    for (std::size_t i = 0; i < ordered.size(); ++i) {
        ordered[i] = static_cast<std::uint16_t>(ordered.size() - i);
    }
    qksort(ordered.data(), 0, static_cast<int>(ordered.size()) - 1);
    EXPECT_TRUE(std::is_sorted(ordered.begin(), ordered.end()));
}

TEST(IntegerSquareRoot, SixteenFractionBits) {
    struct Case {
        std::uint32_t x;
        std::uint16_t root;
        std::uint16_t fraction;
    };
    const Case cases[] = {{0, 0, 0},         {1, 1, 0}, {2, 1, 27145}, {4, 2, 0}, {0xFFFFFFFF, 65535, 65535},
                          {1000000, 1000, 0}};
    for (const Case& c : cases) {
        std::uint16_t root = 1;
        std::uint16_t fraction = 1;
        usqrt(c.x, &root, &fraction);
        EXPECT_EQ(root, c.root) << c.x;
        EXPECT_EQ(fraction, c.fraction) << c.x;
    }
}

}  // namespace

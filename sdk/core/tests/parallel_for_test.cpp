#include <morva/parallel_for.h>

#include <gtest/gtest.h>
#include <omp.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace morva {
namespace {

// Restores the OpenMP default team size after each test.
class ParallelFor : public ::testing::Test {
protected:
    void SetUp() override { previous_ = omp_get_max_threads(); }
    void TearDown() override { omp_set_num_threads(previous_); }

private:
    int previous_ = 1;
};

struct VisitLog {
    std::vector<int> threadOf;  // the thread that ran each index
    std::vector<std::atomic<int>> visits;
    explicit VisitLog(int n)
        : threadOf(static_cast<std::size_t>(n), -1), visits(static_cast<std::size_t>(n)) {}
};

// Every index ran once, in one block per thread of the team, in index order.
void expectContiguousBlocks(const VisitLog& log, int team) {
    const int n = static_cast<int>(log.threadOf.size());
    const int share = n / team;
    const int extra = n % team;
    for (int index = 0; index < n; ++index) {
        ASSERT_EQ(log.visits[static_cast<std::size_t>(index)].load(), 1) << index;
        const int expectedThread =
            index < extra * (share + 1) ? index / (share + 1) : extra + (index - extra * (share + 1)) / share;
        ASSERT_EQ(log.threadOf[static_cast<std::size_t>(index)], expectedThread) << index;
    }
}

TEST_F(ParallelFor, EveryIndexRunsOnceInContiguousBlocks) {
    for (const int threads : {1, 3, 4, 7}) {
        for (const int n : {1, 2, 5, 7, 64, 1001}) {
            SCOPED_TRACE("threads " + std::to_string(threads) + " n " + std::to_string(n));
            omp_set_num_threads(threads);
            VisitLog log(n);
            std::atomic<int> team = 0;
            parallelFor2d(n, [&](int index, const EmptyParallelForLocals&) {
                ++log.visits[static_cast<std::size_t>(index)];
                log.threadOf[static_cast<std::size_t>(index)] = omp_get_thread_num();
                team = omp_get_num_threads();
            });
            expectContiguousBlocks(log, team);
        }
    }
}

struct Sum {
    long long total = 0;
    int inits = 0;
};

TEST_F(ParallelFor, AccumulatingShapeMergesEveryThreadOnce) {
    omp_set_num_threads(4);
    long long total = 0;
    int merges = 0;
    parallelFor2d<Sum>(
        InclusiveRange{10, 12}, [](Sum& locals) { ++locals.inits; },
        [](int index, Sum& locals) { locals.total += index; },
        [&](const Sum& locals) {
            EXPECT_EQ(locals.inits, 1);
            total += locals.total;
            ++merges;
        });
    EXPECT_EQ(total, 10 + 11 + 12);
    EXPECT_EQ(merges, omp_get_max_threads());  // threads without indices merge too
}

TEST_F(ParallelFor, ThreadLimitCapsTheTeamAtTheDefaultOne) {
    omp_set_num_threads(4);
    const struct {
        int limit;
        int team;
    } cases[] = {{-1, 1}, {0, 1}, {1, 1}, {3, 3}, {4, 4}, {9, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE("limit " + std::to_string(c.limit));
        const int n = 11;
        VisitLog log(n);
        std::atomic<int> team = 0;
        std::atomic<int> elsewhere = 0;
        int merges = 0;
        const std::thread::id caller = std::this_thread::get_id();
        parallelFor2d<Sum>(
            ThreadLimit{c.limit}, n, [](Sum& locals) { ++locals.inits; },
            [&](int index, Sum&) {
                ++log.visits[static_cast<std::size_t>(index)];
                log.threadOf[static_cast<std::size_t>(index)] = omp_get_thread_num();
                team = omp_get_num_threads();
                elsewhere += std::this_thread::get_id() != caller ? 1 : 0;
            },
            [&](const Sum& locals) {
                EXPECT_EQ(locals.inits, 1);
                ++merges;
            });
        EXPECT_EQ(team.load(), c.team);
        EXPECT_EQ(merges, c.team);
        expectContiguousBlocks(log, c.team);
        if (c.team == 1) {
            EXPECT_EQ(elsewhere.load(), 0);
        }
    }
}

// A team of one runs without a barrier of its own, so it cannot wait for the rest of a region it is called
// in.
TEST_F(ParallelFor, ALimitOfOneInsideARegionKeepsToItsThread) {
    std::atomic<int> visits = 0;
#pragma omp parallel num_threads(3)
    {
        if (omp_get_thread_num() == 0) {
            parallelFor2d<Sum>(
                ThreadLimit{1}, 8, [](Sum&) {}, [&](int, Sum&) { ++visits; }, [](const Sum&) {});
        }
    }
    EXPECT_EQ(visits.load(), 8);
}

TEST_F(ParallelFor, RangeAndInnerSizeForms) {
    omp_set_num_threads(3);
    std::vector<std::atomic<int>> visits(20);
    parallelFor2d(InclusiveRange{-5, 14},
                  [&](int index, const EmptyParallelForLocals&) { ++visits[index + 5]; });
    parallelFor2d(20, 640, [&](int index, const EmptyParallelForLocals&) { ++visits[index]; });
    for (const auto& count : visits) {
        EXPECT_EQ(count.load(), 2);
    }
    std::atomic<int> single = 0;
    parallelFor2d(InclusiveRange{7, 7}, [&](int index, const EmptyParallelForLocals&) { single += index; });
    EXPECT_EQ(single.load(), 7);
}

TEST_F(ParallelFor, ScratchLocalsArePerThread) {
    omp_set_num_threads(4);
    struct Scratch {
        int owner = -1;
    };
    std::atomic<int> mismatches = 0;
    parallelFor2d<Scratch>(100, [&](int, Scratch& scratch) {
        if (scratch.owner == -1) {
            scratch.owner = omp_get_thread_num();
        }
        if (scratch.owner != omp_get_thread_num()) {
            ++mismatches;
        }
    });
    EXPECT_EQ(mismatches.load(), 0);
}

TEST_F(ParallelFor, EmptyRangesAreRefusedBeforeAnyWork) {
    int calls = 0;
    const auto body = [&](int, const EmptyParallelForLocals&) { ++calls; };
    for (const int n : {0, -3}) {
        try {
            parallelFor2d(n, body);
            ADD_FAILURE() << "no exception for " << n;
        } catch (const std::out_of_range& error) {
            EXPECT_STREQ(error.what(), "outerLoopSize must be greater than 0");
        }
    }
    EXPECT_THROW(parallelFor2d(0, 16, body), std::out_of_range);
    try {
        parallelFor2d(InclusiveRange{5, 4}, body);
        ADD_FAILURE() << "no exception";
    } catch (const std::out_of_range& error) {
        EXPECT_STREQ(error.what(), "rangeEnd must be greater than rangeStart");
    }
    EXPECT_EQ(calls, 0);
}

TEST_F(ParallelFor, BodyExceptionReachesTheCaller) {
    omp_set_num_threads(4);
    const auto body = [](int index, const EmptyParallelForLocals&) {
        if (index == 9) {
            throw std::runtime_error("row failed");
        }
    };
    EXPECT_THROW(parallelFor2d(16, body), std::runtime_error);
    EXPECT_THROW(parallelFor2d(ThreadLimit{1}, 16, body), std::runtime_error);
    EXPECT_THROW(parallelFor2d(ThreadLimit{2}, 16, body), std::runtime_error);
}

}  // namespace
}  // namespace morva

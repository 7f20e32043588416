#include <morva/work_queue.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

namespace morva {
namespace {

using namespace std::chrono_literals;

template <typename Queue>
std::vector<int> drain(Queue& queue) {
    std::vector<int> items;
    while (auto item = queue.tryPop()) {
        items.push_back(*item);
    }
    return items;
}

struct FullCase {
    WorkQueueFullPolicy policy;
    bool pushed;
    std::vector<int> left;
};

TEST(WorkQueuePolicy, FullQueueFollowsItsPolicy) {
    const FullCase cases[] = {
        {WorkQueueFullPolicy::dropOldest, false, {2, 3, 4}},
        {WorkQueueFullPolicy::refuse, false, {1, 2, 3}},
        {WorkQueueFullPolicy::throwError, false, {1, 2, 3}},
    };
    for (const auto& [policy, pushed, left] : cases) {
        SCOPED_TRACE(static_cast<int>(policy));
        WorkQueue<int> queue(3, policy);
        for (int i = 1; i <= 3; ++i) {
            EXPECT_TRUE(queue.push(i));
        }
        if (policy == WorkQueueFullPolicy::throwError) {
            try {
                queue.push(4);
                ADD_FAILURE() << "no exception";
            } catch (const std::runtime_error& error) {
                EXPECT_STREQ(error.what(), "Work queue is full");
            }
        } else {
            EXPECT_EQ(queue.push(4), pushed);
        }
        EXPECT_EQ(drain(queue), left);
    }
}

TEST(WorkQueuePolicy, RefusedItemStaysWithTheCaller) {
    WorkQueue<std::unique_ptr<int>> queue(1, WorkQueueFullPolicy::refuse);
    ASSERT_TRUE(queue.push(std::make_unique<int>(1)));
    auto second = std::make_unique<int>(2);
    EXPECT_FALSE(queue.push(std::move(second)));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(*second, 2);
}

TEST(WorkQueuePolicy, WaitingPushGoesInOnceThereIsRoom) {
    WorkQueue<int> queue(1, WorkQueueFullPolicy::wait);
    ASSERT_TRUE(queue.push(1));
    auto producer = std::async(std::launch::async, [&] { return queue.push(2); });
    EXPECT_EQ(queue.pop(), 1);
    EXPECT_TRUE(producer.get());
    EXPECT_EQ(drain(queue), std::vector<int>{2});
}

TEST(WorkQueuePolicy, WaitingPushGivesUpWhenTheQueueCloses) {
    WorkQueue<std::unique_ptr<int>> queue(1, WorkQueueFullPolicy::wait);
    ASSERT_TRUE(queue.push(std::make_unique<int>(1)));
    auto item = std::make_unique<int>(2);
    std::promise<void> started;
    auto producer = std::async(std::launch::async, [&] {
        started.set_value();
        return queue.push(std::move(item));
    });
    started.get_future().wait();
    std::this_thread::sleep_for(2ms);
    queue.abort();
    EXPECT_FALSE(producer.get());
    EXPECT_NE(item, nullptr);
    EXPECT_EQ(queue.size(), 0u);
}

TEST(WorkQueuePolicy, WaitingPushOnAClosedFullQueueAddsNothing) {
    WorkQueue<std::unique_ptr<int>> queue(1, WorkQueueFullPolicy::wait);
    queue.abort();
    ASSERT_TRUE(queue.push(std::make_unique<int>(1)));  // room: a push does not look at the open flag
    auto item = std::make_unique<int>(2);
    EXPECT_FALSE(queue.push(std::move(item)));
    EXPECT_NE(item, nullptr);
    EXPECT_EQ(queue.size(), 1u);
}

TEST(WorkQueuePolicy, ClearReleasesWaitingProducers) {
    WorkQueue<int> queue(1, WorkQueueFullPolicy::wait);
    ASSERT_TRUE(queue.push(1));
    auto producer = std::async(std::launch::async, [&] { return queue.push(2); });
    std::this_thread::sleep_for(2ms);
    queue.clear();
    EXPECT_TRUE(producer.get());
    EXPECT_EQ(drain(queue), std::vector<int>{2});
}

TEST(WorkQueue, RejectsZeroCapacityAndUnknownPolicies) {
    EXPECT_THROW(WorkQueue<int>(0), std::invalid_argument);
    EXPECT_THROW(WorkQueue<int>(1, static_cast<WorkQueueFullPolicy>(4)), std::invalid_argument);
    WorkQueue<int> queue;
    EXPECT_THROW(queue.reopen(1, static_cast<WorkQueueFullPolicy>(-1)), std::invalid_argument);
    EXPECT_EQ(queue.capacity(), unboundedWorkQueue);
    EXPECT_EQ(queue.fullPolicy(), WorkQueueFullPolicy::dropOldest);
}

TEST(WorkQueue, AbortWakesEveryWaitingConsumer) {
    WorkQueue<int> queue;
    auto first = std::async(std::launch::async, [&] { return queue.pop(); });
    auto second = std::async(std::launch::async, [&] { return queue.pop(WorkQueueClock::now() + 1h); });
    std::this_thread::sleep_for(2ms);
    queue.abort();
    EXPECT_EQ(first.get(), std::nullopt);
    EXPECT_EQ(second.get(), std::nullopt);
    EXPECT_FALSE(queue.isOpen());
}

TEST(WorkQueue, ClosedQueueGivesNothingUntilReopened) {
    WorkQueue<int> queue(4, WorkQueueFullPolicy::refuse);
    ASSERT_TRUE(queue.push(1));
    queue.abort();
    EXPECT_EQ(queue.size(), 0u);
    EXPECT_TRUE(queue.push(2));  // a push does not look at the open flag
    EXPECT_EQ(queue.tryPop(), std::nullopt);
    EXPECT_EQ(queue.pop(), std::nullopt);

    queue.reopen(2, WorkQueueFullPolicy::dropOldest);
    EXPECT_TRUE(queue.isOpen());
    EXPECT_EQ(queue.size(), 0u);
    EXPECT_EQ(queue.capacity(), 2u);
    queue.push(3);
    queue.push(4);
    queue.push(5);
    EXPECT_EQ(drain(queue), (std::vector<int>{4, 5}));
}

TEST(WorkQueue, PopWithDeadlineGivesUpWhenNothingArrives) {
    WorkQueue<int> queue;
    const auto start = WorkQueueClock::now();
    EXPECT_EQ(queue.pop(start + 2ms), std::nullopt);
    EXPECT_GE(WorkQueueClock::now() - start, 2ms);
    EXPECT_EQ(queue.popFor(0ms), std::nullopt);
    queue.push(7);
    EXPECT_EQ(queue.pop(start), 7);  // an item present is taken even after the deadline
    // A timeout past the clock's range is no deadline, not one that wrapped into the past.
    queue.push(8);
    EXPECT_EQ(queue.popFor(std::chrono::hours::max()), 8);
    auto waiting = std::async(std::launch::async, [&] { return queue.popFor(std::chrono::seconds::max()); });
    queue.push(9);
    EXPECT_EQ(waiting.get(), 9);
}

TEST(WorkQueue, ItemsMoveBetweenThreadsInOrder) {
    WorkQueue<int> queue(8, WorkQueueFullPolicy::wait);
    constexpr int count = 2000;
    std::thread producer([&] {
        for (int i = 0; i < count; ++i) {
            queue.push(i);
        }
    });
    std::vector<int> received;
    for (int i = 0; i < count; ++i) {
        received.push_back(queue.pop().value());
    }
    producer.join();
    for (int i = 0; i < count; ++i) {
        ASSERT_EQ(received[i], i);
    }
}

// Stress for the hand-overs: producers blocked on a full queue and consumers blocked on an empty one wake
// each other, every item arrives exactly once, and closing releases the consumers left waiting.
TEST(WorkQueue, ManyProducersAndConsumersHandOverEveryItemOnce) {
    constexpr int producers = 4;
    constexpr int consumers = 4;
    constexpr int perProducer = 5000;
    WorkQueue<int> queue(4, WorkQueueFullPolicy::wait);
    std::atomic<int> received{0};
    std::vector<std::vector<int>> got(consumers);
    std::vector<std::thread> threads;
    for (int c = 0; c < consumers; ++c) {
        threads.emplace_back([&, c] {
            while (auto item = queue.pop()) {
                got[c].push_back(*item);
                received.fetch_add(1);
            }
        });
    }
    for (int p = 0; p < producers; ++p) {
        threads.emplace_back([&, p] {
            for (int i = 0; i < perProducer; ++i) {
                EXPECT_TRUE(queue.push(p * perProducer + i));
            }
        });
    }
    const auto giveUp = std::chrono::steady_clock::now() + 30s;
    while (received.load() < producers * perProducer && std::chrono::steady_clock::now() < giveUp) {
        std::this_thread::sleep_for(1ms);
    }
    queue.abort();
    for (auto& thread : threads) {
        thread.join();
    }
    std::vector<int> all;
    for (const auto& items : got) {
        all.insert(all.end(), items.begin(), items.end());
    }
    std::sort(all.begin(), all.end());
    ASSERT_EQ(all.size(), std::size_t{producers * perProducer});
    for (int i = 0; i < producers * perProducer; ++i) {
        ASSERT_EQ(all[static_cast<std::size_t>(i)], i);
    }
}

// An item whose destructor uses its queue: dropping it under the queue's lock would deadlock.
struct Reentrant {
    WorkQueue<Reentrant>* queue = nullptr;
    explicit Reentrant(WorkQueue<Reentrant>* owner) : queue(owner) {}
    Reentrant(Reentrant&& other) noexcept : queue(std::exchange(other.queue, nullptr)) {}
    Reentrant& operator=(Reentrant&& other) noexcept {
        queue = std::exchange(other.queue, nullptr);
        return *this;
    }
    ~Reentrant() {
        if (queue) {
            (void)queue->size();
        }
    }
};

TEST(WorkQueue, DroppedItemsAreDestroyedOutsideTheLock) {
    WorkQueue<Reentrant> queue(1, WorkQueueFullPolicy::dropOldest);
    queue.push(Reentrant(&queue));
    queue.push(Reentrant(&queue));  // drops the first
    queue.clear();
    queue.push(Reentrant(&queue));
    queue.reopen();
    queue.push(Reentrant(&queue));
    queue.abort();
    EXPECT_EQ(queue.size(), 0u);
}

using TimedQueue = WorkQueue<int, TimedWorkQueueTraits>;

TEST(TimedWorkQueue, HandsOutDueItemsEarliestFirst) {
    TimedQueue queue;
    const auto now = WorkQueueClock::now();
    queue.push(2, now - 1ms);
    queue.push(TimedItem<int>{0, now - 3ms});
    queue.push(1, now - 2ms);
    queue.push(9, now + 1h);
    EXPECT_EQ(drain(queue), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(queue.size(), 1u);
}

TEST(TimedWorkQueue, ItemIsNotHandedOutBeforeItIsDue) {
    TimedQueue queue;
    queue.push(1, WorkQueueClock::now() + 1h);
    EXPECT_EQ(queue.tryPop(), std::nullopt);
    EXPECT_EQ(queue.popFor(2ms), std::nullopt);

    const auto due = WorkQueueClock::now() + 3ms;
    queue.push(2, due);
    EXPECT_EQ(queue.pop(), 2);
    EXPECT_GE(WorkQueueClock::now(), due);
}

TEST(TimedWorkQueue, EarlierPushWakesAWaitingConsumer) {
    TimedQueue queue;
    queue.push(1, WorkQueueClock::now() + 1h);
    auto consumer = std::async(std::launch::async, [&] { return queue.pop(); });
    std::this_thread::sleep_for(2ms);
    queue.push(2, WorkQueueClock::now());
    EXPECT_EQ(consumer.get(), 2);
}

TEST(TimedWorkQueue, DropOldestDropsTheEarliestItem) {
    TimedQueue queue(2, WorkQueueFullPolicy::dropOldest);
    const auto now = WorkQueueClock::now();
    queue.push(1, now - 3ms);
    queue.push(2, now - 2ms);
    EXPECT_FALSE(queue.push(3, now - 1ms));
    EXPECT_EQ(drain(queue), (std::vector<int>{2, 3}));
}

TEST(TimedWorkQueue, RunsMoveOnlyJobs) {
    WorkQueue<std::packaged_task<int()>, TimedWorkQueueTraits> queue;
    std::packaged_task<int()> task([] { return 42; });
    auto result = task.get_future();
    queue.push(std::move(task), WorkQueueClock::now());
    auto job = queue.pop();
    ASSERT_TRUE(job.has_value());
    (*job)();
    EXPECT_EQ(result.get(), 42);
}

}  // namespace
}  // namespace morva

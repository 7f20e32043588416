// WorkQueue against what a caller would write by hand (a mutex, one condition variable and a deque), both
// in the same loop: "ratio_vs_mutex_deque" is the queue's time over the baseline's (goal: at most 1.1).

#include <morva/work_queue.h>

#include <benchmark/benchmark.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "side_by_side.h"

namespace {

class MutexDeque {
public:
    void push(int value) {
        {
            std::lock_guard lock(mutex_);
            items_.push_back(value);
        }
        notEmpty_.notify_one();
    }
    int pop() {
        std::unique_lock lock(mutex_);
        notEmpty_.wait(lock, [this] { return !items_.empty(); });
        const int value = items_.front();
        items_.pop_front();
        return value;
    }

private:
    std::mutex mutex_;
    std::condition_variable notEmpty_;
    std::deque<int> items_;
};

class PlainWorkQueue {
public:
    void push(int value) { queue_.push(value); }
    int pop() { return queue_.pop().value_or(-2); }

private:
    morva::WorkQueue<int> queue_;
};

// A request queue and a reply queue with a thread echoing every request, stopped by a negative one.
template <typename Queue>
class Echo {
public:
    Echo()
        : thread_([this] {
              for (int value = requests_.pop(); value >= 0; value = requests_.pop()) {
                  replies_.push(value);
              }
          }) {}
    ~Echo() {
        requests_.push(-1);
        thread_.join();
    }
    Echo(const Echo&) = delete;
    Echo& operator=(const Echo&) = delete;

    // One item there and back: two pushes, two waiting pops and two thread wake-ups.
    bool roundTrip() {
        next_ = (next_ + 1) & 0xFFFF;
        requests_.push(next_);
        return replies_.pop() == next_;
    }

private:
    Queue requests_;
    Queue replies_;
    int next_ = 0;
    std::thread thread_;
};

void BM_WorkQueueRoundTrip(benchmark::State& state) {
    constexpr std::int64_t kBatch = 64;
    Echo<PlainWorkQueue> ours;
    Echo<MutexDeque> baseline;
    tkv::bench::RunSideBySide(
        state, "ratio_vs_mutex_deque", kBatch, [&] { return ours.roundTrip(); },
        [&] { return baseline.roundTrip(); });
    state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(BM_WorkQueueRoundTrip)->UseManualTime();

// Push and pop on one thread: the queue's own bookkeeping without any waiting.
template <typename Queue>
struct SameThread {
    Queue queue;
    int next = 0;
    bool pushPop() {
        next = (next + 1) & 0xFFFF;
        queue.push(next);
        return queue.pop() == next;
    }
};

void BM_WorkQueuePushPop(benchmark::State& state) {
    constexpr std::int64_t kBatch = 1024;
    SameThread<PlainWorkQueue> ours;
    SameThread<MutexDeque> baseline;
    tkv::bench::RunSideBySide(
        state, "ratio_vs_mutex_deque", kBatch, [&] { return ours.pushPop(); },
        [&] { return baseline.pushPop(); });
    state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(BM_WorkQueuePushPop)->UseManualTime();

}  // namespace

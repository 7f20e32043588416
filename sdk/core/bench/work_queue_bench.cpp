#include <morva/work_queue.h>

#include <benchmark/benchmark.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace {

// The baseline: what a caller would write by hand, a mutex, one condition variable and a deque.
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
    int pop() { return *queue_.pop(); }

private:
    morva::WorkQueue<int> queue_;
};

// One item goes to an echo thread and comes back: two pushes, two waiting pops and two thread wake-ups.
template <typename Queue>
void roundTripBetweenThreads(benchmark::State& state) {
    Queue requests;
    Queue replies;
    std::thread echo([&] {
        for (int value = requests.pop(); value >= 0; value = requests.pop()) {
            replies.push(value);
        }
    });
    int next = 0;
    for (auto _ : state) {
        requests.push(next++ & 0xFFFF);
        benchmark::DoNotOptimize(replies.pop());
    }
    requests.push(-1);
    echo.join();
    state.SetItemsProcessed(state.iterations());
}

void BM_WorkQueueRoundTrip(benchmark::State& state) {
    roundTripBetweenThreads<PlainWorkQueue>(state);
}
BENCHMARK(BM_WorkQueueRoundTrip)->UseRealTime();

void BM_BaselineMutexDequeRoundTrip(benchmark::State& state) {
    roundTripBetweenThreads<MutexDeque>(state);
}
BENCHMARK(BM_BaselineMutexDequeRoundTrip)->UseRealTime();

// Push and pop on one thread: the cost of the queue's own bookkeeping without any waiting.
template <typename Queue>
void pushPopOnOneThread(benchmark::State& state) {
    Queue queue;
    int next = 0;
    for (auto _ : state) {
        queue.push(next++ & 0xFFFF);
        benchmark::DoNotOptimize(queue.pop());
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_WorkQueuePushPop(benchmark::State& state) {
    pushPopOnOneThread<PlainWorkQueue>(state);
}
BENCHMARK(BM_WorkQueuePushPop);

void BM_BaselineMutexDequePushPop(benchmark::State& state) {
    pushPopOnOneThread<MutexDeque>(state);
}
BENCHMARK(BM_BaselineMutexDequePushPop);

}  // namespace

#include <morva/executor.h>
#include <morva/log.h>

#include <algorithm>
#include <chrono>
#include <exception>
#include <iterator>
#include <utility>

namespace morva {
namespace {

bool isFinished(const std::future<void>& thread) {
    return thread.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

// A receiver that throws on an executor thread has nobody to report to but the log.
void collect(std::future<void>& thread) noexcept {
    try {
        thread.get();
    } catch (const std::exception& error) {
        log::error("A continuation on an executor thread failed: {}", error.what());
    } catch (...) {
        log::error("A continuation on an executor thread failed with an unknown exception");
    }
}

}  // namespace

NewThreadExecutor::~NewThreadExecutor() {
    // Waited outside the lock: a running continuation may schedule further work on this executor.
    for (auto threads = takeAll(); !threads.empty(); threads = takeAll()) {
        for (auto& thread : threads) {
            collect(thread);
        }
    }
}

LazyFuture<void> NewThreadExecutor::schedule() {
    return LazyFuture<void>(
        [this](LazyFuture<void>::receiver_type receiver) { launch(std::move(receiver)); });
}

void NewThreadExecutor::launch(LazyFuture<void>::receiver_type receiver) {
    std::vector<std::future<void>> finished;
    {
        std::lock_guard lock(mutex_);
        const auto firstFinished = std::stable_partition(
            threads_.begin(), threads_.end(), [](const auto& thread) { return !isFinished(thread); });
        std::move(firstFinished, threads_.end(), std::back_inserter(finished));
        threads_.erase(firstFinished, threads_.end());
        threads_.push_back(std::async(std::launch::async, [receiver = std::move(receiver)]() mutable {
            // Moved out so that it and what it holds end with the thread, not when the future is collected.
            auto continuation = std::move(receiver);
            continuation(Result<void>());
        }));
    }
    for (auto& thread : finished) {
        collect(thread);
    }
}

std::vector<std::future<void>> NewThreadExecutor::takeAll() {
    std::lock_guard lock(mutex_);
    return std::exchange(threads_, {});
}

NewThreadExecutor& globalNewThreadExecutor() {
    // The logger is made first so that it outlives the executor, whose destructor may still log.
    getLogger();
    static NewThreadExecutor executor;
    return executor;
}

}  // namespace morva

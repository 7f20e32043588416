#pragma once
// Runs each scheduled continuation on a thread of its own.

#include <morva/lazy_future.h>

#include <future>
#include <mutex>
#include <vector>

namespace morva {

class NewThreadExecutor {
public:
    NewThreadExecutor() = default;
    NewThreadExecutor(const NewThreadExecutor&) = delete;
    NewThreadExecutor& operator=(const NewThreadExecutor&) = delete;
    // Joins every thread still running, including those scheduled meanwhile by the running ones.
    ~NewThreadExecutor();

    // A future that, when started, runs its receiver with success on a new thread (std::async,
    // launch::async). Failing to start the thread throws std::system_error to the submitter; the receiver is
    // then not called.
    LazyFuture<void> schedule();

private:
    void launch(LazyFuture<void>::receiver_type receiver);
    std::vector<std::future<void>> takeAll();

    std::mutex mutex_;
    std::vector<std::future<void>> threads_;
};

// The process-wide executor, made on first use and destroyed (joined) at process exit.
NewThreadExecutor& globalNewThreadExecutor();

}  // namespace morva

#pragma once
// A LazyFuture the test completes by hand, from any thread, once it has been started.

#include <morva/lazy_future.h>

#include <memory>
#include <optional>
#include <utility>

namespace morva::testing {

template <typename T>
class ManualFuture {
public:
    // The future to hand to the code under test; its start function parks the receiver here.
    LazyFuture<T> future() {
        return LazyFuture<T>([parked = parked_](typename LazyFuture<T>::receiver_type receiver) {
            *parked = std::move(receiver);
        });
    }

    bool started() const { return static_cast<bool>(*parked_); }

    // Calls the parked receiver and releases it.
    void complete(Result<T> result) {
        auto receiver = std::move(*parked_);
        *parked_ = nullptr;
        receiver(std::move(result));
    }

private:
    std::shared_ptr<typename LazyFuture<T>::receiver_type> parked_ =
        std::make_shared<typename LazyFuture<T>::receiver_type>();
};

// Counts calls and keeps the last result.
template <typename T>
struct Recorder {
    int calls = 0;
    std::optional<Result<T>> last;

    typename LazyFuture<T>::receiver_type receiver() {
        return [this](Result<T> result) {
            ++calls;
            last.emplace(std::move(result));
        };
    }
};

}  // namespace morva::testing

#pragma once
// The asynchronous host transfers: the step runs on a new thread of the global executor once the future is
// started. Steps capture everything they use by value; an exception a step throws becomes the future's error
// and never leaves the worker thread.

#include <utility>

#include <morva/executor.h>
#include <morva/transform.h>

namespace morva::filterChain::detail {

template <typename Step>
LazyFuture<void> runOnNewThread(Step&& step) {
    return transform(globalNewThreadExecutor().schedule(), std::forward<Step>(step));
}

}  // namespace morva::filterChain::detail

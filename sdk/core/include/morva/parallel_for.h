#pragma once
// The row-parallel loop of the CPU kernels and filters: one OpenMP parallel region on the default team, the
// indices split statically into one contiguous block per thread (with n indices and T threads, thread t
// takes n / T of them, plus one when t < n mod T, in index order). Each thread keeps its own locals object.
//
// Shapes, for every form of the range:
//   plain / scratch:  body(int index, Locals& locals)
//   accumulating:     init(Locals&) once per thread, body(int, Locals&), then merge(const Locals&) once per
//                     thread inside the program's single unnamed critical section, after a barrier.
// Forms of the range: an outer size n (indices 0 .. n - 1), an inclusive range {first, last}, or an outer
// size with an inner size that the bodies walk themselves (it does not reach the region).
// An exception thrown by a callable ends that thread's share of the work; the first one is rethrown on the
// calling thread once the region has ended.

#include <omp.h>

#include <cstdint>
#include <exception>
#include <stdexcept>
#include <utility>

namespace morva {

struct EmptyParallelForLocals {};

// Indices first .. last, both included.
struct InclusiveRange {
    int first;
    int last;
};

namespace detail {

struct NoParallelForInit {
    template <typename Locals>
    void operator()(const Locals&) const noexcept {}
};

// The first exception of any thread of one region, rethrown after the region.
class ParallelForFailure {
public:
    void capture() noexcept {
#pragma omp critical(morva_parallel_for_failure)
        {
            if (!failure_) {
                failure_ = std::current_exception();
            }
        }
    }
    void rethrowIfAny() const {
        if (failure_) {
            std::rethrow_exception(failure_);
        }
    }

private:
    std::exception_ptr failure_;
};

template <typename Locals, typename Init, typename Body, typename Merge>
void runParallelFor(std::int64_t first, std::int64_t count, Init& init, Body& body, Merge& merge) {
    ParallelForFailure failure;
#pragma omp parallel
    {
        Locals locals{};
        bool ready = false;
        try {
            init(locals);
            ready = true;
            const std::int64_t threads = omp_get_num_threads();
            const std::int64_t thread = omp_get_thread_num();
            const std::int64_t share = count / threads;
            const std::int64_t extra = count % threads;
            const std::int64_t mine = thread < extra ? share + 1 : share;
            const std::int64_t offset = thread < extra ? thread * (share + 1) : thread * share + extra;
            for (std::int64_t k = 0; k < mine; ++k) {
                body(static_cast<int>(first + offset + k), locals);
            }
        } catch (...) {
            failure.capture();
        }
#pragma omp barrier
        if (ready) {
#pragma omp critical
            {
                try {
                    merge(std::as_const(locals));
                } catch (...) {
                    failure.capture();
                }
            }
        }
    }
    failure.rethrowIfAny();
}

inline std::int64_t checkedOuterSize(int outerLoopSize) {
    if (outerLoopSize < 1) {
        throw std::out_of_range("outerLoopSize must be greater than 0");
    }
    return outerLoopSize;
}

inline std::int64_t checkedRangeSize(InclusiveRange range) {
    if (range.first > range.last) {
        throw std::out_of_range("rangeEnd must be greater than rangeStart");
    }
    return std::int64_t{range.last} - range.first + 1;
}

}  // namespace detail

template <typename Locals = EmptyParallelForLocals, typename Body>
void parallelFor2d(int outerLoopSize, Body&& body) {
    detail::NoParallelForInit none;
    detail::runParallelFor<Locals>(0, detail::checkedOuterSize(outerLoopSize), none, body, none);
}

template <typename Locals, typename Init, typename Body, typename Merge>
void parallelFor2d(int outerLoopSize, Init&& init, Body&& body, Merge&& merge) {
    detail::runParallelFor<Locals>(0, detail::checkedOuterSize(outerLoopSize), init, body, merge);
}

template <typename Locals = EmptyParallelForLocals, typename Body>
void parallelFor2d(InclusiveRange range, Body&& body) {
    detail::NoParallelForInit none;
    const std::int64_t count = detail::checkedRangeSize(range);
    detail::runParallelFor<Locals>(range.first, count, none, body, none);
}

template <typename Locals, typename Init, typename Body, typename Merge>
void parallelFor2d(InclusiveRange range, Init&& init, Body&& body, Merge&& merge) {
    const std::int64_t count = detail::checkedRangeSize(range);
    detail::runParallelFor<Locals>(range.first, count, init, body, merge);
}

// The inner size is the bodies' own business (each walks its whole row); only the outer loop is split.
template <typename Locals = EmptyParallelForLocals, typename Body>
void parallelFor2d(int outerLoopSize, int /*innerLoopSize*/, Body&& body) {
    parallelFor2d<Locals>(outerLoopSize, std::forward<Body>(body));
}

template <typename Locals, typename Init, typename Body, typename Merge>
void parallelFor2d(int outerLoopSize, int /*innerLoopSize*/, Init&& init, Body&& body, Merge&& merge) {
    parallelFor2d<Locals>(outerLoopSize, std::forward<Init>(init), std::forward<Body>(body),
                          std::forward<Merge>(merge));
}

}  // namespace morva

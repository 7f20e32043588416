#pragma once
// The row-parallel loop of the CPU kernels and filters: one OpenMP parallel region on the default team, the
// indices split statically into one contiguous block per thread (with n indices and T threads, thread t
// takes n / T of them, plus one when t < n mod T, in index order). Each thread keeps its own locals object.
// A ThreadLimit first caps the team for one loop (never above the default team); a cap of one runs the loop
// on the calling thread without opening a region, as a team of one.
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

#include <algorithm>
#include <cstdint>
#include <exception>
#include <stdexcept>
#include <utility>

namespace morva {

struct EmptyParallelForLocals {};

// The most threads one loop may use; values below 1 count as 1.
struct ThreadLimit {
    int count;
};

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

// Thread `thread` of a team of `threads` runs its block of the count indices from first.
template <typename Locals, typename Body>
void runShare(std::int64_t first, std::int64_t count, std::int64_t threads, std::int64_t thread, Body& body,
              Locals& locals) {
    const std::int64_t share = count / threads;
    const std::int64_t extra = count % threads;
    const std::int64_t mine = thread < extra ? share + 1 : share;
    const std::int64_t offset = thread < extra ? thread * (share + 1) : thread * share + extra;
    for (std::int64_t k = 0; k < mine; ++k) {
        body(static_cast<int>(first + offset + k), locals);
    }
}

// One member of the team: init, its block, then, once the whole team is there, its merge. A team of one has
// no barrier: run on the calling thread, it would bind to a region the caller may be in.
template <typename Locals, typename Init, typename Body, typename Merge>
void runMember(std::int64_t first, std::int64_t count, std::int64_t threads, std::int64_t thread, Init& init,
               Body& body, Merge& merge, ParallelForFailure& failure) {
    Locals locals{};
    bool ready = false;
    try {
        init(locals);
        ready = true;
        runShare(first, count, threads, thread, body, locals);
    } catch (...) {
        failure.capture();
    }
    if (threads > 1) {
#pragma omp barrier
    }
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

// A team of `threads` (at least 1); a team of one stays on the calling thread.
template <typename Locals, typename Init, typename Body, typename Merge>
void runParallelFor(std::int64_t first, std::int64_t count, int threads, Init& init, Body& body,
                    Merge& merge) {
    ParallelForFailure failure;
    if (threads <= 1) {
        runMember<Locals>(first, count, 1, 0, init, body, merge, failure);
    } else {
#pragma omp parallel num_threads(threads)
        runMember<Locals>(first, count, omp_get_num_threads(), omp_get_thread_num(), init, body, merge,
                          failure);
    }
    failure.rethrowIfAny();
}

inline int defaultTeam() noexcept {
    return omp_get_max_threads();
}

inline int limitedTeam(ThreadLimit limit) noexcept {
    return limit.count < 1 ? 1 : std::min(limit.count, omp_get_max_threads());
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
    detail::runParallelFor<Locals>(0, detail::checkedOuterSize(outerLoopSize), detail::defaultTeam(), none,
                                   body, none);
}

template <typename Locals, typename Init, typename Body, typename Merge>
void parallelFor2d(int outerLoopSize, Init&& init, Body&& body, Merge&& merge) {
    detail::runParallelFor<Locals>(0, detail::checkedOuterSize(outerLoopSize), detail::defaultTeam(), init,
                                   body, merge);
}

template <typename Locals = EmptyParallelForLocals, typename Body>
void parallelFor2d(InclusiveRange range, Body&& body) {
    detail::NoParallelForInit none;
    const std::int64_t count = detail::checkedRangeSize(range);
    detail::runParallelFor<Locals>(range.first, count, detail::defaultTeam(), none, body, none);
}

template <typename Locals, typename Init, typename Body, typename Merge>
void parallelFor2d(InclusiveRange range, Init&& init, Body&& body, Merge&& merge) {
    const std::int64_t count = detail::checkedRangeSize(range);
    detail::runParallelFor<Locals>(range.first, count, detail::defaultTeam(), init, body, merge);
}

// At most limit.count threads: for loops too short to pay for the whole team.
template <typename Locals = EmptyParallelForLocals, typename Body>
void parallelFor2d(ThreadLimit limit, int outerLoopSize, Body&& body) {
    detail::NoParallelForInit none;
    detail::runParallelFor<Locals>(0, detail::checkedOuterSize(outerLoopSize), detail::limitedTeam(limit),
                                   none, body, none);
}

template <typename Locals, typename Init, typename Body, typename Merge>
void parallelFor2d(ThreadLimit limit, int outerLoopSize, Init&& init, Body&& body, Merge&& merge) {
    detail::runParallelFor<Locals>(0, detail::checkedOuterSize(outerLoopSize), detail::limitedTeam(limit),
                                   init, body, merge);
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

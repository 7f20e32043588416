#pragma once
// A bounded queue shared between threads: first-in-first-out (PlainQueueTraits) or ordered by due time
// (TimedWorkQueueTraits). Producers push, consumers pop with or without waiting; abort() closes the queue,
// drops what it holds and wakes every waiter. Dropped items are destroyed after the lock is released, so an
// item's destructor may use the queue again. Waiters are woken after the unlock, so a woken thread does not
// block at once on the lock its waker still holds.

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <limits>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <vector>

namespace morva {

using WorkQueueClock = std::chrono::steady_clock;

// What push does when the queue already holds `capacity` items.
enum class WorkQueueFullPolicy : std::int32_t {
    dropOldest = 0,  // drop the item first in line, then add the new one
    refuse = 1,      // add nothing; the caller keeps its item
    throwError = 2,  // throw std::runtime_error "Work queue is full"
    wait = 3,        // wait for room while the queue is open
};

inline constexpr std::size_t unboundedWorkQueue = std::numeric_limits<std::size_t>::max();

// Items first in, first out.
template <typename T>
struct PlainQueueTraits {
    static constexpr bool timed = false;
    template <typename U>
    using Item = U;
    template <typename U>
    using Container = std::deque<U>;

    template <typename U>
    static void add(std::deque<U>& items, U&& item) {
        items.push_back(std::move(item));
    }
    template <typename U>
    static U takeFirst(std::deque<U>& items) {
        U item = std::move(items.front());
        items.pop_front();
        return item;
    }
    template <typename U>
    static U dropFirst(std::deque<U>& items) {
        return takeFirst(items);
    }
};

// A job of a timed queue and the steady-clock time from which it may run.
template <typename Job>
struct TimedItem {
    Job job;
    WorkQueueClock::time_point due;
};

// Items in a heap whose top is the earliest due time; a pop hands out the top only once it is due.
struct TimedWorkQueueTraits {
    static constexpr bool timed = true;
    template <typename U>
    using Item = TimedItem<U>;
    template <typename U>
    using Container = std::vector<TimedItem<U>>;

    template <typename U>
    static void add(std::vector<TimedItem<U>>& heap, TimedItem<U>&& item) {
        heap.push_back(std::move(item));
        std::push_heap(heap.begin(), heap.end(), laterFirst<U>);
    }
    template <typename U>
    static U takeFirst(std::vector<TimedItem<U>>& heap) {
        return std::move(dropFirst(heap).job);
    }
    template <typename U>
    static TimedItem<U> dropFirst(std::vector<TimedItem<U>>& heap) {
        std::pop_heap(heap.begin(), heap.end(), laterFirst<U>);
        TimedItem<U> item = std::move(heap.back());
        heap.pop_back();
        return item;
    }
    template <typename U>
    static WorkQueueClock::time_point firstDue(const std::vector<TimedItem<U>>& heap) {
        return heap.front().due;
    }

private:
    template <typename U>
    static bool laterFirst(const TimedItem<U>& a, const TimedItem<U>& b) {
        return a.due > b.due;
    }
};

template <typename T, typename Traits = PlainQueueTraits<T>>
class WorkQueue {
public:
    // What push takes: T itself for the plain queue, TimedItem<T> for the timed one.
    using Item = typename Traits::template Item<T>;
    using TimePoint = WorkQueueClock::time_point;

    // Open; throws std::invalid_argument for a capacity of 0 or a policy outside 0-3.
    explicit WorkQueue(std::size_t capacity = unboundedWorkQueue,
                       WorkQueueFullPolicy policy = WorkQueueFullPolicy::dropOldest)
        : capacity_(checkedCapacity(capacity)), policy_(checkedPolicy(policy)) {}

    ~WorkQueue() { abort(); }

    WorkQueue(const WorkQueue&) = delete;
    WorkQueue& operator=(const WorkQueue&) = delete;

    // Adds the item, applying the full policy first when the queue holds `capacity` items. Returns true when
    // the item went in without dropping another. When it is refused (policy refuse, or policy wait on a
    // queue that is or becomes closed) the item is left untouched with the caller. A push does not look at
    // the open flag otherwise: callers that must not feed a closed queue check isOpen() first.
    bool push(Item&& item) {
        std::optional<Item> dropped;  // declared before the lock, so it is destroyed after the unlock
        std::unique_lock lock(mutex_);
        bool hadRoom = true;
        if (items_.size() >= capacity_) {
            switch (policy_) {
                case WorkQueueFullPolicy::dropOldest:
                    dropped.emplace(Traits::dropFirst(items_));
                    hadRoom = false;
                    break;
                case WorkQueueFullPolicy::refuse:
                    return false;
                case WorkQueueFullPolicy::throwError:
                    throw std::runtime_error("Work queue is full");
                case WorkQueueFullPolicy::wait:
                    ++waitingProducers_;
                    notFull_.wait(lock, [this] { return !open_ || items_.size() < capacity_; });
                    --waitingProducers_;
                    if (!open_) {
                        return false;
                    }
                    break;
            }
        }
        Traits::add(items_, std::move(item));
        const bool wakeConsumer = waitingConsumers_ > 0;
        lock.unlock();
        if (wakeConsumer) {
            notEmpty_.notify_one();
        }
        return hadRoom;
    }
    bool push(const Item& item) requires std::is_copy_constructible_v<Item> {
        Item copy(item);
        return push(std::move(copy));
    }
    // Timed queue: the job and its due time.
    bool push(T&& job, TimePoint due) requires Traits::timed { return push(Item{std::move(job), due}); }

    // Waits while the queue is open and holds nothing ready; nothing once the queue is closed.
    std::optional<T> pop() { return popWaiting(std::nullopt); }
    // As pop(), but gives up at the deadline.
    std::optional<T> pop(TimePoint deadline) { return popWaiting(deadline); }
    template <typename Rep, typename Period>
    std::optional<T> popFor(std::chrono::duration<Rep, Period> timeout) {
        const TimePoint now = WorkQueueClock::now();
        // A timeout past the clock's range waits without a deadline instead of wrapping into the past.
        if (std::chrono::duration<double>(timeout) >= std::chrono::duration<double>(TimePoint::max() - now)) {
            return popWaiting(std::nullopt);
        }
        return popWaiting(now + std::chrono::duration_cast<typename TimePoint::duration>(timeout));
    }
    // Never waits: the first item when the queue is open and that item is ready, else nothing.
    std::optional<T> tryPop() {
        std::unique_lock lock(mutex_);
        if (!open_ || items_.empty() || !firstIsReady(WorkQueueClock::now())) {
            return std::nullopt;
        }
        return takeFirst(lock);
    }

    std::size_t size() const {
        std::lock_guard lock(mutex_);
        return items_.size();
    }
    bool isOpen() const {
        std::lock_guard lock(mutex_);
        return open_;
    }
    std::size_t capacity() const {
        std::lock_guard lock(mutex_);
        return capacity_;
    }
    WorkQueueFullPolicy fullPolicy() const {
        std::lock_guard lock(mutex_);
        return policy_;
    }

    // Destroys every item unrun; producers waiting for room go on.
    void clear() {
        removeAll([] {});
    }

    // Closes the queue: destroys every item unrun and wakes every waiting producer and consumer.
    void abort() {
        removeAll([this] { open_ = false; });
    }

    // Empties the queue and opens it again, keeping or replacing capacity and policy.
    void reopen() {
        removeAll([this] { open_ = true; });
    }
    void reopen(std::size_t capacity, WorkQueueFullPolicy policy) {
        capacity = checkedCapacity(capacity);
        policy = checkedPolicy(policy);
        removeAll([&] {
            capacity_ = capacity;
            policy_ = policy;
            open_ = true;
        });
    }

private:
    using Container = typename Traits::template Container<T>;

    static std::size_t checkedCapacity(std::size_t capacity) {
        if (capacity == 0) {
            throw std::invalid_argument("Work queue capacity must be greater than 0");
        }
        return capacity;
    }
    static WorkQueueFullPolicy checkedPolicy(WorkQueueFullPolicy policy) {
        const auto value = static_cast<std::int32_t>(policy);
        if (value < 0 || value > 3) {
            throw std::invalid_argument("Invalid work queue full policy");
        }
        return policy;
    }

    bool firstIsReady(TimePoint now) const {
        if constexpr (Traits::timed) {
            return Traits::firstDue(items_) <= now;
        } else {
            (void)now;
            return true;
        }
    }

    // Takes the first item and releases the lock.
    std::optional<T> takeFirst(std::unique_lock<std::mutex>& lock) {
        std::optional<T> item(Traits::takeFirst(items_));
        const bool wakeProducer = waitingProducers_ > 0;
        lock.unlock();
        if (wakeProducer) {
            notFull_.notify_one();
        }
        return item;
    }

    // Swaps every item out and applies `change` under the lock; after the unlock wakes every waiting producer
    // (there is room now) and, when the queue is closed, every waiting consumer, then destroys the items.
    template <typename Change>
    void removeAll(Change&& change) {
        Container removed;
        bool closed = false;
        {
            std::lock_guard lock(mutex_);
            removed.swap(items_);
            change();
            closed = !open_;
        }
        if (closed) {
            notEmpty_.notify_all();
        }
        notFull_.notify_all();
    }

    std::optional<T> popWaiting(std::optional<TimePoint> deadline) {
        std::unique_lock lock(mutex_);
        while (open_) {
            std::optional<TimePoint> wakeAt = deadline;
            if (!items_.empty()) {
                if constexpr (!Traits::timed) {
                    return takeFirst(lock);
                } else {
                    const TimePoint due = Traits::firstDue(items_);
                    if (due <= WorkQueueClock::now()) {
                        return takeFirst(lock);
                    }
                    wakeAt = wakeAt ? std::min(*wakeAt, due) : due;
                }
            }
            if (deadline && WorkQueueClock::now() >= *deadline) {
                return std::nullopt;
            }
            ++waitingConsumers_;
            if (wakeAt) {
                notEmpty_.wait_until(lock, *wakeAt);
            } else {
                notEmpty_.wait(lock);
            }
            --waitingConsumers_;
        }
        return std::nullopt;
    }

    mutable std::mutex mutex_;
    std::condition_variable notEmpty_;
    std::condition_variable notFull_;
    Container items_;
    // Waiters are counted so that a push or pop with nobody waiting skips the notification.
    std::size_t waitingProducers_ = 0;
    std::size_t waitingConsumers_ = 0;
    bool open_ = true;
    std::size_t capacity_;
    WorkQueueFullPolicy policy_;
};

}  // namespace morva

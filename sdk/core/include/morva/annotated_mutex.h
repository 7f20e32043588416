#pragma once
// Mutexes the thread-safety analysis knows: morva::Mutex, RecursiveMutex and SharedMutex over the standard
// ones, with the scoped MutexLock (exclusive) and ReaderLock (shared). They meet the standard Lockable
// requirements, so std::unique_lock and std::condition_variable_any work with them too.

#include <morva/thread_annotations.h>

#include <mutex>
#include <shared_mutex>

namespace morva {

template <typename Std>
class MORVA_CAPABILITY("mutex") BasicMutex {
public:
    BasicMutex() = default;
    BasicMutex(const BasicMutex&) = delete;
    BasicMutex& operator=(const BasicMutex&) = delete;

    void lock() MORVA_ACQUIRE() { mutex_.lock(); }
    void unlock() MORVA_RELEASE() { mutex_.unlock(); }
    bool try_lock() MORVA_TRY_ACQUIRE(true) { return mutex_.try_lock(); }

    // For the analysis only: the caller knows the lock is held where the analysis cannot see it.
    void AssertHeld() const MORVA_ASSERT_CAPABILITY(this) {}

protected:
    Std mutex_;
};

using Mutex = BasicMutex<std::mutex>;
// May be taken again by the thread holding it.
using RecursiveMutex = BasicMutex<std::recursive_mutex>;

class MORVA_CAPABILITY("mutex") SharedMutex : public BasicMutex<std::shared_mutex> {
public:
    void lock_shared() MORVA_ACQUIRE_SHARED() { mutex_.lock_shared(); }
    void unlock_shared() MORVA_RELEASE_SHARED() { mutex_.unlock_shared(); }
    bool try_lock_shared() MORVA_TRY_ACQUIRE_SHARED(true) { return mutex_.try_lock_shared(); }
};

// Holds the mutex exclusively for its lifetime.
template <typename M>
class MORVA_SCOPED_CAPABILITY MutexLock {
public:
    explicit MutexLock(M& mutex) MORVA_ACQUIRE(mutex) : mutex_(mutex) { mutex_.lock(); }
    ~MutexLock() MORVA_RELEASE() { mutex_.unlock(); }
    MutexLock(const MutexLock&) = delete;
    MutexLock& operator=(const MutexLock&) = delete;

private:
    M& mutex_;
};

// Holds a SharedMutex shared for its lifetime.
class MORVA_SCOPED_CAPABILITY ReaderLock {
public:
    explicit ReaderLock(SharedMutex& mutex) MORVA_ACQUIRE_SHARED(mutex) : mutex_(mutex) {
        mutex_.lock_shared();
    }
    ~ReaderLock() MORVA_RELEASE() { mutex_.unlock_shared(); }
    ReaderLock(const ReaderLock&) = delete;
    ReaderLock& operator=(const ReaderLock&) = delete;

private:
    SharedMutex& mutex_;
};

}  // namespace morva

#include <morva/annotated_mutex.h>

#include <gtest/gtest.h>

#include <thread>

namespace morva {
namespace {

// try_lock from another thread, which a recursive mutex would otherwise grant to its holder.
template <typename M>
bool LockedElsewhere(M& mutex) {
    bool got = false;
    std::thread([&] {
        if (mutex.try_lock()) {
            got = true;
            mutex.unlock();
        }
    }).join();
    return !got;
}

TEST(AnnotatedMutex, ScopedLocksHoldForTheirLifetime) {
    Mutex plain;
    RecursiveMutex recursive;
    SharedMutex shared;
    {
        const MutexLock first(plain);
        const MutexLock again(recursive);
        EXPECT_TRUE(LockedElsewhere(plain));
        EXPECT_TRUE(LockedElsewhere(recursive));
    }
    EXPECT_FALSE(LockedElsewhere(plain));
    EXPECT_FALSE(LockedElsewhere(recursive));
    {
        const ReaderLock reader(shared);
        bool sharedToo = false;
        std::thread([&] {
            if (shared.try_lock_shared()) {
                sharedToo = true;
                shared.unlock_shared();
            }
        }).join();
        EXPECT_TRUE(sharedToo);
        EXPECT_TRUE(LockedElsewhere(shared));
    }
    EXPECT_FALSE(LockedElsewhere(shared));
}

}  // namespace
}  // namespace morva

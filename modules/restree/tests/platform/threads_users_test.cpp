#include <vexo/platform/mutex.h>
#include <vexo/platform/users.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

TEST(PlatformUsers, IdsArePerThreadAndZeroInANewThread) {
    set_user_id(42);
    set_group_id(7);
    std::uint16_t seenUser = 1;
    std::uint16_t seenGroup = 1;
    std::thread([&] {
        seenUser = get_user_id();
        seenGroup = get_group_id();
        set_user_id(9);
    }).join();
    EXPECT_EQ(seenUser, 0);
    EXPECT_EQ(seenGroup, 0);
    EXPECT_EQ(get_user_id(), 42);
    EXPECT_EQ(get_group_id(), 7);
    set_user_id(0);
    set_group_id(0);
}

TEST(PlatformMutex, NamedMutexesOfOneNameExcludeEachOther) {
    VEXO::CMutex first;
    VEXO::CMutex second;
    ASSERT_EQ(first.Init(L"platform-test-mutex"), VEXO::RES_OK);
    ASSERT_EQ(second.Init(L"platform-test-mutex"), VEXO::RES_OK);
    EXPECT_EQ(first.Init(nullptr), VEXO::ERR_WRONG_STATE);

    std::atomic<int> inside{0};
    std::atomic<bool> overlapped{false};
    auto work = [&](VEXO::CMutex& mutex) {
        for (int i = 0; i < 2000; ++i) {
            mutex.Lock();
            if (++inside != 1) {
                overlapped = true;
            }
            --inside;
            mutex.Unlock();
        }
    };
    std::thread a(work, std::ref(first));
    std::thread b(work, std::ref(second));
    a.join();
    b.join();
    EXPECT_FALSE(overlapped.load());
}

TEST(PlatformMutex, UnnamedMutexWorksBeforeAndAfterInit) {
    VEXO::CMutex mutex;
    EXPECT_EQ(mutex.Lock(), VEXO::RES_OK);
    EXPECT_EQ(mutex.Unlock(), VEXO::RES_OK);
    EXPECT_EQ(mutex.Init(), VEXO::ERR_WRONG_STATE);  // already in use
    VEXO::CMutex fresh;
    EXPECT_EQ(fresh.Init(), VEXO::RES_OK);
    const wchar_t badName[] = {static_cast<wchar_t>(0xD800), 0};
    VEXO::CMutex badlyNamed;
    EXPECT_EQ(badlyNamed.Init(badName), VEXO::ERR_BAD_DATA);
}

}  // namespace

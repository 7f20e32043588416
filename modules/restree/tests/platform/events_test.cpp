#include <vexo/platform/events.h>
#include <vexo/platform/threads.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

// Closes an event handle at the end of a test.
struct EventGuard {
    void* handle;
    ~EventGuard() {
        if (handle != nullptr) {
            FCloseEvent(handle);
        }
    }
};

TEST(PlatformEvents, AutomaticResetConsumesOneSignal) {
    EventGuard event{FCreateEvent(nullptr, false, false, nullptr)};
    ASSERT_NE(event.handle, nullptr);
    EXPECT_EQ(FWaitForSingleObject(event.handle, 0), VEXO::WAIT_TIMEOUT_RESULT);
    EXPECT_TRUE(FSetEvent(event.handle));
    EXPECT_EQ(FWaitForSingleObject(event.handle, 0), VEXO::WAIT_OBJECT_0);
    EXPECT_EQ(FWaitForSingleObject(event.handle, 1), VEXO::WAIT_TIMEOUT_RESULT);
}

TEST(PlatformEvents, ManualResetStaysSignalledUntilReset) {
    EventGuard event{FCreateEvent(nullptr, true, true, nullptr)};
    EXPECT_EQ(FWaitForSingleObject(event.handle, 0), VEXO::WAIT_OBJECT_0);
    EXPECT_EQ(FWaitForSingleObject(event.handle, 0), VEXO::WAIT_OBJECT_0);
    EXPECT_EQ(FResetEvent(event.handle), 1);
    EXPECT_EQ(FWaitForSingleObject(event.handle, 0), VEXO::WAIT_TIMEOUT_RESULT);
}

TEST(PlatformEvents, WaitWakesWhenAnotherThreadSignals) {
    EventGuard event{FCreateEvent(nullptr, false, false, nullptr)};
    std::thread setter([&event] { FSetEvent(event.handle); });
    EXPECT_EQ(FWaitForSingleObject(event.handle, VEXO::WAIT_INFINITE), VEXO::WAIT_OBJECT_0);
    setter.join();
}

TEST(PlatformEvents, ManualResetReleasesEveryWaiter) {
    EventGuard event{FCreateEvent(nullptr, true, false, nullptr)};
    std::atomic<int> woken{0};
    std::thread waiters[3];
    for (auto& waiter : waiters) {
        waiter = std::thread([&] {
            if (FWaitForSingleObject(event.handle, 10000) == VEXO::WAIT_OBJECT_0) {
                ++woken;
            }
        });
    }
    FSetEvent(event.handle);
    for (auto& waiter : waiters) {
        waiter.join();
    }
    EXPECT_EQ(woken.load(), 3);
}

TEST(PlatformEvents, UnknownAndClosedHandlesAreRefused) {
    void* event = FCreateEvent(nullptr, false, false, nullptr);
    ASSERT_EQ(FCloseEvent(event), 1);
    int local = 0;
    for (void* handle : {event, static_cast<void*>(nullptr), static_cast<void*>(&local)}) {
        EXPECT_FALSE(FSetEvent(handle));
        EXPECT_EQ(FResetEvent(handle), 0);
        EXPECT_EQ(FWaitForSingleObject(handle, 0), VEXO::WAIT_FAILED_RESULT);
        EXPECT_EQ(FCloseEvent(handle), 0);
    }
}

TEST(PlatformEvents, NamedEventIsSharedWhileAHandleIsOpen) {
    EventGuard first{FCreateEvent(nullptr, true, false, L"platform-test-event")};
    EXPECT_EQ(GetLastError(), 0);
    EventGuard second{FCreateEvent(nullptr, false, false, L"platform-test-event")};
    EXPECT_EQ(GetLastError(), VEXO::ERROR_ALREADY_EXISTS_CODE);
    ASSERT_NE(first.handle, second.handle);
    FSetEvent(first.handle);
    EXPECT_EQ(FWaitForSingleObject(second.handle, 0), VEXO::WAIT_OBJECT_0);
    EXPECT_EQ(FWaitForSingleObject(second.handle, 0), VEXO::WAIT_OBJECT_0);  // manual reset from its creator

    FCloseEvent(first.handle);
    FCloseEvent(second.handle);
    first.handle = second.handle = nullptr;
    EventGuard fresh{FCreateEvent(nullptr, false, false, L"platform-test-event")};
    EXPECT_EQ(GetLastError(), 0);
    EXPECT_EQ(FWaitForSingleObject(fresh.handle, 0), VEXO::WAIT_TIMEOUT_RESULT);
}

}  // namespace

namespace {

TEST(PlatformEvents, ExitEmulationClosesEveryOpenEvent) {
    EXPECT_EQ(FInitEventEmulation(), 0);
    void* event = FCreateEvent(nullptr, false, true, L"platform-exit-test");
    FExitEventEmulation();
    EXPECT_EQ(FWaitForSingleObject(event, 0), VEXO::WAIT_FAILED_RESULT);
    EXPECT_EQ(FCloseEvent(event), 0);
}

}  // namespace

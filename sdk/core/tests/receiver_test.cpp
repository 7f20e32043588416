#include <morva/errors.h>
#include <morva/receiver.h>

#include <gtest/gtest.h>

#include <memory>
#include <typeinfo>

namespace morva {
namespace {

struct Calls {
    int values = 0;
    int errors = 0;
    std::error_code lastError;
};

TEST(AsReceiver, AnErrorCallsOnlyTheErrorCallbackWithTheSameCode) {
    Calls calls;
    auto receiver = asReceiver<int>([&calls](int) { ++calls.values; },
                                    [&calls](std::error_code code) {
                                        ++calls.errors;
                                        calls.lastError = code;
                                    });
    receiver(Result<int>(live::errc::invalidModeForUpgrade));
    EXPECT_EQ(calls.values, 0);
    EXPECT_EQ(calls.errors, 1);
    EXPECT_EQ(calls.lastError.value(), 13);
    EXPECT_EQ(&calls.lastError.category(), &live::cameraCategory());
}

TEST(AsReceiver, AValueIsMovedIntoTheValueCallbackAndEveryCallDelivers) {
    std::unique_ptr<int> received;
    int errors = 0;
    auto receiver =
        asReceiver<std::unique_ptr<int>>([&received](std::unique_ptr<int> v) { received = std::move(v); },
                                         [&errors](std::error_code) { ++errors; });
    receiver(Result<std::unique_ptr<int>>(std::make_unique<int>(4)));
    ASSERT_TRUE(received);
    EXPECT_EQ(*received, 4);
    receiver(
        Result<std::unique_ptr<int>>(std::make_unique<int>(5)));  // no guard: a second call delivers again
    EXPECT_EQ(*received, 5);
    EXPECT_EQ(errors, 0);
}

TEST(AsReceiver, VoidFormCallsTheCompletionWithoutArguments) {
    Calls calls;
    auto receiver = asReceiver([&calls] { ++calls.values; }, [&calls](std::error_code) { ++calls.errors; });
    receiver(Result<void>());
    receiver(Result<void>(live::errc::notConnected));
    EXPECT_EQ(calls.values, 1);
    EXPECT_EQ(calls.errors, 1);
}

TEST(AsReceiver, OnlyTheNeededCallbackMustExistAndCopiesThrow) {
    auto errorOnly = asReceiver<int>(nullptr, [](std::error_code) {});
    EXPECT_NO_THROW(errorOnly(Result<int>(live::errc::notConnected)));
    EXPECT_THROW(errorOnly(Result<int>(1)), std::bad_function_call);

    try {
        auto copy = errorOnly;
        FAIL() << "copy succeeded";
    } catch (const std::exception& error) {
        EXPECT_EQ(typeid(error), typeid(std::exception));
    }
}

}  // namespace
}  // namespace morva

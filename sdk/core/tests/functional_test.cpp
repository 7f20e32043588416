#include <morva/functional.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <typeinfo>
#include <utility>

namespace morva {
namespace {

int twice(int value) {
    return 2 * value;
}

// Copy attempts must throw the plain std::exception, not a derived one.
template <typename F>
void expectCopyThrowsPlainException(const F& function) {
    try {
        F copy(function);
        FAIL() << "copy succeeded";
    } catch (const std::exception& error) {
        EXPECT_EQ(typeid(error), typeid(std::exception));
    }
}

TEST(MoveOnlyFunction, HoldsMoveOnlyCallablesAndKeepsTheirState) {
    move_only_function<int(int)> add = [offset = std::make_unique<int>(10), calls = 0](int value) mutable {
        return value + *offset + ++calls;
    };
    ASSERT_TRUE(add);
    EXPECT_EQ(add(1), 12);
    EXPECT_EQ(add(1), 13);

    move_only_function<int(int)> moved = std::move(add);
    EXPECT_FALSE(add);  // NOLINT(bugprone-use-after-move): moving must leave the source empty
    EXPECT_TRUE(add == nullptr);
    EXPECT_EQ(moved(1), 14);

    move_only_function<int(int)> assigned;
    assigned = std::move(moved);
    EXPECT_FALSE(moved);  // NOLINT(bugprone-use-after-move)
    EXPECT_EQ(assigned(0), 14);
}

TEST(MoveOnlyFunction, EmptyTestsFalseAndThrowsWhenCalled) {
    move_only_function<void()> empty;
    EXPECT_FALSE(empty);
    EXPECT_THROW(empty(), std::bad_function_call);

    move_only_function<int(int)> nullPointer = static_cast<int (*)(int)>(nullptr);
    EXPECT_FALSE(nullPointer);

    move_only_function<int(int)> cleared = twice;
    cleared = nullptr;
    EXPECT_THROW(cleared(1), std::bad_function_call);
}

TEST(MoveOnlyFunction, CopyingAWrappedCallableThrowsButATriviallyCopyableOneCopies) {
    move_only_function<void()> wrapped = [text = std::string("not trivially copyable")] { (void)text; };
    expectCopyThrowsPlainException(wrapped);
    EXPECT_TRUE(wrapped);  // the failed copy leaves the source intact

    int counter = 0;
    move_only_function<void()> direct = [&counter] { ++counter; };
    move_only_function<void()> copy(direct);
    copy();
    direct();
    EXPECT_EQ(counter, 2);

    move_only_function<int(int)> pointer = twice;
    move_only_function<int(int)> pointerCopy(pointer);
    EXPECT_EQ(pointerCopy(4), 8);
}

TEST(MoveOnlyFunction, DestroysTheHeldCallable) {
    auto sentinel = std::make_shared<int>(0);
    std::weak_ptr<int> watch = sentinel;
    {
        move_only_function<void()> holder = [owned = std::move(sentinel)] {};
        EXPECT_FALSE(watch.expired());
    }
    EXPECT_TRUE(watch.expired());
}

TEST(AddCopyWrapper, ForwardsEveryCallAndRefusesCopies) {
    detail::AddCopyWrapper wrapper(
        [total = std::make_unique<int>(0)](int add) mutable { return *total += add; });
    EXPECT_EQ(wrapper(2), 2);
    EXPECT_EQ(wrapper(3), 5);
    expectCopyThrowsPlainException(wrapper);
    auto moved = std::move(wrapper);
    EXPECT_EQ(moved(1), 6);
}

TEST(FunctionRef, CallsLambdasFunctionsAndPointersWithoutOwning) {
    int total = 0;
    auto accumulate = [&total](int value) { total += value; };
    function_ref<void(int)> toLambda = accumulate;
    toLambda(3);
    toLambda(4);
    EXPECT_EQ(total, 7);

    EXPECT_EQ(function_ref<int(int)>(twice)(5), 10);
    EXPECT_EQ(function_ref<int(int)>(&twice)(6), 12);

    const auto constCallable = [](int value) { return value + 1; };
    EXPECT_EQ(function_ref<int(int)>(constCallable)(1), 2);
    static_assert(sizeof(function_ref<void(int)>) == 2 * sizeof(void*));
}

TEST(IdentityFunction, ReturnsItsArgumentUnchanged) {
    std::string text = "same";
    EXPECT_EQ(&IdentityFunction{}(text), &text);
    EXPECT_EQ(IdentityFunction{}(std::string("moved")), "moved");
}

}  // namespace
}  // namespace morva

// C callbacks adapted to the core's callables: values converted, context unchanged, handles alive only
// for the call.
#include "internal/callbacks.h"
#include <tkv/tkv.h>

#include <morva/errors.h>
#include <morva/geometry.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

// A core value and its wrap declared after the adapters, as later families do.
namespace late {
struct Reading {
    std::int32_t column;
    std::int32_t row;
};
}  // namespace late

namespace tkv::internal {

inline TKV_Point_ wrap(const late::Reading& reading, Adl = {}) noexcept {
    return {reading.column, reading.row};
}

namespace {

struct Seen {
    int calls = 0;
    void* context = nullptr;
    TKV_Error_ error{};
    TKV_Point_ point{};
    int number = 0;
    std::string text;
    std::vector<std::uint8_t> bytes;
    const void* handle = nullptr;
};

Seen seen;

void onError(TKV_Error_ error, void* context) {
    ++seen.calls;
    seen.error = error;
    seen.context = context;
}
void onPoint(TKV_Point_ point, void* context) {
    ++seen.calls;
    seen.point = point;
    seen.context = context;
}
void onNumber(int number, void* context) {
    ++seen.calls;
    seen.number = number;
    seen.context = context;
}
void onString(const TKV_String_* string, void* context) {
    ++seen.calls;
    seen.text = TKV_String_get(string);
    seen.handle = string;
    seen.context = context;
}
void onBytes(const TKV_ByteBuffer_* buffer, void* context) {
    ++seen.calls;
    const std::uint8_t* data = TKV_ByteBuffer_getData(buffer);
    seen.bytes.assign(data, data + TKV_ByteBuffer_getSize(buffer));
    seen.context = context;
}
void onCompletion(void* context) {
    ++seen.calls;
    seen.context = context;
}

class Callbacks : public ::testing::Test {
protected:
    void SetUp() override { seen = Seen{}; }
    int clientData_ = 0;
};

TEST_F(Callbacks, ValueAdaptersConvertAndPassTheContextUnchanged) {
    const std::function<void(std::error_code)> error = wrapOnReceived(onError, &clientData_);
    const std::error_code code = morva::live::make_error_code(morva::live::errc::corruptFrame);
    error(code);
    EXPECT_EQ(seen.calls, 1);
    EXPECT_EQ(seen.error.code, 14);
    EXPECT_EQ(seen.error.category, &code.category());
    EXPECT_EQ(seen.context, &clientData_);

    const std::function<void(morva::Point)> point = wrapOnReceived(onPoint, nullptr);
    seen.context = &clientData_;
    point(morva::Point{-3, 9});
    EXPECT_EQ(seen.point.x, -3);
    EXPECT_EQ(seen.point.y, 9);
    EXPECT_EQ(seen.context, nullptr);

    const std::function<void(int)> number = wrapOnReceived(onNumber, &clientData_);
    number(41);
    number(42);
    EXPECT_EQ(seen.calls, 4);
    EXPECT_EQ(seen.number, 42);
}

TEST_F(Callbacks, AdaptersFindWrapOverloadsDeclaredAfterThem) {
    const std::function<void(late::Reading)> reading = wrapOnReceived(onPoint, &clientData_);
    reading(late::Reading{6, 7});
    EXPECT_EQ(seen.point.x, 6);
    EXPECT_EQ(seen.point.y, 7);
}

TEST_F(Callbacks, HandleFormsPointAtTheAdaptersOwnValue) {
    const std::function<void(std::string)> string = wrapOnReceived(onString, &clientData_);
    std::string delivered = "a text long enough to live on the heap, not in the small buffer";
    const std::string expected = delivered;
    string(std::move(delivered));
    EXPECT_EQ(seen.text, expected);
    EXPECT_NE(seen.handle, &delivered);
    EXPECT_EQ(seen.context, &clientData_);

    string(std::string());
    EXPECT_EQ(seen.text, "");  // an empty string still arrives as a valid handle

    const std::function<void(std::vector<std::uint8_t>)> bytes = wrapOnReceived(onBytes, nullptr);
    bytes({1, 2, 3});
    EXPECT_EQ(seen.bytes, (std::vector<std::uint8_t>{1, 2, 3}));
    EXPECT_EQ(TKV_getLastErrorCode(), 0);
}

TEST_F(Callbacks, PlainAdaptersAreTwoTriviallyCopyablePointers) {
    static_assert(std::is_trivially_copyable_v<decltype(wrapOnReceived(onString, nullptr))>);
    static_assert(std::is_trivially_copyable_v<decltype(wrapOnCompletion(onCompletion, nullptr))>);
    static_assert(sizeof(ReceivedAdapter<TKV_Point_>) == 2 * sizeof(void*));
    const auto adapter = wrapOnReceived(onPoint, &clientData_);
    const auto copy = adapter;
    copy(morva::Point{1, 2});
    EXPECT_EQ(seen.context, &clientData_);
}

TEST_F(Callbacks, SharedContextLivesUntilTheLastCopyGoes) {
    bool deleted = false;
    auto data = std::shared_ptr<void>(new int(5), [&](void* p) {
        delete static_cast<int*>(p);
        deleted = true;
    });
    void* raw = data.get();
    {
        std::function<void(morva::Point)> first = wrapOnReceived(onPoint, std::move(data));
        std::function<void()> done = wrapOnCompletion(onCompletion, std::shared_ptr<void>(raw, [](void*) {}));
        auto second = first;
        first = nullptr;
        second(morva::Point{4, 5});
        EXPECT_EQ(seen.context, raw);
        EXPECT_FALSE(deleted);
        done();
        EXPECT_EQ(seen.calls, 2);
        EXPECT_EQ(seen.context, raw);
    }
    EXPECT_TRUE(deleted);
}

TEST_F(Callbacks, NullFunctionPointersAreSkippedNotCalled) {
    const ReceivedCallback<TKV_Point_> noPoint = nullptr;
    const ReceivedCallback<TKV_Error_> noError = nullptr;
    const CompletionCallback noCompletion = nullptr;
    const std::function<void(morva::Point)> point = wrapOnReceived(noPoint, &clientData_);
    const std::function<void(std::error_code)> error = wrapOnReceived(noError, std::make_shared<int>(1));
    const std::function<void()> done = wrapOnCompletion(noCompletion, &clientData_);
    const std::function<void()> sharedDone = wrapOnCompletion(noCompletion, std::make_shared<int>(2));
    EXPECT_NO_FATAL_FAILURE(point(morva::Point{1, 2}));
    EXPECT_NO_FATAL_FAILURE(error(morva::live::make_error_code(morva::live::errc::notConnected)));
    EXPECT_NO_FATAL_FAILURE(done());
    EXPECT_NO_FATAL_FAILURE(sharedDone());
    EXPECT_EQ(seen.calls, 0);
}

TEST_F(Callbacks, CompletionAdapterCallsWithTheContextOnly) {
    const std::function<void()> done = wrapOnCompletion(onCompletion, &clientData_);
    done();
    EXPECT_EQ(seen.calls, 1);
    EXPECT_EQ(seen.context, &clientData_);
}

}  // namespace
}  // namespace tkv::internal

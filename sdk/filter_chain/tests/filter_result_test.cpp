#include <filter_chain/filter.h>
#include <filter_chain/filter_result.h>

#include <cerrno>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <morva/http_error.h>
#include <tkv_testing/log_capture.h>

namespace morva::filterChain {
namespace {

class NamedFilter : public GenericFilter {
public:
    explicit NamedFilter(std::string_view name) { setName(name); }
    const char* getDescription() const override { return "named"; }
    void release() override { delete this; }

protected:
    FilterResult updateImpl(const Object& /*object*/, const InputPin& /*pin*/) override { return {}; }
};

TEST(FilterCategory, MessagesUseTheLowEightBits) {
    const std::pair<int, const char*> cases[] = {
        {0, "unknown filter error"},
        {1, "Input buffer is nullptr"},
        {12, "OpenCL <=> OpenGL interoperability is not supported"},
        {24,
         "Cannot update or deliver to source filters - Source filters must be updated via "
         "updateFromSource()"},
        {30, "Successfully fed frame. No output is ready yet"},
        {78,
         "No internal morva::formats::Format was available. Make sure it is available with a call to "
         "filter->setFormat(&image.getFormat())"},
        {81, "No qel cuda context"},
        {82, "unknown filter error"},
        {255, "unknown filter error"},
        {256 + 6, "Output pin is disconnected"},
        {256, "unknown filter error"},
        {-250, "Output pin is disconnected"},
    };
    EXPECT_STREQ(error_category().name(), "VEXO filter");
    for (const auto& [code, text] : cases) {
        EXPECT_EQ(error_category().message(code), text) << code;
    }
    EXPECT_EQ(make_error_code(errc::noOpenClDevice).message(), "No OpenCL device");
    EXPECT_EQ(std::error_code(errc::bufferEmpty), make_error_code(errc::bufferEmpty));
    EXPECT_EQ(&make_error_code(errc::invalidFrame).category(), &error_category());
}

TEST(FilterCategory, OnlyBufferCreationFailuresMeanOutOfMemory) {
    const std::errc generic[] = {
        std::errc::not_enough_memory, std::errc::invalid_argument, std::errc::operation_not_supported,
        std::errc::io_error,          std::errc::timed_out,        std::errc::function_not_supported};
    for (int code = 1; code <= 81; ++code) {
        const std::error_code filterCode(code, error_category());
        for (const auto condition : generic) {
            const bool expected = code >= 25 && code <= 28 && condition == std::errc::not_enough_memory;
            EXPECT_EQ(filterCode == condition, expected) << code << " " << static_cast<int>(condition);
        }
        // A code's default condition is itself, and it equals the filter condition of its own number only.
        EXPECT_EQ(filterCode.default_error_condition(), std::error_condition(code, error_category()));
        EXPECT_EQ(filterCode, make_error_condition(static_cast<errc>(code)));
        EXPECT_NE(filterCode, make_error_condition(code == 30 ? errc::invalidFrame : errc::frameFedNoOutput));
    }
}

TEST(FilterResult, ReadyAndSuccess) {
    struct Case {
        const char* what;
        std::error_code code;
        bool ready;
        bool success;
    };
    const Case cases[] = {
        {"default", {}, true, true},
        {"zero of the generic category", {0, std::generic_category()}, true, true},
        {"zero of another category", {0, http_error_category()}, true, true},
        {"fed without output", make_error_code(errc::frameFedNoOutput), false, true},
        {"execution failed", make_error_code(errc::filterExecutionFailed), false, false},
        {"generic failure", std::make_error_code(std::errc::io_error), false, false},
        {"30 of another category", {30, http_error_category()}, false, false},
    };
    for (const auto& [what, code, ready, success] : cases) {
        tkv_test::LogCapture log(LogLevel::error);
        const FilterResult result{code, nullptr};
        EXPECT_EQ(isReady(result), ready) << what;
        EXPECT_EQ(isSuccess(result), success) << what;
        EXPECT_EQ(isSuccess(FilterResult{code, nullptr}), success) << what;
        if (success) {
            EXPECT_NO_THROW(throwOnFailure(result)) << what;
        } else {
            try {
                throwOnFailure(result);
                ADD_FAILURE() << what;
            } catch (const std::system_error& e) {
                EXPECT_EQ(e.code(), code) << what;
                EXPECT_EQ(std::string(e.what()), code.message()) << what;
            }
        }
        logOnFailure(result);
        EXPECT_EQ(log.Texts().size(), success ? 0u : 1u) << what;
    }
}

TEST(FilterResult, ThrownTextIsTheCategoryMessage) {
    try {
        throwOnFailure(FilterResult{make_error_code(errc::filterExecutionFailed), nullptr});
        FAIL();
    } catch (const std::system_error& e) {
        EXPECT_EQ(e.code(), make_error_code(errc::filterExecutionFailed));
        EXPECT_STREQ(e.what(), "Filter execution failed");
    }
}

TEST(FilterResult, MergeKeepsTheFirstNonZeroOutcome) {
    NamedFilter a("A");
    NamedFilter b("B");
    const auto code = [](errc c) { return make_error_code(c); };
    struct Case {
        const char* what;
        FilterResult first;
        FilterResult second;
        FilterResult merged;
    };
    const Case cases[] = {
        {"failure into success",
         {},
         {code(errc::filterExecutionFailed), &b},
         {code(errc::filterExecutionFailed), &b}},
        {"failure into failure",
         {code(errc::filterExecutionFailed), &a},
         {code(errc::outputPinDisconnected), &b},
         {code(errc::filterExecutionFailed), &a}},
        {"failure into fed",
         {code(errc::frameFedNoOutput), &a},
         {code(errc::filterExecutionFailed), &b},
         {code(errc::frameFedNoOutput), &a}},
        {"success naming B into success", {}, {{}, &b}, {{}, &b}},
        {"zero of another category is replaced",
         {{0, std::generic_category()}, &a},
         {code(errc::invalidInput), &b},
         {code(errc::invalidInput), &b}},
    };
    for (const auto& [what, first, second, merged] : cases) {
        FilterResult inPlace = first;
        merge(inPlace, FilterResult(second));
        EXPECT_EQ(inPlace.code, merged.code) << what;
        EXPECT_EQ(inPlace.filter, merged.filter) << what;
        const FilterResult returned = merge(FilterResult(first), FilterResult(second));
        EXPECT_EQ(returned.code, merged.code) << what;
        EXPECT_EQ(returned.filter, merged.filter) << what;
    }
}

TEST(FilterResult, LogLinesNameTheFilterAndExplainAnyCategory) {
    NamedFilter filter("Resize");
    const struct {
        FilterResult result;
        std::string line;
    } cases[] = {
        {{make_error_code(errc::notSourceFilter), nullptr},
         "Filter <null> failed: This filter is not a source filter"},
        {{make_error_code(errc::bufferEmpty), &filter}, "Filter \"Resize\" failed: Buffer is empty"},
        {{make_error_code(std::errc::io_error), &filter},
         "Filter \"Resize\" failed: " + std::generic_category().message(EIO)},
        {{make_error_code(errc::frameFedNoOutput), &filter},
         "Filter \"Resize\" failed: Successfully fed frame. No output is ready yet"},
    };
    for (const auto& [result, line] : cases) {
        tkv_test::LogCapture log(LogLevel::error);
        logFilterError(result);
        ASSERT_EQ(log.Lines().size(), 1u);
        EXPECT_EQ(log.Lines()[0].level, LogLevel::error);
        // Written without a source location: the message follows the level directly.
        EXPECT_THAT(log.Lines()[0].text, testing::EndsWith("[error] " + line));
    }
}

}  // namespace
}  // namespace morva::filterChain

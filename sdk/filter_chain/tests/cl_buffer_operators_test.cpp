// The OpenCL buffer operators on the machine's runtime (PoCL on CI). The pixel kernels of the filters they
// run are not part of this build, so the tests register host stand-ins under the interface names for
// gpuOpencl: each downloads its input, computes on the host, uploads its result and records what the operator
// set.

#include <filter_chain/cl_buffer_operators.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <numeric>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <vector>

#include <filter_chain/cl_context.h>
#include <filter_chain/filter_factory.h>
#include <filter_chain/filter_result.h>
#include <filter_chain/frame_objects.h>
#include <filter_chain/opencl.h>
#include <filter_chain/pin.h>
#include <filters/cl_filters/cl_arithmetic_constant_filter.h>
#include <filters/cl_filters/cl_arithmetic_filter.h>
#include <filters/cl_filters/cl_logical_constant_filter.h>
#include <filters/cl_filters/cl_threshold_filter.h>
#include <gtest/gtest.h>

namespace morva::filterChain {
namespace {

// Buffers made from host bytes.
constexpr std::uint64_t kFromHost = CL_MEM_READ_WRITE | CL_MEM_COPY_HOST_PTR;

using ByteOp = std::function<std::uint8_t(std::uint8_t)>;

std::vector<std::uint8_t> contents(const CLBuffer& buffer) {
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(buffer.getStride()) * buffer.getHeight());
    EXPECT_TRUE(buffer.download(bytes.data(), buffer.getStride(), buffer.getWidth(), buffer.getHeight()));
    return bytes;
}

void applyOnHost(CLBuffer& target, const CLBuffer& source, const ByteOp& op) {
    std::vector<std::uint8_t> bytes = contents(source);
    std::transform(bytes.begin(), bytes.end(), bytes.begin(), op);
    target.setContext(source.getContext());
    EXPECT_TRUE(target.upload(bytes.data(), source.getStride(), source.getWidth(), source.getHeight(),
                              source.getPixelType()));
}

// Runs op on every byte: into a buffer of its own (a new frame index each run, so the sink always takes it),
// or in place.
template <typename Base>
class HostFilter : public Base {
public:
    void release() override { delete this; }

protected:
    virtual std::uint8_t apply(std::uint8_t byte) = 0;

    FilterResult updateImpl(const Object& object, const InputPin& /*pin*/) override {
        const auto* input = dynamic_cast<const CLBuffer*>(&object);
        if (input == nullptr) {
            return {errc::invalidInput, this};
        }
        applyOnHost(output_, *input, [this](std::uint8_t byte) { return apply(byte); });
        output_.setFrameId(toFrameIdNow(++runs_));
        return this->pins_.output->deliver(output_);
    }
    FilterResult updateInlineImpl(Object& object, const InputPin& /*pin*/) override {
        auto* buffer = dynamic_cast<CLBuffer*>(&object);
        if (buffer == nullptr) {
            return {errc::invalidInput, this};
        }
        applyOnHost(*buffer, *buffer, [this](std::uint8_t byte) { return apply(byte); });
        buffer->setDirty();
        return this->pins_.output->deliverInline(*buffer);
    }

private:
    CLBuffer output_;
    std::uint64_t runs_ = 0;
};

// What the stand-ins last saw; the operators' locks order their writes.
std::atomic<std::uint32_t> lastArithmeticValueBits{0};
std::mutex lastThresholdMutex;
ParameterValue lastThresholdValue;

// Adds or subtracts with saturation on u8c1.
class FakeArithmeticConstant : public HostFilter<CLArithmeticConstantFilter> {
    std::uint8_t apply(std::uint8_t byte) override {
        lastArithmeticValueBits = std::bit_cast<std::uint32_t>(getValue());
        const float sign = getArithmeticOperation() == ArithmeticOperationType::subtraction ? -1.0F : 1.0F;
        return static_cast<std::uint8_t>(std::clamp(byte + sign * getValue(), 0.0F, 255.0F));
    }
};

// A u8c1 mask of the bytes equal to the value; other pixel types pass unchanged.
class FakeThreshold : public HostFilter<CLThresholdFilter> {
    std::uint8_t apply(std::uint8_t byte) override {
        const ParameterValue value = getThresholdMaxValue();
        {
            const std::lock_guard lock(lastThresholdMutex);
            lastThresholdValue = value;
        }
        if (const auto* u8 = std::get_if<std::uint8_t>(&value)) {
            return byte == *u8 ? 255 : 0;
        }
        return byte;
    }
};

class FakeLogicalConstant : public HostFilter<CLLogicalConstantFilter> {
    std::uint8_t apply(std::uint8_t byte) override {
        const auto value = getAsUnsignedChar(getLogicalOperationValue());
        switch (getLogicalOperationType()) {
            case LogicalOperationType::andOp:
                return byte & value;
            case LogicalOperationType::orOp:
                return byte | value;
            case LogicalOperationType::xorOp:
                return byte ^ value;
            default:
                return static_cast<std::uint8_t>(~byte);
        }
    }
};

template <typename T>
Filter* make() {
    return new T();
}

void registerHostFilters() {
    FilterFactory& factory = FilterFactory::instance();
    factory.registerStatic("CLArithmeticConstantFilter", &make<FakeArithmeticConstant>);
    factory.registerStatic("CLThresholdFilter", &make<FakeThreshold>);
    factory.registerStatic("CLLogicalConstantFilter", &make<FakeLogicalConstant>);
}

std::shared_ptr<CLContext> makeContext() {
    auto context = std::make_shared<CLContext>();
    return context->init(CL_DEVICE_TYPE_ALL, nullptr) ? context : nullptr;
}

std::error_code codeOf(const std::function<void()>& run) {
    try {
        run();
    } catch (const std::system_error& error) {
        return error.code();
    }
    return {};
}

class CLBufferOperatorsTest : public ::testing::Test {
protected:
    void SetUp() override {
        context_ = makeContext();
        if (context_ == nullptr) {
            GTEST_SKIP() << "no OpenCL platform";
        }
    }

    CLBuffer bytes(std::vector<std::uint8_t> values, int width = 4) const {
        const int height = static_cast<int>(values.size()) / width;
        return CLBuffer(values.data(), width, width, height, PixelType::u8c1, context_, kFromHost);
    }

    std::shared_ptr<CLContext> context_;
};

// First in the file: it needs a factory without the stand-ins, which stay registered once added.
TEST_F(CLBufferOperatorsTest, NoFactoryFilterThrowsPointerIsNullAndTheNextUseTriesAgain) {
    if (FilterFactory::instance().getSupportedDeviceTypes("ThresholdFilter").test(DeviceType::gpuOpencl)) {
        GTEST_SKIP() << "an OpenCL threshold filter is registered already";
    }
    const CLBuffer a = bytes({1, 2, 3, 4});
    try {
        (void)(a == 2.0);
        FAIL() << "no exception";
    } catch (const std::invalid_argument& error) {
        EXPECT_STREQ(error.what(), "pointer is null");
    }
    registerHostFilters();
    EXPECT_EQ(contents(a == 2.0), (std::vector<std::uint8_t>{0, 255, 0, 0}));
}

TEST(CLBufferOperators, UnsupportedFormsThrowBeforeAnythingIsMade) {
    const CLBuffer a;
    const CLBuffer b;
    const std::error_code notSupported = std::make_error_code(std::errc::operation_not_supported);
    EXPECT_EQ(codeOf([&] { (void)(2.0 - a); }), notSupported);
    EXPECT_EQ(codeOf([&] { (void)(2.0 / a); }), notSupported);
    EXPECT_EQ(codeOf([&] { (void)(a == b); }), notSupported);
    EXPECT_EQ(codeOf([&] { (void)(a != b); }), notSupported);
}

TEST_F(CLBufferOperatorsTest, TwoBufferFormsCheckTheirOperandsThenReportTheMissingKernel) {
    CLBuffer a = bytes({1, 2, 3, 4});
    const CLBuffer taller = bytes({1, 2, 3, 4, 5, 6, 7, 8});
    const std::shared_ptr<CLContext> other = makeContext();
    ASSERT_NE(other, nullptr);
    const std::uint8_t values[4] = {1, 2, 3, 4};
    const CLBuffer elsewhere(values, 4, 4, 1, PixelType::u8c1, other, kFromHost);
    const CLBuffer b = bytes({4, 3, 2, 1});

    EXPECT_EQ(codeOf([&] { (void)(a + taller); }), std::make_error_code(std::errc::invalid_argument));
    EXPECT_EQ(codeOf([&] { a += taller; }), std::make_error_code(std::errc::invalid_argument));
    EXPECT_EQ(codeOf([&] { (void)(a & elsewhere); }), make_error_code(errc::openClContextMismatch));
    EXPECT_EQ(codeOf([&] { (void)(a - elsewhere); }), make_error_code(errc::openClContextMismatch));
    for (const auto& run : std::vector<std::function<void()>>{[&] { (void)(a + b); }, [&] { (void)(a / b); },
                                                              [&] { a *= b; }, [&] { (void)(a ^ b); }}) {
        EXPECT_EQ(codeOf(run), make_error_code(errc::notImplemented));
    }
    EXPECT_EQ(contents(a), (std::vector<std::uint8_t>{1, 2, 3, 4}));
}

TEST_F(CLBufferOperatorsTest, ComparisonConvertsTheNumberToTheElementType) {
    registerHostFilters();
    struct Case {
        PixelType pixelType;
        double number;
        ParameterValue expected;
    };
    const Case cases[] = {
        {PixelType::u8c1, 300.0, ParameterValue(std::in_place_type<std::uint8_t>, 44)},
        {PixelType::u16c1, -1.0, ParameterValue(std::in_place_type<std::uint16_t>, 65535)},
        {PixelType::u16c1, 1.9, ParameterValue(std::in_place_type<std::uint16_t>, 1)},
        {PixelType::s32c1, -2.7, ParameterValue(std::in_place_type<std::int32_t>, -2)},
        {PixelType::s32c1, 1e12, ParameterValue(std::in_place_type<std::int32_t>, 2147483647)},
        {PixelType::f32c1, 0.1, ParameterValue(std::in_place_type<float>, 0.1F)},
    };
    for (const Case& c : cases) {
        const CLBuffer a(2, 2, c.pixelType, context_, CL_MEM_READ_WRITE);
        (void)(c.number == a);
        const std::lock_guard lock(lastThresholdMutex);
        EXPECT_EQ(lastThresholdValue, c.expected) << c.pixelType << " == " << c.number;
    }

    {
        const std::lock_guard lock(lastThresholdMutex);
        lastThresholdValue = {};
    }
    const CLBuffer rgb(2, 2, PixelType::u8c3, context_, CL_MEM_READ_WRITE);
    EXPECT_EQ(codeOf([&] { (void)(rgb == 2.0); }), make_error_code(errc::unsupportedPixelType));
    const std::lock_guard lock(lastThresholdMutex);
    EXPECT_EQ(lastThresholdValue, ParameterValue()) << "the filter ran";
}

TEST_F(CLBufferOperatorsTest, ArithmeticWithANumberGivesNewBuffersOrWorksInPlace) {
    registerHostFilters();
    CLBuffer a = bytes({1, 2, 3, 250});

    const CLBuffer tenth = a + 0.1;
    EXPECT_EQ(lastArithmeticValueBits.load(), std::bit_cast<std::uint32_t>(0.1F));
    const CLBuffer plusOne = a + 1.0;
    const CLBuffer plusTwo = 2.0 + a;
    EXPECT_NE(plusOne.getBuffer()->get(), a.getBuffer()->get());
    EXPECT_NE(plusOne.getBuffer()->get(), plusTwo.getBuffer()->get());
    EXPECT_EQ(contents(plusOne), (std::vector<std::uint8_t>{2, 3, 4, 251}));
    EXPECT_EQ(contents(plusTwo), (std::vector<std::uint8_t>{3, 4, 5, 252}));
    EXPECT_EQ(contents(tenth), contents(a));
    EXPECT_EQ(contents(a), (std::vector<std::uint8_t>{1, 2, 3, 250}));

    CLBuffer& same = (a += 10.0);
    EXPECT_EQ(&same, &a);
    EXPECT_EQ(contents(a), (std::vector<std::uint8_t>{11, 12, 13, 255}));
    EXPECT_EQ(&(a -= 1.0), &a);
    EXPECT_EQ(contents(a), (std::vector<std::uint8_t>{10, 11, 12, 254}));
}

TEST_F(CLBufferOperatorsTest, NotEqualIsTheNegatedComparisonBitForBit) {
    registerHostFilters();
    const CLBuffer a = bytes({0, 2, 7, 2});
    const std::vector<std::uint8_t> notEqual = contents(a != 2.0);
    EXPECT_EQ(notEqual, contents(~(a == 2.0)));
    EXPECT_EQ(notEqual, contents(2.0 != a));
    EXPECT_EQ(notEqual, (std::vector<std::uint8_t>{255, 0, 255, 0}));
    EXPECT_EQ(contents(a & 6), (std::vector<std::uint8_t>{0, 2, 6, 2}));
    EXPECT_EQ(contents(1 | a), (std::vector<std::uint8_t>{1, 3, 7, 3}));
    // ~ keeps the value the filter holds; not ignores it.
    EXPECT_EQ(contents(~a), (std::vector<std::uint8_t>{255, 253, 248, 253}));
}

// Threads each run the same operator on buffers of their own: every result is that of its own input.
TEST(CLBufferOperatorsStress, ConcurrentArithmeticOnOwnBuffers) {
    const std::shared_ptr<CLContext> context = makeContext();
    if (context == nullptr) {
        GTEST_SKIP() << "no OpenCL platform";
    }
    registerHostFilters();
    constexpr int threads = 4;
    constexpr int rounds = 10;
    std::atomic<int> wrong{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&, t] {
            std::vector<std::uint8_t> values(16);
            std::iota(values.begin(), values.end(), static_cast<std::uint8_t>(t * 20));
            const CLBuffer a(values.data(), 4, 4, 4, PixelType::u8c1, context, kFromHost);
            for (int round = 0; round < rounds; ++round) {
                const CLBuffer sum = a + static_cast<double>(round);
                std::vector<std::uint8_t> expected = values;
                for (auto& value : expected) {
                    value = static_cast<std::uint8_t>(value + round);
                }
                wrong += contents(sum) != expected ? 1 : 0;
            }
        });
    }
    for (auto& worker : workers) {
        worker.join();
    }
    EXPECT_EQ(wrong.load(), 0);
}

}  // namespace
}  // namespace morva::filterChain

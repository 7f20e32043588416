#include <filter_chain/cl_buffer_operators.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <type_traits>
#include <utility>

#include <filter_chain/buffer_sink_filter.h>
#include <filter_chain/filter_factory.h>
#include <filter_chain/filter_result.h>
#include <filter_chain/filter_wrapper.h>
#include <filter_chain/parameter.h>
#include <filter_chain/pin.h>
#include <filters/cl_filters/cl_arithmetic_constant_filter.h>
#include <filters/cl_filters/cl_arithmetic_filter.h>
#include <filters/cl_filters/cl_logical_constant_filter.h>
#include <filters/cl_filters/cl_logical_filter.h>
#include <filters/cl_filters/cl_threshold_filter.h>
#include <morva/annotated_mutex.h>

// A two-input filter, built in place, whose pin "output" feeds a sink of its own that keeps a copy. Members
// end in reverse order: the sink before the filter.
template <typename T>
struct FilterWrapper2Inputs {
    FilterWrapper2Inputs() {
        using namespace morva::filterChain;
        input1 = dynamic_cast<InputPin*>(wrappedFilter.getPin("input 1"));
        input2 = dynamic_cast<InputPin*>(wrappedFilter.getPin("input 2"));
        output = dynamic_cast<OutputPin*>(wrappedFilter.getPin("output"));
        if (input1 == nullptr || input2 == nullptr || output == nullptr ||
            !output->connect(sink.getInputPin())) {
            throw std::invalid_argument("pointer is null");
        }
    }
    FilterWrapper2Inputs(const FilterWrapper2Inputs&) = delete;
    FilterWrapper2Inputs& operator=(const FilterWrapper2Inputs&) = delete;
    ~FilterWrapper2Inputs() {
        output->disconnect();
        sink.getInputPin()->disconnect();
    }

    morva::filterChain::InputPin* input1 = nullptr;
    morva::filterChain::InputPin* input2 = nullptr;
    morva::filterChain::OutputPin* output = nullptr;
    T wrappedFilter;
    morva::filterChain::BufferSinkFilter sink;
};

namespace morva::filterChain {
namespace {

template <typename W>
inline constexpr bool madeByFactory = false;
template <typename T>
inline constexpr bool madeByFactory<FilterWrapper<T>> = true;

// The object one operator keeps between calls, made on its first successful use (a failed construction is
// tried again by the next call), with the lock that serialises the operator's runs: a run sets the filter's
// operation, operand and inline flag, then reads the filter's output, and must not interleave with another.
template <typename W>
class OperatorStatic {
public:
    OperatorStatic() {
        if constexpr (madeByFactory<W>) {
            // Made before this object, the factory ends after the filters it made.
            FilterFactory::instance();
        }
    }

    W& get() MORVA_REQUIRES(mutex) {
        if (!object_) {
            object_.emplace();
        }
        return *object_;
    }

    Mutex mutex;

private:
    std::optional<W> object_ MORVA_GUARDED_BY(mutex);
};

using ArithmeticConstantStatic = OperatorStatic<FilterWrapper<CLArithmeticConstantFilter>>;
using LogicalConstantStatic = OperatorStatic<FilterWrapper<CLLogicalConstantFilter>>;
using ThresholdStatic = OperatorStatic<FilterWrapper<CLThresholdFilter>>;
using ArithmeticStatic = OperatorStatic<FilterWrapper2Inputs<CLArithmeticFilter>>;
using LogicalStatic = OperatorStatic<FilterWrapper2Inputs<CLLogicalFilter>>;

[[noreturn]] void throwNotSupported() {
    throw std::system_error(std::make_error_code(std::errc::operation_not_supported));
}

// The rounding of a cast, without its undefined behaviour beyond the float range: infinities there.
float nearestFloat(double value) {
    if (std::isfinite(value) && std::fabs(value) > std::numeric_limits<float>::max()) {
        return std::copysign(std::numeric_limits<float>::infinity(), static_cast<float>(value > 0 ? 1 : -1));
    }
    return static_cast<float>(value);
}

// Truncated toward zero; NaN gives 0 and numbers beyond the range saturate, where a cast would be undefined.
std::int32_t truncatedInt32(double value) {
    if (std::isnan(value)) {
        return 0;
    }
    if (value >= static_cast<double>(std::numeric_limits<std::int32_t>::max())) {
        return std::numeric_limits<std::int32_t>::max();
    }
    if (value <= static_cast<double>(std::numeric_limits<std::int32_t>::min())) {
        return std::numeric_limits<std::int32_t>::min();
    }
    return static_cast<std::int32_t>(value);
}

ParameterValue comparisonValue(PixelType pixelType, double value) {
    switch (pixelType) {
        case PixelType::u16c1:
            return ParameterValue(std::in_place_type<std::uint16_t>,
                                  static_cast<std::uint16_t>(truncatedInt32(value) & 0xFFFF));
        case PixelType::u8c1:
            return ParameterValue(std::in_place_type<std::uint8_t>,
                                  static_cast<std::uint8_t>(truncatedInt32(value) & 0xFF));
        case PixelType::s32c1:
            return ParameterValue(std::in_place_type<std::int32_t>, truncatedInt32(value));
        case PixelType::f32c1:
            return ParameterValue(std::in_place_type<float>, nearestFloat(value));
        default:
            throw std::system_error(make_error_code(errc::unsupportedPixelType));
    }
}

const CLBuffer& clBufferOf(const Buffer* buffer) {
    const auto* result = dynamic_cast<const CLBuffer*>(buffer);
    if (result == nullptr) {
        throw std::system_error(make_error_code(errc::bufferEmpty));
    }
    return *result;
}

CLBuffer& clBufferOf(Buffer* buffer) {
    auto* result = dynamic_cast<CLBuffer*>(buffer);
    if (result == nullptr) {
        throw std::system_error(make_error_code(errc::bufferEmpty));
    }
    return *result;
}

void throwLoggedOnFailure(const FilterResult& result) {
    if (!isSuccess(result)) {
        logFilterError(result);
        throw std::system_error(result.code);
    }
}

template <typename T>
InputPin& inputOf(const FilterWrapper<T>& wrapper) {
    if (wrapper.input() == nullptr) {
        throw std::system_error(make_error_code(errc::invalidInputPin));
    }
    return *wrapper.input();
}

// The sink holds the filter's own output buffer, which the next run overwrites: the result is a device copy.
template <typename T>
CLBuffer runForCopy(const FilterWrapper<T>& wrapper, const CLBuffer& a) {
    throwLoggedOnFailure(inputOf(wrapper).receive(a));
    return CLBuffer(clBufferOf(wrapper.sink()->getBuffer()));
}

FilterWrapper<CLArithmeticConstantFilter>& preparedArithmetic(ArithmeticConstantStatic& state,
                                                              ArithmeticOperationType operation, double s,
                                                              bool inPlace) MORVA_REQUIRES(state.mutex) {
    FilterWrapper<CLArithmeticConstantFilter>& wrapper = state.get();
    wrapper.typedFilter()->setArithmeticOperation(operation);
    wrapper.typedFilter()->setValue(nearestFloat(s));
    wrapper.filter()->setInline(inPlace);
    return wrapper;
}

CLBuffer arithmetic(ArithmeticConstantStatic& state, const CLBuffer& a, double s,
                    ArithmeticOperationType operation) {
    MutexLock lock(state.mutex);
    return runForCopy(preparedArithmetic(state, operation, s, false), a);
}

CLBuffer& arithmeticInPlace(ArithmeticConstantStatic& state, CLBuffer& a, double s,
                            ArithmeticOperationType operation) {
    MutexLock lock(state.mutex);
    const FilterWrapper<CLArithmeticConstantFilter>& wrapper = preparedArithmetic(state, operation, s, true);
    throwLoggedOnFailure(inputOf(wrapper).receiveInline(a));
    return clBufferOf(wrapper.sink()->getInlineBuffer());
}

// The value stays as the filter holds it when none is given.
CLBuffer logical(LogicalConstantStatic& state, const CLBuffer& a, LogicalOperationType operation,
                 std::optional<unsigned char> value) {
    MutexLock lock(state.mutex);
    FilterWrapper<CLLogicalConstantFilter>& wrapper = state.get();
    wrapper.typedFilter()->setLogicalOperationType(operation);
    if (value) {
        wrapper.typedFilter()->setLogicalOperationValue(
            ParameterValue(std::in_place_type<std::uint8_t>, *value));
    }
    return runForCopy(wrapper, a);
}

void checkOperands(const CLBuffer& a, const CLBuffer& b) {
    if (a.getWidth() != b.getWidth() || a.getHeight() != b.getHeight() ||
        a.getPixelType() != b.getPixelType()) {
        throw std::system_error(std::make_error_code(std::errc::invalid_argument));
    }
    if (a.getContext() != b.getContext()) {
        throw std::system_error(make_error_code(errc::openClContextMismatch));
    }
}

// The sink keeps a copy of its own, reused by the next run: the result is a device copy of that.
template <typename T>
CLBuffer runForCopy(FilterWrapper2Inputs<T>& wrapper, const CLBuffer& a, const CLBuffer& b) {
    throwOnFailure(wrapper.input1->receive(a));
    throwOnFailure(wrapper.input2->receive(b));
    return CLBuffer(clBufferOf(wrapper.sink.getBuffer()));
}

CLBuffer arithmetic(ArithmeticStatic& state, const CLBuffer& a, const CLBuffer& b,
                    ArithmeticOperationType operation) {
    checkOperands(a, b);
    MutexLock lock(state.mutex);
    FilterWrapper2Inputs<CLArithmeticFilter>& wrapper = state.get();
    wrapper.wrappedFilter.setArithmeticOperation(operation);
    wrapper.wrappedFilter.setInline(false);
    return runForCopy(wrapper, a, b);
}

CLBuffer& arithmeticInPlace(ArithmeticStatic& state, CLBuffer& a, const CLBuffer& b,
                            ArithmeticOperationType operation) {
    checkOperands(a, b);
    MutexLock lock(state.mutex);
    FilterWrapper2Inputs<CLArithmeticFilter>& wrapper = state.get();
    wrapper.wrappedFilter.setArithmeticOperation(operation);
    wrapper.wrappedFilter.setInline(true);
    throwOnFailure(wrapper.input1->receiveInline(a));
    throwOnFailure(wrapper.input2->receive(b));
    return clBufferOf(wrapper.sink.getInlineBuffer());
}

CLBuffer logical(LogicalStatic& state, const CLBuffer& a, const CLBuffer& b, LogicalOperationType operation) {
    checkOperands(a, b);
    MutexLock lock(state.mutex);
    FilterWrapper2Inputs<CLLogicalFilter>& wrapper = state.get();
    wrapper.wrappedFilter.setLogicalOperationType(operation);
    return runForCopy(wrapper, a, b);
}

}  // namespace

CLBuffer operator+(const CLBuffer& a, double s) {
    static ArithmeticConstantStatic filter;
    return arithmetic(filter, a, s, ArithmeticOperationType::addition);
}

CLBuffer operator-(const CLBuffer& a, double s) {
    static ArithmeticConstantStatic filter;
    return arithmetic(filter, a, s, ArithmeticOperationType::subtraction);
}

CLBuffer operator*(const CLBuffer& a, double s) {
    static ArithmeticConstantStatic filter;
    return arithmetic(filter, a, s, ArithmeticOperationType::multiplication);
}

CLBuffer operator/(const CLBuffer& a, double s) {
    static ArithmeticConstantStatic filter;
    return arithmetic(filter, a, s, ArithmeticOperationType::division);
}

CLBuffer operator+(double s, const CLBuffer& a) {
    return a + s;
}

CLBuffer operator*(double s, const CLBuffer& a) {
    return a * s;
}

CLBuffer operator-(double /*s*/, const CLBuffer& /*a*/) {
    throwNotSupported();
}

CLBuffer operator/(double /*s*/, const CLBuffer& /*a*/) {
    throwNotSupported();
}

CLBuffer& operator+=(CLBuffer& a, const double& s) {
    static ArithmeticConstantStatic filter;
    return arithmeticInPlace(filter, a, s, ArithmeticOperationType::addition);
}

CLBuffer& operator-=(CLBuffer& a, const double& s) {
    static ArithmeticConstantStatic filter;
    return arithmeticInPlace(filter, a, s, ArithmeticOperationType::subtraction);
}

CLBuffer& operator*=(CLBuffer& a, const double& s) {
    static ArithmeticConstantStatic filter;
    return arithmeticInPlace(filter, a, s, ArithmeticOperationType::multiplication);
}

CLBuffer& operator/=(CLBuffer& a, const double& s) {
    static ArithmeticConstantStatic filter;
    return arithmeticInPlace(filter, a, s, ArithmeticOperationType::division);
}

CLBuffer operator==(const CLBuffer& a, double s) {
    static ThresholdStatic filter;
    // Refused before the filter is made or touched.
    ParameterValue value = comparisonValue(a.getPixelType(), s);
    MutexLock lock(filter.mutex);
    FilterWrapper<CLThresholdFilter>& wrapper = filter.get();
    wrapper.typedFilter()->setThresholdType(ThresholdTypes::binary);
    wrapper.typedFilter()->setThresholdMode(ThresholdMode::equalTo);
    wrapper.typedFilter()->setThresholdMaxValue(std::move(value));
    return runForCopy(wrapper, a);
}

CLBuffer operator==(double s, const CLBuffer& a) {
    return a == s;
}

// The comparison's lock is released before the negation takes its own.
CLBuffer operator!=(const CLBuffer& a, double s) {
    return ~(a == s);
}

CLBuffer operator!=(double s, const CLBuffer& a) {
    return ~(s == a);
}

CLBuffer operator==(const CLBuffer& /*a*/, const CLBuffer& /*b*/) {
    throwNotSupported();
}

CLBuffer operator!=(const CLBuffer& /*a*/, const CLBuffer& /*b*/) {
    throwNotSupported();
}

CLBuffer operator+(const CLBuffer& a, const CLBuffer& b) {
    static ArithmeticStatic arithmeticFilter;
    return arithmetic(arithmeticFilter, a, b, ArithmeticOperationType::addition);
}

CLBuffer operator-(const CLBuffer& a, const CLBuffer& b) {
    static ArithmeticStatic arithmeticFilter;
    return arithmetic(arithmeticFilter, a, b, ArithmeticOperationType::subtraction);
}

CLBuffer operator*(const CLBuffer& a, const CLBuffer& b) {
    static ArithmeticStatic arithmeticFilter;
    return arithmetic(arithmeticFilter, a, b, ArithmeticOperationType::multiplication);
}

CLBuffer operator/(const CLBuffer& a, const CLBuffer& b) {
    static ArithmeticStatic arithmeticFilter;
    return arithmetic(arithmeticFilter, a, b, ArithmeticOperationType::division);
}

CLBuffer& operator+=(CLBuffer& a, const CLBuffer& b) {
    static ArithmeticStatic arithmeticFilter;
    return arithmeticInPlace(arithmeticFilter, a, b, ArithmeticOperationType::addition);
}

CLBuffer& operator-=(CLBuffer& a, const CLBuffer& b) {
    static ArithmeticStatic arithmeticFilter;
    return arithmeticInPlace(arithmeticFilter, a, b, ArithmeticOperationType::subtraction);
}

CLBuffer& operator*=(CLBuffer& a, const CLBuffer& b) {
    static ArithmeticStatic arithmeticFilter;
    return arithmeticInPlace(arithmeticFilter, a, b, ArithmeticOperationType::multiplication);
}

CLBuffer& operator/=(CLBuffer& a, const CLBuffer& b) {
    static ArithmeticStatic arithmeticFilter;
    return arithmeticInPlace(arithmeticFilter, a, b, ArithmeticOperationType::division);
}

CLBuffer operator&(const CLBuffer& a, unsigned char v) {
    static LogicalConstantStatic wrapper;
    return logical(wrapper, a, LogicalOperationType::andOp, v);
}

CLBuffer operator&(unsigned char v, const CLBuffer& a) {
    static LogicalConstantStatic wrapper;
    return logical(wrapper, a, LogicalOperationType::andOp, v);
}

CLBuffer operator|(const CLBuffer& a, unsigned char v) {
    static LogicalConstantStatic wrapper;
    return logical(wrapper, a, LogicalOperationType::orOp, v);
}

CLBuffer operator|(unsigned char v, const CLBuffer& a) {
    static LogicalConstantStatic wrapper;
    return logical(wrapper, a, LogicalOperationType::orOp, v);
}

CLBuffer operator^(const CLBuffer& a, unsigned char v) {
    static LogicalConstantStatic wrapper;
    return logical(wrapper, a, LogicalOperationType::xorOp, v);
}

CLBuffer operator^(unsigned char v, const CLBuffer& a) {
    static LogicalConstantStatic wrapper;
    return logical(wrapper, a, LogicalOperationType::xorOp, v);
}

CLBuffer operator~(const CLBuffer& a) {
    static LogicalConstantStatic wrapper;
    return logical(wrapper, a, LogicalOperationType::notOp, std::nullopt);
}

CLBuffer operator&(const CLBuffer& a, const CLBuffer& b) {
    static LogicalStatic wrapper;
    return logical(wrapper, a, b, LogicalOperationType::andOp);
}

CLBuffer operator|(const CLBuffer& a, const CLBuffer& b) {
    static LogicalStatic wrapper;
    return logical(wrapper, a, b, LogicalOperationType::orOp);
}

CLBuffer operator^(const CLBuffer& a, const CLBuffer& b) {
    static LogicalStatic wrapper;
    return logical(wrapper, a, b, LogicalOperationType::xorOp);
}

}  // namespace morva::filterChain

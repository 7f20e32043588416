#pragma once
// Runs one filter outside a pipeline: the factory makes the filter (by T's interface name) and a buffer sink,
// the filter's pin "output" feeds the sink, and the filter's pin "input" is kept at hand. Set T's parameters
// through typedFilter(), hand an object to input() with receive (receiveInline for in-place work), test the
// result with isSuccess, and read the output from sink(): getBuffer() after receive, getInlineBuffer() after
// receiveInline. The sink is inline, so it holds a reference to the filter's output, not a copy.
//
// One thread at a time; a wrapper kept in a static object is serialised by its user.

#include <memory>
#include <stdexcept>
#include <utility>

#include <filter_chain/buffer_sink_filter.h>
#include <filter_chain/enums.h>
#include <filter_chain/filter.h>
#include <filter_chain/filter_factory.h>
#include <filter_chain/pin.h>

namespace morva::filterChain {

// The device a wrapper asks the factory for T's filter: undefined (the interface's device-independent
// implementation) unless T's header specialises it, as OpenCL filter classes do with gpuOpencl.
template <typename T>
inline constexpr DeviceType filterWrapperDevice = DeviceType::undefined;

template <typename T>
class FilterWrapper {
public:
    // Throws std::invalid_argument "pointer is null" when the factory makes no T or no sink; nothing made
    // stays allocated then.
    FilterWrapper() {
        const FilterFactory& factory = FilterFactory::instance();
        FilterPtr filter = factory.create(filterWrapperDevice<T>, T::getInterfaceName(), "Filter");
        typedFilter_ = dynamic_cast<T*>(filter.get());
        if (typedFilter_ == nullptr) {
            throw std::invalid_argument("pointer is null");
        }
        FilterPtr made =
            factory.create(DeviceType::undefined, BufferSinkFilter::getInterfaceName(), "Sink filter");
        auto* sink = dynamic_cast<BufferSinkFilter*>(made.get());
        if (sink == nullptr) {
            throw std::invalid_argument("pointer is null");
        }
        sink_.reset(sink);
        made.release();
        input_ = dynamic_cast<InputPin*>(filter->getPin("input"));
        sink_->setInline(true);
        output_ = filter->getPin("output");
        if (output_ != nullptr && sink_->getInputPin() != nullptr &&
            !output_->connect(sink_->getInputPin())) {
            output_ = nullptr;
        }
        filter_ = std::move(filter);
    }

    FilterWrapper(const FilterWrapper&) = delete;
    FilterWrapper& operator=(const FilterWrapper&) = delete;

    // Pins are disconnected before either filter goes; the sink goes first.
    ~FilterWrapper() {
        if (output_ != nullptr) {
            output_->disconnect();
            sink_->getInputPin()->disconnect();
        }
        sink_.reset();
        filter_.reset();
    }

    T* typedFilter() const noexcept { return typedFilter_; }
    Filter* filter() const noexcept { return filter_.get(); }
    BufferSinkFilter* sink() const noexcept { return sink_.get(); }
    // The filter's pin "input"; null when it has none.
    InputPin* input() const noexcept { return input_; }

private:
    FilterPtr filter_;
    std::unique_ptr<BufferSinkFilter, FilterRelease> sink_;
    T* typedFilter_ = nullptr;
    InputPin* input_ = nullptr;
    Pin* output_ = nullptr;  // the filter's pin "output" while it is connected to the sink
};

}  // namespace morva::filterChain

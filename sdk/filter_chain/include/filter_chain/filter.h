#pragma once
// The processing step of the filter chain: sources, transforms, sinks, composites and pipelines all derive
// (virtually) from Filter. A filter has a name, a kind, state flags, named input and output pins, a registry
// of named parameters, the pipeline that holds it and slots for the back ends' compute contexts. Objects
// reach it through an input pin, which calls update (or updateInline); the implementation works in
// updateImpl and hands its results on through its output pins.
//
// Filters end through release(); hold them in std::unique_ptr<Filter, FilterRelease>.

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include <filter_chain/enums.h>
#include <filter_chain/filter_result.h>
#include <filter_chain/parameter.h>
#include <morva/enum_flags.h>

namespace morva::filterChain {

class Object;
class Pin;
class InputPin;
class OutputPin;
class OutputBufferPin;
class ParameterRegistry;
class Pipeline;

// Compute contexts shared by the filters of one pipeline. Only CLContext has a definition; the others are
// names of back ends this build has not, so their slots stay empty.
class GLContext;
class CLContext;
class CudaEngine;
class MTLEngine;
class VLKEngine;

// Visits, in the order of Filter::getPin(int), the pins of the filter that are of kind P (output pins include
// output-buffer pins). Holds the filter by reference and nothing else.
template <typename P>
class PinRange {
public:
    class iterator;
    explicit PinRange(const Filter& filter) noexcept : filter_(filter) {}
    iterator begin() const;
    iterator end() const;

private:
    const Filter& filter_;
};

class Filter {
public:
    virtual ~Filter();
    Filter(const Filter&) = delete;
    Filter& operator=(const Filter&) = delete;

    virtual DeviceType getDeviceType() const = 0;
    virtual const char* getDescription() const = 0;

    // Input pins first, in the order added, then output pins; null outside that range.
    virtual Pin* getPin(int index) const;
    virtual Pin* getPin(int index);
    // The input pins are searched first, so a name shared by an input and an output pin finds the input.
    virtual Pin* getPin(std::string_view name) const;
    virtual Pin* getPin(std::string_view name);

    // The overloads with an owner create a pin the filter owns; the others register a pin owned elsewhere.
    // A null owner or pin throws std::invalid_argument; a name already used in the same direction is logged
    // and gives null.
    virtual InputPin* addInputPin(std::string_view name, Filter* owner, EnumFlags<DeviceType> devices,
                                  EnumFlags<PixelType> pixels, EnumFlags<DataType> data);
    virtual InputPin* addInputPin(std::string_view name, InputPin* pin);
    virtual OutputPin* addOutputPin(std::string_view name, Filter* owner, EnumFlags<DeviceType> devices,
                                    EnumFlags<PixelType> pixels, EnumFlags<DataType> data);
    virtual OutputPin* addOutputPin(std::string_view name, OutputPin* pin);
    virtual OutputPin* addOutputPin(std::string_view name, OutputBufferPin* pin);
    virtual OutputBufferPin* addOutputBufferPin(std::string_view name, Filter* owner,
                                                EnumFlags<DeviceType> devices, EnumFlags<PixelType> pixels,
                                                EnumFlags<DataType> data);
    virtual OutputBufferPin* addOutputBufferPin(std::string_view name, OutputBufferPin* pin);
    virtual int getNumPins() const;
    // Destroys the owned pins and forgets all; disconnects nothing.
    virtual void removePins();

    // Only sources emit: the base logs and returns errc::notSourceFilter.
    virtual FilterResult updateFromSource();
    virtual void release() = 0;

    virtual int getParameterCount() const;
    // The registry's exceptions (std::out_of_range, std::invalid_argument) pass through.
    virtual void getParameter(int index, Parameter& parameter) const;
    virtual void getParameter(std::string_view name, Parameter& parameter) const;
    virtual void setParameter(const Parameter& parameter);

    virtual FilterResult waitForFinish();
    virtual void reset();
    virtual void beforeConnection();
    virtual void afterConnection();
    virtual void addedToPipeline();
    virtual void removedFromPipeline();
    virtual FilterResult compile() = 0;

    virtual std::shared_ptr<GLContext> getGLContext() const;
    virtual void setGLContext(const std::shared_ptr<GLContext>& context);
    virtual void setGLContext(std::shared_ptr<GLContext>&& context);
    virtual std::shared_ptr<CLContext> getCLContext() const;
    virtual void setCLContext(const std::shared_ptr<CLContext>& context);
    virtual void setCLContext(std::shared_ptr<CLContext>&& context);
    virtual std::shared_ptr<CudaEngine> getCudaEngine() const;
    virtual void setCudaEngine(const std::shared_ptr<CudaEngine>& engine);
    virtual void setCudaEngine(std::shared_ptr<CudaEngine>&& engine);
    virtual std::shared_ptr<MTLEngine> getMetalEngine() const;
    virtual void setMetalEngine(const std::shared_ptr<MTLEngine>& engine);
    virtual void setMetalEngine(std::shared_ptr<MTLEngine>&& engine);
    virtual std::shared_ptr<VLKEngine> getVulkanEngine() const;
    virtual void setVulkanEngine(const std::shared_ptr<VLKEngine>& engine);
    virtual void setVulkanEngine(std::shared_ptr<VLKEngine>&& engine);

    const char* getName() const noexcept;
    void setName(std::string_view name);
    std::uint64_t getId() const noexcept;
    void setId(std::uint64_t id) noexcept;
    int getMajorVersion() const noexcept;
    int getMinorVersion() const noexcept;
    void setVersion(int major, int minor) noexcept;
    FilterType getType() const noexcept;
    void setType(FilterType type) noexcept;

    // Implementations set dirty when a setting changes and clear it once prepared for the next frame.
    bool isDirty() const noexcept;
    void setDirty(bool dirty) noexcept;
    // The filter takes objects in place through updateInlineImpl.
    bool isInline() const noexcept;
    void setInline(bool value) noexcept;
    // A change marks the filter dirty. The base still updates an inactive filter: each implementation
    // decides what being switched off means.
    bool isActive() const noexcept;
    void setActive(bool active) noexcept;
    bool isAsync() const noexcept;
    void setAsync(bool async) noexcept;

    // The pipeline's lock (not owned, null outside a pipeline), taken by implementations around state
    // that the pipeline's thread also reads.
    void setMutex(std::recursive_mutex* mutex) noexcept { mutex_ = mutex; }

    PinRange<InputPin> getInputPins() const noexcept { return PinRange<InputPin>(*this); }
    PinRange<OutputPin> getOutputPins() const noexcept { return PinRange<OutputPin>(*this); }

    FilterResult update(const Object& object, const InputPin& pin);
    // updateInlineImpl when the inline flag is set, update otherwise.
    FilterResult updateInline(Object& object, const InputPin& pin);

    // Moves the filter between pipelines: out of the current one (taking back ownership when it owned the
    // filter), into the new one (handing ownership on). Leaving an owning pipeline for none releases the
    // filter.
    void setPipeline(Pipeline* pipeline);
    Pipeline* getPipeline() const noexcept;
    Pipeline* getPipelinePtr() noexcept;

    ParameterRegistry& getParameterRegistry() noexcept;
    // Filled through the virtual getParameter, so overrides are honoured.
    Parameter getParameter(int index) const;
    Parameter getParameter(std::string_view name) const;

protected:
    Filter();

    virtual FilterResult updateImpl(const Object& object, const InputPin& pin) = 0;
    // By default an in-place delivery is taken like an ordinary one.
    virtual FilterResult updateInlineImpl(Object& object, const InputPin& pin);

    std::recursive_mutex* mutex_ = nullptr;

private:
    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

// The deleter of filters: release() instead of delete.
struct FilterRelease {
    void operator()(Filter* filter) const noexcept {
        if (filter != nullptr) {
            filter->release();
        }
    }
};
using FilterPtr = std::unique_ptr<Filter, FilterRelease>;

// For filters that run on any device: no device of their own and nothing to compile.
class GenericFilter : public virtual Filter {
public:
    DeviceType getDeviceType() const override;
    FilterResult compile() override;
};

template <typename P>
class PinRange<P>::iterator {
public:
    P* operator*() const { return static_cast<P*>(filter_->getPin(index_)); }
    iterator& operator++() {
        ++index_;
        skip();
        return *this;
    }
    friend bool operator==(const iterator& a, const iterator& b) noexcept { return a.index_ == b.index_; }

private:
    friend class PinRange;
    iterator(const Filter& filter, int index) : filter_(&filter), index_(index) { skip(); }
    void skip() {
        const int count = filter_->getNumPins();
        while (index_ < count && dynamic_cast<P*>(filter_->getPin(index_)) == nullptr) {
            ++index_;
        }
    }
    const Filter* filter_;
    int index_;
};

template <typename P>
typename PinRange<P>::iterator PinRange<P>::begin() const {
    return iterator(filter_, 0);
}
template <typename P>
typename PinRange<P>::iterator PinRange<P>::end() const {
    return iterator(filter_, filter_.getNumPins());
}

}  // namespace morva::filterChain

#pragma once
// A named graph of filters that is itself a filter. It keeps its members (borrowed or owned), connects their
// pins, hands every member its recursive mutex and its compute contexts, compiles them and runs the graph by
// asking its source members to emit; data then flows from pin to pin on the calling thread.
//
// Building (adding, connecting, setting contexts, clearing) happens on one thread while the graph is not
// running. Misuse of the building operations throws; outcomes of running travel as FilterResult.

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include <filter_chain/filter.h>

namespace morva::formats {
class Format;
}  // namespace morva::formats

namespace morva::filterChain {

class Pipeline : public virtual Filter {
public:
    // The filter name is "Pipeline"; name is the pipeline's own and must not be null (std::logic_error).
    explicit Pipeline(const char* name);
    // Clears first: owned members are released, borrowed ones leave.
    ~Pipeline() override;

    // The pipeline's own name (the filter name stays "Pipeline").
    const char* getName() const noexcept;

    // A null filter throws std::invalid_argument "Filter is nullptr"; a member is not added twice. The
    // filter joins (setPipeline), gets the contexts and the mutex, and counts as a source when its type
    // says so at this moment.
    void addFilter(Filter* filter);
    // Takes ownership, also of a filter that is already a member; returns the raw pointer.
    Filter* addFilter(std::unique_ptr<Filter, FilterRelease>&& filter);
    // Detaches a member; the ownership comes back when the pipeline owned it. Disconnects nothing.
    std::unique_ptr<Filter, FilterRelease> removeFilter(Filter* filter);
    bool hasFilter(const Filter* filter) const noexcept;
    int getNumFilters() const noexcept;
    // In order of addition; null outside the range.
    Filter* getFilter(int index) const noexcept;
    // Depth first by filter name through nested pipelines; the first match in order of addition wins.
    Filter* getFilter(const char* name) const noexcept;
    // Waits, removes every member, forgets the pin mappings and drops the pipeline's own pins. The name,
    // the format, the contexts and the mutex stay.
    virtual void clear();

    // Connects pins of members (membership is not checked). Null pins or pin owners throw
    // std::invalid_argument; pins that refuse each other throw std::runtime_error.
    void connect(Pin* output, Pin* input);
    void connect(OutputPin& output, InputPin& input);
    void connect(OutputBufferPin& output, InputPin& input);
    // The pin "output" of the first to the pin "input" of the second.
    void connect(Filter* output, Filter* input);
    void connect(Filter* source, Filter* intermediate, Filter* destination);
    // Clears the given side of the connection; always true, also for a pin that was not connected.
    bool disconnect(Pin* pin);

    // Compiles every member, also after a failure (logged); the first failure is the result.
    FilterResult compile() override;
    // Runs each source in order while the outcome is a success.
    FilterResult updateFromSource() override;
    // Waits on each member while the outcome is a success, then collects an outstanding dispatch: its
    // outcome is merged, an exception it threw is rethrown here.
    FilterResult waitForFinish() override;

    // A pipeline pin that mirrors the inner pin's device, pixel and data types and forwards what it
    // receives to it. A null inner pin throws std::invalid_argument "Pin is nullptr"; a name already in use
    // gives null (logged).
    using Filter::addInputPin;
    InputPin* addInputPin(std::string_view name, InputPin* inner) override;

    // Sets the flag of every direct member; the pipeline's own flag stays.
    void setDirty(bool dirty);
    std::recursive_mutex* getMutex() noexcept;

    // Not owned; setting it reaches nested pipelines at any depth.
    const formats::Format* getFormat() const noexcept;
    void setFormat(const formats::Format* format);

    // Setting a context stores it and hands it to every member (an empty one too); members added later get
    // the stored contexts as they join.
    std::shared_ptr<GLContext> getGLContext() const override;
    void setGLContext(const std::shared_ptr<GLContext>& context) override;
    void setGLContext(std::shared_ptr<GLContext>&& context) override;
    std::shared_ptr<CLContext> getCLContext() const override;
    void setCLContext(const std::shared_ptr<CLContext>& context) override;
    void setCLContext(std::shared_ptr<CLContext>&& context) override;
    GLContext* getGLContextPtr() noexcept;
    const GLContext* getGLContextPtr() const noexcept;
    CLContext* getCLContextPtr() noexcept;
    const CLContext* getCLContextPtr() const noexcept;

    // A pipeline has no CUDA or Metal engine: setting one is ignored, creating one fails (logged).
    std::shared_ptr<CudaEngine> getCudaEngine() const override;
    void setCudaEngine(const std::shared_ptr<CudaEngine>& engine) override;
    void setCudaEngine(std::shared_ptr<CudaEngine>&& engine) override;
    std::shared_ptr<MTLEngine> getMetalEngine() const override;
    void setMetalEngine(const std::shared_ptr<MTLEngine>& engine) override;
    void setMetalEngine(std::shared_ptr<MTLEngine>&& engine) override;
    FilterResult createCudaEngine();
    FilterResult createMetalEngine();

protected:
    // Forwards a delivery on a pipeline pin to its inner pin: at once, or when asynchronous, recorded until
    // every mapped pin of the batch has one and then run on a new thread; waitForFinish reports that run.
    // The objects of a batch stay alive and unchanged, and the next batch waits, until waitForFinish
    // returned.
    FilterResult updateImpl(const Object& object, const InputPin& pin) override;
    FilterResult updateInlineImpl(Object& object, const InputPin& pin) override;

    // Prepares a device for a filter being added; an exception takes the filter out again.
    virtual void addFilterImpl(Filter& filter);

private:
    enum class Delivery : std::uint8_t { inlined = 0, constant = 1 };
    FilterResult forward(Object& object, Delivery delivery, const InputPin& pin);
    void removeAll();

    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

// Feeds one output to two inputs through a split filter from the filter factory, which the pipeline owns:
// output to the split filter's input, its first output to first, its second to second. Without a split
// filter: std::invalid_argument "Filter is nullptr".
void connectSplit(Pipeline& pipeline, OutputPin& output, InputPin& first, InputPin& second);

}  // namespace morva::filterChain

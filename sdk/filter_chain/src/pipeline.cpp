#include <filter_chain/pipeline.h>

#include <algorithm>
#include <cstring>
#include <exception>
#include <functional>
#include <future>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>

#include <filter_chain/filter_factory.h>
#include <filter_chain/pin.h>
#include <filter_chain/split_filter.h>
#include <morva/annotated_mutex.h>
#include <morva/log.h>

namespace morva::filterChain {

namespace {

// One pending delivery of an asynchronous batch.
struct AsyncDataChannel {
    Object* object = nullptr;  // not owned; mutable only for an inline delivery
    std::uint8_t delivery = 0;
    InputPin* pin = nullptr;
};

// The pending deliveries, keyed by pipeline pin: the delivering thread adds, the dispatch thread takes.
struct AsyncBatch {
    Mutex mutex;
    std::map<std::string, AsyncDataChannel, std::less<>> data MORVA_GUARDED_BY(mutex);
};

// Runs on the dispatch thread: forwards the batch in pin-name order until a delivery fails; the rest of
// the batch is dropped.
FilterResult updateDataAsync(AsyncBatch* batch) {
    std::map<std::string, AsyncDataChannel, std::less<>> pending;
    {
        const MutexLock lock(batch->mutex);
        pending.swap(batch->data);
    }
    FilterResult result;
    for (const auto& [name, channel] : pending) {
        if (!isSuccess(result)) {
            break;
        }
        merge(result, channel.delivery == 0 ? channel.pin->receiveInline(*channel.object)
                                            : channel.pin->receive(*channel.object));
    }
    return result;
}

}  // namespace

struct Pipeline::Impl_ {
    std::string name;
    const formats::Format* format = nullptr;
    std::vector<Filter*> filters;
    std::vector<std::unique_ptr<Filter, FilterRelease>> ownedFilters;
    std::vector<Filter*> sourceFilters;
    std::map<std::string, InputPin*, std::less<>> inputPins;
    AsyncBatch asyncData;
    // Replaced by the delivering thread, collected by the thread that waits.
    Mutex resultMutex;
    std::future<FilterResult> asyncResult MORVA_GUARDED_BY(resultMutex);
    std::recursive_mutex mutex;

    std::future<FilterResult> takeAsyncResult() {
        const MutexLock lock(resultMutex);
        return std::move(asyncResult);
    }
    std::shared_ptr<GLContext> glContext;
    std::shared_ptr<CLContext> clContext;
};

namespace {

bool isSourceType(FilterType type) noexcept {
    return type == FilterType::source || type == FilterType::pipeline;
}

// The pin a filter overload of connect needs; role names the filter in the message ("The output filter").
Pin* requireNamedPin(Filter& filter, const char* role, const char* pinName) {
    Pin* pin = filter.getPin(std::string_view(pinName));
    if (pin == nullptr) {
        throw std::runtime_error(std::string(role) + ": " + filter.getName() + " doesn't have a pin named " +
                                 pinName);
    }
    return pin;
}

Filter& requireFilter(Filter* filter, const char* message) {
    if (filter == nullptr) {
        throw std::invalid_argument(message);
    }
    return *filter;
}

}  // namespace

// std::string from a null pointer throws std::logic_error, which is the refusal of a null name.
Pipeline::Pipeline(const char* name) : impl_(std::make_unique<Impl_>()) {
    impl_->name = std::string(name);
    Filter::setName("Pipeline");
    setType(FilterType::pipeline);
}

Pipeline::~Pipeline() {
    Pipeline::clear();
}

const char* Pipeline::getName() const noexcept {
    return impl_->name.c_str();
}

void Pipeline::addFilter(Filter* filter) {
    if (filter == nullptr) {
        throw std::invalid_argument("Filter is nullptr");
    }
    if (hasFilter(filter)) {
        return;
    }
    impl_->filters.push_back(filter);
    filter->setPipeline(this);
    try {
        addFilterImpl(*filter);
        if (impl_->glContext != nullptr) {
            filter->setGLContext(std::as_const(impl_->glContext));
        }
        if (impl_->clContext != nullptr) {
            filter->setCLContext(std::as_const(impl_->clContext));
        }
    } catch (...) {
        filter->setPipeline(nullptr);
        throw;
    }
    filter->setMutex(&impl_->mutex);
    if (isSourceType(filter->getType())) {
        impl_->sourceFilters.push_back(filter);
    }
    filter->addedToPipeline();
}

Filter* Pipeline::addFilter(std::unique_ptr<Filter, FilterRelease>&& filter) {
    addFilter(filter.get());
    Filter* raw = filter.get();
    impl_->ownedFilters.push_back(std::move(filter));
    return raw;
}

std::unique_ptr<Filter, FilterRelease> Pipeline::removeFilter(Filter* filter) {
    auto& filters = impl_->filters;
    if (const auto found = std::find(filters.begin(), filters.end(), filter); found != filters.end()) {
        filter->removedFromPipeline();
        filter->setMutex(nullptr);
        // A composite's parts leave during removedFromPipeline, which moves the entries: look it up again.
        std::erase(filters, filter);
        filter->setPipeline(nullptr);
    }
    std::erase(impl_->sourceFilters, filter);
    auto& owned = impl_->ownedFilters;
    const auto ownedEntry = std::find_if(owned.begin(), owned.end(),
                                         [filter](const auto& entry) { return entry.get() == filter; });
    if (ownedEntry == owned.end()) {
        return {};
    }
    std::unique_ptr<Filter, FilterRelease> ownership = std::move(*ownedEntry);
    owned.erase(ownedEntry);
    return ownership;
}

bool Pipeline::hasFilter(const Filter* filter) const noexcept {
    return std::find(impl_->filters.begin(), impl_->filters.end(), filter) != impl_->filters.end();
}

int Pipeline::getNumFilters() const noexcept {
    return static_cast<int>(impl_->filters.size());
}

Filter* Pipeline::getFilter(int index) const noexcept {
    return index < 0 || index >= getNumFilters() ? nullptr : impl_->filters[static_cast<std::size_t>(index)];
}

Filter* Pipeline::getFilter(const char* name) const noexcept {
    for (Filter* member : impl_->filters) {
        if (std::strcmp(member->getName(), name) == 0) {
            return member;
        }
        if (const auto* nested = dynamic_cast<const Pipeline*>(member)) {
            if (Filter* found = nested->getFilter(name)) {
                return found;
            }
        }
    }
    return nullptr;
}

void Pipeline::clear() {
    try {
        (void)waitForFinish();
    } catch (const std::exception& error) {
        MORVA_LOG_ERROR("[Pipeline::clear {}] - dropped the outcome of an asynchronous run: {}", getName(),
                        error.what());
    }
    // A dispatch that the wait left uncollected (a member's wait failed) still delivers to members: it
    // ends before they leave.
    std::future<FilterResult> pending = impl_->takeAsyncResult();
    if (pending.valid()) {
        pending.wait();
    }
    removeAll();
    impl_->inputPins.clear();
    {
        const MutexLock lock(impl_->asyncData.mutex);
        impl_->asyncData.data.clear();
    }
    removePins();
}

void Pipeline::removeAll() {
    // Removing a member may take others with it (a composite's parts): work on a copy, and release what
    // comes back only after it has left.
    const std::vector<Filter*> members = impl_->filters;
    for (Filter* member : members) {
        removeFilter(member).reset();
    }
}

void Pipeline::connect(Pin* output, Pin* input) {
    if (output == nullptr) {
        throw std::invalid_argument("Output pin is nullptr");
    }
    if (input == nullptr) {
        throw std::invalid_argument("Input pin is nullptr");
    }
    Filter* outputFilter = output->getFilter();
    Filter* inputFilter = input->getFilter();
    if (outputFilter == nullptr) {
        throw std::invalid_argument("Output pin's filter is nullptr");
    }
    if (inputFilter == nullptr) {
        throw std::invalid_argument("Input pin's filter is nullptr");
    }
    inputFilter->beforeConnection();
    outputFilter->beforeConnection();
    if (!output->connect(input)) {
        throw std::runtime_error(std::string("Failed to connect the filter: ") + outputFilter->getName() +
                                 "s output pin: " + output->getName() + " with filter: " +
                                 inputFilter->getName() + "s input pin: " + input->getName());
    }
    inputFilter->afterConnection();
    outputFilter->afterConnection();
}

void Pipeline::connect(OutputPin& output, InputPin& input) {
    connect(static_cast<Pin*>(&output), static_cast<Pin*>(&input));
}

void Pipeline::connect(OutputBufferPin& output, InputPin& input) {
    connect(static_cast<OutputPin&>(output), input);
}

void Pipeline::connect(Filter* output, Filter* input) {
    Filter& from = requireFilter(output, "Output filter is nullptr");
    Filter& to = requireFilter(input, "Input filter is nullptr");
    Pin* outputPin = requireNamedPin(from, "The output filter", "output");
    Pin* inputPin = requireNamedPin(to, "The input filter", "input");
    connect(outputPin, inputPin);
}

void Pipeline::connect(Filter* source, Filter* intermediate, Filter* destination) {
    Filter& first = requireFilter(source, "Source filter is nullptr");
    Filter& middle = requireFilter(intermediate, "Intermediate filter is nullptr");
    Filter& last = requireFilter(destination, "Destination filter is nullptr");
    Pin* sourceOutput = requireNamedPin(first, "The source filter", "output");
    Pin* middleInput = requireNamedPin(middle, "The intermediate filter", "input");
    Pin* middleOutput = requireNamedPin(middle, "The intermediate filter", "output");
    Pin* lastInput = requireNamedPin(last, "The destination filter", "input");
    connect(sourceOutput, middleInput);
    connect(middleOutput, lastInput);
}

bool Pipeline::disconnect(Pin* pin) {
    // Like the pin's own disconnect this clears the given side only.
    if (pin != nullptr) {
        pin->disconnect();
    }
    return true;
}

FilterResult Pipeline::compile() {
    FilterResult result;
    for (Filter* member : impl_->filters) {
        FilterResult outcome = member->compile();
        if (!isSuccess(outcome)) {
            MORVA_LOG_ERROR("[Pipeline::compile {}] - FAILED to compile {}", getName(), member->getName());
        }
        merge(result, std::move(outcome));
    }
    return result;
}

FilterResult Pipeline::updateFromSource() {
    FilterResult result;
    for (Filter* source : impl_->sourceFilters) {
        if (!isSuccess(result)) {
            break;
        }
        merge(result, source->updateFromSource());
    }
    return result;
}

FilterResult Pipeline::waitForFinish() {
    FilterResult result;
    for (Filter* member : impl_->filters) {
        if (!isSuccess(result)) {
            break;
        }
        merge(result, member->waitForFinish());
    }
    if (isSuccess(result)) {
        // Emptied whether the dispatch returned or threw.
        std::future<FilterResult> pending = impl_->takeAsyncResult();
        if (pending.valid()) {
            merge(result, pending.get());
        }
    }
    return result;
}

InputPin* Pipeline::addInputPin(std::string_view name, InputPin* inner) {
    if (inner == nullptr) {
        throw std::invalid_argument("Pin is nullptr");
    }
    InputPin* pin = Filter::addInputPin(name, this, inner->getDeviceTypes(), inner->getPixelTypes(),
                                        inner->getDataType());
    if (pin == nullptr) {
        return nullptr;
    }
    if (impl_->inputPins.contains(name)) {
        MORVA_LOG_ERROR("Already exists a pin with that name: {}", name);
        return nullptr;
    }
    impl_->inputPins.emplace(name, inner);
    return pin;
}

FilterResult Pipeline::updateImpl(const Object& object, const InputPin& pin) {
    // A constant delivery is only ever read: the channel keeps one pointer type for both kinds.
    return forward(const_cast<Object&>(object), Delivery::constant, pin);
}

FilterResult Pipeline::updateInlineImpl(Object& object, const InputPin& pin) {
    return forward(object, Delivery::inlined, pin);
}

FilterResult Pipeline::forward(Object& object, Delivery delivery, const InputPin& pin) {
    const auto mapping = impl_->inputPins.find(std::string_view(pin.getName()));
    if (mapping == impl_->inputPins.end()) {
        return {};
    }
    InputPin* inner = mapping->second;
    if (!isAsync()) {
        return delivery == Delivery::inlined ? inner->receiveInline(object) : inner->receive(object);
    }
    bool complete = false;
    {
        AsyncBatch& batch = impl_->asyncData;
        const MutexLock lock(batch.mutex);
        batch.data.insert_or_assign(mapping->first,
                                    AsyncDataChannel{&object, static_cast<std::uint8_t>(delivery), inner});
        // Only mapped input pins ever record a delivery, so they alone make up a batch.
        complete = batch.data.size() == impl_->inputPins.size();
    }
    if (complete) {
        std::future<FilterResult> started =
            std::async(std::launch::async, updateDataAsync, &impl_->asyncData);
        std::future<FilterResult> previous;
        {
            const MutexLock lock(impl_->resultMutex);
            previous = std::exchange(impl_->asyncResult, std::move(started));
        }
        // Released outside the lock: a previous dispatch still running is waited for here.
    }
    return {};
}

void Pipeline::setDirty(bool dirty) {
    for (Filter* member : impl_->filters) {
        member->setDirty(dirty);
    }
}

std::recursive_mutex* Pipeline::getMutex() noexcept {
    return &impl_->mutex;
}

const formats::Format* Pipeline::getFormat() const noexcept {
    return impl_->format;
}

void Pipeline::setFormat(const formats::Format* format) {
    impl_->format = format;
    for (Filter* member : impl_->filters) {
        if (auto* nested = dynamic_cast<Pipeline*>(member)) {
            nested->setFormat(format);
        }
    }
}

std::shared_ptr<GLContext> Pipeline::getGLContext() const {
    return impl_->glContext;
}

void Pipeline::setGLContext(const std::shared_ptr<GLContext>& context) {
    setGLContext(std::shared_ptr<GLContext>(context));
}

void Pipeline::setGLContext(std::shared_ptr<GLContext>&& context) {
    impl_->glContext = std::move(context);
    for (Filter* member : impl_->filters) {
        member->setGLContext(std::as_const(impl_->glContext));
    }
}

std::shared_ptr<CLContext> Pipeline::getCLContext() const {
    return impl_->clContext;
}

void Pipeline::setCLContext(const std::shared_ptr<CLContext>& context) {
    setCLContext(std::shared_ptr<CLContext>(context));
}

void Pipeline::setCLContext(std::shared_ptr<CLContext>&& context) {
    impl_->clContext = std::move(context);
    for (Filter* member : impl_->filters) {
        member->setCLContext(std::as_const(impl_->clContext));
    }
}

GLContext* Pipeline::getGLContextPtr() noexcept {
    return impl_->glContext.get();
}
const GLContext* Pipeline::getGLContextPtr() const noexcept {
    return impl_->glContext.get();
}
CLContext* Pipeline::getCLContextPtr() noexcept {
    return impl_->clContext.get();
}
const CLContext* Pipeline::getCLContextPtr() const noexcept {
    return impl_->clContext.get();
}

std::shared_ptr<CudaEngine> Pipeline::getCudaEngine() const {
    return {};
}
void Pipeline::setCudaEngine(const std::shared_ptr<CudaEngine>& /*engine*/) {}
void Pipeline::setCudaEngine(std::shared_ptr<CudaEngine>&& /*engine*/) {}
std::shared_ptr<MTLEngine> Pipeline::getMetalEngine() const {
    return {};
}
void Pipeline::setMetalEngine(const std::shared_ptr<MTLEngine>& /*engine*/) {}
void Pipeline::setMetalEngine(std::shared_ptr<MTLEngine>&& /*engine*/) {}

FilterResult Pipeline::createCudaEngine() {
    FilterResult result{errc::noCudaEngine, this};
    logFilterError(result);
    return result;
}

FilterResult Pipeline::createMetalEngine() {
    FilterResult result{errc::noMetalEngine, this};
    logFilterError(result);
    return result;
}

void Pipeline::addFilterImpl(Filter& /*filter*/) {}

void connectSplit(Pipeline& pipeline, OutputPin& output, InputPin& first, InputPin& second) {
    std::unique_ptr<Filter, FilterRelease> made =
        FilterFactory::instance().create(DeviceType::undefined, SplitFilter::getInterfaceName());
    auto* split = dynamic_cast<SplitFilter*>(made.get());
    if (split == nullptr) {
        made.reset();
    }
    pipeline.addFilter(std::move(made));
    pipeline.connect(output, *split->getInputPin());
    pipeline.connect(*split->getOutputPin1(), first);
    pipeline.connect(*split->getOutputPin2(), second);
}

}  // namespace morva::filterChain

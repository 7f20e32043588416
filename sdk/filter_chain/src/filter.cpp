#include <filter_chain/filter.h>

#include <ctime>
#include <exception>
#include <stdexcept>
#include <utility>
#include <vector>

#include <filter_chain/parameter_registry.h>
#include <filter_chain/pin.h>
#include <filter_chain/pipeline.h>
#include <morva/log.h>

namespace morva::filterChain {

namespace {

template <typename P>
struct PinData {
    std::string name;
    P* pin = nullptr;
    std::unique_ptr<Pin> owned;  // set only for pins the filter made itself
};

template <typename P>
P* findPin(const std::vector<PinData<P>>& pins, std::string_view name) noexcept {
    for (const PinData<P>& entry : pins) {
        if (entry.name == name) {
            return entry.pin;
        }
    }
    return nullptr;
}

// A name already used in this direction is logged and refuses the pin.
template <typename Stored>
bool isNameTaken(const std::vector<PinData<Stored>>& pins, std::string_view name) {
    if (findPin(pins, name) == nullptr) {
        return false;
    }
    log::error("There's already a pin with this name: {}", name);
    return true;
}

template <typename Stored, typename P>
P* registerPin(std::vector<PinData<Stored>>& pins, std::string_view name, P* pin) {
    if (isNameTaken(pins, name)) {
        return nullptr;
    }
    pins.push_back({std::string(name), pin, nullptr});
    return pin;
}

template <typename P, typename Stored>
P* createPin(std::vector<PinData<Stored>>& pins, std::string_view name, Filter* owner,
             EnumFlags<DeviceType> devices, EnumFlags<PixelType> pixels, EnumFlags<DataType> data) {
    if (owner == nullptr) {
        throw std::invalid_argument("Filter is nullptr");
    }
    if (isNameTaken(pins, name)) {
        return nullptr;
    }
    auto pin = std::make_unique<P>(std::string(name), owner, devices, pixels, data);
    P* raw = pin.get();
    pins.push_back({std::string(name), raw, std::move(pin)});
    return raw;
}

void requirePin(const Pin* pin) {
    if (pin == nullptr) {
        throw std::invalid_argument("Pin is nullptr");
    }
}

}  // namespace

struct Filter::Impl_ {
    Pipeline* pipeline = nullptr;
    std::string name;
    bool dirty = true;
    FilterType type = FilterType::undefined;
    bool isInline = false;
    bool active = true;
    bool async = false;
    std::uint64_t id = static_cast<std::uint64_t>(std::clock());
    int majorVersion = 1;
    int minorVersion = 0;
    std::vector<PinData<InputPin>> inputPins;
    std::vector<PinData<OutputPin>> outputPins;
    ParameterRegistry parameters;
};

Filter::Filter() : impl_(std::make_unique<Impl_>()) {}

Filter::~Filter() {
    try {
        setPipeline(nullptr);
    } catch (...) {
        std::terminate();
    }
}

Pin* Filter::getPin(int index) const {
    const auto inputs = static_cast<int>(impl_->inputPins.size());
    const auto outputs = static_cast<int>(impl_->outputPins.size());
    if (index < 0 || index >= inputs + outputs) {
        return nullptr;
    }
    if (index < inputs) {
        return impl_->inputPins[static_cast<std::size_t>(index)].pin;
    }
    return impl_->outputPins[static_cast<std::size_t>(index - inputs)].pin;
}

Pin* Filter::getPin(int index) {
    return std::as_const(*this).getPin(index);
}

Pin* Filter::getPin(std::string_view name) const {
    if (Pin* input = findPin(impl_->inputPins, name)) {
        return input;
    }
    return findPin(impl_->outputPins, name);
}

Pin* Filter::getPin(std::string_view name) {
    return std::as_const(*this).getPin(name);
}

InputPin* Filter::addInputPin(std::string_view name, Filter* owner, EnumFlags<DeviceType> devices,
                              EnumFlags<PixelType> pixels, EnumFlags<DataType> data) {
    return createPin<InputPin>(impl_->inputPins, name, owner, devices, pixels, data);
}

InputPin* Filter::addInputPin(std::string_view name, InputPin* pin) {
    requirePin(pin);
    return registerPin(impl_->inputPins, name, pin);
}

OutputPin* Filter::addOutputPin(std::string_view name, Filter* owner, EnumFlags<DeviceType> devices,
                                EnumFlags<PixelType> pixels, EnumFlags<DataType> data) {
    return createPin<OutputPin>(impl_->outputPins, name, owner, devices, pixels, data);
}

OutputPin* Filter::addOutputPin(std::string_view name, OutputPin* pin) {
    requirePin(pin);
    return registerPin(impl_->outputPins, name, pin);
}

OutputPin* Filter::addOutputPin(std::string_view name, OutputBufferPin* pin) {
    return addOutputPin(name, static_cast<OutputPin*>(pin));
}

OutputBufferPin* Filter::addOutputBufferPin(std::string_view name, Filter* owner,
                                            EnumFlags<DeviceType> devices, EnumFlags<PixelType> pixels,
                                            EnumFlags<DataType> data) {
    return createPin<OutputBufferPin>(impl_->outputPins, name, owner, devices, pixels, data);
}

OutputBufferPin* Filter::addOutputBufferPin(std::string_view name, OutputBufferPin* pin) {
    requirePin(pin);
    return registerPin(impl_->outputPins, name, pin);
}

int Filter::getNumPins() const {
    return static_cast<int>(impl_->inputPins.size() + impl_->outputPins.size());
}

void Filter::removePins() {
    impl_->outputPins.clear();
    impl_->inputPins.clear();
}

FilterResult Filter::updateFromSource() {
    MORVA_LOG_ERROR("This ({}) is not a source filter", getName());
    FilterResult result{errc::notSourceFilter, this};
    logFilterError(result);
    return result;
}

int Filter::getParameterCount() const {
    return impl_->parameters.getCount();
}

void Filter::getParameter(int index, Parameter& parameter) const {
    parameter = impl_->parameters.getParameter(index);
}

void Filter::getParameter(std::string_view name, Parameter& parameter) const {
    parameter = impl_->parameters.getParameter(name);
}

void Filter::setParameter(const Parameter& parameter) {
    impl_->parameters.setParameter(parameter);
}

FilterResult Filter::waitForFinish() {
    return {};
}

void Filter::reset() {}
void Filter::beforeConnection() {}
void Filter::afterConnection() {}
void Filter::addedToPipeline() {}
void Filter::removedFromPipeline() {}

// The base keeps no contexts: only the back ends that use one store it.
std::shared_ptr<GLContext> Filter::getGLContext() const {
    return {};
}
void Filter::setGLContext(const std::shared_ptr<GLContext>& /*context*/) {}
void Filter::setGLContext(std::shared_ptr<GLContext>&& context) {
    setGLContext(static_cast<const std::shared_ptr<GLContext>&>(context));
}
std::shared_ptr<CLContext> Filter::getCLContext() const {
    return {};
}
void Filter::setCLContext(const std::shared_ptr<CLContext>& /*context*/) {}
void Filter::setCLContext(std::shared_ptr<CLContext>&& context) {
    setCLContext(static_cast<const std::shared_ptr<CLContext>&>(context));
}
std::shared_ptr<CudaEngine> Filter::getCudaEngine() const {
    return {};
}
void Filter::setCudaEngine(const std::shared_ptr<CudaEngine>& /*engine*/) {}
void Filter::setCudaEngine(std::shared_ptr<CudaEngine>&& /*engine*/) {}
std::shared_ptr<MTLEngine> Filter::getMetalEngine() const {
    return {};
}
void Filter::setMetalEngine(const std::shared_ptr<MTLEngine>& /*engine*/) {}
void Filter::setMetalEngine(std::shared_ptr<MTLEngine>&& /*engine*/) {}
std::shared_ptr<VLKEngine> Filter::getVulkanEngine() const {
    return {};
}
void Filter::setVulkanEngine(const std::shared_ptr<VLKEngine>& /*engine*/) {}
void Filter::setVulkanEngine(std::shared_ptr<VLKEngine>&& /*engine*/) {}

const char* Filter::getName() const noexcept {
    return impl_->name.c_str();
}
void Filter::setName(std::string_view name) {
    impl_->name = name;
}
std::uint64_t Filter::getId() const noexcept {
    return impl_->id;
}
void Filter::setId(std::uint64_t id) noexcept {
    impl_->id = id;
}
int Filter::getMajorVersion() const noexcept {
    return impl_->majorVersion;
}
int Filter::getMinorVersion() const noexcept {
    return impl_->minorVersion;
}
void Filter::setVersion(int major, int minor) noexcept {
    impl_->majorVersion = major;
    impl_->minorVersion = minor;
}
FilterType Filter::getType() const noexcept {
    return impl_->type;
}
void Filter::setType(FilterType type) noexcept {
    impl_->type = type;
}
bool Filter::isDirty() const noexcept {
    return impl_->dirty;
}
void Filter::setDirty(bool dirty) noexcept {
    impl_->dirty = dirty;
}
bool Filter::isInline() const noexcept {
    return impl_->isInline;
}
void Filter::setInline(bool value) noexcept {
    impl_->isInline = value;
}
bool Filter::isActive() const noexcept {
    return impl_->active;
}
void Filter::setActive(bool active) noexcept {
    if (impl_->active != active) {
        impl_->active = active;
        impl_->dirty = true;
    }
}
bool Filter::isAsync() const noexcept {
    return impl_->async;
}
void Filter::setAsync(bool async) noexcept {
    impl_->async = async;
}

FilterResult Filter::update(const Object& object, const InputPin& pin) {
    return updateImpl(object, pin);
}

FilterResult Filter::updateInline(Object& object, const InputPin& pin) {
    return impl_->isInline ? updateInlineImpl(object, pin) : update(object, pin);
}

FilterResult Filter::updateInlineImpl(Object& object, const InputPin& pin) {
    return update(object, pin);
}

void Filter::setPipeline(Pipeline* pipeline) {
    if (pipeline == impl_->pipeline) {
        return;
    }
    Pipeline* previous = std::exchange(impl_->pipeline, nullptr);
    std::unique_ptr<Filter, FilterRelease> ownership;
    if (previous != nullptr) {
        ownership = previous->removeFilter(this);
    }
    impl_->pipeline = pipeline;
    if (pipeline == nullptr) {
        // Leaving an owning pipeline for none ends the filter here.
        ownership.reset();
        return;
    }
    try {
        if (ownership != nullptr) {
            pipeline->addFilter(std::move(ownership));
        } else {
            pipeline->addFilter(this);
        }
    } catch (...) {
        impl_->pipeline = nullptr;
        throw;
    }
}

Pipeline* Filter::getPipeline() const noexcept {
    return impl_->pipeline;
}

Pipeline* Filter::getPipelinePtr() noexcept {
    return impl_->pipeline;
}

ParameterRegistry& Filter::getParameterRegistry() noexcept {
    return impl_->parameters;
}

Parameter Filter::getParameter(int index) const {
    Parameter parameter;
    getParameter(index, parameter);
    return parameter;
}

Parameter Filter::getParameter(std::string_view name) const {
    Parameter parameter;
    getParameter(name, parameter);
    return parameter;
}

DeviceType GenericFilter::getDeviceType() const {
    return DeviceType::undefined;
}

FilterResult GenericFilter::compile() {
    return {};
}

}  // namespace morva::filterChain

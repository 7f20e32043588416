#include <filter_chain/buffer_sink_filter.h>

#include <exception>

#include <filter_chain/buffer.h>
#include <filter_chain/pin.h>

namespace morva::filterChain {

struct BufferSinkFilter::Impl_ {
    const Buffer* buffer = nullptr;
    std::unique_ptr<Buffer> copy;
    Buffer* inlineBuffer = nullptr;
    FrameId frameId;
};

BufferSinkFilter::BufferSinkFilter()
    : impl_(std::make_unique<Impl_>()), input_(addInputPin("input", this, {}, {}, {})) {
    setName("BufferSinkFilter");
    setInline(true);
    setType(FilterType::sink);
}

BufferSinkFilter::~BufferSinkFilter() = default;

Filter* BufferSinkFilter::create() {
    return new BufferSinkFilter();
}

const char* BufferSinkFilter::getDescription() const {
    return "A filter that receives the result of the entire filter chain.";
}

void BufferSinkFilter::release() {
    delete this;
}

const Buffer* BufferSinkFilter::getBuffer() const noexcept {
    return impl_->buffer;
}

Buffer* BufferSinkFilter::getInlineBuffer() const noexcept {
    return impl_->inlineBuffer;
}

FilterResult BufferSinkFilter::updateImpl(const Object& object, const InputPin& /*pin*/) {
    const auto* buffer = dynamic_cast<const Buffer*>(&object);
    if (buffer == nullptr || (!isDirty() && buffer->getFrameId() == impl_->frameId)) {
        return {};
    }
    Impl_& state = *impl_;
    state.buffer = nullptr;
    state.inlineBuffer = nullptr;
    if (isInline()) {
        // Its owner keeps the buffer alive until the next run.
        state.buffer = buffer;
        state.copy.reset();
    } else {
        if (state.copy != nullptr && !state.copy->isSameType(*buffer)) {
            state.copy.reset();
        }
        const auto failed = [this] {
            FilterResult result{errc::filterExecutionFailed, this};
            logFilterError(result);
            return result;
        };
        if (state.copy != nullptr) {
            try {
                state.copy->assign(*buffer);
            } catch (const std::exception&) {
                return failed();
            }
        } else {
            state.copy = buffer->clone();
            if (state.copy == nullptr) {
                return failed();
            }
        }
        state.buffer = state.copy.get();
        state.copy->setFrameId(buffer->getFrameId());
    }
    state.frameId = buffer->getFrameId();
    setDirty(false);
    return {};
}

FilterResult BufferSinkFilter::updateInlineImpl(Object& object, const InputPin& /*pin*/) {
    auto* buffer = dynamic_cast<Buffer*>(&object);
    if (buffer == nullptr || (!isDirty() && buffer->getFrameId() == impl_->frameId)) {
        return {};
    }
    impl_->copy.reset();
    impl_->buffer = buffer;
    impl_->inlineBuffer = buffer;
    impl_->frameId = buffer->getFrameId();
    setDirty(false);
    return {};
}

}  // namespace morva::filterChain

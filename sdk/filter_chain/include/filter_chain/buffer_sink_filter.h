#pragma once
// Ends a chain: keeps the last buffer that reached its one input pin "input" for the caller to read after
// the run. Inline (the default) it keeps only a pointer to the delivered buffer, which its upstream owner
// may overwrite on the next run; with the inline flag cleared it keeps its own copy of each buffer
// delivered as a constant. A frame whose identity it already holds is not taken again unless the sink was
// marked dirty.

#include <memory>

#include <filter_chain/filter.h>

namespace morva::filterChain {

class Buffer;

class BufferSinkFilter : public GenericFilter {
public:
    BufferSinkFilter();
    ~BufferSinkFilter() override;

    // A new sink on the heap, ended by release().
    static Filter* create();
    static const char* getInterfaceName() noexcept { return "BufferSinkFilter"; }

    const char* getDescription() const override;
    void release() override;

    InputPin* getInputPin() const noexcept { return input_; }
    // Null before the first buffer was taken.
    const Buffer* getBuffer() const noexcept;
    // The buffer of the last in-place delivery; null after a constant one.
    Buffer* getInlineBuffer() const noexcept;

protected:
    // Objects that are no buffer are ignored. A failed copy gives errc::filterExecutionFailed (logged) and
    // leaves no current buffer; the same frame is then tried again.
    FilterResult updateImpl(const Object& object, const InputPin& pin) override;
    FilterResult updateInlineImpl(Object& object, const InputPin& pin) override;

private:
    struct Impl_;
    std::unique_ptr<Impl_> impl_;
    InputPin* input_ = nullptr;
};

}  // namespace morva::filterChain

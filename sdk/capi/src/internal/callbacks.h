#pragma once
// Adapters from C callbacks (a function pointer and the client's context pointer) to the callables the
// core calls. An adapter reports nothing and takes no lock: it converts the delivered value and calls the
// C function once, synchronously, with the context unchanged. A null function pointer (a client that does
// not want that outcome) is skipped rather than called.

#include "internal/convert.h"
#include "internal/handles.h"

#include <memory>
#include <type_traits>
#include <utility>

namespace tkv::internal {

using CompletionCallback = void (*)(void* context);

template <typename CForm>
using ReceivedCallback = void (*)(CForm value, void* context);

namespace detail {

// The C form of a delivered value: the value itself when it already is the C type, the address of the
// adapter's own copy for a handle form (a pointer to a const handle), else its wrap.
template <typename CForm, typename Value>
CForm toCForm(Value& value) {
    if constexpr (std::is_same_v<CForm, Value>) {
        return value;
    } else if constexpr (std::is_pointer_v<CForm>) {
        using Handle = std::remove_pointer_t<CForm>;
        static_assert(std::is_const_v<Handle>, "handle forms are read-only for the callback");
        static_assert(std::is_same_v<HandleObject<Handle>, Value>,
                      "the handle does not hold this value type");
        return toHandle<std::remove_const_t<Handle>>(static_cast<const Value*>(&value));
    } else {
        static_assert(std::is_same_v<decltype(wrap(value, Adl{})), CForm>, "wrap gives another C form");
        return wrap(value, Adl{});
    }
}

}  // namespace detail

// Two pointers, trivially copyable: stored inline by the core's function wrappers.
struct CompletionAdapter {
    CompletionCallback callback;
    void* context;

    void operator()() const {
        if (callback != nullptr) {
            callback(context);
        }
    }
};

// Keeps the client's data alive while any copy of the adapter lives.
struct SharedCompletionAdapter {
    CompletionCallback callback;
    std::shared_ptr<void> context;

    void operator()() const {
        if (callback != nullptr) {
            callback(context.get());
        }
    }
};

// Takes the delivered value by value, so a handle passed to the callback is valid only during the call.
template <typename CForm>
struct ReceivedAdapter {
    ReceivedCallback<CForm> callback;
    void* context;

    template <typename Value>
    void operator()(Value value) const {
        if (callback != nullptr) {
            callback(detail::toCForm<CForm>(value), context);
        }
    }
};

template <typename CForm>
struct SharedReceivedAdapter {
    ReceivedCallback<CForm> callback;
    std::shared_ptr<void> context;

    template <typename Value>
    void operator()(Value value) const {
        if (callback != nullptr) {
            callback(detail::toCForm<CForm>(value), context.get());
        }
    }
};

inline CompletionAdapter wrapOnCompletion(CompletionCallback callback, void* context) noexcept {
    return {callback, context};
}
inline SharedCompletionAdapter wrapOnCompletion(CompletionCallback callback,
                                                std::shared_ptr<void> context) noexcept {
    return {callback, std::move(context)};
}

template <typename CForm>
ReceivedAdapter<CForm> wrapOnReceived(ReceivedCallback<CForm> callback, void* context) noexcept {
    return {callback, context};
}
template <typename CForm>
SharedReceivedAdapter<CForm> wrapOnReceived(ReceivedCallback<CForm> callback,
                                            std::shared_ptr<void> context) noexcept {
    return {callback, std::move(context)};
}

static_assert(std::is_trivially_copyable_v<CompletionAdapter>);
static_assert(std::is_trivially_copyable_v<ReceivedAdapter<TKV_Error_>>);

}  // namespace tkv::internal

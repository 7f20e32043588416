#pragma once
// Receivers built from a pair of callbacks, as the C interface hands them over.

#include <morva/functional.h>
#include <morva/result.h>

#include <system_error>
#include <type_traits>
#include <utility>

namespace morva {

namespace detail {
template <typename T>
struct ValueCallbackOf {
    using type = move_only_function<void(T)>;
};
template <>
struct ValueCallbackOf<void> {
    using type = move_only_function<void()>;
};
}  // namespace detail

// Joins a value callback and an error callback into one receiver. An error calls only the error callback with
// the code; a value is moved into the value callback (void: the completion callback is called without
// arguments). Exactly one runs per call; a needed callback that is empty throws std::bad_function_call. Both
// callbacks share the receiver's one heap block; copying the receiver throws std::exception.
template <typename T>
move_only_function<void(Result<T>)> asReceiver(typename detail::ValueCallbackOf<T>::type onValue,
                                               move_only_function<void(std::error_code)> onError) {
    return [onValue = std::move(onValue), onError = std::move(onError)](Result<T> result) {
        if (result.hasError()) {
            onError(result.error());
        } else if constexpr (std::is_void_v<T>) {
            onValue();
        } else {
            onValue(std::move(result).value());
        }
    };
}

// The void form: a completion callback and an error callback.
inline move_only_function<void(Result<void>)> asReceiver(move_only_function<void()> onDone,
                                                         move_only_function<void(std::error_code)> onError) {
    return asReceiver<void>(std::move(onDone), std::move(onError));
}

}  // namespace morva

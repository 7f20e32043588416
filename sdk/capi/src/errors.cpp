// The error functions of the C interface. The TKV_getLast... functions read the thread's last error and
// stay outside the frame, so reading it never resets it.

#include "internal/conditions.h"
#include "internal/convert.h"
#include "internal/frame.h"
#include "internal/handles.h"

#include <optional>
#include <string>

using namespace tkv::internal;

extern "C" {

TKV_Error_ TKV_getLastError(void) {
    return wrap(lastErrorCode);
}

int32_t TKV_getLastErrorCode(void) {
    return lastErrorCode.value();
}

const char* TKV_getLastErrorCategory(void) {
    return lastErrorCode.category().name();
}

const char* TKV_getLastErrorMessage(void) {
    return lastErrorMessage.c_str();
}

TKV_String_* TKV_getErrorMessage(TKV_Error_ error) {
    return wrapExceptions([&] { return toHandle<TKV_String_>(new std::string(unwrap(error).message())); });
}

int32_t TKV_getErrorCondition(TKV_Error_ error) {
    // A failed call must not read as "no error", hence the fallback other than the frame's neutral 0.
    const auto condition = wrapExceptions([&]() -> std::optional<int32_t> {
        if (error.code == 0) {
            return TKV_ErrorCondition_none;
        }
        return conditionOf(unwrap(error));
    });
    return condition.value_or(TKV_ErrorCondition_other);
}
}

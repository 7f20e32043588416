#include "internal/frame.h"

#include <morva/log.h>
#include <morva/log/spd_logger.h>

#include <string>
#include <string_view>

using namespace tkv::internal;

namespace {

using CSink = void (*)(int32_t level, const char* line, void* context);

// The C callback wants a NUL-terminated line, which the logger's view is not.
morva::log::SinkCallback adaptSink(CSink callback, void* context) {
    if (callback == nullptr) {
        return {};
    }
    return [callback, context](morva::LogLevel level, std::string_view line) {
        const std::string text(line);
        callback(static_cast<int32_t>(level), text.c_str(), context);
    };
}

}  // namespace

extern "C" {

void TKV_Logger_setLevel(int32_t level) {
    wrapExceptions([&] { morva::getLogger().setLevel(static_cast<morva::LogLevel>(level)); });
}

void TKV_Logger_setSink(CSink callback, void* context) {
    wrapExceptions([&] { morva::getLogger().setSink(adaptSink(callback, context)); });
}
}

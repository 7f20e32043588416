// The error exit of every decoder and encoder of the JPEG carrier, and the result codes of library messages.
// Result codes follow the message numbers of the libjpeg 8 interface. The installed library may have another
// interface with other numbers, so a message is matched to its libjpeg 8 number by its name: the message list
// is read twice, once as installed and once as libjpeg 8 lists it.

#include <imagefile/jpeg_managers.h>

#include <array>
#include <cstdlib>
#include <string_view>

#include <jerror.h>

#include <morva/log.h>

namespace {

#define JMESSAGE(code, string) #code,
constexpr const char* kInstalledNames[] = {
#include <jerror.h>
};

#pragma push_macro("JPEG_LIB_VERSION")
#undef JPEG_LIB_VERSION
#define JPEG_LIB_VERSION 80
#define JMESSAGE(code, string) #code,
constexpr const char* kNames80[] = {
#include <jerror.h>
};
#pragma pop_macro("JPEG_LIB_VERSION")

static_assert(std::size(kInstalledNames) == JMSG_LASTMSGCODE, "message list does not match the library's");

using Numbers = std::array<short, std::size(kInstalledNames)>;

// The libjpeg 8 number of every installed message, matched by name once.
const Numbers& Numbers80() {
    static const Numbers numbers = [] {
        Numbers table{};
        for (std::size_t i = 0; i < std::size(kInstalledNames); ++i) {
            table[i] = -1;
            for (std::size_t j = 0; j < std::size(kNames80); ++j) {
                if (std::string_view(kInstalledNames[i]) == std::string_view(kNames80[j])) {
                    table[i] = static_cast<short>(j);
                    break;
                }
            }
        }
        return table;
    }();
    return numbers;
}

void LogJpegMessage(j_common_ptr cinfo, morva::LogLevel level) {
    if (!morva::log::shouldLog(level)) {
        return;
    }
    char text[JMSG_LENGTH_MAX] = {};
    (*cinfo->err->format_message)(cinfo, text);
    morva::log::write(level, "JPEG library: {}", static_cast<const char*>(text));
}

// Warnings and trace lines that the standard manager decides to show go to the SDK logger.
void OutputMessage(j_common_ptr cinfo) {
    LogJpegMessage(cinfo, morva::LogLevel::warn);
}

}  // namespace

namespace VEXO {

int JpegMessageNumber80(int messageCode) noexcept {
    const Numbers& numbers = Numbers80();
    if (messageCode < 0 || static_cast<std::size_t>(messageCode) >= numbers.size()) {
        return -1;
    }
    return numbers[static_cast<std::size_t>(messageCode)];
}

RESULT JpegMessageResult(int messageCode) noexcept {
    const int number = JpegMessageNumber80(messageCode);
    return number < 0 ? ERR_JPEG_LIB : ERR_JPEG_LIB + static_cast<RESULT>(number);
}

jpeg_error_mgr* vexo_jpeg_std_error(jpeg_error_mgr* err) {
    jpeg_std_error(err);
    err->error_exit = JpegGlobalErrorExit;
    err->output_message = OutputMessage;
    return err;
}

void JpegGlobalErrorExit(j_common_ptr cinfo) {
    LogJpegMessage(cinfo, morva::LogLevel::error);
    auto* context = static_cast<JPEG_JUMP_CONTEXT_T*>(cinfo->client_data);
    const int code = cinfo->err->msg_code;
    jpeg_destroy(cinfo);
    if (context == nullptr) {
        // Without a jump point there is nowhere to return to; the library must not end the process quietly.
        morva::log::error("JPEG library error without a jump context");
        std::abort();
    }
    if (context->lastError == RES_OK) {
        context->lastError = JpegMessageResult(code);
    }
    std::longjmp(context->jump, 1);
}

}  // namespace VEXO

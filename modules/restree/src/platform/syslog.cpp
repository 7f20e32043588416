// The library's system log over the SDK logger.

#include <vexo/platform/result_text.h>
#include <vexo/platform/syslog.h>

#include <morva/log.h>

#include <atomic>
#include <cstdarg>
#include <string>

#include "vformat.h"

namespace VEXO {
namespace {

std::atomic<bool> dbgOutputSuppressed{false};

constexpr unsigned kHighestLevel = 6;

morva::LogLevel ToSdkLevel(unsigned level) {
    if (level <= 2) {
        return morva::LogLevel::error;
    }
    if (level == 3) {
        return morva::LogLevel::warn;
    }
    if (level == 4) {
        return morva::LogLevel::info;
    }
    return morva::LogLevel::debug;
}

void DropLineEnd(std::string& text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
        text.pop_back();
    }
}

unsigned LevelOfResult(RESULT result) {
    if (result < 0x1000000) {
        return 5;
    }
    if ((result >> 24) == 0xB0) {
        return 4;
    }
    return 2;
}

}  // namespace

void SysLogExt::PrintF(unsigned level, const char* format, ...) {
    if (level > kHighestLevel || !morva::log::shouldLog(ToSdkLevel(level))) {
        return;
    }
    std::va_list args;
    va_start(args, format);
    std::string text = platform::VFormat(format, args);
    va_end(args);
    DropLineEnd(text);
    morva::log::write(ToSdkLevel(level), "{}", text);
}

void SysLogExt::ResultF(RESULT result, unsigned limit, const char* format, ...) {
    const unsigned level = LevelOfResult(result);
    if (limit < level || !morva::log::shouldLog(ToSdkLevel(level))) {
        return;
    }
    std::va_list args;
    va_start(args, format);
    std::string text = platform::VFormat(format, args);
    va_end(args);
    DropLineEnd(text);
    const char* codeText = nullptr;
    if (res_interpret_errcode(result, &codeText) == RES_OK) {
        morva::log::write(ToSdkLevel(level), "{} (0x{:08X} {})", text, result, codeText);
    } else {
        morva::log::write(ToSdkLevel(level), "{} (0x{:08X})", text, result);
    }
}

void SysLogExt::SupressDbgOutput() {
    dbgOutputSuppressed.store(true, std::memory_order_relaxed);
}

bool SysLogExt::IsDbgOutputSuppressed() {
    return dbgOutputSuppressed.load(std::memory_order_relaxed);
}

}  // namespace VEXO

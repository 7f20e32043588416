#include <vexo/platform/textconv.h>
#include <vexo/platform/threads.h>

#include <cerrno>
#include <csignal>
#include <string>
#include <vector>

#include <limits.h>
#include <sys/types.h>
#include <unistd.h>

std::uint32_t GetCurrentThreadId() {
    return static_cast<std::uint32_t>(gettid());
}

std::uint32_t GetCurrentProcessId() {
    return static_cast<std::uint32_t>(getpid());
}

int GetLastError() {
    return errno;
}

void SetLastError(int code) {
    errno = code;
}

std::uint32_t GetModuleFileName(void* module, wchar_t* path, std::uint32_t size) {
    if (module != nullptr || path == nullptr || size == 0) {
        errno = EINVAL;
        return 0;
    }
    std::vector<char> utf8(PATH_MAX + 1);
    const ssize_t length = readlink("/proc/self/exe", utf8.data(), utf8.size() - 1);
    if (length <= 0 || static_cast<std::size_t>(length) >= utf8.size() - 1) {
        errno = length < 0 ? errno : ENAMETOOLONG;
        return 0;
    }
    utf8[static_cast<std::size_t>(length)] = '\0';
    const std::size_t needed = wutf8towcs(nullptr, utf8.data(), 0);
    if (needed == kConversionError || needed >= size) {
        errno = needed == kConversionError ? EILSEQ : ENAMETOOLONG;
        return 0;
    }
    return static_cast<std::uint32_t>(wutf8towcs(path, utf8.data(), size));
}

int FSuspendThread(void* /*thread*/) {
    return 1;
}

int FResumeThread(void* /*thread*/) {
    return 1;
}

int FCloseProcess(void* /*process*/) {
    return 1;
}

bool FTerminateProcess(int processId, unsigned /*exitCode*/) {
    if (processId <= 0) {
        errno = EINVAL;
        return false;
    }
    return kill(processId, SIGTERM) == 0;
}

int GetThreadPriority(void* /*thread*/) {
    return 0;
}

int SetThreadPriority(void* /*thread*/, int /*priority*/) {
    return 1;
}

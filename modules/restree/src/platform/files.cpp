// File wrappers over stdio and POSIX calls.

#include <vexo/platform/files.h>

#include <cerrno>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "utf8_codec.h"

namespace {

using VEXO::platform::WidePathToUtf8;

// open(2) flags for an access word and creation kind; -1 with errno EINVAL when they make no sense.
int OpenFlags(std::uint32_t access, std::uint32_t creation) {
    const bool reading = (access & VEXO::FILE_ACCESS_READ) != 0;
    const bool writing = (access & VEXO::FILE_ACCESS_WRITE) != 0;
    if (!reading && !writing) {
        errno = EINVAL;
        return -1;
    }
    int flags = (reading && writing) ? O_RDWR : (writing ? O_WRONLY : O_RDONLY);
    switch (creation) {
        case VEXO::CREATE_NEW_FILE:
            flags |= O_CREAT | O_EXCL;
            break;
        case VEXO::CREATE_ALWAYS_FILE:
            flags |= O_CREAT | O_TRUNC;
            break;
        case VEXO::OPEN_EXISTING_FILE:
            break;
        case VEXO::OPEN_ALWAYS_FILE:
            flags |= O_CREAT;
            break;
        case VEXO::TRUNCATE_EXISTING_FILE:
            if (!writing) {
                errno = EINVAL;
                return -1;
            }
            flags |= O_TRUNC;
            break;
        default:
            errno = EINVAL;
            return -1;
    }
    return flags | O_CLOEXEC;
}

const char* StreamMode(std::uint32_t access) {
    const bool reading = (access & VEXO::FILE_ACCESS_READ) != 0;
    const bool writing = (access & VEXO::FILE_ACCESS_WRITE) != 0;
    if (reading && writing) {
        return "r+b";
    }
    return writing ? "wb" : "rb";
}

int ErrnoOf(int returned) {
    return returned == 0 ? 0 : errno;
}

int SyncDescriptorOf(const char* path, int extraFlags) {
    if (path == nullptr) {
        return EINVAL;
    }
    const int descriptor = open(path, O_RDONLY | O_CLOEXEC | extraFlags);
    if (descriptor < 0) {
        return errno;
    }
    const int result = ErrnoOf(fsync(descriptor));
    close(descriptor);
    return result;
}

}  // namespace

std::FILE* FCreateFile(const wchar_t* path, std::uint32_t access, std::uint32_t /*share*/, void* /*security*/,
                       std::uint32_t creation, std::uint32_t /*attributes*/, void* /*templateFile*/) {
    std::string utf8;
    if (!WidePathToUtf8(path, utf8)) {
        return nullptr;
    }
    const int flags = OpenFlags(access, creation);
    if (flags < 0) {
        return nullptr;
    }
    const int descriptor = open(utf8.c_str(), flags, 0666);
    if (descriptor < 0) {
        return nullptr;
    }
    std::FILE* file = fdopen(descriptor, StreamMode(access));
    if (file == nullptr) {
        const int reason = errno;
        close(descriptor);
        errno = reason;
    }
    return file;
}

int FReadFile(std::FILE* file, void* buffer, std::uint32_t length, std::uint32_t* count,
              void* /*overlapped*/) {
    if (count != nullptr) {
        *count = 0;
    }
    if (file == nullptr || (buffer == nullptr && length > 0)) {
        errno = EINVAL;
        return 0;
    }
    if (length == 0) {
        return 1;
    }
    const std::size_t read = std::fread(buffer, 1, length, file);
    if (count != nullptr) {
        *count = static_cast<std::uint32_t>(read);
    }
    return (read > 0 || std::feof(file)) ? 1 : 0;
}

int FWriteFile(std::FILE* file, const void* buffer, std::uint32_t length, std::uint32_t* count,
               void* /*overlapped*/) {
    if (count != nullptr) {
        *count = 0;
    }
    if (file == nullptr || (buffer == nullptr && length > 0)) {
        errno = EINVAL;
        return 0;
    }
    const std::size_t written = length == 0 ? 0 : std::fwrite(buffer, 1, length, file);
    if (count != nullptr) {
        *count = static_cast<std::uint32_t>(written);
    }
    return written == length ? 1 : 0;
}

std::uint32_t FSetFilePointer(std::FILE* file, std::int32_t offset, std::int32_t* high,
                              std::uint32_t origin) {
    static constexpr int kWhence[] = {SEEK_SET, SEEK_CUR, SEEK_END};
    if (file == nullptr || origin > VEXO::FILE_END_ORIGIN) {
        errno = EINVAL;
        return VEXO::INVALID_FILE_POSITION;
    }
    std::int64_t distance = offset;
    if (high != nullptr) {
        const std::uint64_t bits = (static_cast<std::uint64_t>(static_cast<std::uint32_t>(*high)) << 32) |
                                   static_cast<std::uint32_t>(offset);
        distance = static_cast<std::int64_t>(bits);
    }
    if (fseeko(file, static_cast<off_t>(distance), kWhence[origin]) != 0) {
        return VEXO::INVALID_FILE_POSITION;
    }
    const off_t position = ftello(file);
    if (position < 0) {
        return VEXO::INVALID_FILE_POSITION;
    }
    if (high != nullptr) {
        *high = static_cast<std::int32_t>(static_cast<std::uint64_t>(position) >> 32);
    }
    return static_cast<std::uint32_t>(position);
}

int FMoveFile(const wchar_t* from, const wchar_t* to) {
    std::string source;
    std::string target;
    if (!WidePathToUtf8(from, source) || !WidePathToUtf8(to, target)) {
        return 0;
    }
    return std::rename(source.c_str(), target.c_str()) == 0 ? 1 : 0;
}

int FDeleteFile(const wchar_t* path) {
    std::string utf8;
    if (!WidePathToUtf8(path, utf8)) {
        return 0;
    }
    return unlink(utf8.c_str()) == 0 ? 1 : 0;
}

int fdelete(const char* path) {
    return path == nullptr ? EINVAL : ErrnoOf(unlink(path));
}

int fmove(const char* from, const char* to) {
    return (from == nullptr || to == nullptr) ? EINVAL : ErrnoOf(std::rename(from, to));
}

std::uint64_t fsize(const char* path) {
    struct stat status {};
    if (path == nullptr || stat(path, &status) != 0 || !S_ISREG(status.st_mode)) {
        return 0;
    }
    return static_cast<std::uint64_t>(status.st_size);
}

int FSyncFile(std::FILE* file) {
    if (file == nullptr) {
        return EINVAL;
    }
    if (std::fflush(file) != 0) {
        return errno;
    }
    return ErrnoOf(fsync(fileno(file)));
}

int FSyncPath(const char* path) {
    return SyncDescriptorOf(path, 0);
}

int FSyncDirectory(const char* path) {
    return SyncDescriptorOf(path, O_DIRECTORY);
}

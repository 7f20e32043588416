#include "posix_file.h"

#include <morva/filesystem.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace morva::filesystem::detail {

std::error_code lastErrno() noexcept {
    const int error = errno;
    return std::error_code(error != 0 ? error : EIO, std::generic_category());
}

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept {
    if (this != &other) {
        (void)close();
        descriptor_ = std::exchange(other.descriptor_, -1);
    }
    return *this;
}

FileDescriptor::~FileDescriptor() {
    (void)close();
}

FileDescriptor FileDescriptor::openForReading(const std::filesystem::path& path, std::error_code& error) {
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    error = descriptor < 0 ? lastErrno() : std::error_code{};
    return FileDescriptor(descriptor);
}

FileDescriptor FileDescriptor::createForWriting(const std::filesystem::path& path, std::error_code& error) {
    const int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    error = descriptor < 0 ? lastErrno() : std::error_code{};
    return FileDescriptor(descriptor);
}

std::error_code FileDescriptor::close() noexcept {
    if (descriptor_ < 0) {
        return {};
    }
    // Linux releases the descriptor even when close fails, so it is never retried; an interrupted close
    // may have lost a deferred write and counts as a failure.
    return ::close(std::exchange(descriptor_, -1)) != 0 ? lastErrno() : std::error_code{};
}

std::error_code FileDescriptor::writeAll(Bytes data) noexcept {
    return filesystem::writeAll(descriptor_, data);
}

std::error_code FileDescriptor::readUpTo(void* destination, std::size_t size,
                                         std::size_t& bytesRead) noexcept {
    auto* next = static_cast<std::uint8_t*>(destination);
    bytesRead = 0;
    while (bytesRead < size) {
        const ssize_t got = ::read(descriptor_, next + bytesRead, size - bytesRead);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            return lastErrno();
        }
        if (got == 0) {
            break;
        }
        bytesRead += static_cast<std::size_t>(got);
    }
    return {};
}

std::error_code FileDescriptor::size(std::uint64_t& bytes) const noexcept {
    struct stat status {};
    if (::fstat(descriptor_, &status) != 0) {
        return lastErrno();
    }
    bytes = status.st_size > 0 ? static_cast<std::uint64_t>(status.st_size) : 0;
    return {};
}

}  // namespace morva::filesystem::detail

namespace morva::filesystem {

std::error_code writeAll(int descriptor, Bytes data) noexcept {
    const std::uint8_t* next = data.data();
    std::size_t left = data.size();
    while (left > 0) {
        const ssize_t written = ::write(descriptor, next, left);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return detail::lastErrno();
        }
        if (written == 0) {
            return std::make_error_code(std::errc::io_error);
        }
        next += written;
        left -= static_cast<std::size_t>(written);
    }
    return {};
}

}  // namespace morva::filesystem

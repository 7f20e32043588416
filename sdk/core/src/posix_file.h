#pragma once
// Internal: a file descriptor owner with complete reads and writes, for the file helpers of this module.

#include <morva/span.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>

namespace morva::filesystem::detail {

class FileDescriptor {
public:
    FileDescriptor() noexcept = default;
    explicit FileDescriptor(int descriptor) noexcept : descriptor_(descriptor) {}
    FileDescriptor(FileDescriptor&& other) noexcept : descriptor_(std::exchange(other.descriptor_, -1)) {}
    FileDescriptor& operator=(FileDescriptor&& other) noexcept;
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor();

    static FileDescriptor openForReading(const std::filesystem::path& path, std::error_code& error);
    static FileDescriptor createForWriting(const std::filesystem::path& path, std::error_code& error);

    int get() const noexcept { return descriptor_; }
    // Closes and reports the close's own error (a deferred write error shows up here).
    std::error_code close() noexcept;

    // Writes every byte, resuming after interruptions and partial writes.
    std::error_code writeAll(Bytes data) noexcept;
    // Reads up to size bytes, stopping early only at end of file; bytesRead tells how many arrived.
    std::error_code readUpTo(void* destination, std::size_t size, std::size_t& bytesRead) noexcept;
    // Appends everything up to end of file.
    template <typename Container>
    std::error_code readToEnd(Container& out);
    // The file's size from fstat.
    std::error_code size(std::uint64_t& bytes) const noexcept;

private:
    int descriptor_ = -1;
};

// errno as a generic code; EIO when errno is 0 so that a failure never reads as success.
std::error_code lastErrno() noexcept;

template <typename Container>
std::error_code FileDescriptor::readToEnd(Container& out) {
    constexpr std::size_t chunk = 64 * 1024;
    for (;;) {
        const std::size_t used = out.size();
        out.resize(used + chunk);
        std::size_t got = 0;
        const auto error = readUpTo(out.data() + used, chunk, got);
        out.resize(used + got);
        if (error) {
            return error;
        }
        if (got < chunk) {
            return {};
        }
    }
}

}  // namespace morva::filesystem::detail

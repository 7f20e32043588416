#pragma once
// Thin owners and helpers over POSIX sockets. The system headers stay in the source file.

#include <morva/result.h>
#include <morva/span.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <system_error>
#include <utility>

struct ifaddrs;

namespace morva {

// Kept for callers that scope socket work with it. It no longer touches the process-wide SIGPIPE action:
// morva::send passes MSG_NOSIGNAL instead, which is thread-safe and does not depend on destruction order.
class SocketInit {
public:
    SocketInit() noexcept {}
    SocketInit(const SocketInit&) = delete;
    SocketInit& operator=(const SocketInit&) = delete;
    // User-provided so that a scoped guard variable draws no unused-variable warning.
    ~SocketInit() {}
};

// For code that writes to sockets without MSG_NOSIGNAL (a TLS library's plain write(), for example): blocks
// SIGPIPE in the calling thread while it lives, so such a write fails with EPIPE instead of ending the
// process; a SIGPIPE raised meanwhile is consumed before the thread's previous mask is restored. Must be
// destroyed on the thread that made it.
class ScopedSigpipeBlock {
public:
    ScopedSigpipeBlock() noexcept;
    ScopedSigpipeBlock(const ScopedSigpipeBlock&) = delete;
    ScopedSigpipeBlock& operator=(const ScopedSigpipeBlock&) = delete;
    ~ScopedSigpipeBlock();

private:
    bool wasPending_ = false;
    bool wasBlocked_ = false;
};

// Move-only owner of one socket descriptor; -1 means none (0 is a valid descriptor).
class Socket {
public:
    static constexpr int none = -1;

    Socket() noexcept = default;
    explicit Socket(int descriptor) noexcept : descriptor_(descriptor) {}
    Socket(Socket&& other) noexcept : descriptor_(std::exchange(other.descriptor_, none)) {}
    // Swaps, so the old descriptor is closed with the other object.
    Socket& operator=(Socket&& other) noexcept {
        std::swap(descriptor_, other.descriptor_);
        return *this;
    }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    ~Socket() { close(); }

    // A new close-on-exec socket, or the last socket error.
    static Result<Socket> create(int family, int type, int protocol);
    // A connected pair of local datagram sockets.
    static Result<std::pair<Socket, Socket>> createLocalPair();

    // Closes an open descriptor and forgets it; returns the result of close (0 when nothing was open).
    int close() noexcept;
    int get() const noexcept { return descriptor_; }
    bool isOpen() const noexcept { return descriptor_ != none; }

private:
    int descriptor_ = none;
};

// send() with MSG_NOSIGNAL added to the flags: a closed peer gives EPIPE, never a SIGPIPE.
// The number of bytes sent, or the last socket error.
Result<std::size_t> send(Socket& socket, span<const std::uint8_t> data, int flags);

// errno as a code of the generic category (0 when there is none).
std::error_code getLastSocketError();
std::error_code makeSocketError(int error);

// Waits with poll until at least one descriptor is readable (or at end of stream, or in error), forever
// when the timeout is empty. The number of ready descriptors (0 on time-out), or the error of poll;
// EBADF when a descriptor is not open. Negative descriptors are ignored. Any descriptor number works.
Result<int> pollRead(std::optional<std::chrono::microseconds> timeout, span<const int> descriptors);

// The IPv4 address of an adapter entry in network byte order, 0 when it has none.
std::uint32_t getIpAddress(const ifaddrs& entry);
// That address as dotted text, "0.0.0.0" for none.
std::string getIpAddressString(const ifaddrs& entry);
// The entry's interface name.
std::string getDescriptionString(const ifaddrs& entry);

}  // namespace morva

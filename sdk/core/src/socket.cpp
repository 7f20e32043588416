#include <morva/socket.h>

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

namespace morva {

std::error_code getLastSocketError() {
    return makeSocketError(errno);
}

std::error_code makeSocketError(int error) {
    return std::error_code(error, std::generic_category());
}

namespace {

// A failed call with errno 0 must still come back as a failure.
std::error_code lastFailure() {
    const auto error = getLastSocketError();
    return error ? error : makeSocketError(EIO);
}

}  // namespace

ScopedSigpipeBlock::ScopedSigpipeBlock() noexcept {
    sigset_t pending;
    sigemptyset(&pending);
    wasPending_ = ::sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE) == 1;
    sigset_t block;
    sigemptyset(&block);
    sigaddset(&block, SIGPIPE);
    sigset_t previous;
    sigemptyset(&previous);
    ::pthread_sigmask(SIG_BLOCK, &block, &previous);
    wasBlocked_ = sigismember(&previous, SIGPIPE) == 1;
}

ScopedSigpipeBlock::~ScopedSigpipeBlock() {
    if (wasBlocked_) {
        return;
    }
    sigset_t pending;
    sigemptyset(&pending);
    if (!wasPending_ && ::sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE) == 1) {
        sigset_t pipe;
        sigemptyset(&pipe);
        sigaddset(&pipe, SIGPIPE);
        const timespec noWait{};
        while (::sigtimedwait(&pipe, nullptr, &noWait) < 0 && errno == EINTR) {
        }
    }
    sigset_t unblock;
    sigemptyset(&unblock);
    sigaddset(&unblock, SIGPIPE);
    ::pthread_sigmask(SIG_UNBLOCK, &unblock, nullptr);
}

Result<Socket> Socket::create(int family, int type, int protocol) {
    const int descriptor = ::socket(family, type | SOCK_CLOEXEC, protocol);
    if (descriptor < 0) {
        return lastFailure();
    }
    return Socket(descriptor);
}

Result<std::pair<Socket, Socket>> Socket::createLocalPair() {
    int descriptors[2] = {none, none};
    if (::socketpair(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0, descriptors) != 0) {
        return lastFailure();
    }
    return std::pair<Socket, Socket>(Socket(descriptors[0]), Socket(descriptors[1]));
}

int Socket::close() noexcept {
    if (descriptor_ == none) {
        return 0;
    }
    return ::close(std::exchange(descriptor_, none));
}

Result<std::size_t> send(Socket& socket, span<const std::uint8_t> data, int flags) {
    for (;;) {
        const ssize_t sent = ::send(socket.get(), data.data(), data.size(), flags | MSG_NOSIGNAL);
        if (sent >= 0) {
            return static_cast<std::size_t>(sent);
        }
        if (errno != EINTR) {
            return lastFailure();
        }
    }
}

Result<int> pollRead(std::optional<std::chrono::microseconds> timeout, span<const int> descriptors) {
    std::vector<pollfd> entries;
    entries.reserve(descriptors.size());
    for (const int descriptor : descriptors) {
        entries.push_back(pollfd{descriptor, POLLIN, 0});
    }
    timespec limit{};
    if (timeout) {
        const auto wait = std::max(*timeout, std::chrono::microseconds(0));
        limit.tv_sec = static_cast<time_t>(std::chrono::duration_cast<std::chrono::seconds>(wait).count());
        limit.tv_nsec = static_cast<long>((wait % std::chrono::seconds(1)).count() * 1000);
    }
    const int ready = ::ppoll(entries.data(), entries.size(), timeout ? &limit : nullptr, nullptr);
    if (ready < 0) {
        return lastFailure();
    }
    for (const auto& entry : entries) {
        if (entry.revents & POLLNVAL) {
            return makeSocketError(EBADF);
        }
    }
    return ready;
}

std::uint32_t getIpAddress(const ifaddrs& entry) {
    if (entry.ifa_addr == nullptr || entry.ifa_addr->sa_family != AF_INET) {
        return 0;
    }
    sockaddr_in address{};
    std::memcpy(&address, entry.ifa_addr, sizeof(address));
    return address.sin_addr.s_addr;
}

std::string getIpAddressString(const ifaddrs& entry) {
    in_addr address{};
    address.s_addr = getIpAddress(entry);
    char text[INET_ADDRSTRLEN] = {};
    if (::inet_ntop(AF_INET, &address, text, sizeof(text)) == nullptr) {
        return "0.0.0.0";
    }
    return text;
}

std::string getDescriptionString(const ifaddrs& entry) {
    return entry.ifa_name != nullptr ? entry.ifa_name : "";
}

}  // namespace morva

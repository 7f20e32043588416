#include <morva/socket.h>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <ifaddrs.h>
#include <netinet/in.h>
#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

namespace morva {
namespace {

using namespace std::chrono_literals;

Bytes asBytes(const char* text) {
    return {reinterpret_cast<const std::uint8_t*>(text), std::strlen(text)};
}

std::pair<Socket, Socket> streamPair() {
    int descriptors[2] = {-1, -1};
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, descriptors) != 0) {
        throw std::system_error(getLastSocketError());
    }
    return {Socket(descriptors[0]), Socket(descriptors[1])};
}

TEST(Socket, NoneIsMinusOneAndClosesWithoutError) {
    Socket empty;
    EXPECT_EQ(empty.get(), -1);
    EXPECT_FALSE(empty.isOpen());
    EXPECT_EQ(empty.close(), 0);
}

TEST(Socket, MoveConstructionLeavesNone) {
    auto pair = Socket::createLocalPair().value();
    const int first = pair.first.get();
    ASSERT_GE(first, 0);
    Socket moved(std::move(pair.first));
    EXPECT_EQ(moved.get(), first);
    EXPECT_EQ(pair.first.get(), -1);
}

TEST(Socket, MoveAssignmentSwapsSoTheSourceClosesTheOldDescriptor) {
    auto pair = Socket::createLocalPair().value();
    const int first = pair.first.get();
    const int second = pair.second.get();
    Socket moved(std::move(pair.first));
    moved = std::move(pair.second);
    EXPECT_EQ(moved.get(), second);
    EXPECT_EQ(pair.second.get(), first);
}

TEST(Socket, CloseClosesTheDescriptorOnceAndLeavesNone) {
    auto pair = Socket::createLocalPair().value();
    const int descriptor = pair.second.get();
    EXPECT_EQ(pair.second.close(), 0);
    EXPECT_EQ(pair.second.get(), -1);
    EXPECT_EQ(::fcntl(descriptor, F_GETFD), -1) << "the descriptor is closed";
    EXPECT_EQ(pair.second.close(), 0);
}

TEST(Socket, DescriptorZeroIsOwned) {
    // Owning descriptor 0 must close it like any other, so park a copy of stdin and restore it afterwards.
    const int savedStdin = ::fcntl(0, F_DUPFD_CLOEXEC, 10);
    ASSERT_GE(savedStdin, 0);
    {
        auto pair = Socket::createLocalPair().value();
        ASSERT_EQ(::dup2(pair.first.get(), 0), 0);
        Socket zero(0);
        EXPECT_TRUE(zero.isOpen());
        ASSERT_EQ(send(zero, asBytes("z"), 0).value(), 1u);
        std::array<char, 4> received{};
        EXPECT_EQ(::recv(pair.second.get(), received.data(), received.size(), 0), 1);
        EXPECT_EQ(zero.close(), 0);
        EXPECT_EQ(::fcntl(0, F_GETFD), -1);
    }
    ASSERT_EQ(::dup2(savedStdin, 0), 0);
    ::close(savedStdin);
}

TEST(Socket, CreateReportsTheSystemError) {
    auto udp = Socket::create(AF_INET, SOCK_DGRAM, 0);
    ASSERT_TRUE(udp.hasValue()) << udp.error().message();
    EXPECT_GE(udp->get(), 0);
    EXPECT_EQ(::fcntl(udp->get(), F_GETFD) & FD_CLOEXEC, FD_CLOEXEC);
    EXPECT_EQ(Socket::create(-1, SOCK_DGRAM, 0).error(), std::errc::address_family_not_supported);

    errno = EAGAIN;
    EXPECT_EQ(getLastSocketError(), std::error_code(EAGAIN, std::generic_category()));
    EXPECT_FALSE(makeSocketError(0));
}

TEST(Socket, SendToAClosedPeerGivesEpipeWithoutASignal) {
    SocketInit init;
    auto [local, peer] = streamPair();
    EXPECT_EQ(send(local, asBytes("hello"), 0).value(), 5u);
    peer.close();
    // Without MSG_NOSIGNAL the default SIGPIPE action would end the test process here.
    const auto result = send(local, asBytes("again"), 0);
    EXPECT_EQ(result.error(), std::error_code(EPIPE, std::generic_category()));

    struct sigaction action {};
    ASSERT_EQ(::sigaction(SIGPIPE, nullptr, &action), 0);
    EXPECT_EQ(action.sa_handler, SIG_DFL) << "SocketInit leaves the process-wide action alone";
}

TEST(Socket, SigpipeBlockCoversPlainWrites) {
    auto [local, peer] = streamPair();
    peer.close();
    {
        ScopedSigpipeBlock block;
        EXPECT_EQ(::write(local.get(), "x", 1), -1);
        EXPECT_EQ(errno, EPIPE);
    }
    // The raised signal was consumed and the thread's mask is back as it was.
    sigset_t pending;
    sigemptyset(&pending);
    ASSERT_EQ(::sigpending(&pending), 0);
    EXPECT_EQ(sigismember(&pending, SIGPIPE), 0);
    sigset_t mask;
    ASSERT_EQ(::pthread_sigmask(SIG_BLOCK, nullptr, &mask), 0);
    EXPECT_EQ(sigismember(&mask, SIGPIPE), 0);
}

TEST(Socket, PollReadWaitsForDatagrams) {
    auto [sender, receiver] = Socket::createLocalPair().value();
    const std::array<int, 2> descriptors{receiver.get(), -1};
    EXPECT_EQ(pollRead(0us, descriptors).value(), 0);
    EXPECT_EQ(pollRead(1000us, descriptors).value(), 0);
    ASSERT_EQ(send(sender, asBytes("x"), 0).value(), 1u);
    EXPECT_EQ(pollRead(0us, descriptors).value(), 1);
    EXPECT_EQ(pollRead(std::nullopt, descriptors).value(), 1);
    EXPECT_EQ(pollRead(-5us, descriptors).value(), 1);

    const int closed = ::dup(receiver.get());
    ::close(closed);
    const std::array<int, 1> bad{closed};
    EXPECT_EQ(pollRead(0us, bad).error(), std::error_code(EBADF, std::generic_category()));
}

TEST(Socket, PollReadHandlesDescriptorsAbove1023) {
    rlimit limit{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &limit), 0);
    const rlimit original = limit;
    constexpr rlim_t wanted = 2100;
    if (limit.rlim_cur < wanted) {
        if (limit.rlim_max != RLIM_INFINITY && limit.rlim_max < wanted) {
            GTEST_SKIP() << "hard descriptor limit " << limit.rlim_max << " is too low";
        }
        limit.rlim_cur = wanted;
        ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &limit), 0);
    }
    {
        auto [sender, receiver] = Socket::createLocalPair().value();
        Socket high(::fcntl(receiver.get(), F_DUPFD_CLOEXEC, 2000));
        ASSERT_GE(high.get(), 2000);
        const std::array<int, 1> descriptors{high.get()};
        EXPECT_EQ(pollRead(0us, descriptors).value(), 0);
        ASSERT_EQ(send(sender, asBytes("x"), 0).value(), 1u);
        EXPECT_EQ(pollRead(0us, descriptors).value(), 1);
    }
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &original), 0);
}

TEST(Socket, AdapterEntries) {
    sockaddr_in ipv4{};
    ipv4.sin_family = AF_INET;
    ASSERT_EQ(::inet_pton(AF_INET, "192.168.1.20", &ipv4.sin_addr), 1);
    sockaddr_in6 ipv6{};
    ipv6.sin6_family = AF_INET6;
    char name[] = "eth0";

    ifaddrs entry{};
    entry.ifa_name = name;
    entry.ifa_addr = reinterpret_cast<sockaddr*>(&ipv4);
    EXPECT_EQ(getIpAddress(entry), ipv4.sin_addr.s_addr);
    EXPECT_EQ(getIpAddressString(entry), "192.168.1.20");
    EXPECT_EQ(getDescriptionString(entry), "eth0");

    entry.ifa_addr = reinterpret_cast<sockaddr*>(&ipv6);
    EXPECT_EQ(getIpAddress(entry), 0u);
    EXPECT_EQ(getIpAddressString(entry), "0.0.0.0");
    entry.ifa_addr = nullptr;
    entry.ifa_name = nullptr;
    EXPECT_EQ(getIpAddress(entry), 0u);
    EXPECT_EQ(getDescriptionString(entry), "");
}

}  // namespace
}  // namespace morva

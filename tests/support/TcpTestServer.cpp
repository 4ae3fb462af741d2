/*
 * Plays the server side of a TCP connection on the test's own thread: the constructor binds and
 * listens, Accept takes one client, and the read and write methods work on that client. Accepting
 * and reading first poll against a fixed deadline, so a silent client can't hang them. Frame and
 * ParseFrames are the two directions of one length-prefixed message format, and WaitUntil polls a
 * condition that other code brings about.
 */
#include "tests/support/TcpTestServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// Never negative, since poll takes a negative timeout as waiting without end. Past the deadline it
// gives 0, which makes poll check once and return.
int RemainingMs(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

// The time left is worked out anew each round, so signals that interrupt poll can't stretch the
// wait. poll also reports a hangup or an error as r > 0; the accept or recv that follows tells
// which it was.
bool WaitReadable(int fd, Clock::time_point deadline) {
    for (;;) {
        pollfd pfd{fd, POLLIN, 0};
        const int r = ::poll(&pfd, 1, RemainingMs(deadline));
        if (r > 0) return true;
        if (r == 0) return false;
        if (errno != EINTR) return false;
    }
}

}  // namespace

TcpTestServer::TcpTestServer(bool ipv6) : m_Host(ipv6 ? "::1" : "127.0.0.1") {
    m_Listen = ::socket(ipv6 ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_Listen < 0) throw std::runtime_error("socket failed");
    const int one = 1;
    ::setsockopt(m_Listen, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    // Large enough for either address family. Zeroed, so the port is 0 and the kernel picks a free
    // one.
    sockaddr_storage ss{};
    socklen_t len = 0;
    if (ipv6) {
        auto* a = reinterpret_cast<sockaddr_in6*>(&ss);
        a->sin6_family = AF_INET6;
        a->sin6_addr = in6addr_loopback;
        len = sizeof(sockaddr_in6);
    } else {
        auto* a = reinterpret_cast<sockaddr_in*>(&ss);
        a->sin_family = AF_INET;
        a->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        len = sizeof(sockaddr_in);
    }
    // A constructor that throws gets no destructor call, so the socket has to be closed here.
    if (::bind(m_Listen, reinterpret_cast<sockaddr*>(&ss), len) != 0 || ::listen(m_Listen, 8) != 0) {
        ::close(m_Listen);
        m_Listen = -1;
        throw std::runtime_error(std::string("bind/listen failed: ") + std::strerror(errno));
    }
    ::getsockname(m_Listen, reinterpret_cast<sockaddr*>(&ss), &len);
    m_Port = ipv6 ? ntohs(reinterpret_cast<sockaddr_in6*>(&ss)->sin6_port)
                  : ntohs(reinterpret_cast<sockaddr_in*>(&ss)->sin_port);
}

TcpTestServer::~TcpTestServer() {
    CloseClient();
    StopListening();
}

bool TcpTestServer::Accept(std::chrono::milliseconds timeout) {
    CloseClient();
    if (m_Listen < 0) return false;
    if (!WaitReadable(m_Listen, Clock::now() + timeout)) return false;
    m_Client = ::accept4(m_Listen, nullptr, nullptr, SOCK_CLOEXEC);
    if (m_Client < 0) return false;
    // Without TCP_NODELAY the kernel may hold back small writes and merge them, and the single
    // bytes of WriteByteByByte could reach the client in one piece.
    const int one = 1;
    ::setsockopt(m_Client, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    return true;
}

bool TcpTestServer::Write(std::span<const std::uint8_t> bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        // MSG_NOSIGNAL turns a write to a closed client into a false return instead of a SIGPIPE.
        // send may take only part of the bytes; done marks where to go on.
        const ssize_t n = ::send(m_Client, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

bool TcpTestServer::Write(std::string_view bytes) {
    return Write(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

bool TcpTestServer::WriteByteByByte(std::span<const std::uint8_t> bytes,
                                    const std::function<void(std::size_t)>& afterEach) {
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (!Write(bytes.subspan(i, 1))) return false;
        // Passes a count, not an index: 1 after the first byte, bytes.size() after the last. An
        // empty function is skipped.
        if (afterEach) afterEach(i + 1);
    }
    return true;
}

bool TcpTestServer::ReadExactly(std::size_t n, Bytes& out, std::chrono::milliseconds timeout) {
    // One deadline covers the whole read, so a client that drips bytes can't extend it. On failure
    // out keeps what had arrived.
    const auto deadline = Clock::now() + timeout;
    out.clear();
    std::uint8_t buf[65536];
    while (out.size() < n) {
        if (!WaitReadable(m_Client, deadline)) return false;
        // Asks for no more than is missing, so bytes after the nth stay in the socket for the next
        // read. For n = 70000 with a full first read of 65536, the second asks for 4464.
        const ssize_t r = ::recv(m_Client, buf, std::min(sizeof buf, n - out.size()), 0);
        if (r <= 0) {
            if (r < 0 && errno == EINTR) continue;
            return false;
        }
        out.insert(out.end(), buf, buf + r);
    }
    return true;
}

bool TcpTestServer::ReadUntilClosed(Bytes& out, std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    out.clear();
    std::uint8_t buf[65536];
    for (;;) {
        // A closed stream counts as readable too; recv then returns 0. On a timeout out keeps the
        // bytes read so far.
        if (!WaitReadable(m_Client, deadline)) return false;
        const ssize_t r = ::recv(m_Client, buf, sizeof buf, 0);
        if (r == 0) return true;
        if (r < 0) {
            if (errno == EINTR) continue;
            // A reset is an end of the stream too.
            return errno == ECONNRESET;
        }
        out.insert(out.end(), buf, buf + r);
    }
}

void TcpTestServer::CloseClient() {
    if (m_Client >= 0) ::close(m_Client);
    // The -1 makes a repeated call do nothing, which Accept and the destructor rely on.
    m_Client = -1;
}

// A client already accepted stays connected.
void TcpTestServer::StopListening() {
    if (m_Listen >= 0) ::close(m_Listen);
    m_Listen = -1;
}

int TcpTestServer::RefusedPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), len);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    ::close(fd);  // bound, never listened on, now free: nobody answers there
    return ntohs(a.sin_port);
}

TcpTestServer::Bytes TcpTestServer::Frame(std::uint16_t type, std::string_view payload) {
    return Frame(type,
                 std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(payload.data()), payload.size()));
}

TcpTestServer::Bytes TcpTestServer::Frame(std::uint16_t type, std::span<const std::uint8_t> payload) {
    // The length counts its own 4 header bytes: type 0x0102 with payload "abc" gives 00 07 01 02
    // 61 62 63. It has 16 bits, so a payload can have at most 65531 bytes.
    const std::size_t total = payload.size() + 4;
    Bytes out;
    out.reserve(total);
    out.push_back(static_cast<std::uint8_t>((total >> 8) & 0xFF));
    out.push_back(static_cast<std::uint8_t>(total & 0xFF));
    out.push_back(static_cast<std::uint8_t>(type >> 8));
    out.push_back(static_cast<std::uint8_t>(type & 0xFF));
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

std::vector<std::pair<std::uint16_t, std::string>> TcpTestServer::ParseFrames(std::span<const std::uint8_t> stream) {
    std::vector<std::pair<std::uint16_t, std::string>> out;
    std::size_t pos = 0;
    // pos moves only over whole frames and so never passes the end, which keeps this unsigned
    // subtraction from wrapping.
    while (stream.size() - pos >= 4) {
        const std::size_t len = (std::size_t(stream[pos]) << 8) | stream[pos + 1];
        // A length below 4 can't cover its own header, and 0 would leave pos in place for ever.
        // The stream 00 05 00 01 41 00 09 gives one frame, type 1 with "A"; the 2 bytes left over
        // end the loop.
        if (len < 4 || stream.size() - pos < len) break;
        const auto type = static_cast<std::uint16_t>((stream[pos + 2] << 8) | stream[pos + 3]);
        out.emplace_back(type, std::string(reinterpret_cast<const char*>(stream.data() + pos + 4), len - 4));
        pos += len;
    }
    return out;
}

bool TcpTestServer::WaitUntil(const std::function<bool()>& cond, std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        if (cond()) return true;
        // Asks once more after the deadline, so a condition met since the check above still
        // counts.
        if (Clock::now() >= deadline) return cond();
        std::this_thread::yield();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
}

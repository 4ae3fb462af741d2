// The launcher transport over a Unix stream socket (every system but Windows).
#ifndef _WIN32

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/types.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "platform/LpcProxy.h"

namespace JLPC {

namespace {

// Milliseconds left before the deadline, rounded up, for poll (0 once it has passed).
int RemainingMs(Deadline deadline) {
    const auto left = deadline - std::chrono::steady_clock::now();
    if (left <= std::chrono::steady_clock::duration::zero()) return 0;
    // Rounding down would turn the last 0.4 ms into 0, which callers take as the deadline having
    // passed; rounded up it is 1.
    const auto ms = std::chrono::ceil<std::chrono::milliseconds>(left).count();
    return static_cast<int>(std::min<long long>(ms, INT_MAX));
}

// Waits until the socket is ready for `events`; false on the deadline or an error.
bool WaitFor(int fd, short events, Deadline deadline) {
    for (;;) {
        // Taken anew in each round, so a wait interrupted by signals still ends at the same
        // deadline.
        const int ms = RemainingMs(deadline);
        if (ms == 0) return false;
        pollfd p{fd, events, 0};
        const int rc = ::poll(&p, 1, ms);
        if (rc > 0) return true;  // ready, or an error the next call reports
        if (rc < 0 && errno != EINTR) return false;
    }
}

// Non-blocking mode is what makes the deadline hold: connect, send and recv return at once, and
// the waiting is left to WaitFor. Close-on-exec keeps the socket out of programs this process
// starts.
bool SetNonBlockingCloseOnExec(int fd) {
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) < 0) return false;
    return ::fcntl(fd, F_SETFD, FD_CLOEXEC) == 0;
}

// A non-blocking stream socket connected to `path` before the deadline, or -1.
int ConnectUnix(const std::string& path, Deadline deadline) {
    // Zeroed first, because the path is copied without its terminator; the length check leaves at
    // least one zero byte after it.
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    if (path.size() + 1 > sizeof(addr.sun_path)) return -1;  // never a shortened path
    std::memcpy(addr.sun_path, path.data(), path.size());
    for (;;) {
        // Each attempt uses a fresh socket, and each failure below closes it, so the caller owns a
        // descriptor only when one is returned.
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        if (fd < 0) return -1;
        if (!SetNonBlockingCloseOnExec(fd)) {
            ::close(fd);
            return -1;
        }
#ifdef SO_NOSIGPIPE
        const int on = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_NOSIGPIPE, &on, sizeof(on));
#endif
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof(addr)) == 0) return fd;
        if (errno == EINPROGRESS) {
            // Writable only means that the attempt has ended, perhaps in failure; SO_ERROR tells
            // which.
            int error = 0;
            socklen_t length = sizeof(error);
            if (WaitFor(fd, POLLOUT, deadline) && ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 &&
                error == 0) {
                return fd;
            }
            ::close(fd);
            return -1;
        }
        // Saved before close, which may overwrite errno.
        const int error = errno;
        ::close(fd);
        // A full listen queue: try again until the deadline.
        if (error != EAGAIN && error != EINTR) return -1;
        const int ms = RemainingMs(deadline);
        if (ms == 0) return -1;
        // Pauses 10 ms between attempts, or less near the end: with 4 ms left it sleeps 4.
        std::this_thread::sleep_for(std::chrono::milliseconds(std::min(ms, 10)));
    }
}

// The user id the kernel reports for the other end of the socket, not anything the peer sends;
// nothing when the query fails.
std::optional<std::uint32_t> SystemPeerUser(int fd) {
#if defined(SO_PEERCRED)
    ucred cred{};
    socklen_t length = sizeof(cred);
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &length) != 0 || length != sizeof(cred)) {
        return std::nullopt;
    }
    return static_cast<std::uint32_t>(cred.uid);
#else
    uid_t uid = 0;
    gid_t gid = 0;
    if (::getpeereid(fd, &uid, &gid) != 0) return std::nullopt;
    return static_cast<std::uint32_t>(uid);
#endif
}

// Owns the descriptor and closes it once, hence no copying. Reads and writes share the one
// deadline given at construction, so time spent on one is gone for the next.
class SocketConnection final : public LpcProxy {
public:
    SocketConnection(int fd, Deadline deadline) : m_Fd(fd), m_Deadline(deadline) {}
    ~SocketConnection() override { ::close(m_Fd); }
    SocketConnection(const SocketConnection&) = delete;
    SocketConnection& operator=(const SocketConnection&) = delete;

    // The socket may take only part of the bytes: if 60 of 100 go out, the next send starts at
    // byte 60 with 40 left. The deadline is looked at only when the socket is full. After false,
    // part of the message may already be sent.
    bool Write(std::span<const std::uint8_t> bytes) override {
#ifdef MSG_NOSIGNAL
        constexpr int flags = MSG_NOSIGNAL;  // a closed peer is an error, never a signal
#else
        constexpr int flags = 0;  // SO_NOSIGPIPE is set on the socket
#endif
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::send(m_Fd, bytes.data() + done, bytes.size() - done, flags);
            if (n > 0) {
                done += static_cast<std::size_t>(n);
            } else if (n < 0 && errno == EINTR) {
                continue;
            } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                if (!WaitFor(m_Fd, POLLOUT, m_Deadline)) return false;
            } else {
                return false;
            }
        }
        return true;
    }

    // A stream keeps no message borders, so this gathers pieces until the span is full and leaves
    // later bytes in the socket for the next call. An empty span succeeds at once. After false,
    // the span may be partly filled.
    bool Read(std::span<std::uint8_t> into) override {
        std::size_t done = 0;
        while (done < into.size()) {
            const ssize_t n = ::recv(m_Fd, into.data() + done, into.size() - done, 0);
            if (n > 0) {
                done += static_cast<std::size_t>(n);
            } else if (n == 0) {
                return false;  // the launcher closed the connection
            } else if (errno == EINTR) {
                continue;
            } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
                if (!WaitFor(m_Fd, POLLIN, m_Deadline)) return false;
            } else {
                return false;
            }
        }
        return true;
    }

private:
    int m_Fd;
    Deadline m_Deadline;
};

}  // namespace

std::optional<std::string> LpcProxy::Endpoint(std::string_view appId, std::uint32_t pid) {
    if (!IsValidAppId(appId)) return std::nullopt;
    return SocketPath(RuntimeDir(std::getenv("XDG_RUNTIME_DIR"), static_cast<std::uint32_t>(::getuid())), appId, pid);
}

bool LpcProxy::Probe(const std::string& endpoint, Deadline deadline) {
    // Connecting needs only a listening socket, not an accept by the launcher. The peer's user is
    // not checked here; Open does that.
    const int fd = ConnectUnix(endpoint, deadline);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

std::unique_ptr<LpcProxy> LpcProxy::Open(const std::string& endpoint, Deadline deadline, const LpcOptions& options) {
    const int fd = ConnectUnix(endpoint, deadline);
    if (fd < 0) return nullptr;
    // Only a launcher of our own user hears the account; another user's socket gets nothing.
    const auto peer = options.peerUser ? options.peerUser(fd) : SystemPeerUser(fd);
    // A peer whose user cannot be told is refused like a foreign one. This runs before a
    // connection object exists, so nothing can have been written yet.
    if (!peer || *peer != static_cast<std::uint32_t>(::geteuid())) {
        ::close(fd);
        return nullptr;
    }
    // From here the connection closes the descriptor, and it keeps the deadline that connecting
    // has already used part of.
    return std::make_unique<SocketConnection>(fd, deadline);
}

std::uint32_t LpcProxy::CurrentProcessId() { return static_cast<std::uint32_t>(::getpid()); }

}  // namespace JLPC

#endif  // !_WIN32

#pragma once
// The transport of the launcher client: the launcher's local endpoint and one connection to it.
// On Windows the endpoint is the named pipe "\\.\pipe\lc_serv_{appId}_{pid}", opened in message
// mode; elsewhere it is the Unix stream socket "{runtime}/lc_serv_{appId}_{pid}", runtime being
// $XDG_RUNTIME_DIR or else "/run/user/{uid}", and the peer must run as our own user.
//
// One deadline covers a whole call: every connect, write and read gives up when it has passed.
// Nothing here logs, and no text of the call is put into an error.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/LpcClient.h"

namespace JLPC {

using Deadline = std::chrono::steady_clock::time_point;

// Steps of a call, reported to a test observer as they begin.
enum class LpcStep { Probe, Connect, Bind };

// Settings of one call; the defaults are those of a real call.
struct LpcOptions {
    // The deadline of the call, counted from its start.
    std::chrono::milliseconds timeout{LpcClient::RPCTimeOut};
    // POSIX: the user id of the peer of a connected socket, nothing when it cannot be told.
    // Empty: the system's own answer (SO_PEERCRED or getpeereid).
    std::function<std::optional<std::uint32_t>(int socket)> peerUser;
    // Told each step of the call as it begins (tests).
    std::function<void(LpcStep)> onStep;
};

class LpcProxy {
public:
    virtual ~LpcProxy() = default;

    // Sends all bytes as one message (one PDU). False on an error, a closed peer or the deadline.
    virtual bool Write(std::span<const std::uint8_t> bytes) = 0;
    // Fills `into` completely. False on an error, a closed peer or the deadline.
    virtual bool Read(std::span<std::uint8_t> into) = 0;

    // True when the appId may be part of an endpoint name: non-empty, only letters, digits,
    // ".", "_" and "-".
    static bool IsValidAppId(std::string_view appId);

    // The endpoint of the launcher of `appId` and `pid` on this system; nothing for an appId
    // that IsValidAppId refuses or (POSIX) a socket path longer than a socket address holds.
    static std::optional<std::string> Endpoint(std::string_view appId, std::uint32_t pid);

    // POSIX: the socket path in `runtimeDir`; nothing when it does not fit a socket address
    // (with its terminating zero), never a shortened path.
    static std::optional<std::string> SocketPath(std::string_view runtimeDir, std::string_view appId,
                                                 std::uint32_t pid);
    // POSIX: $XDG_RUNTIME_DIR when it is set to an absolute path, else "/run/user/{uid}".
    static std::string RuntimeDir(const char* xdgRuntimeDir, std::uint32_t uid);

    // Whether a launcher listens on the endpoint: opens it (Windows: for reading, not shared,
    // existing only) and closes it again without a byte.
    static bool Probe(const std::string& endpoint, Deadline deadline);

    // The connection of a call; null when the endpoint cannot be opened before the deadline or
    // (POSIX) its peer is another user.
    static std::unique_ptr<LpcProxy> Open(const std::string& endpoint, Deadline deadline, const LpcOptions& options);

    // The id of this process.
    static std::uint32_t CurrentProcessId();
};

}  // namespace JLPC

/*
 * Builds the Unix socket path of the launcher's endpoint by plain string work, touching neither
 * the file system nor the environment: the caller passes in the directory variable and user id,
 * and a bad appId or an overlong result gives nothing.
 */
#include "platform/LpcProxy.h"

#include <algorithm>

#ifndef _WIN32
#include <sys/un.h>
#endif

namespace JLPC {

namespace {

// The room for a socket path in a socket address, its terminating zero included.
#ifndef _WIN32
constexpr std::size_t k_SocketPathCapacity = sizeof(sockaddr_un{}.sun_path);
#else
constexpr std::size_t k_SocketPathCapacity = 108;
#endif

}  // namespace

bool LpcProxy::IsValidAppId(std::string_view appId) {
    if (appId.empty()) return false;
    return std::all_of(appId.begin(), appId.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
               c == '-';
    });
}

std::optional<std::string> LpcProxy::SocketPath(std::string_view runtimeDir, std::string_view appId,
                                                std::uint32_t pid) {
    // The allowed characters exclude "/", so an appId cannot add a directory level to the path.
    if (!IsValidAppId(appId)) return std::nullopt;
    std::string path(runtimeDir);
    if (path.empty() || path.back() != '/') path += '/';
    path += "lc_serv_";
    path += appId;
    path += '_';
    path += std::to_string(pid);
    // The extra 1 is the terminating zero: "/run/user/1000", "game" and 42 give
    // "/run/user/1000/lc_serv_game_42", 30 characters that need 31 bytes.
    if (path.size() + 1 > k_SocketPathCapacity) return std::nullopt;
    return path;
}

std::string LpcProxy::RuntimeDir(const char* xdgRuntimeDir, std::uint32_t uid) {
    if (xdgRuntimeDir != nullptr && xdgRuntimeDir[0] == '/') return xdgRuntimeDir;
    return "/run/user/" + std::to_string(uid);
}

}  // namespace JLPC

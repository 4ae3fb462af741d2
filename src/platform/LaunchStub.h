#pragma once
// Tells the desktop launcher on this machine which account and role the game runs with and
// whether it logged in or out: one blocking call of the launcher's local RPC service (at most
// the call's 5000 ms deadline). Nothing in the client calls it by itself; a desktop build may
// call it after login and at logout. Every failure (no launcher listening, a refused bind, a
// fault, a malformed answer, the deadline) answers false; nothing is logged. Concurrent calls
// share nothing.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/LpcClient.h"
#include "platform/LpcProxy.h"

namespace JLPC {

class LaunchStub {
public:
    // The values of `state`.
    static constexpr std::uint32_t STATE_DEFAULT = 0;
    static constexpr std::uint32_t STATE_LOGIN = 1;
    static constexpr std::uint32_t STATE_LOGOUT = 2;

    // A text argument; std::nullopt is an absent text.
    using Text = std::optional<std::string_view>;

    // True when the launcher of `appId` for process `gamePid` (0: this process) accepted the
    // call. An absent or empty `uid` or `appId` answers false at once, and so does an appId
    // with characters other than letters, digits, ".", "_" and "-". Absent `account`,
    // `serverName` and `roleName` are sent as "". Texts are UTF-8.
    static bool SetAccountProc(Text account, Text uid, Text serverName, std::int32_t serverId, Text roleName,
                               std::int32_t roleLevel, std::uint32_t gamePid, Text appId, std::uint32_t state);
    // The same with the settings of the call given (tests: a shorter deadline, another peer
    // check, a step observer).
    static bool SetAccountProc(const LpcOptions& options, Text account, Text uid, Text serverName,
                               std::int32_t serverId, Text roleName, std::int32_t roleLevel, std::uint32_t gamePid,
                               Text appId, std::uint32_t state);

    // The stub of one call to the launcher of `appId` for process `gamePid`.
    LaunchStub(std::string_view appId, std::uint32_t gamePid);

    // The launcher's endpoint; empty when the appId or the resulting name is refused.
    const std::string& Endpoint() const { return m_Endpoint; }

    // Probe, bind, call and close, within the options' deadline.
    bool Call(const AccountArgs& args, const LpcOptions& options) const;

private:
    std::string m_Endpoint;
    LpcClient m_Client;
};

}  // namespace JLPC

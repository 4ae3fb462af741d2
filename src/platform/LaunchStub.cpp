#include "platform/LaunchStub.h"

#include <chrono>

namespace JLPC {

namespace {

bool IsEmpty(const LaunchStub::Text& text) { return !text || text->empty(); }

std::string OrEmpty(const LaunchStub::Text& text) { return text ? std::string(*text) : std::string(); }

}  // namespace

LaunchStub::LaunchStub(std::string_view appId, std::uint32_t gamePid) {
    if (auto endpoint = LpcProxy::Endpoint(appId, gamePid)) m_Endpoint = std::move(*endpoint);
}

bool LaunchStub::SetAccountProc(Text account, Text uid, Text serverName, std::int32_t serverId, Text roleName,
                                std::int32_t roleLevel, std::uint32_t gamePid, Text appId, std::uint32_t state) {
    return SetAccountProc(LpcOptions{}, account, uid, serverName, serverId, roleName, roleLevel, gamePid, appId, state);
}

bool LaunchStub::SetAccountProc(const LpcOptions& options, Text account, Text uid, Text serverName,
                                std::int32_t serverId, Text roleName, std::int32_t roleLevel, std::uint32_t gamePid,
                                Text appId, std::uint32_t state) {
    if (IsEmpty(uid) || IsEmpty(appId)) return false;
    if (gamePid == 0) gamePid = LpcProxy::CurrentProcessId();
    const LaunchStub stub(*appId, gamePid);
    AccountArgs args;
    args.account = OrEmpty(account);
    args.uid = std::string(*uid);
    args.serverName = OrEmpty(serverName);
    args.serverId = serverId;
    args.roleName = OrEmpty(roleName);
    args.roleLevel = roleLevel;
    args.gamePid = gamePid;
    args.appId = std::string(*appId);
    args.state = state;
    return stub.Call(args, options);
}

bool LaunchStub::Call(const AccountArgs& args, const LpcOptions& options) const {
    // A refused appId or a socket path that does not fit touches nothing.
    if (m_Endpoint.empty()) return false;
    const Deadline deadline = std::chrono::steady_clock::now() + options.timeout;
    auto step = [&](LpcStep s) {
        if (options.onStep) options.onStep(s);
    };

    // No launcher listening: false without a bind.
    step(LpcStep::Probe);
    if (!LpcProxy::Probe(m_Endpoint, deadline)) return false;

    step(LpcStep::Connect);
    const std::unique_ptr<LpcProxy> connection = LpcProxy::Open(m_Endpoint, deadline, options);
    if (!connection) return false;

    // The bind and the request are both steps of the one exchange; the observer hears of the
    // bind as it starts.
    step(LpcStep::Bind);
    return m_Client.Call(*connection, args);
}

}  // namespace JLPC

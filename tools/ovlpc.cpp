// Tells a desktop launcher on this machine the account and role, to try a launcher by hand:
// one SetAccountProc call with the arguments given, then "true" or "false".
//
//   ovlpc [--timeout MS] ACCOUNT UID SERVER_NAME SERVER_ID ROLE_NAME ROLE_LEVEL GAME_PID APP_ID STATE
//
// GAME_PID 0 means this process; STATE is 0 (default), 1 (login) or 2 (logout). Exit status 0
// when the launcher accepted the call, 1 when not, 2 for a wrong command line. The endpoint and
// the wire form are docs/launcher-rpc.md.

#include <charconv>
#include <cstdint>
#include <iostream>
#include <string>
#include <string_view>
#include <system_error>

#include "platform/LaunchStub.h"

namespace {

int Usage() {
    std::cerr << "usage: ovlpc [--timeout MS] ACCOUNT UID SERVER_NAME SERVER_ID ROLE_NAME ROLE_LEVEL GAME_PID "
                 "APP_ID STATE\n";
    return 2;
}

// The whole text as a decimal number of type T.
template <typename T>
bool ParseNumber(std::string_view text, T& value) {
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && ptr == end && !text.empty();
}

}  // namespace

int main(int argc, char** argv) {
    int first = 1;
    JLPC::LpcOptions options;
    if (argc > 1 && std::string_view(argv[1]) == "--timeout") {
        int ms = 0;
        if (argc < 3 || !ParseNumber(std::string_view(argv[2]), ms) || ms <= 0) return Usage();
        options.timeout = std::chrono::milliseconds(ms);
        first = 3;
    }
    if (argc - first != 9) return Usage();
    const char* const* a = argv + first;
    std::int32_t serverId = 0, roleLevel = 0;
    std::uint32_t gamePid = 0, state = 0;
    if (!ParseNumber(std::string_view(a[3]), serverId) || !ParseNumber(std::string_view(a[5]), roleLevel) ||
        !ParseNumber(std::string_view(a[6]), gamePid) || !ParseNumber(std::string_view(a[8]), state)) {
        return Usage();
    }
    const bool accepted =
        JLPC::LaunchStub::SetAccountProc(options, a[0], a[1], a[2], serverId, a[4], roleLevel, gamePid, a[7], state);
    std::cout << (accepted ? "true" : "false") << "\n";
    return accepted ? 0 : 1;
}

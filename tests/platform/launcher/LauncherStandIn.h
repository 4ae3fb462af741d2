#pragma once
// The launcher stand-in (launcher_standin.py, run by Debian's python3 with impacket) on a socket
// of a temporary runtime folder, and what it recorded.

#include <sys/types.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/support/TempDir.h"

namespace ovtest {

class LauncherStandIn {
public:
    struct Mode {
        std::string syntax = "ndr64";   // "ndr": refuses the NDR64 context
        std::string answer = "result";  // result, fault, bind_nak, close, silent
        int result = 1;                 // the response's first stub byte
        bool concurrent = false;        // one thread per connection
    };

    explicit LauncherStandIn(const TempDir& work) : m_Work(work) {}
    ~LauncherStandIn() { Stop(); }
    LauncherStandIn(const LauncherStandIn&) = delete;
    LauncherStandIn& operator=(const LauncherStandIn&) = delete;

    // Starts listening on `socketPath`; false (with the reason) when it does not come up.
    bool Start(const std::string& socketPath, const Mode& mode, std::string* error);
    // Ends the stand-in; its record stays readable.
    void Stop();

    // The record: {"connections": [{"index", "bytes", "bind", "accepted", "request", "ended", ...}]}.
    nlohmann::json Record() const;
    // The stand-in's own output and errors.
    std::string Log() const;

private:
    const TempDir& m_Work;
    pid_t m_Pid = -1;
};

}  // namespace ovtest

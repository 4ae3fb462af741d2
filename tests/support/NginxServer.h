#pragma once
// A real nginx serving a folder on 127.0.0.1 at a free port, run as the test's own child process
// with its own prefix, configuration, pid file and logs in a temporary folder.
//
//   /<path>          the file under the served folder (HEAD, GET, byte ranges, 416 past the end)
//   /norange/<path>  the same file from a server that ignores byte ranges (max_ranges 0): every
//                    request gets 200 and the whole body

#include <sys/types.h>

#include <string>

#include "tests/support/TempDir.h"

namespace ovtest {

class NginxServer {
public:
    explicit NginxServer(std::string docRoot);
    ~NginxServer();
    NginxServer(const NginxServer&) = delete;
    NginxServer& operator=(const NginxServer&) = delete;

    // Starts nginx and waits (with a deadline) until it accepts connections. False with the
    // reason when it could not be started.
    bool Start(std::string* error = nullptr);
    // Stops the process this object started (and only it) and reaps it.
    void Stop();

    int Port() const { return m_Port; }
    // "http://127.0.0.1:<port>/" + path.
    std::string Url(const std::string& path) const;
    // The error log, for a failing test's message.
    std::string ErrorLog() const;

private:
    bool StartOnce(std::string* error);

    std::string m_DocRoot;
    TempDir m_Prefix;
    pid_t m_Pid = -1;
    int m_Port = 0;
};

// A free TCP port on 127.0.0.1 at the time of asking.
int FreeLoopbackPort();
// True when something accepts a connection on 127.0.0.1:port.
bool LoopbackAccepts(int port);

}  // namespace ovtest

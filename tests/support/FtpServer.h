#pragma once
// A real FTP server (pyftpdlib, run with the system's /usr/bin/python3) on 127.0.0.1 at a free
// port, as the test's own child process. It serves a temporary folder with write access to one
// user with a password; its log goes to a file in another temporary folder.

#include <sys/types.h>

#include <string>

#include "tests/support/TempDir.h"

namespace ovtest {

class FtpServer {
public:
    FtpServer(std::string userName, std::string password);
    ~FtpServer();
    FtpServer(const FtpServer&) = delete;
    FtpServer& operator=(const FtpServer&) = delete;

    // Starts the server and waits (with a deadline) until it accepts connections. False with the
    // reason when it could not be started.
    bool Start(std::string* error = nullptr);
    // Stops the process this object started (and only it) and reaps it.
    void Stop();

    int Port() const { return m_Port; }
    // "ftp://127.0.0.1:<port>/" + path.
    std::string Url(const std::string& path = "") const;
    // The served folder: what was stored arrives here.
    const TempDir& Root() const { return m_Root; }
    // The server's own log, for a failing test's message.
    std::string Log() const;

private:
    bool StartOnce(std::string* error);

    std::string m_UserName;
    std::string m_Password;
    TempDir m_Root;
    TempDir m_Work;
    pid_t m_Pid = -1;
    int m_Port = 0;
};

}  // namespace ovtest

/*
 * Runs pyftpdlib as a child process and retries when a start fails. Each attempt ends the previous
 * child, asks for a new port, spawns the server and waits for it to accept connections. The served
 * folder and the log folder are separate, so the log never shows up among the stored files.
 */
#include "tests/support/FtpServer.h"

#include <chrono>
#include <vector>

#include "tests/support/ChildProcess.h"
#include "tests/support/NginxServer.h"

namespace ovtest {

FtpServer::FtpServer(std::string userName, std::string password)
    : m_UserName(std::move(userName)), m_Password(std::move(password)) {}

FtpServer::~FtpServer() { Stop(); }

std::string FtpServer::Url(const std::string& path) const {
    return "ftp://127.0.0.1:" + std::to_string(m_Port) + "/" + path;
}

std::string FtpServer::Log() const { return m_Work.ReadFile("ftpd.log"); }

bool FtpServer::Start(std::string* error) {
    // The free port can be taken between asking and binding; try a few.
    for (int attempt = 0; attempt < 5; ++attempt) {
        if (StartOnce(error)) return true;
    }
    return false;
}

bool FtpServer::StartOnce(std::string* error) {
    // Lets Start be called again on a running server; it does nothing when no child is held.
    Stop();
    m_Port = FreeLoopbackPort();
    if (m_Port == 0) {
        if (error) *error = "no free port";
        return false;
    }
    std::vector<std::string> args = {
        "/usr/bin/python3", "-m", "pyftpdlib", "-i", "127.0.0.1", "-p", std::to_string(m_Port), "-d",
        m_Root.Path(),      "-u", m_UserName,  "-P", m_Password,  "-w"};
    m_Pid = SpawnProcess(args, m_Work.Join("ftpd.log"));
    if (m_Pid < 0) {
        if (error) *error = "cannot run /usr/bin/python3";
        return false;
    }
    const std::string why = WaitUntilAccepting(m_Pid, m_Port, std::chrono::seconds(15));
    if (why.empty()) return true;
    // The wait has already reaped the child and set the pid to -1. The log is opened for
    // appending, so this text also holds the output of earlier attempts.
    if (error) *error = "pyftpdlib " + why + ": " + Log();
    return false;
}

void FtpServer::Stop() { StopProcess(m_Pid); }

}  // namespace ovtest

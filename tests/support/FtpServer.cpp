#include "tests/support/FtpServer.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <thread>
#include <vector>

#include "tests/support/NginxServer.h"

extern char** environ;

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
    Stop();
    m_Port = FreeLoopbackPort();
    if (m_Port == 0) {
        if (error) *error = "no free port";
        return false;
    }
    std::vector<std::string> args = {
        "/usr/bin/python3", "-m", "pyftpdlib", "-i", "127.0.0.1", "-p", std::to_string(m_Port), "-d",
        m_Root.Path(),      "-u", m_UserName,  "-P", m_Password,  "-w"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    const std::string logPath = m_Work.Join("ftpd.log");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        if (error) *error = "cannot run /usr/bin/python3";
        return false;
    }
    m_Pid = pid;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        if (::waitpid(m_Pid, &status, WNOHANG) == m_Pid) {
            m_Pid = -1;
            if (error) *error = "pyftpdlib exited: " + Log();
            return false;
        }
        if (LoopbackAccepts(m_Port)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (error) *error = "pyftpdlib did not accept connections: " + Log();
    Stop();
    return false;
}

void FtpServer::Stop() {
    if (m_Pid <= 0) return;
    ::kill(m_Pid, SIGTERM);
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (::waitpid(m_Pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(m_Pid, SIGKILL);
            ::waitpid(m_Pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    m_Pid = -1;
}

}  // namespace ovtest

/*
 * Spawns a child process, polls it until its port answers, and ends it with a signal and a reaping
 * wait. The functions share only the caller's pid variable, where -1 means there is nothing to
 * stop. WaitUntilAccepting hands a child that is still silent at the deadline to StopProcess.
 */
#include "tests/support/ChildProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <thread>

#include "tests/support/NginxServer.h"

extern char** environ;

namespace ovtest {

pid_t SpawnProcess(const std::vector<std::string>& args, const std::string& logPath) {
    // The argument array points into these copies, so they have to live until posix_spawn returns.
    std::vector<std::string> copy = args;
    std::vector<char*> argv;
    for (auto& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!logPath.empty()) {
        posix_spawn_file_actions_addopen(&actions, 1, logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        // The actions run in the order added: errors can join the log only after descriptor 1 has
        // been opened on it.
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
    }
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : -1;
}

std::string WaitUntilAccepting(pid_t& pid, int port, std::chrono::seconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        if (::waitpid(pid, &status, WNOHANG) == pid) {
            pid = -1;
            return "exited";
        }
        if (LoopbackAccepts(port)) return "";
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    StopProcess(pid);
    return "did not accept connections";
}

void StopProcess(pid_t& pid) {
    // For kill, 0 or a negative pid means a group or every reachable process, so -1 must not get
    // past here.
    if (pid <= 0) return;
    ::kill(pid, SIGTERM);
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (::waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    pid = -1;
}

}  // namespace ovtest

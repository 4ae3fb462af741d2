#pragma once
// Real server programs (nginx, pyftpdlib) run by a test as its own child process,
// on a loopback port, and stopped with it.

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

namespace ovtest {

// Starts args[0] with its arguments; with a log path, its output and errors go to that
// file. Answers the child's pid, or -1 when it cannot run.
pid_t SpawnProcess(const std::vector<std::string>& args, const std::string& logPath = "");

// Waits until the child accepts connections on 127.0.0.1:port. Answers "" once it does,
// else why not ("exited", "did not accept connections"); a child that exited is reaped and
// pid becomes -1; one that never answered is stopped.
std::string WaitUntilAccepting(pid_t& pid, int port, std::chrono::seconds limit);

// Asks the child to end, kills it after 5 s, and reaps it; pid becomes -1.
void StopProcess(pid_t& pid);

}  // namespace ovtest

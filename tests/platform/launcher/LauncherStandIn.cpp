/*
 * Runs a Python script as a separate launcher process and hands its findings to the tests through
 * files in a work folder. Start launches the script and waits for its ready file; the script's
 * record and log are then read from the same folder. One object runs one process at a time, as
 * Start ends the previous one first.
 */
#include "tests/platform/launcher/LauncherStandIn.h"

#include <chrono>
#include <filesystem>
#include <thread>

#include "tests/support/ChildProcess.h"

namespace ovtest {

bool LauncherStandIn::Start(const std::string& socketPath, const Mode& mode, std::string* error) {
    Stop();
    // A ready file left from an earlier run would end the wait below at once, before the new
    // process listens.
    std::filesystem::remove(m_Work.Join("ready"));
    std::filesystem::remove(m_Work.Join("record.json"));
    std::vector<std::string> args = {"/usr/bin/python3",
                                     std::string(OV_TEST_SOURCE_DIR) + "/tests/platform/launcher/launcher_standin.py",
                                     "--socket",
                                     socketPath,
                                     "--out",
                                     m_Work.Join("record.json"),
                                     "--ready",
                                     m_Work.Join("ready"),
                                     "--syntax",
                                     mode.syntax,
                                     "--answer",
                                     mode.answer,
                                     "--result",
                                     std::to_string(mode.result)};
    if (mode.concurrent) args.push_back("--concurrent");
    m_Pid = SpawnProcess(args, m_Work.Join("standin.log"));
    if (m_Pid < 0) {
        if (error) *error = "cannot run /usr/bin/python3";
        return false;
    }
    // The stand-in is a separate program coming up; its ready file says it listens.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!m_Work.Exists("ready")) {
        if (std::chrono::steady_clock::now() > deadline) {
            // Ends the process that never got ready before its log goes into the error.
            Stop();
            if (error) *error = "the stand-in did not come up: " + Log();
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

void LauncherStandIn::Stop() { StopProcess(m_Pid); }

nlohmann::json LauncherStandIn::Record() const {
    const std::string text = m_Work.ReadFile("record.json");
    // An absent or empty record becomes an empty object. With exceptions off, broken JSON gives a
    // discarded value instead of throwing.
    return nlohmann::json::parse(text.empty() ? "{}" : text, nullptr, false);
}

std::string LauncherStandIn::Log() const { return m_Work.ReadFile("standin.log"); }

}  // namespace ovtest

/*
 * Sets up the data path, on-screen log and platform bridge for a test, and offers it packages and
 * log text. Teardown drains the downloads before the bridge and paths go, because tasks may still
 * be running when the test body ends.
 */
#include "tests/support/UpdateServerTest.h"

#include <chrono>
#include <memory>

#include "core/OVLogManager.h"
#include "engine/core/Application.h"
#include "tests/support/UpdateContent.h"
#include "ui/OVUILog.h"
#include "update/OVDownloadManager.h"

namespace ovtest {

void UpdateServerTest::SetUp() {
    m_Tree.MakeDir("app/data");
    engine::Application::SetDataPath(m_Tree.Join("app/data"));
    OVLogManager::Instance().InitUILog();
    s_LogStart = OVLogManager::Instance().GetUILog()->LineCount();
    // Each bridge gets pointers into this fixture, so ReleaseTree has to clear the factory before
    // the fixture dies.
    PlatformHelper::SetFactory([this] { return std::make_unique<RecordingBridge>(&m_Bridge, &m_Events); });
    PlatformHelper::InitPlatformHelper();
}

void UpdateServerTest::TearDown() {
    EndDownloads();
    ReleaseTree();
}

void UpdateServerTest::StartNginx() {
    std::string error;
    ASSERT_TRUE(m_Nginx.Start(&error)) << error;
}

void UpdateServerTest::EndDownloads() {
    m_Fault.Stop();
    // The wait gives up after ten seconds, and teardown then goes on regardless.
    updtest::PumpUntil([] { OVDownloadManager::Instance().Update(); },
                       [] { return OVDownloadManager::Instance().TaskCount() == 0; }, std::chrono::seconds(10));
}

void UpdateServerTest::ReleaseTree() {
    PlatformHelper::SetFactory(nullptr);
    engine::Application::ResetForTests();
}

// The folder is joined to the name as it stands, so it needs its own trailing slash: "p/" and
// "a.zip" give "www/p/a.zip".
std::string UpdateServerTest::MakePackage(const std::string& folder, const std::string& name, const Files& files) {
    const std::string source = "src/" + name;
    m_Tree.MakeDir(source);
    for (const auto& [path, content] : files) m_Tree.WriteFile(source + "/" + path, content);
    updtest::ZipFolder(m_Tree.Join(source), m_Tree.Join("www/" + folder + name));
    return updtest::Md5Upper(m_Tree.Join("www/" + folder + name));
}

std::string UpdateServerTest::Logs() {
    std::string all;
    const std::vector<std::string> lines = OVLogManager::Instance().GetUILog()->GetLines();
    for (std::size_t i = s_LogStart; i < lines.size(); ++i) all += lines[i] + "\n";
    return all;
}

}  // namespace ovtest

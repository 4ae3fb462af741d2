#pragma once
// The ground shared by the tests of the start-up updater and of the background packages: a game
// tree whose data root is a temporary folder (the engine's data path is "app/data" below it, the
// writable folder "Orvane/resource/"), a recording bridge answering as an Android device, an
// nginx serving "www/" of the tree and a fault server for the answers nginx cannot give, and
// packages made with `zip -r` from files written into the tree.

#include <gtest/gtest.h>

#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "tests/support/ClientHarness.h"
#include "tests/support/HttpFaultServer.h"
#include "tests/support/NginxServer.h"
#include "tests/support/TempDir.h"

namespace ovtest {

class UpdateServerTest : public ::testing::Test {
protected:
    using Files = std::map<std::string, std::string>;

    // The tree, the on-screen log sink and the bridge; the nginx is started by StartNginx.
    void SetUp() override;
    // EndDownloads, then ReleaseTree.
    void TearDown() override;

    void StartNginx();
    // Stops the fault server and steps the download manager until its last task has ended.
    void EndDownloads();
    // Removes the bridge and the engine's paths.
    void ReleaseTree();

    // Writes the files under "src/<name>/" and packs them into "www/<folder><name>"; answers the
    // package's upper-case MD5.
    std::string MakePackage(const std::string& folder, const std::string& name, const Files& files);

    // The lines this test logged (the on-screen sink keeps those of earlier tests in the process).
    static std::string Logs();
    static inline std::size_t s_LogStart = 0;

    TempDir m_Tree;
    NginxServer m_Nginx{m_Tree.Join("www")};
    HttpFaultServer m_Fault;
    BridgeConfig m_Bridge{0, PlatformHelper::RuntimePlatform::Android, true};
    std::vector<std::string> m_Events;
};

}  // namespace ovtest

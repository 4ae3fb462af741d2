#pragma once
// A temporary game tree for tests of path resolution and configuration
// readers: the engine's data path is <tmp>/app/data, so the bridge's data root
// (<data path>/../../) is the temporary folder itself. Log lines are collected
// by the on-screen sink so tests can read the errors.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/PlatformHelper.h"
#include "tests/support/TempDir.h"

namespace ovtest {

// The base bridge's folder rules, answering the runtime platform the test chose.
class PlatformBridgeFor : public PlatformHelper {
public:
    explicit PlatformBridgeFor(RuntimePlatform platform) : m_Platform(platform) {}
    RuntimePlatform GetRuntimePlatform() override { return m_Platform; }

private:
    RuntimePlatform m_Platform;
};

class GameTreeTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Installs a bridge answering that runtime platform.
    void UseBridge(PlatformHelper::RuntimePlatform platform);
    // Every error line logged so far.
    std::vector<std::string> ErrorLines() const;

    TempDir m_Tree;
};

}  // namespace ovtest

/*
 * Test fixture that points the engine's data path into a temporary tree, gives the log an
 * on-screen sink and installs a platform bridge. TearDown then puts back the process-wide
 * settings, so one test's choices don't reach the next.
 */
#include "tests/support/GameTree.h"

#include "core/OVGame.h"
#include "core/OVLogManager.h"
#include "engine/core/Application.h"
#include "ui/OVUILog.h"

namespace ovtest {

void GameTreeTest::SetUp() {
    m_Tree.MakeDir("app/data");
    engine::Application::SetDataPath(m_Tree.Join("app/data"));
    OVLogManager::Instance().InitUILog();
    UseBridge(PlatformHelper::RuntimePlatform::WindowsEditor);
}

void GameTreeTest::TearDown() {
    PlatformHelper::SetFactory(nullptr);
    OVGame::Instance().UseTestServer = false;
    engine::Application::ResetForTests();
}

void GameTreeTest::UseBridge(PlatformHelper::RuntimePlatform platform) {
    // The platform is captured by value because the stored factory outlives this call.
    PlatformHelper::SetFactory([platform] { return std::make_unique<PlatformBridgeFor>(platform); });
    PlatformHelper::InitPlatformHelper();
}

std::vector<std::string> GameTreeTest::ErrorLines() const {
    std::vector<std::string> errors;
    for (const std::string& line : OVLogManager::Instance().GetUILog()->GetLines()) {
        if (line.find("ERROR") != std::string::npos) errors.push_back(line);
    }
    return errors;
}

}  // namespace ovtest

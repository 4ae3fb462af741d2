#include "tests/support/ClientHarness.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/GameInterface.h"
#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/scene/GameObject.h"
#include "tests/support/FirstScene.h"
#include "ui/OVFirstScene.h"
#include "ui/OVUIAutoUpdate.h"

namespace fs = std::filesystem;

ClientHarness::ClientHarness(BridgeConfig cfg) : config(cfg) {
    for (const char* dir : {"bin/data", "streamingassets", "persistent", "gameconfig"}) m_Tree.MakeDir(dir);
    // The smallest start script: the host runs it at the end of boot state 4.
    const char* startScript =
        "OVGameClient = OVGameClient or {}\n"
        "function OVGameClient.init(...) end\n"
        "function OVGameClient.update(t) end\n"
        "function OVGameClient.onAppQuit(t) end\n";
    m_Tree.WriteFile("gameconfig/lua/ovgameclient.lua", startScript);
    m_Tree.WriteFile("gameconfig/lua32/ovgameclient.lua", startScript);
    // The shader, font and UI base bundles boot state 4 waits for.
    ovtest::WriteBootBundles(m_Tree.Join("Orvane/resource"));
    engine::Application::SetDataPath(m_Tree.Join("bin/data"));
    engine::Application::SetStreamingAssetsPath(m_Tree.Join("streamingassets"));
    engine::Application::SetPersistentDataPath(m_Tree.Join("persistent"));
    PlatformHelper::SetFactory([this] { return std::make_unique<RecordingBridge>(&config, &events); });
    // The tree has no update files: on the platforms that run the start-up updater its
    // error prompt is answered at once, so that the boot goes on.
    OVUIAutoUpdate::Instance().SetPromptAnswer(OVUIAutoUpdate::PromptAnswer::Accept);
}

ClientHarness::~ClientHarness() { PlatformHelper::SetFactory(nullptr); }

void ClientHarness::Boot() {
    // The first scene's cameras, canvases and event system, as the engine project holds them.
    OVFirstScene::EnsureBuilt();
    engine::GameObject::Create(GameInterface::ObjectName)->AddComponent<GameInterface>();
}

void ClientHarness::Frame(float dt) { engine::Engine::Instance().Step(dt); }

void ClientHarness::Frames(int n, float dt) {
    for (int i = 0; i < n; ++i) Frame(dt);
}

bool ClientHarness::RunUntilState(OVGame::GameState state, int maxFrames) {
    for (int i = 0; i < maxFrames && State() != state; ++i) Frame();
    return State() == state;
}

std::string ClientHarness::ReadLogs() const {
    std::ostringstream all;
    std::error_code ec;
    const fs::path dir = WritablePath() + "tempdata";
    for (const auto& entry : fs::directory_iterator(dir, ec)) {
        std::ifstream in(entry.path());
        all << in.rdbuf();
    }
    return all.str();
}

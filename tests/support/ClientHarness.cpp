#include "tests/support/ClientHarness.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "core/GameInterface.h"
#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/scene/GameObject.h"

namespace fs = std::filesystem;

ClientHarness::ClientHarness(BridgeConfig cfg) : config(cfg) {
    std::string pattern = (fs::temp_directory_path() / "ovclient-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary folder");
    m_Root = pattern;
    fs::create_directories(m_Root + "/bin/data");
    fs::create_directories(m_Root + "/streamingassets");
    fs::create_directories(m_Root + "/persistent");
    fs::create_directories(m_Root + "/gameconfig");
    engine::Application::SetDataPath(m_Root + "/bin/data");
    engine::Application::SetStreamingAssetsPath(m_Root + "/streamingassets");
    engine::Application::SetPersistentDataPath(m_Root + "/persistent");
    PlatformHelper::SetFactory([this] { return std::make_unique<RecordingBridge>(&config, &events); });
}

ClientHarness::~ClientHarness() {
    PlatformHelper::SetFactory(nullptr);
    std::error_code ec;
    fs::remove_all(m_Root, ec);
}

void ClientHarness::Boot() {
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

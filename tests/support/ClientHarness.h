#pragma once
// Boots the client headless inside a test: a temporary data tree, a platform
// bridge that answers as configured and records every milestone and SDK
// command, and frames stepped with an exact frame time.

#include <memory>
#include <string>
#include <vector>

#include "core/OVGame.h"
#include "platform/PlatformHelper.h"
#include "tests/support/FolderBridge.h"
#include "tests/support/TempDir.h"

struct BridgeConfig {
    int platformId = 0;
    PlatformHelper::RuntimePlatform runtime = PlatformHelper::RuntimePlatform::WindowsEditor;
    bool checkUpdate = true;
};

// Records "talk <milestone>" for analytics milestones, "cmd <id> <text>" for SDK
// commands and "InitSDK", "EnterHost", "CompleteLoadRes" for those calls.
class RecordingBridge : public PlatformHelper {
public:
    RecordingBridge(const BridgeConfig* config, std::vector<std::string>* events)
        : m_Config(config), m_Events(events) {}
    bool CheckUpdate() override { return m_Config->checkUpdate; }
    RuntimePlatform GetRuntimePlatform() override { return m_Config->runtime; }
    int GetPlatformId() override { return m_Config->platformId; }
    void InitSDK() override { m_Events->push_back("InitSDK"); }
    void EnterHost() override { m_Events->push_back("EnterHost"); }
    void CompleteLoadRes() override { m_Events->push_back("CompleteLoadRes"); }
    void OnTalkingDataEvent(const std::string& name) override { m_Events->push_back("talk " + name); }
    void SdkCommand(int id, const std::string& text) override {
        m_Events->push_back("cmd " + std::to_string(id) + " " + text);
    }

private:
    const BridgeConfig* m_Config;
    std::vector<std::string>* m_Events;
};

// A recording bridge whose data and bundle paths lie in a test's folder:
// FolderRecordingBridge(root, &config, &events).
using FolderRecordingBridge = ovtest::FolderRooted<RecordingBridge>;

class ClientHarness {
public:
    explicit ClientHarness(BridgeConfig config = {});
    ~ClientHarness();
    ClientHarness(const ClientHarness&) = delete;
    ClientHarness& operator=(const ClientHarness&) = delete;

    // Creates the first scene's entry object; the start-up step runs inside.
    void Boot();
    void Frame(float dt = 1.0f / 30.0f);
    void Frames(int n, float dt = 1.0f / 30.0f);
    // Steps frames until the boot state is reached; false when it is not within maxFrames.
    bool RunUntilState(OVGame::GameState state, int maxFrames = 50);

    OVGame::GameState State() const { return OVGame::Instance().GetState(); }
    // Every line of every log file in the writable "tempdata/" folder.
    std::string ReadLogs() const;
    std::string WritablePath() const { return m_Tree.Join("Orvane/resource/"); }
    const std::string& Root() const { return m_Tree.Path(); }

    BridgeConfig config;
    std::vector<std::string> events;

private:
    ovtest::TempDir m_Tree;
};

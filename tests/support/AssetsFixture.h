#pragma once
// A data tree in a temporary folder for the asset manager's tests: a bridge whose data and
// bundle paths all lie in that folder, bundles written with the engine's bundle writer, the
// on-screen log sink to read error lines, and frames in which a driver component runs the asset
// manager's per-frame step before the routines resume, as the main loop does.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/OVLogManager.h"
#include "engine/assets/AssetBundle.h"
#include "engine/assets/BundleWriter.h"
#include "engine/core/Engine.h"
#include "engine/scene/GameObject.h"
#include "platform/PlatformHelper.h"
#include "resources/OVAssetsManager.h"
#include "tests/support/FolderBridge.h"
#include "tests/support/TempDir.h"
#include "ui/OVUILog.h"

namespace ovtest {

class AssetsDriver : public engine::Behaviour {
public:
    void Update() override { OVAssetsManager::Instance().Update(); }
};

class AssetsFixture : public ::testing::Test {
protected:
    void SetUp() override {
        UseFolderBridge(dir.Path());
        OVLogManager::Instance().InitUILog();
        engine::GameObject::Create("driver")->AddComponent<AssetsDriver>();
    }
    void TearDown() override {
        engine::AssetBundle::ClearLoadHooks();
        PlatformHelper::SetFactory(nullptr);
    }

    OVAssetsManager& mgr() { return OVAssetsManager::Instance(); }

    // A bundle with one prefab named after the file, at the relative path.
    void WriteBundle(const std::string& relative, int extraObjects = 0) {
        engine::BundleWriter w(relative);
        engine::PrefabNode root;
        root.name = relative;
        w.AddPrefab("model", root);
        for (int i = 0; i < extraObjects; ++i) w.AddShader("shader" + std::to_string(i));
        Write(w, relative);
    }
    void Write(const engine::BundleWriter& w, const std::string& relative) {
        dir.MakeDir(relative.substr(0, relative.rfind('/') == std::string::npos ? 0 : relative.rfind('/')));
        std::string error;
        ASSERT_TRUE(w.Write(dir.Join(relative), error)) << error;
    }
    // A bundle with a shader only, for dependency bundles.
    void WriteDependBundle(const std::string& relative) {
        engine::BundleWriter w(relative);
        w.AddShader(relative);
        Write(w, relative);
    }
    // Asynchronous loads of the bundle stay pending until released.
    void HoldLoad(const std::string& relative) { engine::AssetBundle::SetLoadHook(dir.Join(relative), {1, false, false, true}); }
    void ReleaseLoad(const std::string& relative) { engine::AssetBundle::SetLoadHook(dir.Join(relative), {}); }

    void Frame(float dt = 0.1f) { engine::Engine::Instance().Step(dt); }
    void Frames(int n, float dt = 0.1f) {
        for (int i = 0; i < n; ++i) Frame(dt);
    }
    // Frames until the task is no longer pending (at most 50).
    void FinishLoad(std::uint32_t id) {
        for (int i = 0; i < 50 && mgr().IsLoading(id); ++i) Frame();
        ASSERT_FALSE(mgr().IsLoading(id));
    }

    std::vector<std::string> ErrorLines() const {
        std::vector<std::string> out;
        for (const std::string& line : OVLogManager::Instance().GetUILog()->GetLines())
            if (line.find("ERROR") != std::string::npos) out.push_back(line);
        return out;
    }
    bool Logged(const std::string& part) const {
        for (const std::string& line : OVLogManager::Instance().GetUILog()->GetLines())
            if (line.find(part) != std::string::npos) return true;
        return false;
    }

    TempDir dir;
};

}  // namespace ovtest

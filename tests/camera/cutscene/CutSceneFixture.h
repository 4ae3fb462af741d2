/*
 * Lets a test describe a cutscene as JSON and play it through the real loading path. WriteCutscene
 * packs the tracks and bindings into a bundle inside the test's own folder tree, and the manager
 * loads it back from there by name. Each Frame steps the engine, whose driver object passes the
 * step on to the asset manager and the cutscene manager. In the other direction the Lua stubs
 * write down every callback they get, and Calls returns these as strings in the order they came.
 */
#pragma once
// A started script host whose cutscene callbacks record their calls, a folder bridge over the
// same tree for the cutscene bundles, and frames in which a driver runs the asset manager's and
// the cutscene manager's per-frame steps as the main loop does.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "camera/OVCutSceneData.h"
#include "camera/OVCutSceneManager.h"
#include "engine/assets/AssetBundle.h"
#include "engine/assets/BundleWriter.h"
#include "engine/core/Engine.h"
#include "engine/scene/GameObject.h"
#include "resources/OVAssetsManager.h"
#include "scene/OVAudioManager.h"
#include "tests/support/FolderBridge.h"
#include "tests/support/ScriptTree.h"

namespace ovtest {

class CutSceneDriver : public engine::Behaviour {
public:
    // Assets go first, so a load that completes in this frame is already visible to the cutscene
    // manager in the same frame.
    void Update() override {
        OVAssetsManager::Instance().Update();
        OVCutSceneManager::Instance().Update();
    }
    void LateUpdate() override { OVCutSceneManager::Instance().LateUpdate(); }
};

// rec joins a callback's name and arguments with commas, so a query for index 7 is kept as
// "getPlayerIdByCutSceneIndex,7". It counts with select('#'), so nil arguments are kept too. The
// add functions create the actor and remember its index in "added", from which removeAll later
// takes the actors out again. Tests steer the answers through playerIds and hiddenUI, or replace
// single functions after the host has started.
inline const char* kRecordingScripts = R"(
calls = {}
local function rec(...)
  local t = {}
  for i = 1, select('#', ...) do t[#t + 1] = tostring((select(i, ...))) end
  calls[#calls + 1] = table.concat(t, ",")
end
OVGameClient = { init = function() end }
OVCutSceneManager = {}
for _, n in ipairs({"startBindObject", "onTimelinePlayed", "onTimelineResumed", "onTimelinePaused",
                    "onTimelineStopped", "onTimelineFadingOut", "preloadUI", "onGameUIBehaviourPlay",
                    "onGameUIBehaviourPause"}) do
  OVCutSceneManager[n] = function(...) rec(n, ...) end
end
added = {}
OVCutSceneManager.removeAll = function()
  rec("removeAll")
  for id, _ in pairs(added) do CS_RemoveCutSceneActor(id) end
  added = {}
end
playerIds = {}
OVCutSceneManager.getPlayerIdByCutSceneIndex = function(i)
  rec("getPlayerIdByCutSceneIndex", i)
  return playerIds[i] or 0
end
local function adder(name, kind)
  return function(csv, index, ...)
    rec(name, csv, index, ...)
    local a = CS_AddCutSceneActor(index, kind)
    if a ~= nil then added[index] = true end
    return a ~= nil
  end
end
OVCutSceneManager.addPlayer = adder("addPlayer", 1)
OVCutSceneManager.addNpc = adder("addNpc", 3)
OVCutSceneManager.addMonster = adder("addMonster", 2)
OVCutSceneManager.addPet = adder("addPet", 4)
OVCutSceneManager.addPartner = adder("addPartner", 5)
OVSceneManager = { playMusic = function(...) rec("playMusic", ...) end }
hiddenUI = {}
uiperformance = { isNeedHideUIByConfigParam = function(name) return hiddenUI[name] == true end }
function callsText() return table.concat(calls, ";") end
)";

class CutSceneTest : public ::testing::Test {
protected:
    // The order counts: the entry script is written before the host starts, and the cutscene types
    // are registered before a test loads a bundle that names them.
    void SetUp() override {
        engine::Engine::Instance().Reset();
        tree.WriteScript("ovgameclient.lua", kRecordingScripts);
        ScriptTree::StartHost();
        UseFolderBridge(tree.Root());
        RegisterCutSceneTypes();
        engine::GameObject::Create("driver")->AddComponent<CutSceneDriver>();
    }
    // The cutscene manager is reset while the engine's objects still exist, and the engine after
    // it. The sound switch and the bundle load hooks are shared by the whole process, so a test
    // that changed them must not pass them on.
    void TearDown() override {
        OVCutSceneManager::Instance().Reset();
        OVAudioManager::Instance().SoundOn = true;
        engine::AssetBundle::ClearLoadHooks();
        engine::Engine::Instance().Reset();
    }

    // Fetches the record through a Lua global and splits it at the semicolons: "a,1;b" gives "a,1"
    // and "b". An argument that itself contains a semicolon would come out as two entries.
    std::vector<std::string> Calls() const {
        ScriptTree::Run("callsTextValue = callsText()");
        const std::string text = ScriptTree::Global("callsTextValue");
        std::vector<std::string> out;
        std::size_t from = 0;
        // The condition looks at the whole text, which does not change. It just keeps an empty
        // record from giving one empty entry, and the loop ends at the break after the last piece.
        while (!text.empty()) {
            const std::size_t at = text.find(';', from);
            out.push_back(text.substr(from, at == std::string::npos ? std::string::npos : at - from));
            if (at == std::string::npos) break;
            from = at + 1;
        }
        return out;
    }
    // Compares the whole entry, arguments included: "onTimelinePlayed" does not count
    // "onTimelinePlayed,t".
    int Count(const std::string& call) const {
        int n = 0;
        for (auto& c : Calls()) n += c == call;
        return n;
    }
    // Works because rec looks up the global "calls" each time it runs. The list of added actors is
    // left alone, so removeAll still finds them.
    void ClearCalls() const { ScriptTree::Run("calls = {}"); }

    // A group track of that name with its children.
    static nlohmann::json Group(const std::string& name, nlohmann::json children = nlohmann::json::array()) {
        return {{"type", "Group"}, {"name", name}, {"children", std::move(children)}};
    }
    static nlohmann::json Track(const std::string& type, const std::string& name, nlohmann::json clips) {
        return {{"type", type}, {"name", name}, {"clips", std::move(clips)}};
    }
    static nlohmann::json ClipAt(double start, double duration, nlohmann::json extra = nlohmann::json::object()) {
        nlohmann::json c = {{"start", start}, {"duration", duration}};
        // Copied after start and duration, so an extra field of the same name replaces them.
        for (auto& [k, v] : extra.items()) c[k] = v;
        return c;
    }
    static nlohmann::json Binding(const std::string& group, EBindingObjectType type,
                                  nlohmann::json extra = nlohmann::json::object()) {
        // The object type is stored as its number, so a test can also cast in a value the enum
        // does not have.
        nlohmann::json b = {{"TrackGroup", group}, {"ObjectType", static_cast<int>(type)}};
        for (auto& [k, v] : extra.items()) b[k] = v;
        return b;
    }
    // timeline/<name>.bundle with the tracks, the bindings and the data's other fields.
    void WriteCutscene(const std::string& name, nlohmann::json tracks, nlohmann::json bindings,
                       nlohmann::json data = nlohmann::json::object(), std::vector<nlohmann::json> extra = {}) {
        engine::BundleWriter w("timeline/" + name + ".bundle");
        for (auto& e : extra) w.AddObject(e);
        w.AddObject({{"type", "timeline"}, {"name", name}, {"tracks", std::move(tracks)}});
        // The skip fields start as false and can be changed through the data argument, which is
        // merged after them.
        nlohmann::json d = {
            {"type", "TimelineData"}, {"name", name + "_data"}, {"ShowSkip", false}, {"ShowSkipFrame", false}};
        for (auto& [k, v] : data.items()) d[k] = v;
        // Set after the merge, so the bindings argument wins over an entry of the same name in the
        // data.
        d["BindingDatas"] = std::move(bindings);
        w.AddObject(d);
        tree.dir.MakeDir("timeline");
        std::string error;
        // A failed ASSERT leaves this function only, not the calling test, which goes on without
        // the bundle and is marked as failed.
        ASSERT_TRUE(w.Write(tree.dir.Join("timeline/" + name + ".bundle"), error)) << error;
    }

    void Frame(float dt = 0.1f) { engine::Engine::Instance().Step(dt); }
    void Frames(int n, float dt = 0.1f) {
        for (int i = 0; i < n; ++i) Frame(dt);
    }
    // Frames until the state is reached (at most 50); false when it is not.
    bool FramesUntil(OVCutSceneManager::ETimelineState state, float dt = 0.1f) {
        // The state is checked before each step, so a state already reached costs no frame. With
        // the default step the limit amounts to 5 s of engine time. The check sees the state
        // between frames, so one that comes and goes within a single frame is missed.
        for (int i = 0; i < 50; ++i) {
            if (mgr().State() == state) return true;
            Frame(dt);
        }
        return mgr().State() == state;
    }
    OVCutSceneManager& mgr() { return OVCutSceneManager::Instance(); }

    ScriptTree tree;
};

}  // namespace ovtest

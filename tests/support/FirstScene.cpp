/*
 * Prepares the first scene, its bundles and a scripted Lua host for UI tests, and gives tests the
 * means to step frames and look at the results. SetUp roots the platform paths in a temporary
 * folder, builds the scene and readies the UI manager. A test then writes bundles, starts the
 * scripts and steps frames, in which a driver component updates the UI. What the dialogs did is
 * read back from the CALLS table in Lua and from the UI log. The managers are process-wide
 * singletons, so TearDown resets the hooks, the Lua host and the bridge factory.
 */
#include "tests/support/FirstScene.h"

#include <filesystem>

#include "core/OVLogManager.h"
#include "core/OVTimerManager.h"
#include "engine/assets/AssetBundle.h"
#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/scene/GameObject.h"
#include "lualib/LuaApi.h"
#include "platform/PlatformHelper.h"
#include "resources/OVAssetsManager.h"
#include "script/OVLuaScripteManager.h"
#include "tests/support/DemoScreens.h"
#include "tests/support/FolderBridge.h"
#include "tests/support/ScriptTree.h"
#include "ui/OVFirstScene.h"
#include "ui/OVUILog.h"
#include "ui/OVUIManager.h"

namespace ovtest {

namespace {

// The main loop's share of a frame for the UI: its step, the asset manager's, then the timers.
class UIDriver : public engine::Behaviour {
public:
    // No GameInterface is created in these tests, so this component does the stepping. Timers
    // advance by the engine's frame time, which a test sets through Frame(dt).
    void Update() override {
        OVUIManager::Instance().Update();
        OVAssetsManager::Instance().Update();
        OVTimerManager::Instance().DoUpdate(engine::Time::deltaTime());
    }
};

// ASSERT_TRUE needs a function returning void and leaves only this one: after a failed write the
// test is marked as failed, but the caller runs on.
void WriteOrFail(const std::string& root, const engine::BundleWriter& writer, const std::string& relative) {
    const std::filesystem::path path = std::filesystem::path(root) / relative;
    std::filesystem::create_directories(path.parent_path());
    std::string error;
    ASSERT_TRUE(writer.Write(path.string(), error)) << relative << ": " << error;
}
void WriteOrFail(const TempDir& dir, const engine::BundleWriter& writer, const std::string& relative) {
    WriteOrFail(dir.Path(), writer, relative);
}

// Records every call the dialogs make into the scripts in CALLS, as the call reads.
constexpr const char* kRecorder = R"lua(
CALLS = {}
local function rec(text) CALLS[#CALLS + 1] = text end
local names = {}
local function nameOf(v)
    if v == nil then return "nil" end
    return names[v] or tostring(v)
end
function MakeDlg(name, withCommonDestroy)
    local t = {}
    names[t] = name
    function t.onDlgState(self, state) rec(name .. ".onDlgState(" .. nameOf(self) .. ", " .. tostring(state) .. ")") end
    function t.onDlgShow(self, show) rec(name .. ".onDlgShow(" .. nameOf(self) .. ", " .. tostring(show) .. ")") end
    function t.onInit() rec(name .. ".onInit()") end
    function t.onShow() rec(name .. ".onShow()") end
    function t.onHide() rec(name .. ".onHide()") end
    if withCommonDestroy ~= false then
        function t.onCommonDestroy() rec(name .. ".onCommonDestroy()") end
    end
    function t.onDestroy() rec(name .. ".onDestroy()") end
    _G[name] = t
    return t
end
UIManager = {}
function UIManager.onDlgShow(dlg) rec("UIManager.onDlgShow(" .. nameOf(dlg) .. ")") end
function UIManager.onDlgHide(dlg) rec("UIManager.onDlgHide(" .. nameOf(dlg) .. ")") end
OVGameClient = { init = function() end, update = function() end }
)lua";

}  // namespace

// The panel configuration is placed ahead of the screen's own components. A screen with only a
// name gets Layer 1000, canvas type 0, and is active but not full screen.
engine::PrefabNode DialogScreen::Node() const {
    engine::PrefabNode node;
    node.name = name;
    node.active = active;
    node.layer = 5;
    node.components.push_back(
        {"UIPanelConfig", {{"Layer", layer}, {"m_canvasType", canvasType}, {"IsFullScreen", fullScreen}}});
    for (const auto& c : components) node.components.push_back(c);
    node.children = children;
    return node;
}

// A map of "a" to ["b"] gives one entry with name "a" and dependencies ["b"]. An empty map still
// gives a valid manifest, whose "bundles" is an empty array.
std::string UIManifestText(const std::map<std::string, std::vector<std::string>>& dependencies) {
    nlohmann::json bundles = nlohmann::json::array();
    for (const auto& [name, deps] : dependencies) bundles.push_back({{"name", name}, {"dependencies", deps}});
    return nlohmann::json{{"bundles", bundles}}.dump();
}

// The sprite and the materials refer to their texture and shaders by name, so a renamed entry has
// to be changed in both places. Three of the four materials share the Fast-Default shader.
void WriteUIBaseBundles(const std::string& dir, const std::map<std::string, std::vector<std::string>>& dependencies) {
    engine::BundleWriter atlas(OVUIManager::UIAtlasFile);
    atlas.AddTexture("uiatlas", 2, 2);
    atlas.AddSprite("white", "uiatlas");
    WriteOrFail(dir, atlas, OVUIManager::UIAtlasFile);

    engine::BundleWriter materials(OVUIManager::MaterialFile);
    materials.AddShader("Custom/UI/ImageGray");
    materials.AddShader("Custom/UI/Fast-Default");
    materials.AddMaterial("imagegray", "Custom/UI/ImageGray");
    materials.AddMaterial("uifastmat", "Custom/UI/Fast-Default");
    materials.AddMaterial("uidefmat", "Custom/UI/Fast-Default");
    materials.AddMaterial("uinoalpha", "Custom/UI/Fast-Default");
    WriteOrFail(dir, materials, OVUIManager::MaterialFile);

    engine::BundleWriter manifest(OVUIManager::DependencyFile);
    manifest.AddTextAsset(OVUIManager::ManifestName, UIManifestText(dependencies));
    WriteOrFail(dir, manifest, OVUIManager::DependencyFile);
}

void WriteBootBundles(const std::string& root) {
    engine::BundleWriter shaders(OVAssetsManager::ShaderBundle);
    shaders.AddShader("Custom/Diffuse");
    WriteOrFail(root, shaders, OVAssetsManager::ShaderBundle);
    engine::BundleWriter font(OVAssetsManager::UIFontBundle);
    font.AddFont("uifont");
    WriteOrFail(root, font, OVAssetsManager::UIFontBundle);
    WriteUIBaseBundles(root);
    // The update and language dialogs' screens, as the demo ships them.
    PackStartupScreens(root);
}

// The order matters: the bridge supplies the paths, so it is installed before the managers are
// used, and the scene objects exist before PreInit prepares the UI manager on them. InitUILog
// comes early because ErrorLines and Logged read that log.
void FirstSceneTest::SetUp() {
    LayOutClientFolders(dir);
    UseFolderBridge(dir.Path());  // every data and bundle path lies in the test's folder
    OVLogManager::Instance().InitUILog();
    engine::GameObject::Create("UIDriver")->AddComponent<UIDriver>();
    OVFirstScene::EnsureBuilt();
    OVUIManager::Instance().PreInit();
    OVUIManager::Instance().BeginEventSystem();
}

// The base set-up has already installed a plain folder bridge, so the factory is replaced and
// InitPlatformHelper is called again. The new bridge keeps pointers to the fixture's members: a
// test may change `bridge` later, and the next query answers with the new values.
void StartupScreenTest::SetUp() {
    FirstSceneTest::SetUp();
    const std::string root = dir.Path();
    PlatformHelper::SetFactory(
        [this, root] { return std::make_unique<FolderRecordingBridge>(root, &bridge, &events); });
    PlatformHelper::InitPlatformHelper();
    PackStartupScreens(root);
}

// The load hooks and the factory are global and would carry over into the next test. The factory
// of StartupScreenTest also captures the fixture, which is about to be destroyed.
void FirstSceneTest::TearDown() {
    engine::AssetBundle::ClearLoadHooks();
    OVLuaScripteManager::Instance().ResetForTests();
    PlatformHelper::SetFactory(nullptr);
}

void FirstSceneTest::WriteBundle(const engine::BundleWriter& writer, const std::string& relative) const {
    WriteOrFail(dir, writer, relative);
}

// The file and the prefab take the same name: "uibag" becomes the prefab "uibag" in "ui/uibag.ui".
void FirstSceneTest::WriteDialog(const DialogScreen& screen) const {
    const std::string relative = "ui/" + screen.name + ".ui";
    engine::BundleWriter writer(relative);
    writer.AddPrefab(screen.name, screen.Node());
    WriteOrFail(dir, writer, relative);
}

void FirstSceneTest::WriteDependency(const std::string& relative) const {
    engine::BundleWriter writer(relative);
    writer.AddTexture(relative, 1, 1);
    WriteOrFail(dir, writer, relative);
}

// The hook is keyed by the full path, so ReleaseLoad must get the same relative path to replace it
// with a default one.
void FirstSceneTest::HoldLoad(const std::string& relative) const {
    engine::AssetBundle::SetLoadHook(dir.Join(relative), {1, false, false, true});
}

void FirstSceneTest::ReleaseLoad(const std::string& relative) const {
    engine::AssetBundle::SetLoadHook(dir.Join(relative), {});
}

// The parts run in order: the recorder, one MakeDlg call per dialog, then `extra`, which can
// therefore use or replace the tables made before it. For "uibag" the added line is
// MakeDlg("uibag"), which sets a global of that name. The file has to be written before the host
// starts, since the host loads it from there.
void FirstSceneTest::StartScripts(const std::vector<std::string>& dialogs, const std::string& extra) {
    std::string script = kRecorder;
    for (const std::string& name : dialogs) script += "MakeDlg(\"" + name + "\")\n";
    script += extra;
    dir.WriteFile("gameconfig/lua/ovgameclient.lua", script);
    OVLuaScripteManager::Instance().Init();
    OVLuaScripteManager::Instance().Start();
}

// Without a Lua state the answer is an empty list. Lua arrays start at 1, and the saved stack top
// is restored at the end so that repeated calls do not grow the host's stack.
std::vector<std::string> FirstSceneTest::Calls() const {
    std::vector<std::string> out;
    lua_State* L = OVLuaScripteManager::Instance().State();
    if (!L) return out;
    const int top = lua_gettop(L);
    lua_getglobal(L, "CALLS");
    if (lua_istable(L, -1)) {
        const int n = static_cast<int>(lua_objlen(L, -1));
        for (int i = 1; i <= n; ++i) {
            lua_rawgeti(L, -1, i);
            if (const char* s = lua_tostring(L, -1)) out.emplace_back(s);
            lua_pop(L, 1);
        }
    }
    lua_settop(L, top);
    return out;
}

// The recorder looks up the global CALLS at each call, so it goes on recording into the new table.
void FirstSceneTest::ClearCalls() const { Run("CALLS = {}"); }

void FirstSceneTest::Run(const std::string& source) const {
    lua_State* L = OVLuaScripteManager::Instance().State();
    ASSERT_NE(L, nullptr);
    const int top = lua_gettop(L);
    ASSERT_EQ(luaL_loadstring(L, source.c_str()), 0) << lua_tostring(L, -1);
    const int rc = lua_pcall(L, 0, 0, 0);
    // The message is copied before lua_settop, which drops the Lua value that owns the text. The
    // check on rc comes last because a failed ASSERT returns at once.
    const std::string error = rc == 0 ? "" : lua_tostring(L, -1);
    lua_settop(L, top);
    ASSERT_EQ(rc, 0) << error;
}

// The expression is wrapped in tostring: "1 + 1" gives "2". Unlike Run, a failure does not fail
// the test by itself but comes back as text starting with "error: ".
std::string FirstSceneTest::Eval(const std::string& expression) const {
    lua_State* L = OVLuaScripteManager::Instance().State();
    if (!L) return "no state";
    const int top = lua_gettop(L);
    const std::string chunk = "return tostring(" + expression + ")";
    std::string out = "error";
    // A failed compile and a failed call both leave their message on top of the stack, so one
    // branch serves both.
    if (luaL_loadstring(L, chunk.c_str()) == 0 && lua_pcall(L, 0, 1, 0) == 0)
        out = lua_tostring(L, -1);
    else
        out = std::string("error: ") + lua_tostring(L, -1);
    lua_settop(L, top);
    return out;
}

void FirstSceneTest::Frame(float dt) const { engine::Engine::Instance().Step(dt); }

void FirstSceneTest::Frames(int n, float dt) const {
    for (int i = 0; i < n; ++i) Frame(dt);
}

// The match is case-sensitive and covers the whole line, so a message that merely contains "ERROR"
// counts too.
std::vector<std::string> FirstSceneTest::ErrorLines() const {
    std::vector<std::string> out;
    for (const std::string& line : OVLogManager::Instance().GetUILog()->GetLines())
        if (line.find("ERROR") != std::string::npos) out.push_back(line);
    return out;
}

bool FirstSceneTest::Logged(const std::string& part) const {
    for (const std::string& line : OVLogManager::Instance().GetUILog()->GetLines())
        if (line.find(part) != std::string::npos) return true;
    return false;
}

}  // namespace ovtest

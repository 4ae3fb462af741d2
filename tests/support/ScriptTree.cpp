/*
 * Prepares the engine folders, platform bridge and file log around the Lua host, and lets tests
 * run Lua on the host's state and read back values and log lines. A test constructs the tree,
 * writes its scripts, then calls StartHost before running Lua. Results pass through Lua globals:
 * RunChecked leaves its error in err, Eval its value in result, and Global turns either into text.
 */
#include "tests/support/ScriptTree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/OVLogManager.h"
#include "engine/core/Application.h"
#include "lualib/LuaApi.h"
#include "script/OVLuaScripteManager.h"
#include "ui/OVUILanguage.h"

namespace ovtest {

namespace {

// Reads the tree's public config through a pointer, so a test can change config after construction
// and the next call answers the new value.
class ScriptBridge : public PlatformHelper {
public:
    explicit ScriptBridge(const ScriptBridgeConfig* c) : m_Config(c) {}
    RuntimePlatform GetRuntimePlatform() override { return m_Config->runtime; }
    int GetPlatformId() override { return m_Config->platformId; }
    bool IsCPUArch64() override {
        return m_Config->arch64.value_or(m_Config->runtime != RuntimePlatform::IPhonePlayer);
    }

private:
    const ScriptBridgeConfig* m_Config;
};

}  // namespace

void LayOutClientFolders(const TempDir& dir) {
    dir.MakeDir("bin/data");
    dir.MakeDir("streamingassets");
    dir.MakeDir("persistent");
    dir.MakeDir("gameconfig/lua");
    engine::Application::SetDataPath(dir.Join("bin/data"));
    engine::Application::SetStreamingAssetsPath(dir.Join("streamingassets"));
    engine::Application::SetPersistentDataPath(dir.Join("persistent"));
}

ScriptTree::ScriptTree(PlatformHelper::RuntimePlatform runtime, int platformId, std::optional<bool> arch64)
    : config(runtime, platformId, arch64) {
    LayOutClientFolders(dir);
    PlatformHelper::SetFactory([this] { return std::make_unique<ScriptBridge>(&config); });
    PlatformHelper::InitPlatformHelper();
    OVLogManager::Instance().Init();
}

ScriptTree::~ScriptTree() {
    OVLuaScripteManager::Instance().ResetForTests();
    OVLogManager::Instance().Release();
    // The factory captured this, so it must not outlast the tree.
    PlatformHelper::SetFactory(nullptr);
}

void ScriptTree::SetEncryption(bool on) const {
    Write("gameconfig/language.cfg",
          std::string("<language enable=\"0\" enableLuaEncrypt=\"") + (on ? "1" : "0") + "\"></language>");
    OVUILanguage::Instance().InitLanguageConfig();
}

std::vector<std::string> ScriptTree::LogLines() const {
    std::vector<std::string> lines;
    std::error_code ec;
    std::vector<std::filesystem::path> files;
    // With the error code, a missing log folder gives an empty list instead of an exception.
    for (const auto& e : std::filesystem::directory_iterator(dir.Join("Orvane/resource/tempdata"), ec)) {
        files.push_back(e.path());
    }
    // Directory iteration has no set order, so the file names decide which lines come first.
    std::sort(files.begin(), files.end());
    for (const auto& f : files) {
        std::ifstream in(f);
        std::string line;
        // The stamp takes 21 characters: 19 for date and time, then a colon and a space. A line no
        // longer than that is kept whole.
        while (std::getline(in, line)) {
            // "yyyy/MM/dd HH:mm:ss: " comes first.
            lines.push_back(line.size() > 21 ? line.substr(21) : line);
        }
    }
    return lines;
}

std::vector<std::string> ScriptTree::LogLinesWith(const std::string& text) const {
    std::vector<std::string> out;
    for (auto& l : LogLines()) {
        if (l.find(text) != std::string::npos) out.push_back(l);
    }
    return out;
}

void ScriptTree::StartHost() {
    OVLuaScripteManager::Instance().Init();
    OVLuaScripteManager::Instance().Start();
}

// A failed assertion returns from this function only, so the calling test goes on. A failed load
// or call leaves its message on top of the stack, where lua_tostring reads it.
void ScriptTree::Run(const std::string& source) {
    lua_State* L = OVLuaScripteManager::Instance().State();
    ASSERT_NE(L, nullptr);
    ASSERT_EQ(luaL_loadstring(L, source.c_str()), 0) << lua_tostring(L, -1);
    ASSERT_EQ(lua_pcall(L, 0, 0, 0), 0) << lua_tostring(L, -1);
}

void ScriptTree::RunChecked(const std::string& source) {
    // err is cleared first so that an earlier error can't fail this chunk. The source runs inside
    // a function, so its locals end with it and only globals last. It must not end in a -- comment
    // without a newline, which would swallow the closing end.
    Run("err = nil local ok, e = pcall(function() " + source + " end) if not ok then err = e end");
    EXPECT_EQ(Global("err"), "nil") << source;
}

std::string ScriptTree::Eval(const std::string& expression) {
    // Eval("1 + 1") runs "result = 1 + 1" and returns "2".
    RunChecked("result = " + expression);
    return Global("result");
}

std::string ScriptTree::Global(const std::string& name) {
    lua_State* L = OVLuaScripteManager::Instance().State();
    if (L == nullptr) return "no state";
    const int top = lua_gettop(L);
    std::string chunk = "return tostring(" + name + ")";
    // Kept when the chunk doesn't compile or raises.
    std::string out = "error";
    if (luaL_loadstring(L, chunk.c_str()) == 0 && lua_pcall(L, 0, 1, 0) == 0) out = lua_tostring(L, -1);
    // Drops the value or error message on either path, so repeated calls don't grow the host's
    // stack. out already holds its own copy of the text.
    lua_settop(L, top);
    return out;
}

}  // namespace ovtest

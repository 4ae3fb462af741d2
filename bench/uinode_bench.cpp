// The cost of the UI node binding, each against the raw Lua C API doing the same:
//   - node:GetName() from a Lua loop (the class's __index, the guard, the node's resolution,
//     the engine object's name) vs a bare lua_CFunction returning a name, called from the same
//     loop;
//   - one event delivery of a node (OVUIObject::Execute: the hook "UIManager.onUIObjectEvent"
//     with the full path and the id through the host's cached call, then the registered function
//     with the node) vs the two protected calls a raw binding would make, handler pushed once.
// The printed ratio comes from batches of the two sides run alternately (the median of the
// rounds), which a busy machine slows alike.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/scene/GameObject.h"
#include "platform/PlatformHelper.h"
#include "script/OVLuaGateway.h"
#include "script/OVLuaScripteManager.h"
#include "ui/OVLuaUIObject.h"
#include "ui/OVUIObject.h"

namespace {

constexpr int kLoop = 1000;
constexpr int kBatch = 1000;

lua_State* Host() { return OVLuaScripteManager::Instance().State(); }

int RawName(lua_State* L) {
    lua_pushliteral(L, "button");
    return 1;
}

OVUIObject* s_Node = nullptr;
int s_NodeRef = LUA_NOREF;
int s_FunctionRef = LUA_NOREF;

// A kept chunk running `call` kLoop times on the node.
struct LuaLoop {
    explicit LuaLoop(const std::string& call) {
        const std::string chunk = "local n, f = BenchNode, BenchRawName local s for i = 1, " + std::to_string(kLoop) +
                                  " do s = " + call + " end return s";
        luaL_loadstring(Host(), chunk.c_str());
        ref = luaL_ref(Host(), LUA_REGISTRYINDEX);
    }
    void operator()(int n) const {
        lua_State* L = Host();
        for (int i = 0; i < n; ++i) {
            lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
            lua_call(L, 0, 1);
            benchmark::DoNotOptimize(lua_tostring(L, -1));
            lua_pop(L, 1);
        }
    }
    int ref;
};

void Deliveries(int n) {
    for (int i = 0; i < n; ++i) s_Node->Execute(static_cast<int>(OVUIEventTriggerType::ButtonClick));
}

// The same two calls, raw: the hook by name with (path, id), then the function with the node.
void RawCalls(int n) {
    lua_State* L = Host();
    const int top = lua_gettop(L);
    lua_pushcfunction(L, &OVLuaGateway::Traceback);
    const int handler = lua_gettop(L);
    for (int i = 0; i < n; ++i) {
        lua_getglobal(L, "UIManager");
        lua_getfield(L, -1, "onUIObjectEvent");
        lua_remove(L, -2);
        lua_pushliteral(L, "uidemo/button");
        lua_pushnumber(L, 24);
        if (lua_pcall(L, 2, 0, handler) != 0) lua_pop(L, 1);
        lua_rawgeti(L, LUA_REGISTRYINDEX, s_FunctionRef);
        lua_rawgeti(L, LUA_REGISTRYINDEX, s_NodeRef);
        if (lua_pcall(L, 1, 0, handler) != 0) lua_pop(L, 1);
    }
    lua_settop(L, top);
}

struct Pair {
    const char* what;
    const char* rawName;
    const char* oursName;
    std::function<void(int)> raw;
    std::function<void(int)> ours;
    int batch;
};

std::vector<Pair>& Pairs() {
    static std::vector<Pair> pairs;
    return pairs;
}

double PairedRatio(const Pair& p, int rounds) {
    using Clock = std::chrono::steady_clock;
    std::vector<double> ratios;
    p.raw(p.batch);
    p.ours(p.batch);
    for (int r = 0; r < rounds; ++r) {
        double raw = 0;
        double ours = 0;
        for (int side = 0; side < 2; ++side) {
            const bool isRaw = (side == 0) == (r % 2 == 0);
            const auto t0 = Clock::now();
            (isRaw ? p.raw : p.ours)(p.batch);
            (isRaw ? raw : ours) += std::chrono::duration<double>(Clock::now() - t0).count();
        }
        ratios.push_back(ours / raw);
    }
    std::sort(ratios.begin(), ratios.end());
    return ratios[ratios.size() / 2];
}

bool SetUp(const std::filesystem::path& root) {
    std::filesystem::create_directories(root / "bin/data");
    std::filesystem::create_directories(root / "gameconfig/lua");
    std::ofstream(root / "gameconfig/lua/ovgameclient.lua")
        << "OVGameClient = { init = function() end }\n"
           "UIManager = { events = 0 }\n"
           "function UIManager.onUIObjectEvent(path, id) UIManager.events = UIManager.events + 1 end\n"
           "clicks = 0\n"
           "function OnClick(node) clicks = clicks + 1 end\n";
    engine::Application::SetDataPath((root / "bin/data").string());
    engine::Application::SetStreamingAssetsPath((root / "streamingassets").string());
    engine::Application::SetPersistentDataPath((root / "persistent").string());
    PlatformHelper::InitPlatformHelper();
    auto& host = OVLuaScripteManager::Instance();
    try {
        host.Init();
        host.Start();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "cannot start the Lua host: %s\n", e.what());
        return false;
    }
    engine::GameObject* uidemo = engine::GameObject::Create("uidemo", engine::GameObject::Create("Canvas_Windows"));
    s_Node = OVUIObject::GetOVUIObject(engine::GameObject::Create("button", uidemo)->GetTransform());
    lua_State* L = Host();
    OVLuaUIObject::Push(L, s_Node);
    lua_pushvalue(L, -1);
    lua_setglobal(L, "BenchNode");
    s_NodeRef = luaL_ref(L, LUA_REGISTRYINDEX);
    lua_getglobal(L, "OnClick");
    s_FunctionRef = luaL_ref(L, LUA_REGISTRYINDEX);
    lua_pushcfunction(L, &RawName);
    lua_setglobal(L, "BenchRawName");
    const int top = lua_gettop(L);
    luaL_loadstring(L, "BenchNode:RegListener(24, OnClick)");
    lua_call(L, 0, 0);
    lua_settop(L, top);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    char pattern[] = "/tmp/ovuinodebench-XXXXXX";
    if (mkdtemp(pattern) == nullptr) return 1;
    const std::filesystem::path root(pattern);
    if (!SetUp(root)) return 1;
    static const LuaLoop raw("f(n)");
    static const LuaLoop ours("n:GetName()");
    Pairs() = {
        {"node:GetName() from a Lua loop:", "BM_GetName_BareCFunction", "BM_GetName_Node", raw, ours, 1},
        {"a click delivered to a node:", "BM_Click_TwoRawPcalls", "BM_Click_Execute", RawCalls, Deliveries, kBatch},
    };
    for (const Pair& p : Pairs()) {
        benchmark::RegisterBenchmark(p.rawName, [&p](benchmark::State& s) {
            while (s.KeepRunningBatch(p.batch)) p.raw(p.batch);
        });
        benchmark::RegisterBenchmark(p.oursName, [&p](benchmark::State& s) {
            while (s.KeepRunningBatch(p.batch)) p.ours(p.batch);
        });
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    for (const Pair& p : Pairs())
        std::printf("%-36s %.2fx the raw C API (alternating batches)\n", p.what,
                    PairedRatio(p, p.batch == 1 ? 400 : 200));
    OVLuaScripteManager::Instance().OnApplicationQuit();
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
    return 0;
}

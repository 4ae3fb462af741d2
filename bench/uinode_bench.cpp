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

#include <cstdio>
#include <string>

#include "bench/BenchSupport.h"
#include "engine/scene/GameObject.h"
#include "script/OVLuaGateway.h"
#include "script/OVLuaScripteManager.h"
#include "ui/OVLuaUIObject.h"
#include "ui/OVUIObject.h"

namespace {

constexpr int kLoop = 1000;
constexpr int kBatch = 1000;

using ovbench::Host;
using ovbench::Pair;
using ovbench::Pairs;

int RawName(lua_State* L) {
    lua_pushliteral(L, "button");
    return 1;
}

OVUIObject* s_Node = nullptr;
int s_NodeRef = LUA_NOREF;
int s_FunctionRef = LUA_NOREF;

// A kept chunk running `call` kLoop times on the node.
ovbench::KeptChunk<&ovbench::ToString> LuaLoop(const std::string& call) {
    return ovbench::KeptChunk<&ovbench::ToString>("local n, f = BenchNode, BenchRawName local s for i = 1, " +
                                                  std::to_string(kLoop) + " do s = " + call + " end return s");
}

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

const char kStartScript[] =
    "UIManager = { events = 0 }\n"
    "function UIManager.onUIObjectEvent(path, id) UIManager.events = UIManager.events + 1 end\n"
    "clicks = 0\n"
    "function OnClick(node) clicks = clicks + 1 end\n";

// The node, its listener and the bare function the loops call.
void SetUpNode() {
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
}

}  // namespace

int main(int argc, char** argv) {
    const ovbench::ScriptHost host("/tmp/ovuinodebench-XXXXXX", kStartScript);
    if (!host.Started()) return 1;
    SetUpNode();
    static const auto raw = LuaLoop("f(n)");
    static const auto ours = LuaLoop("n:GetName()");
    Pairs() = {
        {"node:GetName() from a Lua loop:", "BM_GetName_BareCFunction", "BM_GetName_Node", raw, ours, 1},
        {"a click delivered to a node:", "BM_Click_TwoRawPcalls", "BM_Click_Execute", RawCalls, Deliveries, kBatch},
    };
    ovbench::RegisterPairs();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    for (const Pair& p : Pairs())
        std::printf("%-36s %.2fx the raw C API (alternating batches)\n", p.what,
                    ovbench::PairedRatio(p, p.batch == 1 ? 400 : 200));
    return 0;
}

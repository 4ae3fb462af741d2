// The cost of the binding layer, each against the raw Lua C API doing the same:
//   - a registered function called from a Lua loop: OVLuaGuard-wrapped vs a bare lua_CFunction;
//   - a call into the scripts by dotted name: OVLuaScripteManager::CallLuaFunction (cached
//     reference, protected call with traceback, stack checks) vs lua_getglobal/lua_getfield/lua_pcall.
// Prints each pair's ratio after the runs.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "engine/core/Application.h"
#include "platform/PlatformHelper.h"
#include "script/OVLuaGuard.h"
#include "script/OVLuaScripteManager.h"

namespace {

constexpr int kLoop = 1000;

int Add(lua_State* L) {
    lua_pushnumber(L, lua_tonumber(L, 1) + lua_tonumber(L, 2));
    return 1;
}

lua_State* Host() { return OVLuaScripteManager::Instance().State(); }

void RunLoop(benchmark::State& state, const char* function) {
    lua_State* L = Host();
    const std::string chunk = std::string("local f = ") + function + " local s = 0 for i = 1, " +
                              std::to_string(kLoop) + " do s = f(s, 1) end return s";
    luaL_loadstring(L, chunk.c_str());
    const int ref = luaL_ref(L, LUA_REGISTRYINDEX);
    for (auto _ : state) {
        lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
        lua_call(L, 0, 1);
        benchmark::DoNotOptimize(lua_tonumber(L, -1));
        lua_pop(L, 1);
    }
    luaL_unref(L, LUA_REGISTRYINDEX, ref);
    state.SetItemsProcessed(state.iterations() * kLoop);
}

void BM_RegisteredFunction_Raw(benchmark::State& state) { RunLoop(state, "BenchRawAdd"); }
void BM_RegisteredFunction_Guarded(benchmark::State& state) { RunLoop(state, "BenchGuardedAdd"); }

void BM_CallByName_Raw(benchmark::State& state) {
    lua_State* L = Host();
    for (auto _ : state) {
        lua_getglobal(L, "Bench");
        lua_getfield(L, -1, "fn");
        lua_remove(L, -2);
        lua_pushnumber(L, 1.0);
        if (lua_pcall(L, 1, 0, 0) != 0) lua_pop(L, 1);
    }
}

void BM_CallByName_CallLuaFunction(benchmark::State& state) {
    auto& host = OVLuaScripteManager::Instance();
    for (auto _ : state) host.CallLuaFunction("Bench.fn", 1.0);
}

BENCHMARK(BM_RegisteredFunction_Raw);
BENCHMARK(BM_RegisteredFunction_Guarded);
BENCHMARK(BM_CallByName_Raw);
BENCHMARK(BM_CallByName_CallLuaFunction);

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            if (r.iterations > 0) times[r.benchmark_name()] = r.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};

bool SetUpHost(const std::filesystem::path& root) {
    std::filesystem::create_directories(root / "bin/data");
    std::filesystem::create_directories(root / "gameconfig/lua");
    std::ofstream(root / "gameconfig/lua/ovgameclient.lua")
        << "OVGameClient = { init = function() end }\nBench = { n = 0 }\nfunction Bench.fn(x) Bench.n = Bench.n + x "
           "end\n";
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
    lua_State* L = host.State();
    lua_pushcfunction(L, &Add);
    lua_setglobal(L, "BenchRawAdd");
    lua_pushcfunction(L, &OVLuaGuard::Call<&Add>);
    lua_setglobal(L, "BenchGuardedAdd");
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    char pattern[] = "/tmp/ovscriptbench-XXXXXX";
    if (mkdtemp(pattern) == nullptr) return 1;
    const std::filesystem::path root(pattern);
    if (!SetUpHost(root)) return 1;
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto ratio = [&](const char* what, const char* ours, const char* raw) {
        if (reporter.times.count(ours) == 0 || reporter.times.count(raw) == 0) return;
        std::printf("%-48s %.2fx the raw C API\n", what, reporter.times[ours] / reporter.times[raw]);
    };
    ratio("registered function called from Lua:", "BM_RegisteredFunction_Guarded", "BM_RegisteredFunction_Raw");
    ratio("CallLuaFunction by dotted name:", "BM_CallByName_CallLuaFunction", "BM_CallByName_Raw");
    OVLuaScripteManager::Instance().OnApplicationQuit();
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
    return 0;
}

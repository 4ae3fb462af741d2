// The cost of the binding layer, each against the raw Lua C API doing the same:
//   - a registered function called from a Lua loop: OVLuaGuard-wrapped vs a bare lua_CFunction;
//   - a call into the scripts by dotted name: OVLuaScripteManager::CallLuaFunction (cached
//     reference, protected call with the gateway's traceback handler, stack checks) vs
//     lua_getglobal/lua_getfield/lua_pcall with the same handler, pushed once for the run as the
//     best raw code would. Once with a short name and once with a long one passed as a literal,
//     as the framework's callers pass them (a name over 15 characters does not fit a short text);
// Runs are repeated and interleaved; each pair's ratio of medians is printed after the runs.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "lualib/OVLuaGuard.h"
#include "platform/PlatformHelper.h"
#include "script/OVLuaGateway.h"
#include "script/OVLuaScripteManager.h"

namespace {

constexpr int kLoop = 1000;
constexpr int kBatch = 100;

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

// The raw peer of a call by name: the gateway's own message handler, pushed once for the run.
void RawCalls(benchmark::State& state, const char* table, const char* field) {
    lua_State* L = Host();
    const int top = lua_gettop(L);
    lua_pushcfunction(L, &OVLuaGateway::Traceback);
    const int handler = lua_gettop(L);
    for (auto _ : state) {
        lua_getglobal(L, table);
        lua_getfield(L, -1, field);
        lua_remove(L, -2);
        lua_pushnumber(L, 1.0);
        if (lua_pcall(L, 1, 0, handler) != 0) lua_pop(L, 1);
    }
    lua_settop(L, top);
}

void BM_CallByName_Raw(benchmark::State& state) { RawCalls(state, "Bench", "fn"); }

void BM_CallByName_CallLuaFunction(benchmark::State& state) {
    auto& host = OVLuaScripteManager::Instance();
    for (auto _ : state) host.CallLuaFunction("Bench.fn", 1.0);
}

void BM_CallByLongName_Raw(benchmark::State& state) { RawCalls(state, "BenchNetworkClient", "onReceiveMessage"); }

void BM_CallByLongName_CallLuaFunction(benchmark::State& state) {
    auto& host = OVLuaScripteManager::Instance();
    for (auto _ : state) host.CallLuaFunction("BenchNetworkClient.onReceiveMessage", 1.0);
}

BENCHMARK(BM_RegisteredFunction_Raw);
BENCHMARK(BM_RegisteredFunction_Guarded);
BENCHMARK(BM_CallByName_Raw);
BENCHMARK(BM_CallByName_CallLuaFunction);
BENCHMARK(BM_CallByLongName_Raw);
BENCHMARK(BM_CallByLongName_CallLuaFunction);

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            if (r.error_occurred) continue;
            // The median of the repetitions when there are some, else the one run.
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median") {
                medians[r.run_name.function_name] = r.GetAdjustedRealTime();
            } else if (r.run_type == Run::RT_Iteration && r.iterations > 0) {
                single[r.run_name.function_name] = r.GetAdjustedRealTime();
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    double Time(const std::string& name) const {
        if (auto it = medians.find(name); it != medians.end()) return it->second;
        if (auto it = single.find(name); it != single.end()) return it->second;
        return 0;
    }
    std::map<std::string, double> medians;
    std::map<std::string, double> single;
};

bool SetUpHost(const std::filesystem::path& root) {
    std::filesystem::create_directories(root / "bin/data");
    std::filesystem::create_directories(root / "gameconfig/lua");
    std::ofstream(root / "gameconfig/lua/ovgameclient.lua")
        << "OVGameClient = { init = function() end }\n"
           "Bench = { n = 0 }\n"
           "function Bench.fn(x) Bench.n = Bench.n + x end\n"
           "BenchNetworkClient = { n = 0 }\n"
           "function BenchNetworkClient.onReceiveMessage(x) BenchNetworkClient.n = BenchNetworkClient.n + x end\n";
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
    // Repeated, interleaved runs unless the command line says otherwise: a busy machine then
    // slows both sides of a pair alike.
    std::vector<char*> args(argv, argv + argc);
    std::string repetitions = "--benchmark_repetitions=9";
    std::string interleave = "--benchmark_enable_random_interleaving=true";
    std::string minTime = "--benchmark_min_time=0.2";
    bool given = false;
    for (int i = 1; i < argc; ++i) given = given || std::string(argv[i]).rfind("--benchmark_repetitions", 0) == 0;
    if (!given) {
        args.push_back(repetitions.data());
        args.push_back(interleave.data());
        args.push_back(minTime.data());
    }
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto ratio = [&](const char* what, const char* ours, const char* raw) {
        const double o = reporter.Time(ours);
        const double r = reporter.Time(raw);
        if (o <= 0 || r <= 0) return;
        std::printf("%-52s %.2fx the raw C API (%.1f ns vs %.1f ns)\n", what, o / r, o, r);
    };
    ratio("registered function called from Lua:", "BM_RegisteredFunction_Guarded", "BM_RegisteredFunction_Raw");
    ratio("CallLuaFunction by dotted name:", "BM_CallByName_CallLuaFunction", "BM_CallByName_Raw");
    ratio("CallLuaFunction by long dotted name:", "BM_CallByLongName_CallLuaFunction", "BM_CallByLongName_Raw");
    OVLuaScripteManager::Instance().OnApplicationQuit();
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
    return 0;
}

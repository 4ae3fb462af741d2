// The cost of the binding layer, each against the raw Lua C API doing the same:
//   - a registered function called from a Lua loop: OVLuaGuard-wrapped vs a bare lua_CFunction;
//   - a call into the scripts by dotted name: OVLuaScripteManager::CallLuaFunction (cached
//     reference, protected call with the gateway's traceback handler, stack checks) vs
//     lua_getglobal/lua_getfield/lua_pcall with the same handler, pushed once per batch of calls
//     as the best raw code would. Once with a short name and once with a long one passed as a
//     literal, as the framework's callers pass them (a name over 15 characters does not fit a
//     short text).
// The Google Benchmark runs give each side's time; the printed ratio comes from batches of the
// two sides run alternately in one loop (the median of the rounds), which a busy machine slows
// alike.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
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
// Calls per timed batch: the raw side pushes its handler once per batch.
constexpr int kBatch = 1000;

int Add(lua_State* L) {
    lua_pushnumber(L, lua_tonumber(L, 1) + lua_tonumber(L, 2));
    return 1;
}

lua_State* Host() { return OVLuaScripteManager::Instance().State(); }

// ---- the work of each side, `n` times

// A Lua loop calling a registered function kLoop times, as a kept chunk.
struct LuaLoop {
    explicit LuaLoop(const char* function) {
        lua_State* L = Host();
        const std::string chunk = std::string("local f = ") + function + " local s = 0 for i = 1, " +
                                  std::to_string(kLoop) + " do s = f(s, 1) end return s";
        luaL_loadstring(L, chunk.c_str());
        ref = luaL_ref(L, LUA_REGISTRYINDEX);
    }
    void operator()(int n) const {
        lua_State* L = Host();
        for (int i = 0; i < n; ++i) {
            lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
            lua_call(L, 0, 1);
            benchmark::DoNotOptimize(lua_tonumber(L, -1));
            lua_pop(L, 1);
        }
    }
    int ref;
};

// The raw peer of a call by name: the gateway's own message handler, pushed once per batch as
// the best raw code would.
struct RawCalls {
    const char* table;
    const char* field;
    void operator()(int n) const {
        lua_State* L = Host();
        const int top = lua_gettop(L);
        lua_pushcfunction(L, &OVLuaGateway::Traceback);
        const int handler = lua_gettop(L);
        for (int i = 0; i < n; ++i) {
            lua_getglobal(L, table);
            lua_getfield(L, -1, field);
            lua_remove(L, -2);
            lua_pushnumber(L, 1.0);
            if (lua_pcall(L, 1, 0, handler) != 0) lua_pop(L, 1);
        }
        lua_settop(L, top);
    }
};

// The name is passed as a literal, as the framework's callers pass theirs.
template <std::size_t N>
struct HostCalls {
    const char (&name)[N];
    void operator()(int n) const {
        auto& host = OVLuaScripteManager::Instance();
        for (int i = 0; i < n; ++i) host.CallLuaFunction(name, 1.0);
    }
};

struct Pair {
    const char* what;
    std::function<void(int)> raw;
    std::function<void(int)> ours;
    int batch;
};

std::vector<Pair>& Pairs() {
    static std::vector<Pair> pairs;
    return pairs;
}

template <class F>
void Run(benchmark::State& state, const F& work, int batch) {
    while (state.KeepRunningBatch(batch)) work(batch);
}

void RegisterPairs() {
    static const LuaLoop rawLoop("BenchRawAdd");
    static const LuaLoop guardedLoop("BenchGuardedAdd");
    static const char kShort[] = "Bench.fn";
    static const char kLong[] = "BenchNetworkClient.onReceiveMessage";
    Pairs() = {
        {"registered function called from Lua:", rawLoop, guardedLoop, 1},
        {"CallLuaFunction by dotted name:", RawCalls{"Bench", "fn"}, HostCalls<sizeof kShort>{kShort}, kBatch},
        {"CallLuaFunction by long dotted name:", RawCalls{"BenchNetworkClient", "onReceiveMessage"},
         HostCalls<sizeof kLong>{kLong}, kBatch},
    };
    const char* names[][2] = {{"BM_RegisteredFunction_Raw", "BM_RegisteredFunction_Guarded"},
                              {"BM_CallByName_Raw", "BM_CallByName_CallLuaFunction"},
                              {"BM_CallByLongName_Raw", "BM_CallByLongName_CallLuaFunction"}};
    for (std::size_t i = 0; i < Pairs().size(); ++i) {
        const Pair& p = Pairs()[i];
        benchmark::RegisterBenchmark(names[i][0], [&p](benchmark::State& s) { Run(s, p.raw, p.batch); });
        benchmark::RegisterBenchmark(names[i][1], [&p](benchmark::State& s) { Run(s, p.ours, p.batch); });
    }
}

// Both sides in alternating batches, so that a busy machine slows them alike: the median of the
// rounds' ratios.
double PairedRatio(const Pair& p, int rounds) {
    using Clock = std::chrono::steady_clock;
    std::vector<double> ratios;
    p.raw(p.batch);
    p.ours(p.batch);
    for (int r = 0; r < rounds; ++r) {
        double raw = 0;
        double ours = 0;
        for (int k = 0; k < 2; ++k) {
            const bool rawFirst = (r + k) % 2 == 0;
            for (int side = 0; side < 2; ++side) {
                const bool isRaw = (side == 0) == rawFirst;
                const auto t0 = Clock::now();
                (isRaw ? p.raw : p.ours)(p.batch);
                const double t = std::chrono::duration<double>(Clock::now() - t0).count();
                (isRaw ? raw : ours) += t;
            }
        }
        ratios.push_back(ours / raw);
    }
    std::sort(ratios.begin(), ratios.end());
    return ratios[ratios.size() / 2];
}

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
    RegisterPairs();
    // Repeated, interleaved runs unless the command line says otherwise.
    std::vector<char*> args(argv, argv + argc);
    std::string repetitions = "--benchmark_repetitions=5";
    std::string interleave = "--benchmark_enable_random_interleaving=true";
    std::string minTime = "--benchmark_min_time=0.1";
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
    // The ratio from alternating batches of the two sides; the medians of the runs above beside it.
    const char* names[][2] = {{"BM_RegisteredFunction_Raw", "BM_RegisteredFunction_Guarded"},
                              {"BM_CallByName_Raw", "BM_CallByName_CallLuaFunction"},
                              {"BM_CallByLongName_Raw", "BM_CallByLongName_CallLuaFunction"}};
    for (std::size_t i = 0; i < Pairs().size(); ++i) {
        const Pair& p = Pairs()[i];
        const double paired = PairedRatio(p, p.batch == 1 ? 400 : 200);
        const double raw = reporter.Time(names[i][0]);
        const double ours = reporter.Time(names[i][1]);
        std::printf("%-40s %.2fx the raw C API (alternating batches; runs above: %.1f ns vs %.1f ns)\n", p.what, paired,
                    ours, raw);
    }
    OVLuaScripteManager::Instance().OnApplicationQuit();
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
    return 0;
}

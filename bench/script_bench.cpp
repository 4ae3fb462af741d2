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

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "lualib/OVLuaGuard.h"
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

using ovbench::Host;
using ovbench::Pair;
using ovbench::Pairs;

// ---- the work of each side, `n` times

// A Lua loop calling a registered function kLoop times, as a kept chunk.
ovbench::KeptChunk<&lua_tonumber> LuaLoop(const char* function) {
    return ovbench::KeptChunk<&lua_tonumber>(std::string("local f = ") + function + " local s = 0 for i = 1, " +
                                             std::to_string(kLoop) + " do s = f(s, 1) end return s");
}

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

void RegisterPairs() {
    static const auto rawLoop = LuaLoop("BenchRawAdd");
    static const auto guardedLoop = LuaLoop("BenchGuardedAdd");
    static const char kShort[] = "Bench.fn";
    static const char kLong[] = "BenchNetworkClient.onReceiveMessage";
    Pairs() = {
        {"registered function called from Lua:", "BM_RegisteredFunction_Raw", "BM_RegisteredFunction_Guarded", rawLoop,
         guardedLoop, 1},
        {"CallLuaFunction by dotted name:", "BM_CallByName_Raw", "BM_CallByName_CallLuaFunction",
         RawCalls{"Bench", "fn"}, HostCalls<sizeof kShort>{kShort}, kBatch},
        {"CallLuaFunction by long dotted name:", "BM_CallByLongName_Raw", "BM_CallByLongName_CallLuaFunction",
         RawCalls{"BenchNetworkClient", "onReceiveMessage"}, HostCalls<sizeof kLong>{kLong}, kBatch},
    };
    ovbench::RegisterPairs();
}


const char kStartScript[] =
    "Bench = { n = 0 }\n"
    "function Bench.fn(x) Bench.n = Bench.n + x end\n"
    "BenchNetworkClient = { n = 0 }\n"
    "function BenchNetworkClient.onReceiveMessage(x) BenchNetworkClient.n = BenchNetworkClient.n + x end\n";

void RegisterFunctions() {
    lua_State* L = Host();
    lua_pushcfunction(L, &Add);
    lua_setglobal(L, "BenchRawAdd");
    lua_pushcfunction(L, &OVLuaGuard::Call<&Add>);
    lua_setglobal(L, "BenchGuardedAdd");
}

}  // namespace

int main(int argc, char** argv) {
    const ovbench::ScriptHost host("/tmp/ovscriptbench-XXXXXX", kStartScript);
    if (!host.Started()) return 1;
    RegisterFunctions();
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
    ovbench::TimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The ratio from alternating batches of the two sides (two batches of each a round); the
    // medians of the runs above beside it.
    for (const Pair& p : Pairs()) {
        const double paired = ovbench::PairedRatio(p, p.batch == 1 ? 400 : 200, 2);
        const double raw = reporter.Time(p.rawName);
        const double ours = reporter.Time(p.oursName);
        std::printf("%-40s %.2fx the raw C API (alternating batches; runs above: %.1f ns vs %.1f ns)\n", p.what, paired,
                    ours, raw);
    }
    return 0;
}

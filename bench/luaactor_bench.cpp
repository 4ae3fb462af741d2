// The cost of an actor handle method: "GetPos" called on an "OVActor" handle from a Lua loop
// (the guarded registered function, the handle resolved through the object-handle table and the
// actor's position read) against a bare lua_CFunction that reads the same userdata and pushes
// two numbers. Both are called the same way, as a local function with the handle, so the ratio
// is the binding's own cost. The printed ratio comes from batches of the two sides run
// alternately in one loop (the median of the rounds).

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "actors/OVActorManager.h"
#include "bench/BenchSupport.h"

namespace {

constexpr int kLoop = 1000;

// Reads the key the userdata holds and pushes two numbers, as GetPos pushes x and z.
int BareGetPos(lua_State* L) {
    const auto* key = static_cast<const std::int32_t*>(lua_touserdata(L, 1));
    lua_pushnumber(L, key ? *key : 0);
    lua_pushnumber(L, 0);
    return 2;
}

using ovbench::Host;
using ovbench::Pair;
using ovbench::Pairs;

ovbench::KeptChunk<&lua_tonumber> Loop(const char* function) {
    return ovbench::KeptChunk<&lua_tonumber>(std::string("local h = BenchActor local f = ") + function +
                                             " local s = 0 for i = 1, " + std::to_string(kLoop) +
                                             " do local x, z = f(h) s = s + x + z end return s");
}

}  // namespace

int main(int argc, char** argv) {
    const ovbench::ScriptHost host("/tmp/ovluaactorbench-XXXXXX", "");
    if (!host.Started()) return 1;
    lua_State* L = Host();
    lua_pushcfunction(L, &BareGetPos);
    lua_setglobal(L, "BenchBareGetPos");
    if (luaL_dostring(L, "BenchActor = CS_AddActor(1, 2, 0) BenchActor:SetPos(3, 4)") != 0) {
        std::fprintf(stderr, "cannot add the actor: %s\n", lua_tostring(L, -1));
        return 1;
    }
    static const auto raw = Loop("BenchBareGetPos");
    static const auto ours = Loop("BenchActor.GetPos");
    Pairs() = {{"GetPos through a handle:", "BM_GetPos_BareCFunction", "BM_GetPos_Handle", raw, ours, 1}};
    ovbench::RegisterPairs();
    std::vector<char*> args(argv, argv + argc);
    std::string repetitions = "--benchmark_repetitions=5";
    std::string minTime = "--benchmark_min_time=0.1";
    bool given = false;
    for (int i = 1; i < argc; ++i) given = given || std::string(argv[i]).rfind("--benchmark_repetitions", 0) == 0;
    if (!given) {
        args.push_back(repetitions.data());
        args.push_back(minTime.data());
    }
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    ovbench::TimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const Pair& p : Pairs()) {
        const double paired = ovbench::PairedRatio(p, 400, 2);
        std::printf(
            "%-40s %.2fx the bare C function (alternating batches; runs above: %.1f ns vs %.1f ns per %d calls)\n",
            p.what, paired, reporter.Time(p.oursName), reporter.Time(p.rawName), kLoop);
    }
    OVActorManager::Instance().Release();
    return 0;
}

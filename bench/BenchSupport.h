// What the benchmarks share: a Lua host started from a temporary client folder, pairs of a raw
// side and ours timed in alternating batches, kept Lua chunks, and rounds of two sides run in an
// order swapped every round.
#pragma once

#include <benchmark/benchmark.h>
#include <sched.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <system_error>
#include <vector>

#include "engine/core/Application.h"
#include "lualib/LuaApi.h"
#include "platform/PlatformHelper.h"
#include "script/OVLuaScripteManager.h"

namespace ovbench {

using Clock = std::chrono::steady_clock;

inline double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Holds the process (and the threads it starts after) to the processors OV_BENCH_CPU names, a
// list such as "3" or "2,5-7", so that runs on a busy machine compare on the same processors.
// Without the variable nothing changes; a list that names no usable processor is reported and
// left alone.
inline void PinFromEnvironment() {
    const char* list = std::getenv("OV_BENCH_CPU");
    if (list == nullptr || *list == 0) return;
    cpu_set_t set;
    CPU_ZERO(&set);
    const std::string text(list);
    std::size_t pos = 0;
    bool ok = true;
    while (ok && pos < text.size()) {
        std::size_t end = text.find(',', pos);
        if (end == std::string::npos) end = text.size();
        const std::string part = text.substr(pos, end - pos);
        const std::size_t dash = part.find('-');
        char* rest = nullptr;
        const long first = std::strtol(part.c_str(), &rest, 10);
        long last = first;
        if (dash != std::string::npos) last = std::strtol(part.c_str() + dash + 1, &rest, 10);
        ok = !part.empty() && rest != nullptr && *rest == 0 && first >= 0 && last >= first && last < CPU_SETSIZE;
        for (long c = first; ok && c <= last; ++c) CPU_SET(static_cast<int>(c), &set);
        pos = end + 1;
    }
    if (!ok || CPU_COUNT(&set) == 0 || ::sched_setaffinity(0, sizeof set, &set) != 0) {
        std::fprintf(stderr, "OV_BENCH_CPU=%s: not a usable list of processors, not pinned\n", list);
        return;
    }
    std::fprintf(stderr, "pinned to processors %s\n", list);
}

// Runs the benchmarks the command line picks; false (after saying so) when it holds arguments
// that are not Google Benchmark's.
inline bool RunBenchmarks(int& argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return false;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return true;
}

inline lua_State* Host() { return OVLuaScripteManager::Instance().State(); }

// The Lua host of a client folder made under /tmp from `pattern` (ending in XXXXXX), its start
// script the client's entry table followed by `script`. The host is quit and the folder removed
// when this goes.
class ScriptHost {
public:
    ScriptHost(const char* pattern, const std::string& script) {
        std::string name(pattern);
        if (mkdtemp(name.data()) == nullptr) return;
        m_Root = name;
        namespace fs = std::filesystem;
        fs::create_directories(m_Root / "bin/data");
        fs::create_directories(m_Root / "gameconfig/lua");
        std::ofstream(m_Root / "gameconfig/lua/ovgameclient.lua") << "OVGameClient = { init = function() end }\n"
                                                                  << script;
        engine::Application::SetDataPath((m_Root / "bin/data").string());
        engine::Application::SetStreamingAssetsPath((m_Root / "streamingassets").string());
        engine::Application::SetPersistentDataPath((m_Root / "persistent").string());
        PlatformHelper::InitPlatformHelper();
        auto& host = OVLuaScripteManager::Instance();
        try {
            host.Init();
            host.Start();
            m_Started = true;
        } catch (const std::exception& e) {
            std::fprintf(stderr, "cannot start the Lua host: %s\n", e.what());
        }
    }
    ~ScriptHost() {
        if (m_Started) OVLuaScripteManager::Instance().OnApplicationQuit();
        std::error_code ec;
        if (!m_Root.empty()) std::filesystem::remove_all(m_Root, ec);
    }
    ScriptHost(const ScriptHost&) = delete;
    ScriptHost& operator=(const ScriptHost&) = delete;

    bool Started() const { return m_Started; }

private:
    std::filesystem::path m_Root;
    bool m_Started = false;
};

inline const char* ToString(lua_State* L, int index) { return lua_tostring(L, index); }

// A chunk loaded once and kept in the registry; each call runs it `n` times and keeps its result
// (read with `Read`) from being optimised away.
template <auto Read>
struct KeptChunk {
    explicit KeptChunk(const std::string& source) {
        lua_State* L = Host();
        luaL_loadstring(L, source.c_str());
        ref = luaL_ref(L, LUA_REGISTRYINDEX);
    }
    void operator()(int n) const {
        lua_State* L = Host();
        for (int i = 0; i < n; ++i) {
            lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
            lua_call(L, 0, 1);
            benchmark::DoNotOptimize(Read(L, -1));
            lua_pop(L, 1);
        }
    }
    int ref;
};

// A raw side and ours doing the same work `n` times; each is also a Google Benchmark of its own.
struct Pair {
    const char* what;
    const char* rawName;
    const char* oursName;
    std::function<void(int)> raw;
    std::function<void(int)> ours;
    int batch;
};

inline std::vector<Pair>& Pairs() {
    static std::vector<Pair> pairs;
    return pairs;
}

// Registers both sides of every pair, in batches of the pair's size.
inline void RegisterPairs() {
    for (const Pair& p : Pairs()) {
        benchmark::RegisterBenchmark(p.rawName, [&p](benchmark::State& s) {
            while (s.KeepRunningBatch(p.batch)) p.raw(p.batch);
        });
        benchmark::RegisterBenchmark(p.oursName, [&p](benchmark::State& s) {
            while (s.KeepRunningBatch(p.batch)) p.ours(p.batch);
        });
    }
}

// Both sides in alternating batches, so that a busy machine slows them alike: the median of the
// rounds' ratios (ours over raw). A round is `passes` batches of each side, which goes first
// swapped from pass to pass and from round to round.
inline double PairedRatio(const Pair& p, int rounds, int passes = 1) {
    std::vector<double> ratios;
    p.raw(p.batch);
    p.ours(p.batch);
    for (int r = 0; r < rounds; ++r) {
        double raw = 0;
        double ours = 0;
        for (int k = 0; k < passes; ++k) {
            const bool rawFirst = (r + k) % 2 == 0;
            for (int side = 0; side < 2; ++side) {
                const bool isRaw = (side == 0) == rawFirst;
                const auto t0 = Clock::now();
                (isRaw ? p.raw : p.ours)(p.batch);
                (isRaw ? raw : ours) += SecondsSince(t0);
            }
        }
        ratios.push_back(ours / raw);
    }
    std::sort(ratios.begin(), ratios.end());
    return ratios[ratios.size() / 2];
}

// Mean seconds a round of each side.
struct RoundTimes {
    double ours = 0;
    double peer = 0;
};

// One round an iteration: `prepare`, then one run of each side (each returns its seconds), the
// order swapped every round so that both see the same machine. The manual time is ours.
template <class Prepare, class Ours, class Peer>
RoundTimes InterleavedRounds(benchmark::State& state, Prepare prepare, Ours ours, Peer peer) {
    double oursSeconds = 0, peerSeconds = 0;
    int round = 0;
    for (auto _ : state) {
        prepare();
        double a = 0, b = 0;
        if (round++ % 2 == 0) {
            a = ours();
            b = peer();
        } else {
            b = peer();
            a = ours();
        }
        oursSeconds += a;
        peerSeconds += b;
        state.SetIterationTime(a);
    }
    const double n = static_cast<double>(state.iterations());
    return {oursSeconds / n, peerSeconds / n};
}

// Each side's throughput over `mib` MiB a round and the ratio (ours over the peer's, so above 1
// is faster) as counters.
inline void ThroughputCounters(benchmark::State& state, double mib, const RoundTimes& t, const char* peerCounter) {
    state.counters["ours_MiBps"] = mib / t.ours;
    state.counters[peerCounter] = mib / t.peer;
    state.counters["ratio"] = t.peer / t.ours;
}

// The console output, and each benchmark's real time per iteration kept by name: the median of
// the repetitions when there are some, else the one run; 0 for a benchmark that did not run.
class TimeReporter : public benchmark::ConsoleReporter {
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

}  // namespace ovbench

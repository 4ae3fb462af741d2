// A large download through OVDownloadManager side by side with `curl -s -o` of the same file from
// the same local nginx, the two runs interleaved (the order swapped every round) so that both see
// the same machine. Prints each side's throughput and their ratio (ours over curl's, so above 1 is
// faster).
//
// The bench target links only the client library, so the test support's nginx runner and
// temporary folder are compiled in here directly.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>

#include "bench/BenchSupport.h"
#include "tests/support/ChildProcess.cpp"
#include "tests/support/NginxServer.cpp"
#include "tests/support/TempDir.cpp"
#include "update/OVDownloadManager.h"

namespace {

namespace fs = std::filesystem;
using ovbench::Clock;
using ovbench::SecondsSince;

constexpr std::size_t kDownloadBytes = 128u << 20;

struct Fixture {
    ovtest::TempDir dir;
    ovtest::NginxServer nginx{dir.Join("www")};
    std::string url;

    Fixture() {
        std::mt19937 gen(5);
        std::string data(kDownloadBytes, '\0');
        for (char& c : data) c = static_cast<char>(gen());
        dir.WriteFile("www/large.bin", data);
        dir.MakeDir("out");
        std::string error;
        if (!nginx.Start(&error)) throw std::runtime_error("nginx: " + error);
        url = nginx.Url("large.bin");
    }
};

Fixture& F() {
    static Fixture f;
    return f;
}

double g_Ours = 0, g_Curl = 0;

double TimeOurs(const Fixture& f, const std::string& out, benchmark::State& state) {
    bool done = false, success = false;
    const auto start = Clock::now();
    OVDownloadManager::Instance().AddDownloadFile(f.url, out, false, [&](bool ok, int) {
        done = true;
        success = ok;
    });
    while (!done) {
        OVDownloadManager::Instance().Update();
        std::this_thread::yield();
    }
    const double seconds = SecondsSince(start);
    if (!success || fs::file_size(out) != kDownloadBytes) state.SkipWithError("download failed");
    return seconds;
}

double TimeCurl(const Fixture& f, const std::string& out, benchmark::State& state) {
    const std::string command = "curl -s -o '" + out + "' '" + f.url + "'";
    const auto start = Clock::now();
    if (std::system(command.c_str()) != 0) state.SkipWithError("curl failed");
    const double seconds = SecondsSince(start);
    if (fs::file_size(out) != kDownloadBytes) state.SkipWithError("curl download incomplete");
    return seconds;
}

// One round = one download by each side; the manual time is ours, curl's is a counter.
void BM_DownloadVersusCurl(benchmark::State& state) {
    Fixture& f = F();
    const std::string ours = f.dir.Join("out/ours.bin");
    const std::string curl = f.dir.Join("out/curl.bin");
    const ovbench::RoundTimes t = ovbench::InterleavedRounds(
        state,
        [&] {
            fs::remove(ours);
            fs::remove(curl);
        },
        [&] { return TimeOurs(f, ours, state); }, [&] { return TimeCurl(f, curl, state); });
    g_Ours = t.ours;
    g_Curl = t.peer;
    ovbench::ThroughputCounters(state, static_cast<double>(kDownloadBytes) / (1 << 20), t, "curl_MiBps");
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(kDownloadBytes));
}

}  // namespace

BENCHMARK(BM_DownloadVersusCurl)->Iterations(10)->Unit(benchmark::kMillisecond)->UseManualTime();

int main(int argc, char** argv) {
    if (!ovbench::RunBenchmarks(argc, argv)) return 1;
    if (g_Ours > 0 && g_Curl > 0) {
        const double mib = static_cast<double>(kDownloadBytes) / (1 << 20);
        std::printf("download of %.0f MiB: OVDownloadManager %.1f MiB/s, curl -o %.1f MiB/s, ratio %.2fx curl -o\n",
                    mib, mib / g_Ours, mib / g_Curl, g_Curl / g_Ours);
    }
    return 0;
}

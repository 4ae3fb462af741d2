// An update package unpacked by OVZip::ZipFile side by side with `unzip -q` of the same archive
// into a fresh folder, the two runs interleaved (the order swapped every round) so that both see
// the same page cache and disk. Prints each side's throughput in uncompressed MiB/s and their
// ratio (ours over the peer's, so above 1 is faster).
//
// The archive is made once with `zip -r` from a tree shaped like a resource package: files of a
// few KiB to about 1 MiB in nested folders, half of them incompressible (stored by zip), half
// text-like (deflated about 3:1).
//
// The bench target links only the client library, so the test support's temporary folder is
// compiled in here directly.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "bench/BenchSupport.h"
#include "resources/ZipFile.h"
#include "tests/support/TempDir.cpp"

namespace {

namespace fs = std::filesystem;
using ovbench::Clock;
using ovbench::SecondsSince;

constexpr std::size_t kTotalBytes = 256u << 20;
constexpr int kFiles = 640;

std::string RandomText(std::mt19937& gen, std::size_t size) {
    static const char* const words[] = {"local", "function", "return",  "end",       "if",     "then",  "nil",
                                        "self",  "<node",    "name=",   "\"panel\"", "/>",     "0.5",   "1024",
                                        "true",  "false",    "texture", "sprite",    "anchor", "pivot", "=",
                                        "{",     "}",        "\n",      "\t"};
    std::string out;
    out.reserve(size + 16);
    while (out.size() < size) {
        out += words[gen() % std::size(words)];
        out += (gen() % 7 == 0) ? std::to_string(gen() % 100000) : " ";
    }
    out.resize(size);
    return out;
}

struct Fixture {
    ovtest::TempDir dir;
    std::string archive;
    std::int64_t bytes = 0;

    Fixture() {
        std::mt19937 gen(11);
        std::vector<std::size_t> sizes(kFiles);
        double sum = 0;
        for (auto& s : sizes) sum += static_cast<double>(s = 4096 + gen() % (1u << 20));
        for (auto& s : sizes) s = static_cast<std::size_t>(static_cast<double>(s) * kTotalBytes / sum);
        for (int i = 0; i < kFiles; ++i) {
            std::string data;
            if (i % 2 == 0) {
                data.resize(sizes[i]);
                for (char& c : data) c = static_cast<char>(gen());
            } else {
                data = RandomText(gen, sizes[i]);
            }
            bytes += static_cast<std::int64_t>(data.size());
            dir.WriteFile("tree/pkg/f" + std::to_string(i % 8) + "/g" + std::to_string(i % 5) + "/file" +
                              std::to_string(i) + (i % 2 ? ".txt" : ".bin"),
                          data);
        }
        archive = dir.Join("pkg.zip");
        if (std::system(("cd '" + dir.Join("tree") + "' && zip -qr '" + archive + "' pkg").c_str()) != 0) {
            throw std::runtime_error("zip failed");
        }
        fs::remove_all(dir.Join("tree"));
    }
};

Fixture& F() {
    static Fixture f;
    return f;
}

double g_Ours = 0, g_Peer = 0;

double TimeOurs(const std::string& archive, const std::string& dst, benchmark::State& state) {
    const auto start = Clock::now();
    if (!OVZip::ZipFile::UnZip(archive, dst)) state.SkipWithError("unzip did not start");
    while (OVZip::ZipFile::Unzipping()) std::this_thread::yield();
    const double seconds = SecondsSince(start);
    if (!OVZip::ZipFile::UnzipSuccess()) state.SkipWithError("ZipFile.UnZip failed");
    return seconds;
}

double TimePeer(const std::string& archive, const std::string& dst, benchmark::State& state) {
    const std::string command = "unzip -qo '" + archive + "' -d '" + dst + "'";
    const auto start = Clock::now();
    if (std::system(command.c_str()) != 0) state.SkipWithError("unzip failed");
    return SecondsSince(start);
}

// One round = one unzip by each side; the manual time is ours, the peer's is a counter.
void BM_UnZipVersusUnzipCommand(benchmark::State& state) {
    Fixture& f = F();
    const std::string ours = f.dir.Join("out/ours");
    const std::string peer = f.dir.Join("out/peer");
    const ovbench::RoundTimes t = ovbench::InterleavedRounds(
        state,
        [&] {
            fs::remove_all(ours);
            fs::remove_all(peer);
        },
        [&] { return TimeOurs(f.archive, ours, state); }, [&] { return TimePeer(f.archive, peer, state); });
    fs::remove_all(ours);
    fs::remove_all(peer);
    g_Ours = t.ours;
    g_Peer = t.peer;
    ovbench::ThroughputCounters(state, static_cast<double>(f.bytes) / (1 << 20), t, "unzip_MiBps");
}

}  // namespace

BENCHMARK(BM_UnZipVersusUnzipCommand)->Iterations(8)->Unit(benchmark::kMillisecond)->UseManualTime();

int main(int argc, char** argv) {
    if (!ovbench::RunBenchmarks(argc, argv)) return 1;
    if (g_Ours > 0 && g_Peer > 0) {
        const Fixture& f = F();
        const double mib = static_cast<double>(f.bytes) / (1 << 20);
        std::printf(
            "unzip of %.0f MiB in %d files (archive %.0f MiB): ZipFile.UnZip %.1f MiB/s, unzip -q %.1f MiB/s, "
            "ratio %.2fx unzip -q\n",
            mib, kFiles, static_cast<double>(fs::file_size(f.archive)) / (1 << 20), mib / g_Ours, mib / g_Peer,
            g_Peer / g_Ours);
    }
    return 0;
}

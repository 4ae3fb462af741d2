// A large download through OVDownloadManager side by side with `curl -o` from the same nginx, and
// an unzip through OVZip::ZipFile side by side with `unzip -q` of the same archive; prints both
// ratios (time of ours over time of the peer, so below 1 is faster).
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

#include "resources/ZipFile.h"
#include "tests/support/ChildProcess.cpp"
#include "tests/support/NginxServer.cpp"
#include "tests/support/TempDir.cpp"
#include "update/OVDownloadManager.h"

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kDownloadBytes = 128u << 20;
constexpr int kTreeFiles = 400;

struct Fixture {
    ovtest::TempDir dir;
    ovtest::NginxServer nginx{dir.Join("www")};
    std::string url;
    std::string archive;

    Fixture() {
        std::mt19937 gen(5);
        std::string data(kDownloadBytes, '\0');
        for (char& c : data) c = static_cast<char>(gen());
        dir.WriteFile("www/large.bin", data);
        // The archive: a mix of incompressible and text-like files, as a resource package is.
        for (int i = 0; i < kTreeFiles; ++i) {
            const std::size_t size = 50000 + static_cast<std::size_t>(i) * 700;
            std::string file = data.substr(static_cast<std::size_t>(i) * 1000, size);
            if (i % 2 == 0) {
                for (std::size_t k = 0; k < file.size(); ++k) file[k] = "abcdefgh <tag/>\n"[(k + i) % 16];
            }
            dir.WriteFile("tree/pkg/folder" + std::to_string(i % 10) + "/file" + std::to_string(i) + ".dat", file);
        }
        archive = dir.Join("pkg.zip");
        if (std::system(("cd '" + dir.Join("tree") + "' && zip -qr '" + archive + "' pkg").c_str()) != 0) {
            throw std::runtime_error("zip failed");
        }
        std::string error;
        if (!nginx.Start(&error)) throw std::runtime_error("nginx: " + error);
        url = nginx.Url("large.bin");
    }
};

Fixture& F() {
    static Fixture f;
    return f;
}

double g_Ours = 0, g_Curl = 0, g_UnZip = 0, g_UnzipCli = 0;

void BM_DownloadManager(benchmark::State& state) {
    Fixture& f = F();
    const std::string out = f.dir.Join("out/ours.bin");
    double seconds = 0;
    for (auto _ : state) {
        fs::remove(out);
        bool done = false, success = false;
        const auto start = std::chrono::steady_clock::now();
        OVDownloadManager::Instance().AddDownloadFile(f.url, out, false, [&](bool ok, int) {
            done = true;
            success = ok;
        });
        while (!done) {
            OVDownloadManager::Instance().Update();
            std::this_thread::yield();
        }
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (!success || fs::file_size(out) != kDownloadBytes) state.SkipWithError("download failed");
    }
    g_Ours = seconds / static_cast<double>(state.iterations());
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kDownloadBytes));
}

void BM_CurlCommand(benchmark::State& state) {
    Fixture& f = F();
    const std::string out = f.dir.Join("out/curl.bin");
    const std::string command = "curl -s -o '" + out + "' '" + f.url + "'";
    double seconds = 0;
    for (auto _ : state) {
        fs::remove(out);
        const auto start = std::chrono::steady_clock::now();
        if (std::system(command.c_str()) != 0) state.SkipWithError("curl failed");
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    g_Curl = seconds / static_cast<double>(state.iterations());
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kDownloadBytes));
}

void BM_ZipFileUnZip(benchmark::State& state) {
    Fixture& f = F();
    const std::string dst = f.dir.Join("unzip/ours");
    double seconds = 0;
    for (auto _ : state) {
        fs::remove_all(dst);
        const auto start = std::chrono::steady_clock::now();
        if (!OVZip::ZipFile::UnZip(f.archive, dst)) state.SkipWithError("unzip did not start");
        while (OVZip::ZipFile::Unzipping()) std::this_thread::yield();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (!OVZip::ZipFile::UnzipSuccess()) state.SkipWithError("unzip failed");
    }
    g_UnZip = seconds / static_cast<double>(state.iterations());
}

void BM_UnzipCommand(benchmark::State& state) {
    Fixture& f = F();
    const std::string dst = f.dir.Join("unzip/cli");
    const std::string command = "unzip -qo '" + f.archive + "' -d '" + dst + "'";
    double seconds = 0;
    for (auto _ : state) {
        fs::remove_all(dst);
        const auto start = std::chrono::steady_clock::now();
        if (std::system(command.c_str()) != 0) state.SkipWithError("unzip failed");
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    g_UnzipCli = seconds / static_cast<double>(state.iterations());
}

}  // namespace

BENCHMARK(BM_DownloadManager)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CurlCommand)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ZipFileUnZip)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_UnzipCommand)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const double mb = static_cast<double>(kDownloadBytes) / (1 << 20);
    if (g_Ours > 0 && g_Curl > 0) {
        std::printf("download of %.0f MiB: OVDownloadManager %.1f MiB/s, curl -o %.1f MiB/s, time ratio %.2f\n", mb,
                    mb / g_Ours, mb / g_Curl, g_Ours / g_Curl);
    }
    if (g_UnZip > 0 && g_UnzipCli > 0) {
        std::printf("unzip: ZipFile.UnZip %.0f ms, unzip -q %.0f ms, time ratio %.2f\n", g_UnZip * 1000,
                    g_UnzipCli * 1000, g_UnZip / g_UnzipCli);
    }
    return 0;
}

// Messages per second from a loopback server to the scripts' receive function
// (through OVNetwork's socket thread, ring and delivery), side by side with a
// bare blocking socket loop that reads and cuts the same stream.
//
// The server writes the stream in chunks of kChunk frames and waits for a
// 4-byte acknowledgement frame after each, so the receive ring (999 slots)
// never overflows and both readers see the same pacing.

#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string_view>
#include <thread>
#include <vector>

#include "network/OVLuaNetwork.h"
#include "network/OVNetwork.h"

namespace {

constexpr int kFrames = 200000;
constexpr int kChunk = 500;
constexpr std::size_t kPayload = 32;
constexpr std::uint16_t kDataType = 1;
constexpr std::uint16_t kAckType = 2;

double g_OvRate = 0;
double g_BareRate = 0;

std::vector<std::uint8_t> MakeChunk() {
    std::vector<std::uint8_t> out;
    for (int i = 0; i < kChunk; ++i) {
        const std::size_t total = kPayload + 4;
        out.push_back(std::uint8_t(total >> 8));
        out.push_back(std::uint8_t(total));
        out.push_back(0);
        out.push_back(std::uint8_t(kDataType));
        for (std::size_t k = 0; k < kPayload; ++k) out.push_back(std::uint8_t(i + k));
    }
    return out;
}

bool WriteAll(int fd, const std::uint8_t* p, std::size_t n) {
    while (n) {
        const ssize_t w = ::send(fd, p, n, MSG_NOSIGNAL);
        if (w <= 0) return false;
        p += w;
        n -= static_cast<std::size_t>(w);
    }
    return true;
}

bool ReadAll(int fd, std::uint8_t* p, std::size_t n) {
    while (n) {
        const ssize_t r = ::recv(fd, p, n, 0);
        if (r <= 0) return false;
        p += r;
        n -= static_cast<std::size_t>(r);
    }
    return true;
}

// Listens on a free loopback port and, for one client, writes kFrames frames
// in chunks, waiting for an acknowledgement after each chunk.
class PacedServer {
public:
    PacedServer() {
        m_Listen = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (::bind(m_Listen, reinterpret_cast<sockaddr*>(&a), len) != 0 || ::listen(m_Listen, 1) != 0)
            throw std::runtime_error("listen failed");
        ::getsockname(m_Listen, reinterpret_cast<sockaddr*>(&a), &len);
        m_Port = ntohs(a.sin_port);
        m_Thread = std::thread([this] { Serve(); });
    }
    ~PacedServer() {
        m_Thread.join();
        ::close(m_Listen);
    }
    int Port() const { return m_Port; }

private:
    void Serve() {
        const int fd = ::accept(m_Listen, nullptr, nullptr);
        if (fd < 0) return;
        const int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        const std::vector<std::uint8_t> chunk = MakeChunk();
        for (int sent = 0; sent < kFrames; sent += kChunk) {
            if (!WriteAll(fd, chunk.data(), chunk.size())) break;
            std::uint8_t ack[4];
            if (!ReadAll(fd, ack, sizeof ack)) break;
        }
        ::close(fd);
    }

    int m_Listen = -1;
    int m_Port = 0;
    std::thread m_Thread;
};

const std::uint8_t kAckFrame[4] = {0, 4, 0, kAckType};

void BM_OVNetworkToReceive(benchmark::State& state) {
    OVNetwork& net = OVNetwork::Instance();
    OVLuaNetwork& lua = OVLuaNetwork::Instance();
    std::uint64_t total = 0;
    double seconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        PacedServer server;
        int delivered = 0;
        std::uint64_t checksum = 0;
        lua.SetReceiveFunc([&](int type, std::string_view payload) {
            if (type != kDataType) return;
            checksum += static_cast<unsigned char>(payload[0]);
            if (++delivered % kChunk == 0) net.SendData(kAckFrame, 4);
        });
        lua.SetProcessHandleFunc([](int) {});
        net.Connect("127.0.0.1", server.Port());
        while (!net.IsConnected()) std::this_thread::yield();
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        while (delivered < kFrames) {
            lua.Update();
            net.ProcessMsg();
            if (net.GetMsgCount() == 0) std::this_thread::yield();
        }
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        benchmark::DoNotOptimize(checksum);
        state.PauseTiming();
        net.CloseSocket();
        state.ResumeTiming();
        total += kFrames;
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(total));
    g_OvRate = static_cast<double>(total) / seconds;
    state.counters["msgs_per_s"] = g_OvRate;
    lua.SetReceiveFunc(nullptr);
    lua.SetProcessHandleFunc(nullptr);
}

void BM_BareSocketLoop(benchmark::State& state) {
    std::uint64_t total = 0;
    double seconds = 0;
    std::vector<std::uint8_t> buf(1 << 20);
    for (auto _ : state) {
        state.PauseTiming();
        PacedServer server;
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(static_cast<std::uint16_t>(server.Port()));
        if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
            state.SkipWithError("connect failed");
            break;
        }
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        int delivered = 0;
        std::size_t have = 0;
        std::uint64_t checksum = 0;
        while (delivered < kFrames) {
            const ssize_t r = ::recv(fd, buf.data() + have, buf.size() - have, 0);
            if (r <= 0) break;
            have += static_cast<std::size_t>(r);
            std::size_t pos = 0;
            while (have - pos >= 4) {
                const std::size_t len = (std::size_t(buf[pos]) << 8) | buf[pos + 1];
                if (have - pos < len) break;
                // The same work per message as the client: copy the payload out.
                std::uint8_t payload[kPayload];
                std::memcpy(payload, buf.data() + pos + 4, len - 4);
                checksum += payload[0];
                pos += len;
                if (++delivered % kChunk == 0) WriteAll(fd, kAckFrame, 4);
            }
            std::memmove(buf.data(), buf.data() + pos, have - pos);
            have -= pos;
        }
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        benchmark::DoNotOptimize(checksum);
        state.PauseTiming();
        ::close(fd);
        state.ResumeTiming();
        total += static_cast<std::uint64_t>(delivered);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(total));
    g_BareRate = static_cast<double>(total) / seconds;
    state.counters["msgs_per_s"] = g_BareRate;
}

}  // namespace

BENCHMARK(BM_OVNetworkToReceive)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BareSocketLoop)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (g_OvRate > 0 && g_BareRate > 0) {
        std::printf("messages per second: OVNetwork to receive %.0f, bare socket loop %.0f, ratio %.2f\n", g_OvRate,
                    g_BareRate, g_OvRate / g_BareRate);
    }
    return 0;
}

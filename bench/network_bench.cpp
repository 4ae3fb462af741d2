// Messages per second from a loopback server into the scripts' receive
// function, side by side with a single-threaded peer.
//
// Both sides deliver every frame to the same Lua function, "OVLuaNetwork.receive",
// defined by the same source in a real interpreter:
//   - the client: OVNetwork's socket thread cuts the stream into the receive ring,
//     the main loop (the state report, then ProcessMsg) hands each message to the
//     function in the Lua host through the script gateway;
//   - the peer: one thread reads the socket with blocking receives, cuts the frames
//     in its buffer and calls the function with the raw Lua C API: a protected call
//     under a traceback handler like the gateway's, the payload pushed from the
//     receive buffer.
//
// The server writes the stream in chunks of kChunk frames and waits for a 4-byte
// acknowledgement frame after each; the Lua function asks for that acknowledgement
// when it has seen the chunk's last frame, so the receive ring (999 slots) never
// overflows and both sides get the same pacing.
//
// Each side is timed alone, then both in rounds, one run of each a round with the
// first swapped every round, so that a busy machine slows them alike; the median of
// the rounds' ratios is the figure to read.

#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "bench/BenchSupport.h"
#include "lualib/LuaApi.h"
#include "network/OVLuaNetwork.h"
#include "network/OVNetwork.h"
#include "script/OVLuaScripteManager.h"

namespace {

constexpr int kFrames = 200000;
constexpr int kChunk = 500;
constexpr std::size_t kPayload = 32;
constexpr std::uint16_t kDataType = 1;
constexpr std::uint16_t kAckType = 2;
constexpr std::chrono::milliseconds kWait{100};

// The receive function of both sides. It counts the data frames, sums their
// first payload byte and asks for the acknowledgement after every chunk.
const std::string kReceiveSource = R"(
BenchRecv = { count = 0, sum = 0 }
OVLuaNetwork = OVLuaNetwork or {}
function OVLuaNetwork.processHandle(state) end
function OVLuaNetwork.receive(msgType, payload)
    if msgType ~= )" + std::to_string(kDataType) +
                                   R"( then return end
    local r = BenchRecv
    r.count = r.count + 1
    r.sum = r.sum + payload:byte(1)
    if r.count % )" + std::to_string(kChunk) +
                                   R"( == 0 then BenchAck() end
end
)";

double g_OvRate = 0;
double g_PeerRate = 0;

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

// What BenchRecv.sum must be after kFrames frames.
double ExpectedSum() {
    double perChunk = 0;
    for (int i = 0; i < kChunk; ++i) perChunk += std::uint8_t(i);
    return perChunk * (kFrames / kChunk);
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

bool RunChunk(lua_State* L, const std::string& source) {
    if (luaL_loadstring(L, source.c_str()) != 0 || lua_pcall(L, 0, 0, 0) != 0) {
        std::fprintf(stderr, "Lua: %s\n", lua_tostring(L, -1));
        lua_pop(L, 1);
        return false;
    }
    return true;
}

// Whether the receive function saw every frame of a run.
bool Delivered(lua_State* L) {
    lua_getglobal(L, "BenchRecv");
    lua_getfield(L, -1, "count");
    lua_getfield(L, -2, "sum");
    const bool ok = lua_tonumber(L, -2) == kFrames && lua_tonumber(L, -1) == ExpectedSum();
    lua_pop(L, 3);
    return ok;
}

// ---------------------------------------------------------------- the client

std::atomic<int> g_OvAcks{0};

int OvAck(lua_State*) {
    g_OvAcks.fetch_add(1, std::memory_order_relaxed);
    OVNetwork::Instance().SendData(kAckFrame, 4);
    return 0;
}

// One run of kFrames frames through the client; its seconds, or a negative number when the
// receive function did not see every frame.
double ClientRound() {
    OVNetwork& net = OVNetwork::Instance();
    OVLuaNetwork& lua = OVLuaNetwork::Instance();
    lua_State* L = OVLuaScripteManager::Instance().State();
    RunChunk(L, "BenchRecv.count = 0 BenchRecv.sum = 0");
    g_OvAcks = 0;
    PacedServer server;
    net.Connect("127.0.0.1", server.Port());
    while (!net.IsConnected()) std::this_thread::yield();
    const auto start = ovbench::Clock::now();
    // The main loop's network step, run back to back; with nothing queued
    // the loop sleeps until the socket thread queues a message, as the peer
    // sleeps in its receive.
    while (g_OvAcks.load(std::memory_order_relaxed) < kFrames / kChunk) {
        lua.Update();
        net.ProcessMsg();
        if (g_OvAcks.load(std::memory_order_relaxed) < kFrames / kChunk) net.WaitForMsg(kWait);
    }
    const double seconds = ovbench::SecondsSince(start);
    net.CloseSocket();
    return Delivered(L) ? seconds : -1;
}

void BM_OVNetworkToLua(benchmark::State& state) {
    std::uint64_t total = 0;
    double seconds = 0;
    for (auto _ : state) {
        const double s = ClientRound();
        if (s < 0) {
            state.SkipWithError("the receive function did not see every frame");
            break;
        }
        state.SetIterationTime(s);
        seconds += s;
        total += kFrames;
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(total));
    g_OvRate = static_cast<double>(total) / seconds;
    state.counters["msgs_per_s"] = g_OvRate;
}

// ---------------------------------------------------------------- the peer

int g_PeerFd = -1;

int PeerAck(lua_State*) {
    WriteAll(g_PeerFd, kAckFrame, 4);
    return 0;
}

// The message handler of the peer's protected calls: the error text and the traceback.
int PeerTraceback(lua_State* L) {
    lua_getglobal(L, "debug");
    lua_getfield(L, -1, "traceback");
    lua_pushvalue(L, 1);
    lua_pushinteger(L, 2);
    lua_call(L, 2, 1);
    return 1;
}

// The peer's own interpreter with the same receive function, and its loop.
class Peer {
public:
    Peer() : L(luaL_newstate()) {
        luaL_openlibs(L);
        lua_register(L, "BenchAck", &PeerAck);
        if (!RunChunk(L, kReceiveSource)) return;
        lua_getglobal(L, "OVLuaNetwork");
        lua_getfield(L, -1, "receive");
        m_Receive = luaL_ref(L, LUA_REGISTRYINDEX);
        lua_pop(L, 1);
        m_Ok = true;
    }
    ~Peer() {
        if (m_Ok) luaL_unref(L, LUA_REGISTRYINDEX, m_Receive);
        lua_close(L);
    }
    Peer(const Peer&) = delete;
    Peer& operator=(const Peer&) = delete;
    bool Ok() const { return m_Ok; }

    // One run of kFrames frames; its seconds, or a negative number on a failure.
    double Round() {
        RunChunk(L, "BenchRecv.count = 0 BenchRecv.sum = 0");
        PacedServer server;
        g_PeerFd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(static_cast<std::uint16_t>(server.Port()));
        if (::connect(g_PeerFd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
            ::close(g_PeerFd);
            return -1;
        }
        const auto start = ovbench::Clock::now();
        std::size_t have = 0;
        for (;;) {
            const ssize_t r = ::recv(g_PeerFd, m_Buf.data() + have, m_Buf.size() - have, 0);
            if (r <= 0) break;
            have += static_cast<std::size_t>(r);
            std::size_t pos = 0;
            // One handler for the messages of one read, as the client's delivery run holds one
            // for the messages of one frame.
            const int handler = lua_gettop(L) + 1;
            lua_pushcfunction(L, &PeerTraceback);
            while (have - pos >= 4) {
                const std::size_t len = (std::size_t(m_Buf[pos]) << 8) | m_Buf[pos + 1];
                if (len < 4 || have - pos < len) break;
                const int type = (int(m_Buf[pos + 2]) << 8) | m_Buf[pos + 3];
                lua_rawgeti(L, LUA_REGISTRYINDEX, m_Receive);
                lua_pushnumber(L, type);
                lua_pushlstring(L, reinterpret_cast<const char*>(m_Buf.data() + pos + 4), len - 4);
                if (lua_pcall(L, 2, 0, handler) != 0) std::fprintf(stderr, "%s\n", lua_tostring(L, -1));
                lua_settop(L, handler);
                pos += len;
            }
            lua_settop(L, handler - 1);
            std::memmove(m_Buf.data(), m_Buf.data() + pos, have - pos);
            have -= pos;
        }
        const double seconds = ovbench::SecondsSince(start);
        ::close(g_PeerFd);
        return Delivered(L) ? seconds : -1;
    }

private:
    lua_State* L;
    int m_Receive = LUA_NOREF;
    bool m_Ok = false;
    std::vector<std::uint8_t> m_Buf = std::vector<std::uint8_t>(1 << 20);
};

void BM_PeerSocketLoopToLua(benchmark::State& state) {
    Peer peer;
    if (!peer.Ok()) {
        state.SkipWithError("cannot load the receive function");
        return;
    }
    std::uint64_t total = 0;
    double seconds = 0;
    for (auto _ : state) {
        const double s = peer.Round();
        if (s < 0) {
            state.SkipWithError("the peer's run failed");
            break;
        }
        state.SetIterationTime(s);
        seconds += s;
        total += kFrames;
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(total));
    g_PeerRate = static_cast<double>(total) / seconds;
    state.counters["msgs_per_s"] = g_PeerRate;
}

// Both sides in rounds, one run of each a round and the first swapped every round, so that a
// busy machine slows them alike: the median of the rounds' ratios (the client's rate over the
// peer's).
std::vector<double> g_RoundRatios;

void BM_SideBySide(benchmark::State& state) {
    Peer peer;
    if (!peer.Ok()) {
        state.SkipWithError("cannot load the receive function");
        return;
    }
    int round = 0;
    for (auto _ : state) {
        double ours = 0, theirs = 0;
        if (round++ % 2 == 0) {
            ours = ClientRound();
            theirs = peer.Round();
        } else {
            theirs = peer.Round();
            ours = ClientRound();
        }
        if (ours < 0 || theirs < 0) {
            state.SkipWithError("a run did not deliver every frame");
            break;
        }
        state.SetIterationTime(ours + theirs);
        g_RoundRatios.push_back(theirs / ours);
    }
    if (g_RoundRatios.empty()) return;
    std::vector<double> sorted = g_RoundRatios;
    std::sort(sorted.begin(), sorted.end());
    state.counters["ratio_median"] = sorted[sorted.size() / 2];
    state.counters["ratio_min"] = sorted.front();
}

}  // namespace

BENCHMARK(BM_OVNetworkToLua)->Iterations(5)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_PeerSocketLoopToLua)->Iterations(5)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_SideBySide)->Iterations(9)->Unit(benchmark::kMillisecond)->UseManualTime();

int main(int argc, char** argv) {
    ovbench::PinFromEnvironment();
    // The Lua host with the receive function in its start script, as the client runs it.
    const ovbench::ScriptHost host("/tmp/ovnetbench-XXXXXX", kReceiveSource);
    if (!host.Started()) return 1;
    lua_register(ovbench::Host(), "BenchAck", &OvAck);
    if (!ovbench::RunBenchmarks(argc, argv)) return 1;
    if (g_OvRate > 0 && g_PeerRate > 0) {
        std::printf(
            "messages per second into the Lua receive function: client %.0f, single-threaded peer %.0f, ratio %.2f\n",
            g_OvRate, g_PeerRate, g_OvRate / g_PeerRate);
    }
    if (!g_RoundRatios.empty()) {
        std::vector<double> sorted = g_RoundRatios;
        std::sort(sorted.begin(), sorted.end());
        std::printf("side by side, %zu rounds: ratio median %.2f, lowest %.2f, highest %.2f\n", sorted.size(),
                    sorted[sorted.size() / 2], sorted.front(), sorted.back());
    }
    return 0;
}

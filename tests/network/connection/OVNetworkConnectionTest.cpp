// The game-server connection against a real TCP server on the loopback
// interface, run inside the test. The main loop is played by Frame(): the
// state report, then the delivery of every queued message.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/OVLogManager.h"
#include "network/OVBufferManager.h"
#include "network/OVLuaNetwork.h"
#include "network/OVLuaNetworkApi.h"
#include "network/OVNetwork.h"
#include "tests/support/TcpTestServer.h"
#include "ui/OVUILog.h"

namespace {

using State = OVNetwork::ENetworkHandleType;
using Bytes = TcpTestServer::Bytes;

// Tick count read by the network code in place of a real clock, so time moves only when a test
// sets it. It is atomic because the socket thread reads it too: the ping test sees the
// acknowledgement time recorded before any main-loop frame has run.
std::atomic<std::int32_t> g_Now{1000};
std::int32_t FakeTick() { return g_Now.load(); }

OVNetwork& Net() { return OVNetwork::Instance(); }
OVLuaNetwork& LuaNet() { return OVLuaNetwork::Instance(); }

// Joins frames into one buffer so that a single Write can carry several of them, which makes the
// receiver find the frame boundaries itself.
Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Shared set-up for the tests. The network objects are process-wide singletons, so state, queue
// and send window would carry over from one test to the next; SetUp and TearDown cut those links.
// Reports and messages are recorded in the fields below, and only when a test calls Frame().
class ConnectionTest : public ::testing::Test {
protected:
    void SetUp() override {
        OVLogManager::Instance().InitUILog();
        // Every test starts in a fresh send window.
        g_Now += 100000;
        OVNetwork::SetTickSource(&FakeTick);
        LuaNet().SetReceiveFunc([this](int type, std::string_view payload) {
            // The payload is copied into a string because the tests compare it long after its
            // buffer has gone back to the pool. It is recorded before onReceive runs, so a message
            // whose handler throws still shows up in received.
            received.emplace_back(type, std::string(payload));
            if (onReceive) onReceive(type);
        });
        LuaNet().SetProcessHandleFunc([this](int state) { states.push_back(state); });
        // Flushes a state report still pending from earlier, then forgets it, so that states holds
        // only what the test itself causes.
        LuaNet().Update();
        states.clear();
    }

    void TearDown() override {
        // The order matters: close, wait for the final state, then run one last frame while the
        // callbacks still exist, so that leftover reports and messages are used up here. The
        // callbacks capture this and must be gone before the fixture is destroyed. The log is
        // released last, since the steps before it may still write to it.
        Net().CloseSocket();
        // Let a closing connection report its end here rather than in the next test.
        TcpTestServer::WaitUntil(
            [] {
                const State s = LuaNet().GetNetworkHandleType();
                return s == State::Disconnect || s == State::ConnectFail;
            },
            std::chrono::milliseconds(2000));
        // Cleared before the last frame so that leftover messages do not run a test's handler,
        // which may throw.
        onReceive = nullptr;
        Frame();
        LuaNet().SetReceiveFunc(nullptr);
        LuaNet().SetProcessHandleFunc(nullptr);
        OVNetwork::SetTickSource(nullptr);
        OVLogManager::Instance().Release();
    }

    // One main-loop frame of the network step.
    void Frame() {
        // State goes first, so a frame that finds both a disconnect and queued messages reports
        // the disconnect and still delivers the messages.
        LuaNet().Update();
        Net().ProcessMsg();
    }

    static bool WaitState(State s) {
        return TcpTestServer::WaitUntil([s] { return LuaNet().GetNetworkHandleType() == s; });
    }
    // Counts what is in the queue now, not what has arrived since the last call. Messages not yet
    // taken out by Frame() count towards n.
    static bool WaitQueued(int n) {
        return TcpTestServer::WaitUntil([n] { return Net().GetMsgCount() >= n; });
    }

    // Returns with the connection up on both sides but without running a frame, so the Connected
    // report is still pending. Tests that want to see only later reports call Frame() and clear
    // states first. It returns void because the ASSERT macros need that.
    void ConnectTo(TcpTestServer& server) {
        Net().Connect(server.Host(), server.Port());
        ASSERT_TRUE(server.Accept());
        ASSERT_TRUE(WaitState(State::Connected));
        ASSERT_TRUE(Net().IsConnected());
    }

    static std::vector<std::string> Lines() { return OVLogManager::Instance().GetUILog()->GetLines(); }
    // Counts lines that contain the text, not occurrences: a line holding it twice adds one.
    static int CountLines(const std::string& text) {
        int n = 0;
        for (const auto& l : Lines()) n += l.find(text) != std::string::npos ? 1 : 0;
        return n;
    }
    // Matches lines that end in body, so a prefix before it is allowed but nothing may follow. The
    // size check comes first because l.size() - body.size() is unsigned and would wrap for a
    // shorter line.
    static int CountExact(const std::string& body) {
        int n = 0;
        for (const auto& l : Lines())
            n += l.size() >= body.size() && l.compare(l.size() - body.size(), body.size(), body) == 0;
        return n;
    }

    std::vector<std::pair<int, std::string>> received;
    std::vector<int> states;
    std::function<void(int)> onReceive;
};

TEST_F(ConnectionTest, SeveralFramesInOneWriteArriveInOrderWithExactBytes) {
    TcpTestServer server;
    ConnectTo(server);
    // The length is given explicitly because construction from a plain literal would stop at the
    // first zero byte and leave just "a".
    const std::string withZeros("a\0b\0\0c", 6);
    std::string big(5000, '\0');
    // As 7 is odd, i * 7 runs through all 256 byte values before it repeats, so the payload holds
    // zeros and bytes above 127 as well.
    for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7);
    ASSERT_TRUE(server.Write(Concat({TcpTestServer::Frame(10, withZeros), TcpTestServer::Frame(11, ""),
                                     TcpTestServer::Frame(65535, big), TcpTestServer::Frame(12, "z")})));
    ASSERT_TRUE(WaitQueued(4));
    Frame();
    // 65535 is the largest type a u16 can hold; it must come out as 65535 and not as -1. Type 11
    // has an empty payload, a frame of just the four header bytes.
    const std::vector<std::pair<int, std::string>> expected = {{10, withZeros}, {11, ""}, {65535, big}, {12, "z"}};
    EXPECT_EQ(received, expected);
    // Connecting, then Connected, before the first frame: one report, the latest.
    EXPECT_EQ(states, (std::vector<int>{1}));
    // A frame with nothing new must neither repeat the state report nor deliver a message again.
    Frame();
    EXPECT_EQ(states, (std::vector<int>{1}));
    EXPECT_EQ(received.size(), 4u);
}

TEST_F(ConnectionTest, FrameWrittenByteByByteIsDeliveredOnceAndWhole) {
    TcpTestServer server;
    ConnectTo(server);
    const Bytes frame = TcpTestServer::Frame(42, std::string("hello\0world", 11));
    // Progress is measured from this snapshot, so the check does not depend on where the counter
    // stood before the first byte.
    const std::uint64_t base = Net().GetReceivedBytes();
    ASSERT_TRUE(server.WriteByteByByte(frame, [&](std::size_t written) {
        // Each byte reaches the client's buffer before the next is written.
        ASSERT_TRUE(TcpTestServer::WaitUntil([&] { return Net().GetReceivedBytes() == base + written; }));
        Frame();
        // The last byte is left out: after it, this Frame() may or may not already find the whole
        // message queued. The loop below settles that case.
        if (written < frame.size()) {
            EXPECT_TRUE(received.empty()) << written;
        }
    }));
    // The socket thread counts the last byte before it queues the whole frame.
    ASSERT_TRUE(TcpTestServer::WaitUntil([&] {
        Frame();
        return !received.empty();
    }));
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0], (std::pair<int, std::string>{42, std::string("hello\0world", 11)}));
}

TEST_F(ConnectionTest, PingAcknowledgementRecordsTheTickCount) {
    TcpTestServer server;
    ConnectTo(server);
    g_Now = 777777;
    ASSERT_TRUE(server.Write(TcpTestServer::Frame(OVNetwork::PingAckType, "")));
    ASSERT_TRUE(WaitQueued(1));
    // Checked before any Frame(), so the time has to be taken when the acknowledgement is
    // received, not when it is delivered to the scripts.
    EXPECT_EQ(OVNetwork::GetLastPingAckTime(), 777777);
    g_Now = 888888;
    // 1135 and 1137 are the direct neighbours of the acknowledgement type 1136, so a check that is
    // off by one would move the recorded time to 888888.
    ASSERT_TRUE(server.Write(Concat({TcpTestServer::Frame(1135, ""), TcpTestServer::Frame(1137, "x")})));
    // Three, because the acknowledgement from the first write is still in the queue.
    ASSERT_TRUE(WaitQueued(3));
    EXPECT_EQ(OVNetwork::GetLastPingAckTime(), 777777);  // other types leave it
    Frame();
    EXPECT_EQ(received.size(), 3u);
    EXPECT_EQ(received[0].first, 1136);  // the acknowledgement still reaches the scripts
}

// The length field counts the four header bytes, so 4 is the smallest valid value. Here the bytes
// 00 02 give a length of 2, which ends the connection; the two frames before it are kept and the
// well-formed one after it is never delivered.
TEST_F(ConnectionTest, LengthBelowFourClosesAfterTheFramesBeforeItAreDelivered) {
    TcpTestServer server;
    ConnectTo(server);
    Frame();
    states.clear();
    ASSERT_TRUE(server.Write(Concat({TcpTestServer::Frame(1, "first"), TcpTestServer::Frame(2, "second"),
                                     Bytes{0x00, 0x02, 0x00, 0x03}, TcpTestServer::Frame(3, "never")})));
    ASSERT_TRUE(WaitState(State::Disconnect));
    EXPECT_FALSE(Net().IsConnected());
    Frame();
    EXPECT_EQ(received, (std::vector<std::pair<int, std::string>>{{1, "first"}, {2, "second"}}));
    EXPECT_EQ(states, (std::vector<int>{4}));
    EXPECT_EQ(CountExact("ReceiveCallback: Invalid message, MsgLength = 2"), 1);
    EXPECT_EQ(CountLines("Set Network Disconnected! "), 1);
    Bytes rest;
    EXPECT_TRUE(server.ReadUntilClosed(rest));  // the client closed its end
    EXPECT_TRUE(rest.empty());
}

TEST_F(ConnectionTest, ServerCloseIsReportedAsDisconnect) {
    TcpTestServer server;
    ConnectTo(server);
    ASSERT_TRUE(server.Write(TcpTestServer::Frame(5, "last words")));
    server.CloseClient();
    ASSERT_TRUE(WaitState(State::Disconnect));
    Frame();
    // Only 4 is reported: no frame ran between connecting and the loss, so the Disconnect state
    // replaced Connected before anyone was told of it.
    EXPECT_EQ(states, (std::vector<int>{4}));
    // Messages queued before the loss are still delivered.
    EXPECT_EQ(received, (std::vector<std::pair<int, std::string>>{{5, "last words"}}));
    EXPECT_EQ(CountLines("Network SockerError"), 0);  // a clean end of the stream is no socket error
}

TEST_F(ConnectionTest, RefusedConnectIsReportedAsConnectFail) {
    Net().Connect("127.0.0.1", TcpTestServer::RefusedPort());
    ASSERT_TRUE(WaitState(State::ConnectFail));
    Frame();
    EXPECT_EQ(states, (std::vector<int>{3}));
    EXPECT_EQ(CountLines("Network ConnectCallback Exception: "), 1);
    EXPECT_FALSE(Net().IsConnected());
}

// These failures are settled inside Connect itself: Frame() follows at once, without waiting for a
// state. An empty host is just logged, while a port outside 0 to 65535 also reports ConnectFail
// (3). The last two cases both expect that report, so a repeated failure is reported again
// although the state has not changed.
TEST_F(ConnectionTest, ConnectArgumentsThatCannotWork) {
    struct Case {
        const char* host;
        int port;
        const char* log;
        int state;  // 0: nothing reported
    };
    const Case cases[] = {
        {"", 5, "Connect Host is Error! Port: 5", 0},
        {"127.0.0.1", 70000, "OVNetwork Connect Exception: ", 3},
        {"127.0.0.1", -1, "OVNetwork Connect Exception: ", 3},
    };
    for (const auto& c : cases) {
        states.clear();
        // Two cases share the same log text, so each one checks for one line more than before
        // rather than for a total.
        const int before = CountLines(c.log);
        Net().Connect(c.host, c.port);
        Frame();
        EXPECT_EQ(states, c.state ? std::vector<int>{c.state} : std::vector<int>{}) << c.host << ":" << c.port;
        EXPECT_EQ(CountLines(c.log), before + 1) << c.log;
        EXPECT_FALSE(Net().IsConnected());
    }
}

TEST_F(ConnectionTest, ConnectWhileConnectedDoesNothing) {
    TcpTestServer server;
    ConnectTo(server);
    Frame();
    states.clear();
    TcpTestServer other;
    Net().Connect(other.Host(), other.Port());
    Frame();
    EXPECT_TRUE(states.empty());
    // The short timeout is the expected outcome: no connection attempt may reach the second
    // server.
    EXPECT_FALSE(other.Accept(std::chrono::milliseconds(50)));
    EXPECT_EQ(Net().Port(), server.Port());
}

TEST_F(ConnectionTest, ThirtyFiveSendsInOneFrameGiveThirtyFramesOnTheWire) {
    TcpTestServer server;
    ConnectTo(server);
    // The fake clock stands still, so all 35 sends fall into one window. The first 30 pass and the
    // other 5 are each logged and dropped.
    for (int i = 0; i < 35; ++i) OVLuaNetworkApi::CS_SendMessage(7, "m" + std::to_string(i));
    EXPECT_EQ(CountExact("ERROR: Too Much Message!"), 5);
    // Closing directly after the sends must not cut them off: the server still has to read all 30
    // frames before it sees the end of the stream.
    Net().CloseSocket();
    Bytes wire;
    ASSERT_TRUE(server.ReadUntilClosed(wire));
    const auto frames = TcpTestServer::ParseFrames(wire);
    ASSERT_EQ(frames.size(), 30u);
    for (int i = 0; i < 30; ++i) {
        EXPECT_EQ(frames[static_cast<std::size_t>(i)].first, 7);
        EXPECT_EQ(frames[static_cast<std::size_t>(i)].second, "m" + std::to_string(i));
    }
    std::size_t total = 0;
    // Each frame takes its payload plus 4 header bytes, so the sum matches the wire size only if
    // there are no stray bytes.
    for (const auto& f : frames) total += f.second.size() + 4;
    EXPECT_EQ(total, wire.size());  // nothing else between or after the frames
}

TEST_F(ConnectionTest, SendWindowLastsThreeThousandMillisecondsInclusive) {
    TcpTestServer server;
    ConnectTo(server);
    // The first send at this tick opens the window, as SetUp has moved the clock far past the
    // previous one. Thirty sends fill it; at start + 3000 it is still the same window and the send
    // is dropped, at start + 3001 a new one begins. That leaves 30 + 1 = 31 frames.
    const std::int32_t start = g_Now;
    for (int i = 0; i < 30; ++i) OVLuaNetworkApi::CS_SendMessage(1, "a");
    g_Now = start + 3000;
    OVLuaNetworkApi::CS_SendMessage(1, "dropped");
    g_Now = start + 3001;
    OVLuaNetworkApi::CS_SendMessage(1, "new window");
    EXPECT_EQ(CountExact("ERROR: Too Much Message!"), 1);
    Net().CloseSocket();
    Bytes wire;
    ASSERT_TRUE(server.ReadUntilClosed(wire));
    const auto frames = TcpTestServer::ParseFrames(wire);
    ASSERT_EQ(frames.size(), 31u);
    EXPECT_EQ(frames.back().second, "new window");
}

TEST_F(ConnectionTest, LargeFramesLeaveWholeAndOverlongOnesAreRefused) {
    TcpTestServer server;
    ConnectTo(server);
    // 65531 payload bytes and 4 header bytes make 65535, the largest length a u16 can hold. With
    // 65532 the sum would be 65536, which wraps to 0.
    std::string payload(65531, '\0');
    // The pattern repeats every 251 bytes, which no power of two is a multiple of, so a block
    // shifted by a buffer-sized step would not match by chance.
    for (std::size_t i = 0; i < payload.size(); ++i) payload[i] = static_cast<char>(i % 251);
    for (int i = 0; i < 8; ++i) OVLuaNetworkApi::CS_SendMessage(9, payload);
    // One byte more and the u16 length field would wrap: logged, not sent.
    OVLuaNetworkApi::CS_SendMessage(9, std::string(65532, 'x'));
    EXPECT_EQ(CountLines("But the frame is too long"), 1);
    Bytes wire;
    ASSERT_TRUE(server.ReadExactly(8 * 65535, wire));
    const auto frames = TcpTestServer::ParseFrames(wire);
    ASSERT_EQ(frames.size(), 8u);
    for (const auto& f : frames) EXPECT_EQ(f.second, payload);
    Net().CloseSocket();
    ASSERT_TRUE(server.ReadUntilClosed(wire));
    // Nothing may follow the eight frames, so the refused one has not left even its header on the
    // wire.
    EXPECT_TRUE(wire.empty());
}

// Frames that the socket takes at once leave from the main thread; the rest of
// a frame it cannot take, and every frame after it until the socket thread has
// written that rest, are handed over. With the server reading while the frames
// go out, the socket keeps filling and draining: whatever mix of the two a run
// sees, the frames arrive whole and in the order sent.
TEST_F(ConnectionTest, SmallFramesAfterOnesTheSocketCannotTakeKeepTheirOrder) {
    TcpTestServer server;
    ConnectTo(server);
    // Seven of the 13 sizes are the maximum and the rest are tiny. One round is 459,094 bytes with
    // headers, and 30 rounds come to about 13.8 MB in 390 frames.
    const std::size_t sizes[] = {65531, 0, 17, 65531, 65531, 1, 300, 65531, 2, 65531, 65531, 65531, 5};
    std::vector<Bytes> frames;
    std::vector<std::pair<std::uint16_t, std::string>> expected;
    std::size_t total = 0;
    for (int round = 0; round < 30; ++round) {
        for (std::size_t k = 0; k < std::size(sizes); ++k) {
            std::string payload(sizes[k], '\0');
            // Adding k and round gives neighbouring frames different bytes even at equal size, so
            // swapped or mixed frames show up in the comparison.
            for (std::size_t i = 0; i < payload.size(); ++i) payload[i] = static_cast<char>(i * 7 + k + round);
            // k stays below 13, so round * 100 + k is different for every frame; the highest is
            // 2912.
            const auto type = static_cast<std::uint16_t>(round * 100 + k);
            frames.push_back(TcpTestServer::Frame(type, payload));
            total += frames.back().size();
            expected.emplace_back(type, payload);
        }
    }
    Bytes wire;
    bool read = false;
    // The server has to read while the main thread sends. wire and read are plain variables shared
    // with this thread, so they may be looked at only after the join.
    std::thread reader([&] { read = server.ReadExactly(total, wire); });
    // SendData takes finished frames, header included, and does not apply the limit of 30 per
    // window that CS_SendMessage does; all 390 go out at one tick.
    for (const auto& f : frames) Net().SendData(f.data(), static_cast<int>(f.size()));
    reader.join();
    ASSERT_TRUE(read);
    const auto got = TcpTestServer::ParseFrames(wire);
    ASSERT_EQ(got.size(), expected.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        ASSERT_EQ(got[i].first, expected[i].first) << "frame " << i;
        // Compared inside ASSERT_TRUE so that a mismatch does not print two payloads of up to
        // 65531 bytes.
        ASSERT_TRUE(got[i].second == expected[i].second) << "frame " << i;
    }
    // And a frame sent once all is written goes out too.
    const Bytes last = TcpTestServer::Frame(7, "last");
    Net().SendData(last.data(), static_cast<int>(last.size()));
    ASSERT_TRUE(server.ReadExactly(last.size(), wire));
    EXPECT_EQ(wire, last);
}

TEST_F(ConnectionTest, FullRingDropsWhileTheMainLoopIsPaused) {
    TcpTestServer server;
    ConnectTo(server);
    const std::uint64_t droppedBefore = Net().GetDroppedCount();
    Bytes stream;
    for (int i = 0; i < 1100; ++i) {
        const Bytes f = TcpTestServer::Frame(static_cast<std::uint16_t>(i), std::to_string(i));
        stream.insert(stream.end(), f.begin(), f.end());
    }
    ASSERT_TRUE(server.Write(stream));
    // Waiting for the drop count shows that all 1100 frames have been parsed: 999 fit in the queue
    // and 1100 - 999 = 101 are dropped. The ones lost are the newest, so types 0 to 998 are
    // delivered below.
    ASSERT_TRUE(TcpTestServer::WaitUntil([&] { return Net().GetDroppedCount() - droppedBefore == 101; }));
    EXPECT_EQ(Net().GetMsgCount(), 999);
    EXPECT_GE(CountLines("ReceiveCallback: message queue is full"), 1);
    Frame();
    ASSERT_EQ(received.size(), 999u);
    for (int i = 0; i < 999; ++i) {
        ASSERT_EQ(received[static_cast<std::size_t>(i)].first, i);
        ASSERT_EQ(received[static_cast<std::size_t>(i)].second, std::to_string(i));
    }
    // Every payload buffer came back: the pool is full.
    EXPECT_EQ(OVBufferManager::Instance().PooledCount(), 100u);
    // The connection goes on.
    ASSERT_TRUE(server.Write(TcpTestServer::Frame(2000, "after")));
    ASSERT_TRUE(WaitQueued(1));
    Frame();
    EXPECT_EQ(received.back(), (std::pair<int, std::string>{2000, "after"}));
}

TEST_F(ConnectionTest, WaitForMsgReturnsOnceAFrameIsQueued) {
    TcpTestServer server;
    ConnectTo(server);
    // Nothing has been sent yet, so the wait runs out and returns false.
    EXPECT_FALSE(Net().WaitForMsg(std::chrono::milliseconds(20)));
    ASSERT_TRUE(server.Write(Concat({TcpTestServer::Frame(31, "one"), TcpTestServer::Frame(32, "two")})));
    // However the two frames are split over reads, the wait ends with the first.
    ASSERT_TRUE(Net().WaitForMsg(TcpTestServer::DefaultTimeout));
    EXPECT_GE(Net().GetMsgCount(), 1);
    ASSERT_TRUE(WaitQueued(2));
    // Queued messages end the wait at once.
    EXPECT_TRUE(Net().WaitForMsg(std::chrono::milliseconds(0)));
    Frame();
    EXPECT_EQ(received, (std::vector<std::pair<int, std::string>>{{31, "one"}, {32, "two"}}));
    // With a zero timeout the call is a plain check, and Frame() has just emptied the queue.
    EXPECT_FALSE(Net().WaitForMsg(std::chrono::milliseconds(0)));
}

TEST_F(ConnectionTest, ScriptErrorIsLoggedAndTheNextMessageIsDelivered) {
    TcpTestServer server;
    ConnectTo(server);
    onReceive = [](int type) {
        if (type == 1) throw std::runtime_error("boom");
    };
    ASSERT_TRUE(server.Write(Concat({TcpTestServer::Frame(1, "x"), TcpTestServer::Frame(2, "y")})));
    ASSERT_TRUE(WaitQueued(2));
    // Taken while both messages are still queued and hold their buffers. Delivery should add two,
    // capped at SlotCount when the pool was nearly full.
    const std::size_t pooled = OVBufferManager::Instance().PooledCount();
    Frame();
    EXPECT_EQ(received, (std::vector<std::pair<int, std::string>>{{1, "x"}, {2, "y"}}));
    EXPECT_EQ(CountExact("Client ProcessMsg Exception: std::runtime_error: boom"), 1);
    // The failed one's buffer came back too.
    EXPECT_EQ(OVBufferManager::Instance().PooledCount(), std::min<std::size_t>(pooled + 2, OVBufferManager::SlotCount));
}

TEST_F(ConnectionTest, CloseSocketReportsDisconnectAndAReconnectStartsClean) {
    TcpTestServer server;
    ConnectTo(server);
    // Half a header left in the buffer when the connection goes.
    ASSERT_TRUE(server.Write(Bytes{0x00, 0x09}));
    ASSERT_TRUE(TcpTestServer::WaitUntil([&] { return Net().GetReceivedBytes() > 0; }));
    Net().CloseSocket();
    EXPECT_FALSE(Net().IsConnected());
    ASSERT_TRUE(WaitState(State::Disconnect));
    Bytes rest;
    EXPECT_TRUE(server.ReadUntilClosed(rest));
    Frame();
    EXPECT_EQ(states, (std::vector<int>{4}));

    ConnectTo(server);
    ASSERT_TRUE(server.Write(TcpTestServer::Frame(77, "fresh")));
    ASSERT_TRUE(WaitQueued(1));
    Frame();
    EXPECT_EQ(received, (std::vector<std::pair<int, std::string>>{{77, "fresh"}}));
    // states was not cleared in between, so this is the whole sequence: the disconnect, then one
    // report for the new connection.
    EXPECT_EQ(states, (std::vector<int>{4, 1}));
}

// The close races with the attempt, so the test accepts both ways it can go on the server side. On
// the client side there is one permitted result, a single Disconnect report.
TEST_F(ConnectionTest, CloseRightAfterConnectCancelsTheAttempt) {
    TcpTestServer server;
    Net().Connect(server.Host(), server.Port());
    Net().CloseSocket();
    ASSERT_TRUE(WaitState(State::Disconnect));
    Frame();
    EXPECT_EQ(states, (std::vector<int>{4}));
    EXPECT_FALSE(Net().IsConnected());
    // If the attempt got as far as the server, the server sees it end.
    if (server.Accept(std::chrono::milliseconds(100))) {
        Bytes rest;
        EXPECT_TRUE(server.ReadUntilClosed(rest));
    }
    // A second frame catches a late completion of the cancelled attempt, which must not add
    // another report.
    Frame();
    EXPECT_EQ(states, (std::vector<int>{4}));
}

TEST_F(ConnectionTest, SendingWithoutAConnectionReportsDisconnect) {
    // No connection was opened in this test, so the failed send itself has to raise the report,
    // even if the state was already Disconnect.
    OVLuaNetworkApi::CS_SendMessage(3, "nobody");
    Frame();
    EXPECT_EQ(states, (std::vector<int>{4}));
    EXPECT_EQ(CountLines("Set Network Disconnected! "), 1);
}

TEST_F(ConnectionTest, CheckConnectionLeavesALiveConnectionAndItsDataAlone) {
    TcpTestServer server;
    ConnectTo(server);
    Frame();
    states.clear();
    Net().CheckConnection();
    ASSERT_TRUE(server.Write(TcpTestServer::Frame(8, "still here")));
    // By now the data may be waiting in the socket or already read. In either case the check must
    // neither take bytes from the stream nor mistake readable data for a closed connection.
    Net().CheckConnection();
    ASSERT_TRUE(WaitQueued(1));
    Frame();
    EXPECT_EQ(received, (std::vector<std::pair<int, std::string>>{{8, "still here"}}));
    EXPECT_TRUE(states.empty());
    EXPECT_TRUE(Net().IsConnected());
    EXPECT_EQ(CountLines("Network CheckConnection Poll failed"), 0);
}

TEST_F(ConnectionTest, IPv6AddressGetsAnIPv6Socket) {
    // Held by pointer because construction can throw, and the server must outlive the try block. A
    // machine without IPv6 loopback skips the test instead of failing it.
    std::unique_ptr<TcpTestServer> server;
    try {
        server = std::make_unique<TcpTestServer>(true);
    } catch (const std::exception&) {
        GTEST_SKIP() << "no IPv6 loopback here";
    }
    ConnectTo(*server);
    ASSERT_TRUE(server->Write(TcpTestServer::Frame(6, "v6")));
    ASSERT_TRUE(WaitQueued(1));
    Frame();
    EXPECT_EQ(received, (std::vector<std::pair<int, std::string>>{{6, "v6"}}));
}

}  // namespace

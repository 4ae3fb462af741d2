// The network script API driven by real Lua scripts in a temporary game tree,
// against a TCP server inside the test: the scripts connect, hear the states
// through "OVLuaNetwork.processHandle", receive frames through
// "OVLuaNetwork.receive" and send frames the server reads byte for byte.
// Frame() plays one main-loop frame of the network step.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "lualib/LuaApi.h"
#include "network/OVLuaNetwork.h"
#include "network/OVMessageBuffer.h"
#include "network/OVMessageSendPack.h"
#include "network/OVNetwork.h"
#include "script/LuaScriptError.h"
#include "script/OVLuaScripteManager.h"
#include "script/OVScriptElapsedTimer.h"
#include "tests/support/ScriptTree.h"
#include "tests/support/TcpTestServer.h"

namespace {

using ovtest::ScriptTree;
using State = OVNetwork::ENetworkHandleType;
using Bytes = TcpTestServer::Bytes;

// Both objects live as long as the process, so the connection and the queued messages outlast a
// test unless TearDown ends them.
OVNetwork& Net() { return OVNetwork::Instance(); }
OVLuaNetwork& LuaNet() { return OVLuaNetwork::Instance(); }

// Records every state and message the scripts are told; hex() shows payload bytes.
constexpr const char* kRecordingStart = R"(
OVGameClient = {}
function OVGameClient.init() end
function hex(s) return (s:gsub('.', function(c) return string.format('%02X', c:byte()) end)) end
OVLuaNetwork = { states = {}, got = {} }
function OVLuaNetwork.processHandle(s) OVLuaNetwork.states[#OVLuaNetwork.states + 1] = s end
function OVLuaNetwork.receive(t, p)
    OVLuaNetwork.got[#OVLuaNetwork.got + 1] = t .. ':' .. hex(p)
    if p == 'boom' then error('receive failed on ' .. t) end
    return 1, 2, 3
end
)";

// Uses upper-case digits to match hex() in the start script, since the tests compare the two
// texts. The bytes are read as unsigned char so that 0xC3 gives the indexes 12 and 3; a negative
// char would index outside the digits.
std::string Hex(const std::string& bytes) {
    static const char* digits = "0123456789ABCDEF";
    std::string out;
    for (const unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

std::string Text(const Bytes& b) { return std::string(b.begin(), b.end()); }

// Joins frames so that a test can send them in a single write, or compare several sent frames as
// one run of bytes.
Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Runs the scripts against a real connection. Socket events arrive on their own time, but the
// scripts hear of them only when Frame() is called, so a test first waits with WaitState or
// WaitQueued and then plays one frame. That makes it certain which states and messages fall into
// the same frame.
class LuaNetworkScriptTest : public ::testing::Test {
protected:
    // Not done in SetUp because the tests need different start scripts, and the script must be
    // written before the host starts.
    void StartWith(const std::string& startScript) {
        tree.WriteScript("ovgameclient.lua", startScript);
        ScriptTree::StartHost();
    }

    void TearDown() override {
        Net().CloseSocket();
        // A closing connection reports its end here, not in a later test.
        TcpTestServer::WaitUntil(
            [] {
                // ConnectFail counts as an end too, for the test whose connection was refused. The
                // result of the wait is not checked; it only holds the next test back, for two
                // seconds at the most.
                const State s = LuaNet().GetNetworkHandleType();
                return s == State::Disconnect || s == State::ConnectFail;
            },
            std::chrono::milliseconds(2000));
        // Plays out what the closing left behind while this test's interpreter is still there.
        Frame();
        // The delivery test starts a sampling run and does not stop it itself.
        OVScriptElapsedTimer::Instance().ResetForTests();
    }

    static void Frame() {
        LuaNet().Update();
        Net().ProcessMsg();
    }

    static bool WaitState(State s) {
        return TcpTestServer::WaitUntil([s] { return LuaNet().GetNetworkHandleType() == s; });
    }
    // Wait for the full number of messages before calling Frame(); otherwise some of them could
    // fall into a later frame.
    static bool WaitQueued(int n) {
        return TcpTestServer::WaitUntil([n] { return Net().GetMsgCount() >= n; });
    }

    // Returns once the client side is connected, but plays no frame. The scripts have heard no
    // state yet when it returns.
    void Connect(TcpTestServer& server) {
        ScriptTree::Run("CS_ConnectServer('" + server.Host() + "', " + std::to_string(server.Port()) + ")");
        ASSERT_TRUE(server.Accept());
        ASSERT_TRUE(WaitState(State::Connected));
    }

    static std::string States() { return ScriptTree::Global("table.concat(OVLuaNetwork.states, ',')"); }
    static std::string Got() { return ScriptTree::Global("table.concat(OVLuaNetwork.got, ' ')"); }

    ScriptTree tree;
};

TEST_F(LuaNetworkScriptTest, AllNetworkGlobalsAreRegistered) {
    StartWith(kRecordingStart);
    for (const char* name :
         {"CS_SendMessage", "CS_ConnectServer", "CS_CloseSocket", "CS_PackMessageBegin", "CS_PackMessageEnd",
          "CS_PackMessageType", "CS_PackMessageBool", "CS_PackMessageInt8", "CS_PackMessageUInt8",
          "CS_PackMessageInt16", "CS_PackMessageUInt16", "CS_PackMessageInt32", "CS_PackMessageUInt32",
          "CS_PackMessageInt64", "CS_PackMessageUInt64", "CS_PackMessageFloat", "CS_PackMessageString",
          "CS_CheckConnection", "CS_GetPingAckTime"}) {
        EXPECT_EQ(ScriptTree::Global(std::string("type(") + name + ")"), "function") << name;
    }
}

TEST_F(LuaNetworkScriptTest, PingAcknowledgementTimeReachesTheScripts) {
    StartWith(kRecordingStart);
    // Set before connecting, so the acknowledgement is certain to be stamped with this fixed
    // value.
    OVNetwork::SetTickSource([]() -> std::int32_t { return 123456; });
    TcpTestServer server;
    Connect(server);
    // The wait below looks for a value other than 0, so it means something only if the time starts
    // at 0.
    EXPECT_EQ(ScriptTree::Global("CS_GetPingAckTime()"), "0");
    ASSERT_TRUE(server.Write(TcpTestServer::Frame(OVNetwork::PingAckType, "")));
    // The time is stamped once the frame is queued.
    ASSERT_TRUE(TcpTestServer::WaitUntil([] { return OVNetwork::GetLastPingAckTime() != 0; }));
    // The fixed source may go only after the stamp has been seen, or the acknowledgement could get
    // another time.
    OVNetwork::SetTickSource(nullptr);
    Frame();
    EXPECT_EQ(ScriptTree::Global("CS_GetPingAckTime()"), "123456");
    // The type stands before the colon and the empty payload leaves nothing after it.
    EXPECT_EQ(Got(), "1136:");  // the acknowledgement still reaches the scripts
}

TEST_F(LuaNetworkScriptTest, ScriptConnectsHearsStatesAndReceivesExactPayloads) {
    StartWith(kRecordingStart);
    TcpTestServer server;
    Connect(server);
    // Connecting and Connected fell into one frame: one report, the latest.
    Frame();
    EXPECT_EQ(States(), "1");

    // Six bytes with zeros in the middle; the length is passed so that they are not cut off at the
    // first zero.
    const std::string zeros("a\0b\0\0c", 6);
    std::string big(3000, '\0');
    // Cut to one byte, i * 13 goes through all 256 values before it repeats, because 13 is odd.
    // For example, i = 20 gives 260, stored as 4.
    for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 13);
    // Three frames in one write make the client split them by their lengths. 65535 is the largest
    // type that fits in 16 bits, here with an empty payload.
    ASSERT_TRUE(server.Write(
        Concat({TcpTestServer::Frame(7, zeros), TcpTestServer::Frame(65535, ""), TcpTestServer::Frame(9, big)})));
    ASSERT_TRUE(WaitQueued(3));
    Frame();
    EXPECT_EQ(Got(), "7:" + Hex(zeros) + " 65535: 9:" + Hex(big));
    EXPECT_EQ(ScriptTree::Global("#OVLuaNetwork.states"), "1");  // nothing new to report

    server.CloseClient();
    ASSERT_TRUE(WaitState(State::Disconnect));
    Frame();
    // The states arrive as their numbers, 1 for Connected and 4 for Disconnect, in the order they
    // were reported.
    EXPECT_EQ(States(), "1,4");
    EXPECT_EQ(tree.LogLinesWith("Set Network Disconnected! ").size(), 1u);
}

TEST_F(LuaNetworkScriptTest, RefusedConnectReachesTheScriptsAsConnectFail) {
    StartWith(kRecordingStart);
    // Connects without the helper, since no server is there to accept.
    ScriptTree::Run("CS_ConnectServer('127.0.0.1', " + std::to_string(TcpTestServer::RefusedPort()) + ")");
    ASSERT_TRUE(WaitState(State::ConnectFail));
    Frame();
    // The frame is played only after the failure, so the scripts hear 3, ConnectFail, and no state
    // before it.
    EXPECT_EQ(States(), "3");
}

TEST_F(LuaNetworkScriptTest, SentMessageReachesTheServerByteExact) {
    StartWith(kRecordingStart);
    TcpTestServer server;
    Connect(server);
    // The payload carries zero bytes and bytes above 0x7F; the script builds it with struct.
    ScriptTree::Run(R"(
        payload = struct.pack('>I2', 513) .. '\0mid\0' .. string.char(255, 128) .. string.rep('z', 3000)
        CS_SendMessage(4660, payload)
        CS_SendMessage(70000.9, '')  -- type cut to 16 bits: 70000 - 65536 = 4464
    )");
    // 513 is 0x0201, so the big-endian pack gives 02 01. With the zero, "mid", the second zero, FF
    // and 80 this makes nine bytes, and the 3000 letters follow.
    const std::string payload = std::string("\x02\x01\0mid\0\xFF\x80", 9) + std::string(3000, 'z');
    const Bytes expected = Concat({TcpTestServer::Frame(4660, payload), TcpTestServer::Frame(4464, "")});
    Bytes got;
    ASSERT_TRUE(server.ReadExactly(expected.size(), got));
    // Compared as hex so that a mismatch prints readably despite the zero bytes.
    EXPECT_EQ(Hex(Text(got)), Hex(Text(expected)));
}

TEST_F(LuaNetworkScriptTest, PackedFieldsUseTheScriptConversionsAndTheFrameGoesOutWhole) {
    StartWith(kRecordingStart);
    TcpTestServer server;
    Connect(server);
    ScriptTree::Run(R"(
        CS_PackMessageType(300)
        CS_PackMessageBool(0)            -- 0 is true for the scripts
        CS_PackMessageBool(nil)
        CS_PackMessageInt8(200)
        beginPos = CS_PackMessageBegin()
        CS_PackMessageString('h\195\169\0x')   -- UTF-8 bytes and a zero byte, counted
        CS_PackMessageUInt32(-1)
        CS_PackMessageEnd(beginPos)
        CS_PackMessageInt16('12')        -- a numeric text is that number
        CS_PackMessageInt16(1.9)
        CS_PackMessageInt64(-2)
        CS_PackMessageUInt64(2^63)
        CS_PackMessageFloat(1.5)
    )");
    // The position counts from the start of the frame: four header bytes, two bools and one int8
    // make 7.
    EXPECT_EQ(ScriptTree::Global("type(beginPos) .. beginPos"), "number7");
    // The block begins with its own length, 0x0B = 11, which leaves out the two length bytes
    // themselves: two for the string's length, five for its bytes and four for the uint32. The
    // int8 200 goes out as C8, and 1.9 is truncated to 1.
    const std::string payload = std::string("\x01\x00\xC8", 3) +                      // bools, int8
                                std::string("\x00\x0B\x00\x05h\xC3\xA9\x00x", 9) +    // block, string
                                std::string("\xFF\xFF\xFF\xFF", 4) +                  // uint32 -1
                                std::string("\x00\x0C\x00\x01", 4) +                  // int16s
                                std::string("\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFE", 8) +  // int64 -2
                                std::string("\x80\x00\x00\x00\x00\x00\x00\x00", 8) +  // uint64 2^63
                                std::string("\x3F\xC0\x00\x00", 4);                   // float 1.5
    const Bytes expected = TcpTestServer::Frame(300, payload);
    // The scripts have no function that sends a packed frame; the client side sends what the
    // pack holds.
    Net().SendByLua();
    Bytes got;
    ASSERT_TRUE(server.ReadExactly(expected.size(), got));
    EXPECT_EQ(Hex(Text(got)), Hex(Text(expected)));
}

TEST_F(LuaNetworkScriptTest, MissingReceiveFailsEachMessageAloneUntilTheScriptsDefineIt) {
    // The table exists but is empty, so both receive and processHandle are missing.
    StartWith(R"(
        OVGameClient = {}
        function OVGameClient.init() end
        OVLuaNetwork = {}
    )");
    TcpTestServer server;
    Connect(server);
    ASSERT_TRUE(server.Write(Concat({TcpTestServer::Frame(1, "x"), TcpTestServer::Frame(2, "y")})));
    ASSERT_TRUE(WaitQueued(2));
    Frame();
    // A delivery failure per message, not the print fallback of calls by name.
    const auto failures = tree.LogLinesWith("Client ProcessMsg Exception: ");
    ASSERT_EQ(failures.size(), 2u);
    for (const auto& line : failures) {
        // Finding the text at position 0 means that the line starts with it.
        EXPECT_EQ(line.rfind("ERROR: ", 0), 0u) << line;
        EXPECT_NE(line.find("OVLuaNetwork.receive"), std::string::npos) << line;
    }
    // processHandle is missing too: its call by name falls back to print.
    EXPECT_EQ(tree.LogLinesWith("LUA: ").size(), 1u);
    // A message that failed is still taken off the queue, so it is not tried again in the next
    // frame.
    EXPECT_EQ(Net().GetMsgCount(), 0);

    // Defined in the running interpreter without a restart. The earlier failed lookups must not
    // stick, and message 3 has to find the new function.
    ScriptTree::Run("function OVLuaNetwork.receive(t, p) lastReceived = t .. p end");
    ASSERT_TRUE(server.Write(TcpTestServer::Frame(3, "z")));
    ASSERT_TRUE(WaitQueued(1));
    Frame();
    EXPECT_EQ(ScriptTree::Global("lastReceived"), "3z");
    // Still the two old failures, so the third message added none.
    EXPECT_EQ(tree.LogLinesWith("Client ProcessMsg Exception: ").size(), 2u);
}

TEST_F(LuaNetworkScriptTest, RaisingReceiveFailsOnlyItsMessage) {
    StartWith(kRecordingStart);
    TcpTestServer server;
    Connect(server);
    ASSERT_TRUE(server.Write(
        Concat({TcpTestServer::Frame(1, "a"), TcpTestServer::Frame(2, "boom"), TcpTestServer::Frame(3, "c")})));
    ASSERT_TRUE(WaitQueued(3));
    Frame();
    // The script records a message before it raises the error, so "boom" is listed too, and
    // message 3 still arrives after it.
    EXPECT_EQ(Got(), "1:61 2:" + Hex("boom") + " 3:63");
    const auto failures = tree.LogLinesWith("Client ProcessMsg Exception: ");
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_NE(failures[0].find("receive failed on 2"), std::string::npos) << failures[0];
}

// Delivery straight through OVLuaNetwork, without a connection.
class LuaNetworkDeliveryTest : public LuaNetworkScriptTest {
protected:
    static void Message(OVMessageBuffer& msg, std::uint16_t type, const std::string& payload) {
        // The length includes the four header bytes, so "ok" gives 6. It has to fit in 16 bits,
        // which limits the payload to 65531 bytes.
        msg.SetLength(static_cast<std::uint16_t>(payload.size() + 4));
        msg.SetType(type);
        msg.SetPayload(reinterpret_cast<const std::uint8_t*>(payload.data()), payload.size());
    }
};

TEST_F(LuaNetworkDeliveryTest, StackTopIsRestoredAndEveryDeliveryIsSampled) {
    StartWith(kRecordingStart);
    OVScriptElapsedTimer& sampler = OVScriptElapsedTimer::Instance();
    // The counts checked at the end need a running sampler. The limit of 1000 frames is not
    // reached here, so the result stays in place.
    sampler.SampleStart(1000, nullptr, nullptr);
    lua_State* L = OVLuaScripteManager::Instance().State();
    lua_pushstring(L, "below");  // a value the delivery must leave alone
    const int top = lua_gettop(L);
    OVMessageBuffer ok, bad;
    Message(ok, 5, "ok");
    Message(bad, 6, "boom");
    LuaNet().ProcessMsg(&ok);  // its three results are dropped
    EXPECT_EQ(lua_gettop(L), top);
    // At this level the script's error leaves as an exception. When messages come through the
    // network queue it ends up as a "Client ProcessMsg Exception" log line instead, as the tests
    // above show.
    EXPECT_THROW(LuaNet().ProcessMsg(&bad), LuaScriptError);
    EXPECT_EQ(lua_gettop(L), top);
    // A further delivery after the exception shows that the failure left the interpreter usable.
    LuaNet().ProcessMsg(&ok);
    EXPECT_EQ(lua_gettop(L), top);
    EXPECT_STREQ(lua_tostring(L, -1), "below");
    lua_pop(L, 1);
    EXPECT_EQ(Got(), "5:" + Hex("ok") + " 6:" + Hex("boom") + " 5:" + Hex("ok"));

    const ScriptTimeInfo& msgTotal = sampler.Result().Total(LuaElapsedSampleType::LuaMsg);
    // Two good deliveries and the failed one.
    EXPECT_EQ(msgTotal.count, 3);
    EXPECT_FALSE(msgTotal.timer.running);  // stopped on the failing message too
    // Deliveries add to the category total only and create no named section.
    EXPECT_TRUE(sampler.Result().timerCache[static_cast<std::size_t>(LuaElapsedSampleType::LuaMsg)].empty());
}

TEST_F(LuaNetworkDeliveryTest, NothingIsDeliveredBeforeStartAndANewInterpreterFindsItsOwnReceive) {
    tree.WriteScript("ovgameclient.lua", kRecordingStart);
    OVMessageBuffer msg;
    Message(msg, 8, "m");
    // Init without Start gives an interpreter that has not yet run the start script, so there is
    // no receive function to call.
    OVLuaScripteManager::Instance().Init();
    EXPECT_NO_THROW(LuaNet().ProcessMsg(&msg));
    OVLuaScripteManager::Instance().Start();
    // The early message was dropped, not kept for delivery after the start.
    EXPECT_EQ(Got(), "");
    LuaNet().ProcessMsg(&msg);
    EXPECT_EQ(Got(), "8:6D");

    // The first interpreter's receive function went with it.
    OVLuaScripteManager::Instance().ResetForTests();
    // With the interpreter gone, a message must again be dropped quietly and not reach the old
    // receive function.
    EXPECT_NO_THROW(LuaNet().ProcessMsg(&msg));
    // The added definition comes last and replaces the recording one, so the new interpreter sets
    // "second" and leaves its own list empty.
    tree.WriteScript("ovgameclient.lua",
                     std::string(kRecordingStart) + "function OVLuaNetwork.receive(t, p) second = t .. p end\n");
    ScriptTree::StartHost();
    LuaNet().ProcessMsg(&msg);
    EXPECT_EQ(ScriptTree::Global("second"), "8m");
    EXPECT_EQ(Got(), "");
}

}  // namespace

// The network script API without a connection: frames built field by field in
// the send pack, the once-per-frame state report and delivery through the
// script seam.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/OVLogManager.h"
#include "lualib/LuaApi.h"
#include "network/OVLuaNetwork.h"
#include "network/OVLuaNetworkApi.h"
#include "network/OVMessageBuffer.h"
#include "network/OVMessageSendPack.h"
#include "network/OVNetwork.h"
#include "script/LuaScriptError.h"
#include "script/OVLuaScripteManager.h"
#include "script/OVScriptElapsedTimer.h"
#include "tests/support/ScriptTree.h"
#include "ui/OVUILog.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using State = OVNetwork::ENetworkHandleType;

Bytes PackBytes() { return OVMessageSendPack::Instance().ToArray(); }

// The bytes the function appended after a fresh frame header.
template <class F>
Bytes Appended(F&& write) {
    // Starting a type begins a new frame, so bytes packed for an earlier case do not show up in
    // this one.
    OVLuaNetworkApi::CS_PackMessageType(1);
    write();
    const Bytes all = PackBytes();
    // The header is two bytes of length and two of type, high byte first; cutting it off lets the
    // cases list the field bytes alone.
    return Bytes(all.begin() + 4, all.end());
}

// The network, the log manager and the send pack are singletons that outlive a test, so the
// fixture hooks itself in before each test and takes its hooks out afterwards.
class NetworkApiTest : public ::testing::Test {
protected:
    void SetUp() override {
        OVLogManager::Instance().InitUILog();
        OVLuaNetwork::Instance().SetProcessHandleFunc([this](int s) { states.push_back(s); });
        // A state left pending by an earlier test is reported here, and the clear after it drops
        // that report. Without the two steps it would appear in this test's first Update.
        OVLuaNetwork::Instance().Update();
        states.clear();
    }
    void TearDown() override {
        // The handlers capture the fixture or locals of a test body. They must be gone before
        // those die, or a later Update would call into a dead object.
        OVLuaNetwork::Instance().SetProcessHandleFunc(nullptr);
        OVLuaNetwork::Instance().SetReceiveFunc(nullptr);
        OVLogManager::Instance().Release();
    }
    static int CountLines(const std::string& text) {
        int n = 0;
        // Adds one for each line that contains the text, however often the text occurs in it. The
        // UI log has to exist, which SetUp sees to.
        for (const auto& l : OVLogManager::Instance().GetUILog()->GetLines()) n += l.find(text) != std::string::npos;
        return n;
    }
    // The states as numbers, in the order they were reported; the tests below expect 1 for
    // Connected, 3 for ConnectFail and 4 for Disconnect.
    std::vector<int> states;
};

TEST_F(NetworkApiTest, NumbersAreTruncatedAndCutToTheFieldWidth) {
    using Fn = void (*)(double);
    struct Case {
        Fn fn;
        double value;
        Bytes bytes;
    };
    // Float fields keep infinities with their sign, and 1e300, too large for single precision,
    // becomes positive infinity, 7F 80 00 00.
    const double inf = std::numeric_limits<double>::infinity();
    const Case cases[] = {
        {OVLuaNetworkApi::CS_PackMessageInt8, 200, {0xC8}},
        {OVLuaNetworkApi::CS_PackMessageInt8, -1.9, {0xFF}},
        {OVLuaNetworkApi::CS_PackMessageUInt8, 256, {0x00}},
        {OVLuaNetworkApi::CS_PackMessageInt16, 1.9, {0x00, 0x01}},
        {OVLuaNetworkApi::CS_PackMessageInt16, -1.9, {0xFF, 0xFF}},
        {OVLuaNetworkApi::CS_PackMessageUInt16, 65537, {0x00, 0x01}},
        {OVLuaNetworkApi::CS_PackMessageInt32, -2, {0xFF, 0xFF, 0xFF, 0xFE}},
        {OVLuaNetworkApi::CS_PackMessageInt32, 4294967295.0, {0xFF, 0xFF, 0xFF, 0xFF}},
        {OVLuaNetworkApi::CS_PackMessageUInt32, -1, {0xFF, 0xFF, 0xFF, 0xFF}},
        {OVLuaNetworkApi::CS_PackMessageUInt32, 4294967295.0, {0xFF, 0xFF, 0xFF, 0xFF}},
        {OVLuaNetworkApi::CS_PackMessageUInt32, std::nan(""), {0, 0, 0, 0}},
        {OVLuaNetworkApi::CS_PackMessageInt64, -1, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
        {OVLuaNetworkApi::CS_PackMessageInt64, 1e300, {0x7F, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
        {OVLuaNetworkApi::CS_PackMessageInt64, 4294967296.0, {0, 0, 0, 1, 0, 0, 0, 0}},
        {OVLuaNetworkApi::CS_PackMessageUInt64,
         18446744073709549568.0,
         {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xF8, 0x00}},
        {OVLuaNetworkApi::CS_PackMessageUInt64, -1, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
        {OVLuaNetworkApi::CS_PackMessageFloat, 1.0, {0x3F, 0x80, 0x00, 0x00}},
        {OVLuaNetworkApi::CS_PackMessageFloat, 0.1, {0x3D, 0xCC, 0xCC, 0xCD}},  // rounded to single
        {OVLuaNetworkApi::CS_PackMessageFloat, 1e300, {0x7F, 0x80, 0x00, 0x00}},
        {OVLuaNetworkApi::CS_PackMessageFloat, -inf, {0xFF, 0x80, 0x00, 0x00}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Appended([&] { c.fn(c.value); }), c.bytes) << c.value;
    }
}

TEST_F(NetworkApiTest, BoolsAndStrings) {
    // A bool takes one byte. A string is a two-byte length, high byte first, then its bytes with
    // no terminator.
    EXPECT_EQ(Appended([] {
                  OVLuaNetworkApi::CS_PackMessageBool(true);
                  OVLuaNetworkApi::CS_PackMessageBool(false);
              }),
              (Bytes{1, 0}));
    // The UTF-8 byte count, not the character count.
    EXPECT_EQ(Appended([] { OVLuaNetworkApi::CS_PackMessageString("\xC3\xA9t\xC3\xA9"); }),
              (Bytes{0x00, 0x05, 0xC3, 0xA9, 't', 0xC3, 0xA9}));
    // The length is given by hand because a view made from the bare literal would stop at the zero
    // byte. All three bytes have to arrive.
    EXPECT_EQ(Appended([] { OVLuaNetworkApi::CS_PackMessageString(std::string_view("a\0b", 3)); }),
              (Bytes{0x00, 0x03, 'a', 0, 'b'}));
}

// Begin reserves two bytes and returns their position; End writes there how many bytes follow them
// up to the end of the message. The inner block holds 4 bytes, the outer one 4 + 2 + 4 = 10
// (0x0A). With the header, the first field, the outer length and the last byte the frame is 4 + 2
// + 2 + 10 + 1 = 19 (0x13).
TEST_F(NetworkApiTest, BeginAndEndBracketABlockWithItsLength) {
    OVLuaNetworkApi::CS_PackMessageType(0x0203);
    OVLuaNetworkApi::CS_PackMessageUInt16(0xAAAA);  // length 6 now
    const int outer = OVLuaNetworkApi::CS_PackMessageBegin();
    EXPECT_EQ(outer, 6);
    OVLuaNetworkApi::CS_PackMessageUInt32(1);
    const int inner = OVLuaNetworkApi::CS_PackMessageBegin();
    OVLuaNetworkApi::CS_PackMessageUInt32(2);
    OVLuaNetworkApi::CS_PackMessageEnd(inner);
    // The count runs to the current end of the message, so a block is closed only after everything
    // inside it has been written.
    OVLuaNetworkApi::CS_PackMessageEnd(outer);
    OVLuaNetworkApi::CS_PackMessageUInt8(9);  // written at the end again
    EXPECT_EQ(PackBytes(),
              (Bytes{0x00, 0x13, 0x02, 0x03, 0xAA, 0xAA, 0x00, 0x0A, 0, 0, 0, 1, 0x00, 0x04, 0, 0, 0, 2, 9}));
    // A position outside the message is refused, not written at random.
    OVLuaNetworkApi::CS_PackMessageEnd(500);
    // One position lies past the 19 bytes and one before the start. Each leaves one log line, and
    // the message keeps its size.
    OVLuaNetworkApi::CS_PackMessageEnd(-3);
    EXPECT_EQ(CountLines("CS_PackMessageEnd: position"), 2);
    EXPECT_EQ(PackBytes().size(), 19u);
}

TEST_F(NetworkApiTest, SendMessageBuildsItsOwnFrameAndGrowsTheScratchBuffer) {
    OVLuaNetworkApi::CS_PackMessageType(5);
    OVLuaNetworkApi::CS_PackMessageUInt32(123);  // discarded by the send
    // Asking for 0 bytes returns the scratch buffer at its present size. The 4096 holds only if no
    // test that ran before in this process has made it grow.
    EXPECT_EQ(OVLuaNetwork::BytesBuf(0).size(), 4096u);
    const std::string payload(5000, 'p');
    // 70000 - 65536 = 4464, which is 0x1170 in the type bytes checked below.
    OVLuaNetworkApi::CS_SendMessage(70000, payload);  // type cut to 16 bits: 4464
    // 5000 bytes do not fit in 4096; one doubling is enough.
    EXPECT_EQ(OVLuaNetwork::BytesBuf(0).size(), 8192u);
    // The send pack still holds the frame after the send, which is what makes it readable here
    // without a connection.
    const Bytes frame = PackBytes();
    ASSERT_EQ(frame.size(), 5004u);
    EXPECT_EQ(frame[0], 0x13);
    EXPECT_EQ(frame[1], 0x8C);  // 5004
    EXPECT_EQ(frame[2], 0x11);
    EXPECT_EQ(frame[3], 0x70);  // 4464
    EXPECT_EQ(std::string(frame.begin() + 4, frame.end()), payload);
    // No connection: the frame is dropped and Disconnect reported.
    OVLuaNetwork::Instance().Update();
    EXPECT_EQ(states, (std::vector<int>{4}));
}

TEST_F(NetworkApiTest, StatesWithinOneFrameReachTheScriptsOnceWithTheLatest) {
    OVLuaNetwork& net = OVLuaNetwork::Instance();
    net.Update();
    EXPECT_TRUE(states.empty());  // nothing new, nothing told
    net.SetNetworkHandleType(State::Connecting);
    net.SetNetworkHandleType(State::Connected);
    // Connecting was overwritten by Connected before this Update, so only 1 is reported. The
    // second Update finds nothing pending and adds nothing.
    net.Update();
    net.Update();
    net.SetNetworkHandleType(State::ConnectFail);
    net.Update();
    EXPECT_EQ(states, (std::vector<int>{1, 3}));
    EXPECT_EQ(CountLines("Set Network Disconnected! "), 0);
    net.SetNetworkHandleType(State::Disconnect);
    // The line is logged as the state is set, with no Update in between. The Disconnect stays
    // pending here and is flushed by the next SetUp.
    EXPECT_EQ(CountLines("Set Network Disconnected! "), 1);
    EXPECT_EQ(net.GetNetworkHandleType(), State::Disconnect);
}

TEST_F(NetworkApiTest, ScriptErrorInTheStateReportIsNotRepeated) {
    OVLuaNetwork& net = OVLuaNetwork::Instance();
    // Takes the place of the fixture's recording handler, so the failed report leaves nothing in
    // states.
    net.SetProcessHandleFunc([](int) { throw std::runtime_error("handler failed"); });
    net.SetNetworkHandleType(State::Connected);
    EXPECT_THROW(net.Update(), std::runtime_error);
    // The pending mark is gone although the handler threw; otherwise a failing script would be
    // called again with the same state in every frame.
    EXPECT_FALSE(net.HasNewHandleType());
    // The recording handler is back before the last Update, so a repeated report would be seen in
    // states.
    net.SetProcessHandleFunc([this](int s) { states.push_back(s); });
    net.Update();
    EXPECT_TRUE(states.empty());
}

TEST_F(NetworkApiTest, DeliveryHandsTypeAndExactPayloadToTheScripts) {
    std::vector<std::pair<int, std::string>> got;
    OVLuaNetwork::Instance().SetReceiveFunc(
        [&](int type, std::string_view payload) { got.emplace_back(type, std::string(payload)); });
    OVMessageBuffer empty;
    // The length counts the four header bytes, so 4 means an empty payload. Type 65535 shows that
    // the type reaches the handler unsigned and not as -1.
    empty.SetLength(4);
    empty.SetType(65535);
    OVMessageBuffer zeros;
    const std::string bytes("\0\0x\0", 4);
    zeros.SetLength(8);
    zeros.SetType(3);
    zeros.SetPayload(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    OVLuaNetwork::Instance().ProcessMsg(&empty);
    OVLuaNetwork::Instance().ProcessMsg(&zeros);
    // A null message is passed over without a call: got has two entries for three deliveries.
    OVLuaNetwork::Instance().ProcessMsg(nullptr);
    EXPECT_EQ(got, (std::vector<std::pair<int, std::string>>{{65535, ""}, {3, bytes}}));
}

// One run of deliveries into a real interpreter, as a frame's messages go: every message
// meets the receive function as a lone delivery would (its two arguments, its own error,
// its own sample), a replacement function in the middle takes its message alone, a receive
// function the scripts define during the run is found by the next message, and the stack
// is as the run found it once the run ends.
TEST_F(NetworkApiTest, ARunOfDeliveriesBehavesAsThatManySingleOnes) {
    ovtest::ScriptTree tree;
    // OVLuaNetwork is defined without a receive function on purpose, so that the first delivery
    // fails. The script has to be written before the host starts and loads it.
    tree.WriteScript("ovgameclient.lua", R"(
        OVGameClient = { init = function() end }
        OVLuaNetwork = {}
        got = {}
    )");
    ovtest::ScriptTree::StartHost();
    lua_State* L = OVLuaScripteManager::Instance().State();
    OVScriptElapsedTimer& sampler = OVScriptElapsedTimer::Instance();
    // Sampling has to be on before the run, or the totals read at the end would count nothing.
    sampler.SampleStart(1000, nullptr, nullptr);
    // A marker below the run. Checking both the height and this value afterwards shows that the
    // run neither leaves anything behind nor pops what is not its own.
    lua_pushstring(L, "below");
    const int top = lua_gettop(L);
    std::vector<std::pair<int, std::string>> replaced;
    {
        // The run ends when this object is destroyed at the closing brace, so the stack is
        // compared only after that.
        OVLuaNetwork::Delivery run(OVLuaNetwork::Instance());
        try {
            run.Deliver(1, "lost");
            ADD_FAILURE() << "a missing receive function delivers nothing";
        } catch (const LuaScriptError& e) {
            EXPECT_EQ(std::string(e.what()), "Lua function OVLuaNetwork.receive not found");
        }
        // Defined while the run is open, so message 2 can arrive only if the function is looked up
        // again after the failed delivery.
        ovtest::ScriptTree::Run(R"(
            function OVLuaNetwork.receive(...)
                local t, p = ...
                -- Zero bytes shown as '0', the count of bytes beside them.
                got[#got + 1] = select('#', ...) .. ':' .. t .. ':' .. #p .. ':' .. (p:gsub('%z', '0'))
                if p == 'boom' then error('receive failed on ' .. t) end
                return 'dropped', 'results'
            end
        )");
        run.Deliver(2, std::string_view("a\0b", 3));
        try {
            // The script records the message before it raises the error, so "2:3:4:boom" is in got
            // although the delivery throws.
            run.Deliver(3, "boom");
            ADD_FAILURE() << "the script error reaches the caller";
        } catch (const LuaScriptError& e) {
            const std::string text = e.what();
            // rfind from position 0 returns 0 only when the text starts with the prefix.
            EXPECT_EQ(text.rfind("OVLuaNetwork.receive: ", 0), 0u) << text;
            EXPECT_NE(text.find("receive failed on 3"), std::string::npos) << text;
            EXPECT_NE(text.find("stack traceback"), std::string::npos) << text;
        }
        OVLuaNetwork::Instance().SetReceiveFunc(
            [&](int type, std::string_view payload) { replaced.emplace_back(type, std::string(payload)); });
        run.Deliver(4, "aside");
        // Clearing the replacement sends the next message to the Lua function again, within the
        // same run.
        OVLuaNetwork::Instance().SetReceiveFunc(nullptr);
        run.Deliver(5, "");
    }
    EXPECT_EQ(lua_gettop(L), top);
    EXPECT_STREQ(lua_tostring(L, -1), "below");
    lua_pop(L, 1);
    // Each entry is argument count, type, payload length and payload. Message 4 is missing because
    // the replacement took it.
    EXPECT_EQ(ovtest::ScriptTree::Global("table.concat(got, ' ')"), "2:2:3:a0b 2:3:4:boom 2:5:0:");
    EXPECT_EQ(replaced, (std::vector<std::pair<int, std::string>>{{4, "aside"}}));
    const ScriptTimeInfo& msgTotal = sampler.Result().Total(LuaElapsedSampleType::LuaMsg);
    // All five deliveries count, including the one without a function, the one that failed and the
    // one the replacement took. The timer standing still shows that a throwing delivery closes its
    // sample too.
    EXPECT_EQ(msgTotal.count, 5);
    EXPECT_FALSE(msgTotal.timer.running);
    // Both singletons go back to their start, so that later tests do not inherit the sampling or
    // the interpreter.
    sampler.ResetForTests();
    OVLuaScripteManager::Instance().ResetForTests();
}

}  // namespace

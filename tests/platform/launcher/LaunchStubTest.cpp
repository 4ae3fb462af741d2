// SetAccountProc end to end over a Unix socket, against a launcher stand-in that decodes the
// bytes with impacket and records what it saw.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>
#include <vector>

#include "platform/LaunchStub.h"
#include "platform/LpcProxy.h"
#include "tests/platform/launcher/LauncherStandIn.h"
#include "tests/support/TempDir.h"

namespace {

using JLPC::LaunchStub;
using JLPC::LpcOptions;
using JLPC::LpcProxy;
using JLPC::LpcStep;
using nlohmann::json;
using Text = LaunchStub::Text;

constexpr std::uint32_t k_Pid = 4242;
constexpr const char* k_AppId = "ovtest";

// The values of one call, as SetAccountProc takes them.
struct Call {
    Text account = "acc";
    Text uid = "u1";
    Text serverName = "s1";
    std::int32_t serverId = 3;
    Text roleName = "hero";
    std::int32_t roleLevel = 9;
    std::uint32_t gamePid = k_Pid;
    Text appId = k_AppId;
    std::uint32_t state = LaunchStub::STATE_LOGIN;

    // Const, so rows of a const case table can run their own Call. Without options the call uses
    // the default timeout and the system's own answer for the peer's user.
    bool Run(const LpcOptions& options = {}) const {
        return LaunchStub::SetAccountProc(options, account, uid, serverName, serverId, roleName, roleLevel, gamePid,
                                          appId, state);
    }
};

class LaunchStubCall : public ::testing::Test {
protected:
    // The environment belongs to the whole process, but this runs before each test of the fixture,
    // so a test may point the variable elsewhere without putting it back.
    void SetUp() override { ::setenv("XDG_RUNTIME_DIR", m_Runtime.Path().c_str(), 1); }

    // Spells the name out instead of asking LpcProxy, so a change of the naming scheme there makes
    // the tests fail. With the defaults it ends in "/lc_serv_ovtest_4242".
    std::string SocketFor(std::string_view appId, std::uint32_t pid) const {
        return m_Runtime.Path() + "/lc_serv_" + std::string(appId) + "_" + std::to_string(pid);
    }

    // A failed ASSERT leaves only this helper: the test is marked as failed, yet its next lines
    // still run.
    void StartStandIn(const ovtest::LauncherStandIn::Mode& mode, std::uint32_t pid = k_Pid,
                      std::string_view appId = k_AppId) {
        std::string error;
        ASSERT_TRUE(m_StandIn.Start(SocketFor(appId, pid), mode, &error)) << error;
    }

    json StopAndRecord() {
        m_StandIn.Stop();
        json record = m_StandIn.Record();
        EXPECT_TRUE(record.contains("connections")) << m_StandIn.Log();
        return record.value("connections", json::array());
    }

    // Options that record the steps of the call.
    LpcOptions Observed(std::chrono::milliseconds timeout = std::chrono::milliseconds(JLPC::LpcClient::RPCTimeOut)) {
        LpcOptions options;
        options.timeout = timeout;
        // The callback keeps a pointer to the fixture and appends without a lock, so these options
        // suit calls made from one thread. Steps pile up over several calls until the test clears
        // them.
        options.onStep = [this](LpcStep s) { m_Steps.push_back(s); };
        return options;
    }

    ovtest::TempDir m_Runtime;
    ovtest::TempDir m_Work;
    ovtest::LauncherStandIn m_StandIn{m_Work};
    std::vector<LpcStep> m_Steps;
};

// ---------------------------------------------------------------------------------------------
// What the launcher receives

TEST_F(LaunchStubCall, LauncherDecodesTheNineValues) {
    struct Case {
        const char* name;
        Call call;
        json values;
    };
    // Applies a change to a fresh default Call, so a row states only what differs from "plain".
    auto with = [](auto change) {
        Call c;
        change(c);
        return c;
    };
    // What the launcher should read from an unchanged Call. The state is written as the number 1
    // rather than STATE_LOGIN, which pins the value that is sent.
    const json base = {{"account", "acc"}, {"uid", "u1"},        {"serverName", "s1"},
                       {"serverId", 3},    {"roleName", "hero"}, {"roleLevel", 9},
                       {"gamePid", k_Pid}, {"appId", k_AppId},   {"state", 1}};
    // Copies base and overwrites only the patched keys, so a row also checks that its change left
    // the other values alone.
    auto expect = [&](json patch) {
        json v = base;
        v.update(patch);
        return v;
    };
    const Case cases[] = {
        {"plain", Call{}, base},
        {"Polish account", with([](Call& c) { c.account = "Łódź"; }), expect({{"account", "Łódź"}})},
        {"Japanese role", with([](Call& c) { c.roleName = "名前"; }), expect({{"roleName", "名前"}})},
        {"beyond U+FFFF", with([](Call& c) { c.serverName = "\xF0\x9F\x98\x80"; }),
         expect({{"serverName", "\xF0\x9F\x98\x80"}})},
        {"empty texts", with([](Call& c) { c.account = c.serverName = c.roleName = ""; }),
         expect({{"account", ""}, {"serverName", ""}, {"roleName", ""}})},
        {"absent texts", with([](Call& c) { c.account = c.serverName = c.roleName = std::nullopt; }),
         expect({{"account", ""}, {"serverName", ""}, {"roleName", ""}})},
        {"invalid UTF-8", with([](Call& c) {
             // The literal is split because a hex escape takes in as many hex digits as follow,
             // and "b" is one. The byte FF cannot occur in UTF-8, and one U+FFFD is expected in
             // its place with both neighbours kept.
             c.account =
                 "a\xFF"
                 "b";
         }),
         expect({{"account",
                  "a\uFFFD"
                  "b"}})},
        {"serverId -1", with([](Call& c) { c.serverId = -1; }), expect({{"serverId", -1}})},
        {"extreme numbers", with([](Call& c) {
             // The ends of the signed range show that neither number is narrowed or loses its sign
             // on the way.
             c.serverId = INT32_MIN;
             c.roleLevel = INT32_MAX;
         }),
         expect({{"serverId", INT32_MIN}, {"roleLevel", INT32_MAX}})},
        {"STATE_DEFAULT", with([](Call& c) { c.state = LaunchStub::STATE_DEFAULT; }), expect({{"state", 0}})},
        {"STATE_LOGOUT", with([](Call& c) { c.state = LaunchStub::STATE_LOGOUT; }), expect({{"state", 2}})},
    };
    StartStandIn({});
    for (const Case& c : cases) EXPECT_TRUE(c.call.Run()) << c.name << "\n" << m_StandIn.Log();
    const json connections = StopAndRecord();
    // A call makes two connections, a probe and then the bound one, so the 11 rows give 22. The
    // check comes first because the loop below indexes by that count.
    ASSERT_EQ(connections.size(), 2 * std::size(cases)) << connections.dump(1);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        // The odd entries are the bound connections: row 0 is at index 1, row 3 at index 7.
        const json& bound = connections[2 * i + 1];
        ASSERT_TRUE(bound.contains("request")) << cases[i].name << "\n" << bound.dump(1);
        const json& request = bound["request"];
        EXPECT_EQ(request["values"], cases[i].values) << cases[i].name;
        EXPECT_TRUE(request["strings_well_formed"]) << cases[i].name;
        EXPECT_EQ(request["consumed"], request["stub_len"]) << cases[i].name;  // nothing left over
    }
}

TEST_F(LaunchStubCall, BindAndRequestCarryTheProtocolFields) {
    StartStandIn({});
    ASSERT_TRUE(Call{}.Run());
    const json connections = StopAndRecord();
    ASSERT_EQ(connections.size(), 2u) << connections.dump(1);
    // Index 0 is the probe, which carries no data; bind and request share the connection at index
    // 1.
    const json& bind = connections[1]["bind"];
    EXPECT_EQ(bind["version"], json({5, 0}));
    EXPECT_EQ(bind["representation"], 0x10);
    EXPECT_EQ(bind["flags"], 3);
    EXPECT_EQ(bind["auth_len"], 0);
    EXPECT_EQ(bind["call_id"], 1);
    EXPECT_EQ(bind["max_tfrag"], 4280);
    EXPECT_EQ(bind["max_rfrag"], 4280);
    EXPECT_EQ(bind["assoc_group"], 0);
    // The outer braces make a list holding one object, which the push_back below relies on.
    json contexts = {{{"id", 0},
                      {"transfer_items", 1},
                      {"abstract", "D48017D6-8BB5-4AF8-BD30-69041CCB0BA8"},
                      {"abstract_version", "1.0"},
                      {"transfer", "8A885D04-1CEB-11C9-9FE8-08002B104860"},
                      {"transfer_version", "2.0"}}};
    // The second context is expected only when the client is built to offer it. Comparing the
    // whole list also fixes the order, so plain NDR keeps id 0.
    if (JLPC::LpcClient::k_OfferNdr64) {
        contexts.push_back({{"id", 1},
                            {"transfer_items", 1},
                            {"abstract", "D48017D6-8BB5-4AF8-BD30-69041CCB0BA8"},
                            {"abstract_version", "1.0"},
                            {"transfer", "71710533-BEBA-4937-8319-B5DBEF9CCC36"},
                            {"transfer_version", "1.0"}});
    }
    EXPECT_EQ(bind["contexts"], contexts);

    const json& request = connections[1]["request"];
    EXPECT_EQ(request["version"], json({5, 0}));
    // One above the bind's call_id of 1: the request takes the next number on the same connection.
    EXPECT_EQ(request["call_id"], 2);
    EXPECT_EQ(request["opnum"], 0);
    EXPECT_EQ(request["flags"], 3);
    EXPECT_EQ(request["auth_len"], 0);
    EXPECT_EQ(request["alloc_hint"], request["stub_len"]);
}

TEST_F(LaunchStubCall, UsesNdr64WhenTheLauncherAcceptsIt) {
    struct Case {
        const char* syntax;
        const char* used;
        int contextId;
    };
    const bool offers = JLPC::LpcClient::k_OfferNdr64;
    // When the client does not offer ndr64, a launcher willing to take it still gets plain NDR on
    // context 0, so the second row then expects the same as the first.
    const Case cases[] = {
        {"ndr", "ndr", 0},
        {"ndr64", offers ? "ndr64" : "ndr", offers ? 1 : 0},
    };
    for (const Case& c : cases) {
        ovtest::LauncherStandIn::Mode mode;
        mode.syntax = c.syntax;
        StartStandIn(mode);
        EXPECT_TRUE(Call{}.Run()) << c.syntax;
        const json connections = StopAndRecord();
        ASSERT_EQ(connections.size(), 2u) << connections.dump(1);
        const json& request = connections[1]["request"];
        EXPECT_EQ(request["syntax"], c.used) << c.syntax;
        // The request must name the context that was accepted, as that tells the launcher how to
        // decode the values.
        EXPECT_EQ(request["ctx_id"], c.contextId) << c.syntax;
        EXPECT_EQ(request["values"]["uid"], "u1") << c.syntax;
    }
}

// ---------------------------------------------------------------------------------------------
// What the launcher answers

TEST_F(LaunchStubCall, AnswerDecidesTheResult) {
    struct Case {
        const char* answer;
        int result;
        bool expected;
        bool requestArrives;
    };
    // The 255 row shows that a nonzero result other than 1 also counts as success. The last three
    // rows keep result at 1, so their false can come only from the way the exchange ended.
    const Case cases[] = {
        {"result", 1, true, true},
        {"result", 0, false, true},
        {"result", 255, true, true},
        {"fault", 1, false, true},
        {"bind_nak", 1, false, false},
        {"close", 1, false, false},  // a bind_ack, then the launcher hangs up: the request hits a closed socket
    };
    for (const Case& c : cases) {
        ovtest::LauncherStandIn::Mode mode;
        mode.answer = c.answer;
        mode.result = c.result;
        StartStandIn(mode);
        EXPECT_EQ(Call{}.Run(), c.expected) << c.answer << " " << c.result;
        const json connections = StopAndRecord();
        ASSERT_EQ(connections.size(), 2u) << c.answer << connections.dump(1);
        EXPECT_TRUE(connections[1].contains("bind")) << c.answer;
        // Separates a refusal after the request was delivered, as with "fault", from one where it
        // never arrived, as with "bind_nak".
        EXPECT_EQ(connections[1].contains("request"), c.requestArrives) << c.answer << connections.dump(1);
    }
}

TEST_F(LaunchStubCall, SilentLauncherEndsTheCallAtTheDeadline) {
    ovtest::LauncherStandIn::Mode mode;
    mode.answer = "silent";
    StartStandIn(mode);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(Call{}.Run(Observed(std::chrono::milliseconds(300))));
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_GE(elapsed, std::chrono::milliseconds(300));
    // The lower bound shows that the call waited its full 300 ms; this one shows that the timeout
    // in the options was used and not the default.
    EXPECT_LT(elapsed, std::chrono::milliseconds(JLPC::LpcClient::RPCTimeOut));
    const json connections = StopAndRecord();
    ASSERT_EQ(connections.size(), 2u);
    EXPECT_TRUE(connections[1].contains("bind"));
    // The client hangs up by itself once the deadline has passed, instead of leaving the
    // connection open.
    EXPECT_EQ(connections[1].value("ended", ""), "closed by the client");
}

TEST_F(LaunchStubCall, SilentLauncherIsGivenFiveSecondsByDefault) {
    ovtest::LauncherStandIn::Mode mode;
    mode.answer = "silent";
    StartStandIn(mode);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(Call{}.Run());
    const auto elapsed = std::chrono::steady_clock::now() - start;
    // Written as a number and not as RPCTimeOut, so that shortening the constant makes this test
    // fail.
    EXPECT_GE(elapsed, std::chrono::milliseconds(5000));
    EXPECT_LT(elapsed, std::chrono::milliseconds(15000));  // ended by the deadline, not by the stand-in
}

// ---------------------------------------------------------------------------------------------
// Before anything is sent

TEST_F(LaunchStubCall, WithoutALauncherNothingIsBound) {
    EXPECT_FALSE(Call{}.Run(Observed()));
    // A probe that finds no listener ends the call, so the Connect and Bind steps are never
    // reported.
    EXPECT_EQ(m_Steps, std::vector<LpcStep>{LpcStep::Probe});
}

TEST_F(LaunchStubCall, RefusedArgumentsTouchNoSocket) {
    // A listener where an empty appId's socket would be.
    StartStandIn({}, k_Pid, "");
    struct Case {
        const char* name;
        Text uid;
        Text appId;
    };
    // Each row spoils one of the two texts and keeps the other valid. The NUL row gives its length
    // of 3, because a bare literal would end at the NUL and pass as the valid appId "a".
    const Case cases[] = {
        {"empty appId", "u1", ""},
        {"absent appId", "u1", std::nullopt},
        {"empty uid", "", k_AppId},
        {"absent uid", std::nullopt, k_AppId},
        {"appId with a path", "u1", "../x"},
        {"appId with a slash", "u1", "a/b"},
        {"appId with a blank", "u1", "a b"},
        {"appId with a letter beyond ASCII", "u1", "app\xC3\xA9"},
        {"appId with a NUL", "u1", std::string_view("a\0b", 3)},
    };
    for (const Case& c : cases) {
        // Without this, steps left by one row would be blamed on the next.
        m_Steps.clear();
        Call call;
        call.uid = c.uid;
        call.appId = c.appId;
        EXPECT_FALSE(call.Run(Observed())) << c.name;
        // Not even Probe is reported, so the arguments are checked before a connection is tried.
        EXPECT_TRUE(m_Steps.empty()) << c.name;
    }
    EXPECT_TRUE(StopAndRecord().empty());
}

TEST_F(LaunchStubCall, PidZeroNamesTheOwnProcess) {
    const auto own = static_cast<std::uint32_t>(::getpid());
    StartStandIn({}, own);
    Call call;
    call.gamePid = 0;
    EXPECT_TRUE(call.Run());
    const json connections = StopAndRecord();
    ASSERT_EQ(connections.size(), 2u);
    // The zero is replaced before sending: the launcher reads the real pid, the same one that
    // picked the socket.
    EXPECT_EQ(connections[1]["request"]["values"]["gamePid"], own);
    EXPECT_EQ(LaunchStub(k_AppId, own).Endpoint(), SocketFor(k_AppId, own));
}

TEST_F(LaunchStubCall, ProbeClosesWithoutAByteBeforeTheBoundConnection) {
    // The stand-in serves one connection at a time: had the probe stayed open, the bound
    // connection would never have been answered.
    StartStandIn({});
    EXPECT_TRUE(Call{}.Run(Observed()));
    // The order matters as much as the set: the probe comes first and the bind goes out on the
    // second connection.
    EXPECT_EQ(m_Steps, (std::vector<LpcStep>{LpcStep::Probe, LpcStep::Connect, LpcStep::Bind}));
    const json connections = StopAndRecord();
    ASSERT_EQ(connections.size(), 2u);
    EXPECT_EQ(connections[0]["bytes"], 0);
    EXPECT_EQ(connections[0]["ended"], "closed before a PDU");
    EXPECT_TRUE(connections[1].contains("request"));
}

TEST_F(LaunchStubCall, AnotherUsersSocketGetsNothing) {
    struct Case {
        const char* name;
        std::optional<std::uint32_t> peer;
    };
    const Case cases[] = {
        {"another user", static_cast<std::uint32_t>(::geteuid()) + 1},
        {"user unknown", std::nullopt},
    };
    for (const Case& c : cases) {
        StartStandIn({});
        LpcOptions options = Observed();
        // Stands in for the system's answer about who owns the other end, as a test cannot easily
        // listen as another user. It refers to the row, so the options must not outlive this pass
        // of the loop.
        options.peerUser = [&](int) { return c.peer; };
        EXPECT_FALSE(Call{}.Run(options)) << c.name;
        const json connections = StopAndRecord();
        // Both connections are opened, yet neither carries a byte: the owner is checked after
        // connecting and before the bind is written.
        ASSERT_EQ(connections.size(), 2u) << c.name;
        for (const json& connection : connections) EXPECT_EQ(connection["bytes"], 0) << c.name;
    }
    // Our own user, as the system reports it, is let through.
    StartStandIn({});
    EXPECT_TRUE(Call{}.Run());
}

TEST_F(LaunchStubCall, TooLongASocketPathIsRefusedNotShortened) {
    // A runtime folder deep enough that the socket path overflows a socket address by a few
    // characters, and a listener at the shortened path a truncating client would reach.
    std::string deep = m_Runtime.Path() + "/";
    // Keeps the subtraction below from wrapping, as sizes are unsigned; a longer temp folder stops
    // the test here.
    ASSERT_LT(deep.size(), 80u);
    deep.append(89 - deep.size(), 'd');  // with "/lc_serv_ovtest_4242" the path is 109 characters
    std::filesystem::create_directories(deep);
    const std::string full = deep + "/lc_serv_ovtest_4242";
    ASSERT_EQ(full.size(), 109u);
    std::string error;
    // The first 107 characters end in "/lc_serv_ovtest_42", where a client that cut the path to
    // fit would arrive.
    ASSERT_TRUE(m_StandIn.Start(full.substr(0, 107), {}, &error)) << error;
    ::setenv("XDG_RUNTIME_DIR", deep.c_str(), 1);

    EXPECT_FALSE(Call{}.Run(Observed()));
    EXPECT_TRUE(m_Steps.empty());
    EXPECT_TRUE(StopAndRecord().empty());
}

TEST_F(LaunchStubCall, ConcurrentCallsBothArriveWhole) {
    ovtest::LauncherStandIn::Mode mode;
    mode.concurrent = true;
    StartStandIn(mode);
    // Holds both threads until the second one exists, so the calls overlap instead of running one
    // after the other.
    std::atomic<bool> go{false};
    bool results[2] = {false, false};
    const std::string accounts[2] = {"first-account", std::string(3000, 'z')};  // the second in two fragments
    std::vector<std::thread> threads;
    for (int i = 0; i < 2; ++i) {
        // The index is captured by value because the loop goes on changing it. Each thread writes
        // only its own element of results, which is read after the joins.
        threads.emplace_back([&, i] {
            while (!go.load()) std::this_thread::yield();
            Call call;
            call.account = accounts[i];
            // Marks the call, so its request can be told apart whatever the order of arrival.
            call.roleLevel = i;
            results[i] = call.Run();
        });
    }
    go = true;
    for (auto& t : threads) t.join();
    // The stand-in's record shows why a call was answered false (its "error" or "ended").
    const json connections = StopAndRecord();
    EXPECT_TRUE(results[0]) << connections.dump(1);
    EXPECT_TRUE(results[1]) << connections.dump(1);
    std::vector<json> requests;
    // Probes and bound connections of the two calls may mix, so requests are picked by content and
    // not by position as in the other tests.
    for (const json& c : connections) {
        if (c.contains("request")) requests.push_back(c["request"]["values"]);
    }
    ASSERT_EQ(requests.size(), 2u) << connections.dump(1);
    // Sorting by roleLevel puts the request of thread i at index i, in line with accounts.
    std::sort(requests.begin(), requests.end(),
              [](const json& a, const json& b) { return a["roleLevel"] < b["roleLevel"]; });
    EXPECT_EQ(requests[0]["account"], accounts[0]);
    EXPECT_EQ(requests[1]["account"], accounts[1]);
}

// ---------------------------------------------------------------------------------------------
// The endpoint's name

TEST(LpcEndpoint, SocketPathFitsASocketAddressOrIsRefused) {
    struct Case {
        std::string runtime;
        std::string appId;
        bool fits;
    };
    // "/lc_serv_a_7" is 12 characters; a socket address holds 107 and the terminating zero.
    const Case cases[] = {
        {"/run/user/1000", "com.game-client_1", true},
        {"/" + std::string(94, 'r'), "a", true},   // 107 characters
        {"/" + std::string(95, 'r'), "a", false},  // 108
        {"/run/user/1000/", "a", true},            // one separator, not two
        {"/run/user/1000", "", false},
        {"/run/user/1000", "a;b", false},
    };
    for (const Case& c : cases) {
        const auto path = LpcProxy::SocketPath(c.runtime, c.appId, 7);
        EXPECT_EQ(path.has_value(), c.fits) << c.runtime.size() << " " << c.appId;
        if (path) {
            EXPECT_EQ(path->size() <= 107, true);
            EXPECT_EQ(path->find("//"), std::string::npos);
            EXPECT_TRUE(path->ends_with("/lc_serv_" + c.appId + "_7"));
        }
    }
}

TEST(LpcEndpoint, RuntimeFolderFromTheEnvironmentOrTheUsersRunFolder) {
    // The user id matters only for the fallback: an absolute folder from the environment is taken
    // as it is.
    EXPECT_EQ(LpcProxy::RuntimeDir("/tmp/rt", 1000), "/tmp/rt");
    EXPECT_EQ(LpcProxy::RuntimeDir(nullptr, 1000), "/run/user/1000");
    EXPECT_EQ(LpcProxy::RuntimeDir("", 1000), "/run/user/1000");
    EXPECT_EQ(LpcProxy::RuntimeDir("relative/dir", 1000), "/run/user/1000");  // never the working folder
}

}  // namespace

// The Unix-socket transport against a listener of the test's own, which misbehaves on purpose.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "platform/LpcProxy.h"
#include "tests/support/TempDir.h"

namespace {

using JLPC::Deadline;
using JLPC::LpcOptions;
using JLPC::LpcProxy;

class LpcSocket : public ::testing::Test {
protected:
    void SetUp() override {
        m_Path = m_Dir.Join("lc_serv_t_1");
        m_Listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
        ASSERT_GE(m_Listener, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        // The extra byte copies the terminating zero of the path.
        std::memcpy(addr.sun_path, m_Path.c_str(), m_Path.size() + 1);
        ASSERT_EQ(::bind(m_Listener, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)), 0);
        // The backlog lets a client connect before anyone accepts. Connect() depends on that,
        // since it opens and accepts on the same thread.
        ASSERT_EQ(::listen(m_Listener, 4), 0);
    }
    void TearDown() override {
        // A test that closes the peer itself sets m_Peer to -1, so the descriptor is not closed a
        // second time here.
        if (m_Peer >= 0) ::close(m_Peer);
        ::close(m_Listener);
    }

    static Deadline In(int ms) { return std::chrono::steady_clock::now() + std::chrono::milliseconds(ms); }

    // Opens a connection and takes the listener's end of it.
    std::unique_ptr<LpcProxy> Connect(int deadlineMs = 2000) {
        // The order matters: accept() blocks until a connection is queued. A test that connects
        // twice must close the first peer before, as m_Peer is overwritten.
        auto connection = LpcProxy::Open(m_Path, In(deadlineMs), LpcOptions{});
        m_Peer = ::accept(m_Listener, nullptr, nullptr);
        return connection;
    }

    ovtest::TempDir m_Dir;
    std::string m_Path;
    int m_Listener = -1;
    int m_Peer = -1;
};

TEST_F(LpcSocket, BytesPassBothWays) {
    auto connection = Connect();
    ASSERT_TRUE(connection);
    ASSERT_GE(m_Peer, 0);
    const std::uint8_t out[] = {1, 2, 3};
    EXPECT_TRUE(connection->Write(out));
    std::uint8_t got[3] = {};
    ASSERT_EQ(::recv(m_Peer, got, 3, MSG_WAITALL), 3);
    EXPECT_EQ(std::memcmp(got, out, 3), 0);

    // A reply in two pieces fills one read.
    ASSERT_EQ(::send(m_Peer, "ab", 2, 0), 2);
    // A stream socket keeps no message boundaries, so Read() has to go on until its whole span is
    // filled.
    ASSERT_EQ(::send(m_Peer, "cd", 2, 0), 2);
    std::vector<std::uint8_t> in(4);
    EXPECT_TRUE(connection->Read(in));
    EXPECT_EQ(std::string(in.begin(), in.end()), "abcd");
}

TEST_F(LpcSocket, WriteToAClosedPeerIsAnErrorNotASignal) {
    auto connection = Connect();
    ASSERT_TRUE(connection);
    ::close(m_Peer);
    m_Peer = -1;
    // Without MSG_NOSIGNAL the process would end here with SIGPIPE.
    const std::vector<std::uint8_t> bytes(64, 7);
    // Tried twice, so that the failure also holds for a connection that has already failed once.
    EXPECT_FALSE(connection->Write(bytes));
    EXPECT_FALSE(connection->Write(bytes));
}

TEST_F(LpcSocket, ReadEndsAtTheClosedPeerAndAtTheDeadline) {
    {
        auto connection = Connect();
        ASSERT_TRUE(connection);
        ASSERT_EQ(::send(m_Peer, "x", 1, 0), 1);
        ::close(m_Peer);
        m_Peer = -1;
        std::vector<std::uint8_t> in(2);
        // A partly filled read counts as a failure, not as a short success.
        EXPECT_FALSE(connection->Read(in));  // one byte, then the end
    }
    // This peer stays open and silent, so only the deadline can end the read.
    auto connection = Connect(200);
    ASSERT_TRUE(connection);
    std::vector<std::uint8_t> in(1);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(connection->Read(in));
    // The 200 ms run from before the connection was opened, but `start` is taken after it; the 50
    // ms of slack cover that difference.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(150));
}

TEST_F(LpcSocket, ProbeAndOpenNeedAListener) {
    // No accept() is needed here, because the listen queue completes the connection.
    EXPECT_TRUE(LpcProxy::Probe(m_Path, In(1000)));
    EXPECT_FALSE(LpcProxy::Probe(m_Dir.Join("nobody"), In(1000)));
    EXPECT_FALSE(LpcProxy::Open(m_Dir.Join("nobody"), In(1000), LpcOptions{}));
    // A plain file where the socket should be.
    m_Dir.WriteFile("plain", "x");
    EXPECT_FALSE(LpcProxy::Probe(m_Dir.Join("plain"), In(1000)));
}

}  // namespace

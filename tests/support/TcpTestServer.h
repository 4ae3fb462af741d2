#pragma once
// A real TCP server on the loopback interface for tests of the game-server
// connection: listens on a free port, accepts one client at a time and writes
// and reads scripted bytes with plain blocking sockets on the test's thread.
// Every wait has a deadline; nothing waits without one.

#include <chrono>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class TcpTestServer {
public:
    using Bytes = std::vector<std::uint8_t>;
    static constexpr std::chrono::milliseconds DefaultTimeout{10000};

    // Listens on 127.0.0.1 (or ::1 with ipv6) on a free port.
    explicit TcpTestServer(bool ipv6 = false);
    ~TcpTestServer();
    TcpTestServer(const TcpTestServer&) = delete;
    TcpTestServer& operator=(const TcpTestServer&) = delete;

    const std::string& Host() const { return m_Host; }
    int Port() const { return m_Port; }
    bool IsListening() const { return m_Listen >= 0; }

    // Waits for the next client; a client accepted before is closed first.
    bool Accept(std::chrono::milliseconds timeout = DefaultTimeout);
    bool HasClient() const { return m_Client >= 0; }

    // Writes all bytes to the client (one write call's worth at a time).
    bool Write(std::span<const std::uint8_t> bytes);
    bool Write(std::string_view bytes);
    // Writes one byte per send, calling afterEach(bytesWrittenSoFar) after
    // each so the test can wait for the client to take it.
    bool WriteByteByByte(std::span<const std::uint8_t> bytes, const std::function<void(std::size_t)>& afterEach);

    // Reads exactly n bytes; false when the client closes or time runs out.
    bool ReadExactly(std::size_t n, Bytes& out, std::chrono::milliseconds timeout = DefaultTimeout);
    // Reads until the client closes its side; false when time runs out first.
    bool ReadUntilClosed(Bytes& out, std::chrono::milliseconds timeout = DefaultTimeout);

    // Closes the accepted connection (the client sees the end of the stream).
    void CloseClient();
    // Stops listening: later connects to the port are refused.
    void StopListening();

    // A loopback port that nobody listens on, so a connect to it is refused.
    static int RefusedPort();
    // A frame: u16 total length, u16 type (both big-endian), the payload.
    static Bytes Frame(std::uint16_t type, std::string_view payload);
    static Bytes Frame(std::uint16_t type, std::span<const std::uint8_t> payload);
    // Cuts a byte stream into (type, payload) frames; trailing bytes of an
    // incomplete frame are left out.
    static std::vector<std::pair<std::uint16_t, std::string>> ParseFrames(std::span<const std::uint8_t> stream);

    // Polls cond until it holds or the deadline passes; answers its last value.
    static bool WaitUntil(const std::function<bool()>& cond, std::chrono::milliseconds timeout = DefaultTimeout);

private:
    std::string m_Host;
    int m_Port = 0;
    int m_Listen = -1;
    int m_Client = -1;
};

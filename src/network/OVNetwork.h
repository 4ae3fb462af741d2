#pragma once
// The one TCP connection to the game server.
//
// Frames, both ways, are a big-endian u16 total length (header included), a
// big-endian u16 message type and the payload. Socket I/O runs on one worker
// thread: it owns the socket and the receive buffer, cuts the received stream
// into frames and puts every message into a single-producer single-consumer
// ring that the main loop empties once per frame (ProcessMsg). The main thread
// connects, sends, checks and asks for the close; those requests are posted to
// the worker in order, and every connection carries a generation number so
// that a completion of an older connection touches nothing.
//
// Shared with the main thread, and atomic: the generation, the connected flag,
// the ping-acknowledgement time and the diagnostic counters. Reports of the
// connection state go to OVLuaNetwork under one lock together with the
// generation check, so a state of a superseded connection is never reported.

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>

#include "network/OVMessage.h"
#include "network/OVMessageBuffer.h"

class OVNetwork {
public:
    enum class ENetworkHandleType : int { Connected = 1, Connecting = 2, ConnectFail = 3, Disconnect = 4 };

    static constexpr int MaxSendNum = 30;
    static constexpr int SendCD = 3000;
    static constexpr std::uint16_t PingAckType = 1136;
    // The largest frame the u16 length field can describe.
    static constexpr int MaxFrameLength = 65535;

    // The receive buffer: made once, frames are cut in place. Used by the
    // socket thread only (and by tests on their own instances).
    class OVRecvBuffer {
    public:
        static constexpr int MaxMsgLength = 1048576;
        static constexpr int RecvBufferLength = 1049600;
        static constexpr int MaxStartPos = 1048576;

        enum class CutResult { Ok, InvalidLength };

        OVRecvBuffer();
        void Reset();
        // Moves the unframed bytes to offset 0.
        void MoveBuffer();
        // Where the next receive writes and how much it may take; compacts
        // first when StartPos has reached MaxStartPos.
        std::span<std::uint8_t> PrepareRead();
        // Adds `n` bytes received at PrepareRead's span and cuts every
        // complete frame, calling onFrame(length, type, payload) for each in
        // order. A length below 4 is logged and answers InvalidLength; frames
        // cut before it have been handed out.
        template <class F>
        CutResult Cut(int n, F&& onFrame);

        int RecvBytes() const { return m_RecvBytes; }
        int MsgLength() const { return m_MsgLength; }
        int StartPos() const { return m_StartPos; }

    private:
        static void LogInvalid(int msgLength);
        static void LogNotEnough(int msgLength, int startPos);
        int ReadU16(int pos) const {
            return (int(m_Buffer[std::size_t(pos)]) << 8) | int(m_Buffer[std::size_t(pos) + 1]);
        }

        std::unique_ptr<std::uint8_t[]> m_Buffer;
        int m_RecvBytes = 0;
        int m_MsgLength = 0;
        int m_StartPos = 0;
    };

    // The receive ring: 1000 slots, 999 usable. Producer: the socket thread;
    // consumer: the main thread. Index reads acquire, index writes release.
    class OVReciveMsg {
    public:
        static constexpr int MaxNum = 1000;
        // Takes the message when there is room; a full ring leaves it with the caller.
        bool Enqueue(std::unique_ptr<OVMessageBuffer>& msg);
        std::unique_ptr<OVMessageBuffer> Dequeue();
        int Count() const;

    private:
        std::atomic<int> m_IdxOut{0};
        std::atomic<int> m_IdxIn{0};
        std::array<std::unique_ptr<OVMessageBuffer>, MaxNum> m_ReciveMsgs;
    };

    using TickSource = std::int32_t (*)();

    static OVNetwork& Instance();
    ~OVNetwork();
    OVNetwork(const OVNetwork&) = delete;
    OVNetwork& operator=(const OVNetwork&) = delete;

    // Main thread. Resolves the host (waiting), reports Connecting and begins
    // the connect; nothing happens while connected.
    void Connect(const std::string& strHost, int nPort);
    // Main thread. Asks the socket thread to close the socket (a pending
    // connect is cancelled); Disconnect is reported when an open or opening
    // socket was closed.
    void CloseSocket();
    // Main thread. Asks the socket thread whether the peer has closed the
    // stream (without taking bytes); if so the socket closes with Disconnect.
    void CheckConnection();
    bool IsConnected() const { return m_bConnected.load(std::memory_order_acquire); }
    // Main thread. Delivers every queued message to the network script API.
    void ProcessMsg();
    // Main thread. Sends the frame that OVMessageSendPack holds.
    void SendByLua();
    // Main thread. Sends a typed message.
    void Send(const OVMessage* msg);
    // Main thread. Sends `len` bytes of a finished frame; frames leave whole
    // and in the order given.
    void SendData(const std::uint8_t* data, int len);
    std::unique_ptr<OVMessageBuffer> GetMsg() { return m_msgQueue.Dequeue(); }
    int GetMsgCount() const { return m_msgQueue.Count(); }

    // Tick count (ms) when the last ping acknowledgement was framed, 0 before.
    static std::int32_t GetLastPingAckTime() { return s_lastPingAckTime.load(std::memory_order_acquire); }
    // The system tick count in milliseconds, as the send limit and the ping
    // time read it (signed 32-bit, wrapping).
    static std::int32_t TickCount();
    // Replaces the tick source (tests); nullptr restores the system's.
    static void SetTickSource(TickSource source);

    const std::string& Host() const { return m_Host; }
    int Port() const { return m_Port; }
    // Messages dropped because the ring was full, since the process began.
    std::uint64_t GetDroppedCount() const { return m_DroppedCount.load(std::memory_order_acquire); }
    // Bytes received on any connection, since the process began.
    std::uint64_t GetReceivedBytes() const { return m_ReceivedBytes.load(std::memory_order_acquire); }

private:
    struct Impl;

    OVNetwork();
    bool CheckSendLimit();
    // Reports the state when `gen` is still the current connection.
    void ReportIfCurrent(std::uint32_t gen, ENetworkHandleType type);
    static void Report(ENetworkHandleType type);

    static std::atomic<std::int32_t> s_lastPingAckTime;
    static std::atomic<TickSource> s_TickSource;

    // Held while the generation changes and while a state is reported, so that
    // a report and its generation check are one step.
    std::mutex locker;
    std::atomic<std::uint32_t> m_Generation{0};
    std::atomic<bool> m_bConnected{false};
    std::atomic<std::uint64_t> m_DroppedCount{0};
    std::atomic<std::uint64_t> m_ReceivedBytes{0};

    OVReciveMsg m_msgQueue;
    std::unique_ptr<Impl> m_Impl;

    // Main thread only.
    int m_CurSendNum = 0;
    std::int32_t m_LastResetCDTime = 0;
    std::string m_Host;
    int m_Port = 0;
    bool m_bStarted = false;
};

template <class F>
OVNetwork::OVRecvBuffer::CutResult OVNetwork::OVRecvBuffer::Cut(int n, F&& onFrame) {
    m_RecvBytes += n;
    while (m_RecvBytes >= OVMessageHeader::HeaderLength) {
        m_MsgLength = ReadU16(m_StartPos);
        if (m_MsgLength < OVMessageHeader::HeaderLength || m_MsgLength > MaxMsgLength) {
            LogInvalid(m_MsgLength);
            return CutResult::InvalidLength;
        }
        if (m_RecvBytes < m_MsgLength) break;
        const auto type = static_cast<std::uint16_t>(ReadU16(m_StartPos + 2));
        onFrame(static_cast<std::uint16_t>(m_MsgLength), type,
                m_Buffer.get() + m_StartPos + OVMessageHeader::HeaderLength);
        m_RecvBytes -= m_MsgLength;
        m_StartPos += m_MsgLength;
        if (m_RecvBytes == 0) {
            m_StartPos = 0;
            m_MsgLength = 0;
            break;
        }
        if (m_RecvBytes < OVMessageHeader::HeaderLength) {
            m_MsgLength = 0;
            break;
        }
    }
    if (m_MsgLength > RecvBufferLength - m_StartPos) {
        LogNotEnough(m_MsgLength, m_StartPos);
        MoveBuffer();
    }
    return CutResult::Ok;
}

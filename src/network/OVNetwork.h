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
// that a completion of an older connection touches nothing. A frame to send
// is written by the main thread itself when the socket takes it whole at once
// and no earlier frame is still with the worker; otherwise it is posted too.
// The descriptor it writes to is guarded by a lock that the worker takes
// before it closes the socket.
//
// Shared with the main thread, and atomic: the generation, the connected flag,
// the ping-acknowledgement time and the diagnostic counters. Reports of the
// connection state go to OVLuaNetwork under one lock together with the
// generation check, so a state of a superseded connection is never reported.

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>

#include "network/OVBufferManager.h"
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

        std::unique_ptr<std::uint8_t[]> m_Buffer;
        int m_RecvBytes = 0;
        int m_MsgLength = 0;
        int m_StartPos = 0;
    };

    // The receive ring: 1000 slots, 999 usable. Producer: the socket thread;
    // consumer: the main thread. Index reads acquire, index writes release.
    //
    // The slots are made with the ring and hold the received message in place:
    // its header and its payload, copied in once by the producer and read in
    // place by the consumer, so that a frame makes no message object. A payload
    // of up to 1024 bytes goes into a 1024-byte block from the buffer pool; on
    // delivery the block goes back to the pool when the pool has room and
    // otherwise stays with its slot for the next message there, so steady
    // traffic allocates nothing. A longer payload gets an array of exactly its
    // size, freed on delivery.
    //
    // A delivery run (PopInRun for each message, then EndRun) gives the blocks
    // back all at once when it ends, so that the consumer takes the pool's
    // lock once per run rather than once per message. The pool's room is
    // looked at once, when the run's first block comes free; the blocks beyond
    // it stay with their slots, as they would one by one.
    class OVReciveMsg {
    public:
        static constexpr int MaxNum = 1000;

        class Slot {
        public:
            std::uint16_t Length() const { return m_Header.length; }
            std::uint16_t Type() const { return m_Header.type; }
            std::span<const std::uint8_t> Payload() const { return {m_Data, m_Size}; }
            std::string_view PayloadView() const { return {reinterpret_cast<const char*>(m_Data), m_Size}; }

        private:
            friend class OVReciveMsg;
            OVMessageHeader m_Header;
            std::size_t m_Size = 0;
            const std::uint8_t* m_Data = nullptr;
            // The payload sits in m_Block (given back to the pool on delivery).
            bool m_Pooled = false;
            OVByteBuffer m_Block;
            // m_Block's bytes while the slot holds it, so that filling the slot
            // does not read the block's vector, which the consumer's core may hold.
            std::uint8_t* m_BlockData = nullptr;
            OVByteBuffer m_Large;
        };

        // Producer: queues a message of total length `length` (at least 4) whose
        // length - 4 payload bytes are at `payload`; false when the ring is full.
        bool Enqueue(std::uint16_t length, std::uint16_t type, const std::uint8_t* payload);
        // Queues a copy of the message and takes it (it is disposed) when there
        // is room; a full ring leaves it with the caller.
        bool Enqueue(std::unique_ptr<OVMessageBuffer>& msg);
        // Consumer: the oldest queued message, in place, or null. It stays
        // valid and queued until Pop.
        const Slot* Peek();
        // Consumer: disposes the oldest queued message and frees its slot.
        void Pop();
        // Consumer: Pop within a delivery run; a block the pool has room for
        // is set aside and goes back to the pool at EndRun.
        void PopInRun();
        // Consumer: gives the run's blocks back to the pool (one that no longer
        // fits, because others were given back meanwhile, is freed).
        void EndRun();
        // Consumer: takes the oldest queued message out as a message object
        // that owns its payload buffer; null when the ring is empty.
        std::unique_ptr<OVMessageBuffer> Dequeue();
        int Count() const;

    private:
        // How far ahead of the message being delivered Peek asks for slots and payloads.
        static constexpr int kSlotsAhead = 4;
        static constexpr int kPayloadsAhead = 2;
        // An index from 0 to 2 * MaxNum - 1 brought into the ring, without a division.
        static int Wrap(int i) { return i >= MaxNum ? i - MaxNum : i; }

        bool Put(OVMessageHeader header, const std::uint8_t* payload, std::size_t size);
        // Put's rarer cases: an empty payload, a slot without its block yet, a long payload.
        static void Fill(Slot& slot, const std::uint8_t* payload, std::size_t size);

        // Producer side.
        alignas(64) std::atomic<int> m_IdxIn{0};
        int m_SeenOut = 0;
        // Consumer side.
        alignas(64) std::atomic<int> m_IdxOut{0};
        int m_SeenIn = 0;
        // The run's blocks on their way back to the pool, and the room the pool
        // has left for more (-1 before the run's first block).
        int m_RunRoom = -1;
        std::size_t m_RunCount = 0;
        std::array<OVByteBuffer, OVBufferManager::SlotCount> m_RunBlocks;
        // Neighbouring slots, one being filled and one being read, do not
        // share a cache line.
        struct alignas(64) PaddedSlot {
            Slot slot;
        };
        std::array<PaddedSlot, MaxNum> m_ReciveMsgs;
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
    // Main thread. Waits until a message is queued or `timeout` has passed, for
    // a loop that has nothing to do until the server speaks; answers whether a
    // message is queued. It looks at the ring for up to 200 us, then sleeps
    // until the socket thread queues a message; a process held to one
    // processor sleeps at once.
    bool WaitForMsg(std::chrono::milliseconds timeout);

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
    // WaitForMsg sleeps on these; the socket thread wakes it after each read
    // that queued messages.
    std::mutex m_WaitLock;
    std::condition_variable m_WaitCv;
    std::unique_ptr<Impl> m_Impl;

    // Main thread only.
    int m_CurSendNum = 0;
    std::int32_t m_LastResetCDTime = 0;
    std::string m_Host;
    int m_Port = 0;
    bool m_bStarted = false;
};

namespace ovnetwork_detail {

// Copies `n` bytes. The short payloads most messages carry go as two overlapping moves of a fixed
// size, which the compiler writes in place, rather than through a call that picks its way by size.
inline void CopyPayload(std::uint8_t* to, const std::uint8_t* from, std::size_t n) {
    if (n >= 16 && n <= 32) {
        std::memcpy(to, from, 16);
        std::memcpy(to + n - 16, from + n - 16, 16);
    } else if (n >= 8 && n < 16) {
        std::memcpy(to, from, 8);
        std::memcpy(to + n - 8, from + n - 8, 8);
    } else {
        std::memcpy(to, from, n);
    }
}

}  // namespace ovnetwork_detail

// Inline, with Enqueue: the socket thread's cut runs them once per frame.
inline bool OVNetwork::OVReciveMsg::Put(OVMessageHeader header, const std::uint8_t* payload, std::size_t size) {
    const int i = m_IdxIn.load(std::memory_order_relaxed);
    const int next = Wrap(i + 1);
    if (next == m_SeenOut) {
        m_SeenOut = m_IdxOut.load(std::memory_order_acquire);
        if (next == m_SeenOut) return false;
    }
    // The slots ahead were last read on the consumer's core: ask for them to be written, the slot
    // four on and the block of the slot two on (whose slot was asked for two puts ago), so that
    // the fills do not each wait for a line to come back.
    __builtin_prefetch(&m_ReciveMsgs[static_cast<std::size_t>(Wrap(i + kSlotsAhead))], 1);
    __builtin_prefetch(m_ReciveMsgs[static_cast<std::size_t>(Wrap(i + kPayloadsAhead))].slot.m_BlockData, 1);
    Slot& slot = m_ReciveMsgs[static_cast<std::size_t>(i)].slot;
    slot.m_Header = header;
    slot.m_Size = size;
    if (size - 1 < OVBufferManager::DefaultBufferSize && slot.m_Block) {
        // 1 to 1024 bytes, into the block the slot kept.
        ovnetwork_detail::CopyPayload(slot.m_BlockData, payload, size);
        slot.m_Data = slot.m_BlockData;
        slot.m_Pooled = true;
    } else {
        Fill(slot, payload, size);
    }
    m_IdxIn.store(next, std::memory_order_release);
    return true;
}

inline bool OVNetwork::OVReciveMsg::Enqueue(std::uint16_t length, std::uint16_t type, const std::uint8_t* payload) {
    const std::size_t size = length > OVMessageHeader::HeaderLength ? length - OVMessageHeader::HeaderLength : 0;
    return Put(OVMessageHeader{length, type}, payload, size);
}

// Inline, with PopInRun: the delivery loop of every frame runs them once per message.
inline const OVNetwork::OVReciveMsg::Slot* OVNetwork::OVReciveMsg::Peek() {
    const int o = m_IdxOut.load(std::memory_order_relaxed);
    if (o == m_SeenIn) {
        m_SeenIn = m_IdxIn.load(std::memory_order_acquire);
        if (o == m_SeenIn) return nullptr;
    }
    // The slots were written on the socket thread's core: ask for the coming
    // ones while this message is delivered, far enough ahead to arrive in time
    // (a delivery is a few hundred nanoseconds, a line from the other core
    // about as long): the slot four on, and the payload of the slot two on,
    // which was asked for two messages ago. Only queued slots are touched, so
    // that a slot still being filled stays with the producer.
    const int queued = Wrap(m_SeenIn - o + MaxNum);
    if (queued > kSlotsAhead) __builtin_prefetch(&m_ReciveMsgs[static_cast<std::size_t>(Wrap(o + kSlotsAhead))]);
    if (queued > kPayloadsAhead)
        __builtin_prefetch(m_ReciveMsgs[static_cast<std::size_t>(Wrap(o + kPayloadsAhead))].slot.m_Data);
    return &m_ReciveMsgs[static_cast<std::size_t>(o)].slot;
}

inline void OVNetwork::OVReciveMsg::PopInRun() {
    const int o = m_IdxOut.load(std::memory_order_relaxed);
    if (o == m_SeenIn) {
        m_SeenIn = m_IdxIn.load(std::memory_order_acquire);
        if (o == m_SeenIn) return;
    }
    Slot& slot = m_ReciveMsgs[static_cast<std::size_t>(o)].slot;
    if (slot.m_Pooled) {
        // The room only grows while the run lasts (the producer takes), so the
        // blocks set aside always fit unless another thread gives back too.
        if (m_RunRoom < 0) m_RunRoom = static_cast<int>(OVBufferManager::Instance().FreeSlots());
        if (m_RunRoom > 0) {
            --m_RunRoom;
            m_RunBlocks[m_RunCount++] = std::move(slot.m_Block);
        }
    }
    if (slot.m_Large) slot.m_Large.reset();
    m_IdxOut.store(Wrap(o + 1), std::memory_order_release);
}

template <class F>
OVNetwork::OVRecvBuffer::CutResult OVNetwork::OVRecvBuffer::Cut(int n, F&& onFrame) {
    // The cut works on locals, which stay in registers across the frames of a read (the members
    // would be stored and loaded again around every call out); they are written back however the
    // cut ends, so that a frame handed out is never cut again.
    struct State {
        OVRecvBuffer& buf;
        int recvBytes, msgLength, startPos;
        ~State() {
            buf.m_RecvBytes = recvBytes;
            buf.m_MsgLength = msgLength;
            buf.m_StartPos = startPos;
        }
    } st{*this, m_RecvBytes + n, m_MsgLength, m_StartPos};
    const std::uint8_t* const bytes = m_Buffer.get();
    auto u16 = [bytes](int pos) { return (int(bytes[std::size_t(pos)]) << 8) | int(bytes[std::size_t(pos) + 1]); };
    while (st.recvBytes >= OVMessageHeader::HeaderLength) {
        const int length = u16(st.startPos);
        st.msgLength = length;
        if (length < OVMessageHeader::HeaderLength || length > MaxMsgLength) {
            LogInvalid(length);
            return CutResult::InvalidLength;
        }
        if (st.recvBytes < length) break;
        const auto type = static_cast<std::uint16_t>(u16(st.startPos + 2));
        onFrame(static_cast<std::uint16_t>(length), type, bytes + st.startPos + OVMessageHeader::HeaderLength);
        st.recvBytes -= length;
        st.startPos += length;
        if (st.recvBytes == 0) {
            st.startPos = 0;
            st.msgLength = 0;
            break;
        }
        if (st.recvBytes < OVMessageHeader::HeaderLength) {
            st.msgLength = 0;
            break;
        }
    }
    if (st.msgLength > RecvBufferLength - st.startPos) {
        LogNotEnough(st.msgLength, st.startPos);
        m_RecvBytes = st.recvBytes;
        m_StartPos = st.startPos;
        MoveBuffer();
        st.startPos = m_StartPos;
    }
    return CutResult::Ok;
}

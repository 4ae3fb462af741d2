#include "network/OVNetwork.h"

#include <poll.h>
#include <sched.h>
#include <sys/socket.h>

#include <asio.hpp>
#include <cerrno>
#include <cstring>
#include <deque>
#include <exception>
#include <optional>
#include <stdexcept>
#include <thread>

#include "core/OVLogManager.h"
#include "engine/core/Tick.h"
#include "network/OVBufferManager.h"
#include "network/OVLuaNetwork.h"
#include "network/OVMessageSendPack.h"

namespace {

std::int32_t SystemTickCount() { return static_cast<std::int32_t>(static_cast<std::uint32_t>(engine::TickCountMs())); }

// Differences of tick counts in 32-bit arithmetic, so a wrap of the counter
// still gives the right span.
std::int32_t TickDiff(std::int32_t now, std::int32_t then) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(now) - static_cast<std::uint32_t>(then));
}

std::string ErrorFull(const asio::error_code& ec) {
    return std::string(ec.category().name()) + " error " + std::to_string(ec.value()) + ": " + ec.message();
}

// How long WaitForMsg looks at the ring before it sleeps.
constexpr std::chrono::microseconds kWaitSpin{200};

// Whether the process may run on more than one processor, looked at once. With one, a thread
// that spins keeps the one it waits for from running, and a waiter woken while the socket
// thread cuts a read takes the processor from it: on one processor the main thread sleeps at
// once and is woken when the read has been cut.
bool SeveralProcessors() {
    static const bool s_several = [] {
#if defined(__linux__)
        cpu_set_t set;
        CPU_ZERO(&set);
        if (::sched_getaffinity(0, sizeof set, &set) == 0) return CPU_COUNT(&set) > 1;
#endif
        return std::thread::hardware_concurrency() != 1;
    }();
    return s_several;
}

// The ring drops are logged at most once a second, with the running count.
constexpr std::int32_t kDropLogIntervalMs = 1000;

}  // namespace

std::atomic<std::int32_t> OVNetwork::s_lastPingAckTime{0};
std::atomic<OVNetwork::TickSource> OVNetwork::s_TickSource{nullptr};

// ---------------------------------------------------------------- receive buffer

OVNetwork::OVRecvBuffer::OVRecvBuffer() : m_Buffer(new std::uint8_t[RecvBufferLength]) {}

void OVNetwork::OVRecvBuffer::Reset() {
    m_RecvBytes = 0;
    m_MsgLength = 0;
    m_StartPos = 0;
}

void OVNetwork::OVRecvBuffer::MoveBuffer() {
    if (m_RecvBytes > 0 && m_StartPos > 0) {
        std::memmove(m_Buffer.get(), m_Buffer.get() + m_StartPos, static_cast<std::size_t>(m_RecvBytes));
        m_StartPos = 0;
    }
}

std::span<std::uint8_t> OVNetwork::OVRecvBuffer::PrepareRead() {
    if (m_StartPos >= MaxStartPos) MoveBuffer();
    const int offset = m_StartPos + m_RecvBytes;
    const int size = std::min(RecvBufferLength - offset, MaxMsgLength);
    return {m_Buffer.get() + offset, static_cast<std::size_t>(size)};
}

void OVNetwork::OVRecvBuffer::LogInvalid(int msgLength) {
    OVLogManager::Instance().LogError("ReceiveCallback: Invalid message, MsgLength = {0}", msgLength);
}

void OVNetwork::OVRecvBuffer::LogNotEnough(int msgLength, int startPos) {
    OVLogManager::Instance().LogError(
        "Debug Info: ReceiveCallback: Not enough buffer size: MsgLength {0} > (buffer total size {1} - buffer StartPos "
        "{2})",
        msgLength, RecvBufferLength, startPos);
}

// ---------------------------------------------------------------- ring

void OVNetwork::OVReciveMsg::Fill(Slot& slot, const std::uint8_t* payload, std::size_t size) {
    if (size == 0) {
        slot.m_Data = nullptr;
        slot.m_Pooled = false;
    } else if (size <= OVBufferManager::DefaultBufferSize) {
        slot.m_Block = OVBufferManager::Instance().CreateBuffer();
        slot.m_BlockData = slot.m_Block->data();
        ovnetwork_detail::CopyPayload(slot.m_BlockData, payload, size);
        slot.m_Data = slot.m_BlockData;
        slot.m_Pooled = true;
    } else {
        slot.m_Pooled = false;
        slot.m_Large = std::make_unique<std::vector<std::uint8_t>>(payload, payload + size);
        slot.m_Data = slot.m_Large->data();
    }
}

bool OVNetwork::OVReciveMsg::Enqueue(std::unique_ptr<OVMessageBuffer>& msg) {
    if (!msg) return false;
    const auto payload = msg->Payload();
    if (!Put(msg->header, payload.data(), payload.size())) return false;
    msg.reset();
    return true;
}

void OVNetwork::OVReciveMsg::Pop() {
    const int o = m_IdxOut.load(std::memory_order_relaxed);
    if (o == m_SeenIn) {
        m_SeenIn = m_IdxIn.load(std::memory_order_acquire);
        if (o == m_SeenIn) return;
    }
    Slot& slot = m_ReciveMsgs[static_cast<std::size_t>(o)].slot;
    // The block stays with the slot when the pool is full. Nothing else is
    // cleared: the next message in the slot sets every field.
    if (slot.m_Pooled) OVBufferManager::Instance().TryReleaseBuffer(slot.m_Block);
    if (slot.m_Large) slot.m_Large.reset();
    m_IdxOut.store(Wrap(o + 1), std::memory_order_release);
}

void OVNetwork::OVReciveMsg::EndRun() {
    m_RunRoom = -1;
    if (m_RunCount == 0) return;
    const std::span<OVByteBuffer> blocks(m_RunBlocks.data(), m_RunCount);
    m_RunCount = 0;
    if (OVBufferManager::Instance().TryReleaseBuffers(blocks) == blocks.size()) return;
    for (OVByteBuffer& block : blocks) block.reset();
}

std::unique_ptr<OVMessageBuffer> OVNetwork::OVReciveMsg::Dequeue() {
    if (Peek() == nullptr) return nullptr;
    const int o = m_IdxOut.load(std::memory_order_relaxed);
    Slot& slot = m_ReciveMsgs[static_cast<std::size_t>(o)].slot;
    auto msg = std::make_unique<OVMessageBuffer>();
    msg->header = slot.m_Header;
    // The message takes the payload's buffer with it.
    if (slot.m_Pooled) {
        msg->SetBuffer(std::move(slot.m_Block));
    } else if (slot.m_Large) {
        msg->SetBuffer(std::move(slot.m_Large));
    }
    slot.m_Pooled = false;
    Pop();
    return msg;
}

int OVNetwork::OVReciveMsg::Count() const {
    return Wrap(m_IdxIn.load(std::memory_order_acquire) - m_IdxOut.load(std::memory_order_acquire) + MaxNum);
}

// ---------------------------------------------------------------- socket thread

// Everything below runs on the socket thread unless it says otherwise: the
// socket, the receive buffer and the write queue belong to it alone.
struct OVNetwork::Impl {
    explicit Impl(OVNetwork& owner) : net(owner) {}

    OVNetwork& net;
    asio::io_context io;
    std::optional<asio::executor_work_guard<asio::io_context::executor_type>> work;
    std::thread thread;

    // Shared with every pending operation's handler: asio's composed
    // operations touch the socket once more after a close has aborted them,
    // so a closed socket lives until its last handler has run.
    std::shared_ptr<asio::ip::tcp::socket> socket;
    std::uint32_t socketGen = 0;
    bool socketConnected = false;
    OVRecvBuffer recv;
    struct Frame {
        std::unique_ptr<std::uint8_t[]> bytes;
        std::size_t size = 0;
    };
    std::deque<Frame> writeQueue;
    // The main thread writes a frame to the socket itself when no frame handed
    // to this thread is still to be written, so that a send costs no hand-over
    // and frames still leave whole and in order. Guarded by directLock: the
    // socket's descriptor while it is connected (-1 otherwise, cleared before
    // the socket closes), its generation, and the number of frames handed to
    // this thread that it has not yet written whole or dropped.
    std::mutex directLock;
    int directFd = -1;
    std::uint32_t directGen = 0;
    int handedFrames = 0;
    std::size_t writeOffset = 0;
    bool writing = false;
    std::int32_t lastDropLog = 0;
    bool droppedBefore = false;
    // Whether the read being cut has queued a message yet. A waiting main
    // thread is woken by the first one, so that it delivers while the rest are
    // cut, and once more when the read has been cut, in case it went back to
    // sleep before the later ones were queued. On one processor only the
    // second wake is given.
    bool queuedThisRead = false;
    // A connect was begun by the main thread and superseded before it started
    // here: its close still owes the scripts a Disconnect.
    bool skippedConnect = false;

    bool IsCurrentSocket(std::uint32_t gen) const {
        return socket && gen == socketGen && gen == net.m_Generation.load(std::memory_order_acquire);
    }
    // Frames handed over before a close request still leave on their socket:
    // the close, queued behind them, flushes them.
    bool IsSameSocket(std::uint32_t gen) const { return socket && gen == socketGen; }

    void Connect(std::uint32_t gen, const asio::ip::tcp::resolver::results_type& endpoints) {
        // A close or another connect asked for since: its own task follows.
        if (gen != net.m_Generation.load(std::memory_order_acquire)) {
            skippedConnect = true;
            return;
        }
        skippedConnect = false;
        CloseSocket(false);
        recv.Reset();
        try {
            socket = std::make_shared<asio::ip::tcp::socket>(io);
            socket->open(endpoints.begin()->endpoint().protocol());
            socketGen = gen;
            asio::async_connect(*socket, endpoints,
                                [this, gen, keep = socket](const asio::error_code& ec, const asio::ip::tcp::endpoint&) {
                                    OnConnect(gen, ec);
                                });
        } catch (...) {
            const auto e = std::current_exception();
            OVLogManager::Instance().LogError("OVNetwork Connect Exception: {0} / {1}",
                                              OVLogManager::DescribeException(e), OVLogManager::ExceptionMessage(e));
            socket.reset();
            net.ReportIfCurrent(gen, ENetworkHandleType::ConnectFail);
        }
    }

    void OnConnect(std::uint32_t gen, const asio::error_code& ec) {
        if (!IsCurrentSocket(gen)) return;
        if (ec) {
            OVLogManager::Instance().LogError("Network ConnectCallback Exception: {0} / {1}", ErrorFull(ec),
                                              ec.message());
            CloseSocket(false);
            net.ReportIfCurrent(gen, ENetworkHandleType::ConnectFail);
            return;
        }
        asio::error_code optEc;
        socket->non_blocking(true, optEc);
        if (!socket->is_open() || optEc) {
            CloseSocket(false);
            net.ReportIfCurrent(gen, ENetworkHandleType::Disconnect);
            return;
        }
        socketConnected = true;
        {
            std::lock_guard<std::mutex> lock(directLock);
            directFd = socket->native_handle();
            directGen = gen;
        }
        {
            std::lock_guard<std::mutex> lock(net.locker);
            if (gen == net.m_Generation.load(std::memory_order_acquire)) {
                net.m_bConnected.store(true, std::memory_order_release);
                Report(ENetworkHandleType::Connected);
            }
        }
        BeginRead(gen);
    }

    void BeginRead(std::uint32_t gen) {
        if (!socket || !socketConnected) {
            net.ReportIfCurrent(gen, ENetworkHandleType::Disconnect);
            return;
        }
        const auto space = recv.PrepareRead();
        socket->async_read_some(
            asio::buffer(space.data(), space.size()),
            [this, gen, keep = socket](const asio::error_code& ec, std::size_t n) { OnReceive(gen, ec, n); });
    }

    void OnReceive(std::uint32_t gen, const asio::error_code& ec, std::size_t n) {
        if (!IsCurrentSocket(gen)) return;
        try {
            if (n > 0) {
                net.m_ReceivedBytes.fetch_add(n, std::memory_order_acq_rel);
                queuedThisRead = false;
                const auto result = recv.Cut(
                    static_cast<int>(n), [this](std::uint16_t length, std::uint16_t type, const std::uint8_t* payload) {
                        OnFrame(length, type, payload);
                    });
                if (queuedThisRead) WakeWaiter();
                if (result == OVRecvBuffer::CutResult::InvalidLength) {
                    CloseSocket(false);
                    net.ReportIfCurrent(gen, ENetworkHandleType::Disconnect);
                    return;
                }
                BeginRead(gen);
                return;
            }
            // The peer closed the stream (end of file) or the receive failed.
            if (ec && ec != asio::error::eof) {
                OVLogManager::Instance().LogError("Network SockerError {0} ", ErrorFull(ec));
            }
            CloseSocket(false);
            net.ReportIfCurrent(gen, ENetworkHandleType::Disconnect);
        } catch (...) {
            const auto e = std::current_exception();
            CloseSocket(false);
            OVLogManager::Instance().LogError("Network ReceiveCallback Exception: {0} / {1}",
                                              OVLogManager::DescribeException(e), OVLogManager::ExceptionMessage(e));
            net.ReportIfCurrent(gen, ENetworkHandleType::Disconnect);
        }
    }

    void OnFrame(std::uint16_t length, std::uint16_t type, const std::uint8_t* payload) {
        // Recorded before the frame is published, so whoever sees the acknowledgement queued also
        // sees its time.
        if (type == PingAckType) s_lastPingAckTime.store(TickCount(), std::memory_order_release);
        if (net.m_msgQueue.Enqueue(length, type, payload)) {
            if (!queuedThisRead) {
                queuedThisRead = true;
                if (SeveralProcessors()) WakeWaiter();
            }
        } else {
            // The ring is full: the message is dropped (it took no buffer).
            const std::uint64_t dropped = net.m_DroppedCount.fetch_add(1, std::memory_order_acq_rel) + 1;
            const std::int32_t now = TickCount();
            if (!droppedBefore || TickDiff(now, lastDropLog) >= kDropLogIntervalMs) {
                droppedBefore = true;
                lastDropLog = now;
                OVLogManager::Instance().LogError(
                    "ReceiveCallback: message queue is full, message of type {0} dropped ({1} dropped in all)",
                    static_cast<int>(type), dropped);
            }
        }
    }

    void WakeWaiter() {
        // Taking the lock orders this wake after a waiter's look at the ring.
        { std::lock_guard<std::mutex> lock(net.m_WaitLock); }
        net.m_WaitCv.notify_one();
    }

    // A close asked for by the main thread. Closing an open or opening
    // connection (a pending connect is cancelled) reports Disconnect.
    void Close(std::uint32_t gen) {
        recv.Reset();
        const bool wasOpen = socket != nullptr || skippedConnect;
        skippedConnect = false;
        if (!wasOpen) return;
        CloseSocket(true);
        net.ReportIfCurrent(gen, ENetworkHandleType::Disconnect);
    }

    void Check(std::uint32_t gen) {
        if (!IsCurrentSocket(gen) || !socketConnected) return;
        pollfd pfd{};
        pfd.fd = socket->native_handle();
        pfd.events = POLLIN;
        if (::poll(&pfd, 1, 1) <= 0) return;
        std::uint8_t byte;
        const ssize_t n = ::recv(pfd.fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
        const bool ended = n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR);
        if (!ended) return;
        OVLogManager::Instance().LogError("Network CheckConnection Poll failed");
        CloseSocket(false);
        net.ReportIfCurrent(gen, ENetworkHandleType::Disconnect);
    }

    // Counts frames handed over by the main thread that are done with here.
    void FramesDone(int n) {
        if (n == 0) return;
        std::lock_guard<std::mutex> lock(directLock);
        handedFrames -= n;
    }
    void PopWritten() {
        writeQueue.pop_front();
        FramesDone(1);
    }
    void DropQueue() {
        FramesDone(static_cast<int>(writeQueue.size()));
        writeQueue.clear();
    }

    void Send(std::uint32_t gen, Frame frame) {
        // The socket has been replaced since the frame was handed over: it is dropped.
        if (!IsSameSocket(gen) || !socketConnected) {
            FramesDone(1);
            return;
        }
        writeQueue.push_back(std::move(frame));
        if (!writing) WriteNext(gen);
    }

    // Writes queued frames at once while the socket takes them, and hands the
    // rest to one asynchronous write at a time, so frames leave whole and in order.
    void WriteNext(std::uint32_t gen) {
        while (!writeQueue.empty()) {
            Frame& f = writeQueue.front();
            asio::error_code ec;
            const std::size_t n =
                socket->write_some(asio::buffer(f.bytes.get() + writeOffset, f.size - writeOffset), ec);
            if (ec == asio::error::would_block || ec == asio::error::try_again) {
                writing = true;
                asio::async_write(
                    *socket, asio::buffer(f.bytes.get() + writeOffset, f.size - writeOffset),
                    [this, gen, keep = socket](const asio::error_code& wec, std::size_t) { OnSent(gen, wec); });
                return;
            }
            if (ec) {
                // The stream is broken; the pending read reports the loss.
                DropQueue();
                writeOffset = 0;
                return;
            }
            writeOffset += n;
            if (writeOffset == f.size) {
                PopWritten();
                writeOffset = 0;
            }
        }
    }

    void OnSent(std::uint32_t gen, const asio::error_code& ec) {
        if (!IsSameSocket(gen)) return;
        writing = false;
        if (!socketConnected) {
            net.ReportIfCurrent(gen, ENetworkHandleType::Disconnect);
            return;
        }
        if (ec) {
            DropQueue();
            writeOffset = 0;
            return;
        }
        if (!writeQueue.empty()) PopWritten();
        writeOffset = 0;
        WriteNext(gen);
    }

    // Shuts down and closes the socket. With `flush`, frames still queued get
    // one last non-blocking attempt first, so frames sent just before a close
    // by the scripts still leave.
    void CloseSocket(bool flush) {
        if (!socket) return;
        {
            // From here on the main thread hands every frame over.
            std::lock_guard<std::mutex> lock(directLock);
            directFd = -1;
        }
        if (flush && socketConnected && !writing) {
            while (!writeQueue.empty()) {
                Frame& f = writeQueue.front();
                asio::error_code ec;
                const std::size_t n =
                    socket->write_some(asio::buffer(f.bytes.get() + writeOffset, f.size - writeOffset), ec);
                if (ec) break;
                writeOffset += n;
                if (writeOffset < f.size) break;
                PopWritten();
                writeOffset = 0;
            }
        }
        asio::error_code ec;
        if (socketConnected) socket->shutdown(asio::ip::tcp::socket::shutdown_both, ec);
        // A peer that already left makes the shutdown fail; that is no failure of the close.
        if (ec == asio::error::not_connected) ec.clear();
        asio::error_code closeEc;
        socket->close(closeEc);
        if (!ec) ec = closeEc;
        if (ec) OVLogManager::Instance().LogError("OVNetwork.CloseSocket exception: {0}", ErrorFull(ec));
        socket.reset();
        socketConnected = false;
        DropQueue();
        writeOffset = 0;
        writing = false;
    }
};

// ---------------------------------------------------------------- main thread

OVNetwork& OVNetwork::Instance() {
    static OVNetwork s_instance;
    return s_instance;
}

OVNetwork::OVNetwork() {
    // Made first, so that they outlive the socket thread at process exit.
    OVLogManager::Instance();
    OVBufferManager::Instance();
    OVLuaNetwork::Instance();
    OVMessageSendPack::Instance();
    m_Impl = std::make_unique<Impl>(*this);
    m_LastResetCDTime = TickCount();
}

OVNetwork::~OVNetwork() {
    if (m_Impl && m_Impl->thread.joinable()) {
        m_Impl->work.reset();
        m_Impl->io.stop();
        m_Impl->thread.join();
    }
}

std::int32_t OVNetwork::TickCount() {
    const TickSource source = s_TickSource.load(std::memory_order_acquire);
    return source ? source() : SystemTickCount();
}

void OVNetwork::SetTickSource(TickSource source) { s_TickSource.store(source, std::memory_order_release); }

void OVNetwork::Report(ENetworkHandleType type) { OVLuaNetwork::Instance().SetNetworkHandleType(type); }

void OVNetwork::ReportIfCurrent(std::uint32_t gen, ENetworkHandleType type) {
    std::lock_guard<std::mutex> lock(locker);
    if (gen != m_Generation.load(std::memory_order_acquire)) return;
    m_bConnected.store(false, std::memory_order_release);
    Report(type);
}

void OVNetwork::Connect(const std::string& strHost, int nPort) {
    if (IsConnected()) return;
    if (strHost.empty()) {
        OVLogManager::Instance().LogError("Connect Host is Error! Port: {0}", nPort);
        return;
    }
    m_Host = strHost;
    m_Port = nPort;
    try {
        if (nPort < 0 || nPort > 65535) throw std::out_of_range("port " + std::to_string(nPort) + " is out of range");
        if (!m_bStarted) {
            m_Impl->work.emplace(asio::make_work_guard(m_Impl->io));
            m_Impl->thread = std::thread([this] {
                for (;;) {
                    try {
                        m_Impl->io.run();
                        return;
                    } catch (...) {
                        // Handlers catch their own failures; go on serving the rest.
                    }
                }
            });
            m_bStarted = true;
        }
        // Name resolution waits on this thread.
        asio::ip::tcp::resolver resolver(m_Impl->io);
        auto endpoints = resolver.resolve(strHost, std::to_string(nPort));
        if (endpoints.empty()) throw std::runtime_error("no address found for " + strHost);
        std::uint32_t gen;
        {
            std::lock_guard<std::mutex> lock(locker);
            gen = m_Generation.fetch_add(1, std::memory_order_acq_rel) + 1;
            m_bConnected.store(false, std::memory_order_release);
            Report(ENetworkHandleType::Connecting);
        }
        asio::post(m_Impl->io, [this, gen, endpoints = std::move(endpoints)] { m_Impl->Connect(gen, endpoints); });
    } catch (...) {
        const auto e = std::current_exception();
        OVLogManager::Instance().LogError("OVNetwork Connect Exception: {0} / {1}", OVLogManager::DescribeException(e),
                                          OVLogManager::ExceptionMessage(e));
        std::lock_guard<std::mutex> lock(locker);
        Report(ENetworkHandleType::ConnectFail);
    }
}

void OVNetwork::CloseSocket() {
    // Before the first connect there is no socket and the buffer is empty.
    if (!m_bStarted) return;
    std::uint32_t gen;
    {
        std::lock_guard<std::mutex> lock(locker);
        gen = m_Generation.fetch_add(1, std::memory_order_acq_rel) + 1;
        m_bConnected.store(false, std::memory_order_release);
    }
    asio::post(m_Impl->io, [this, gen] { m_Impl->Close(gen); });
}

void OVNetwork::CheckConnection() {
    if (!IsConnected()) return;
    const std::uint32_t gen = m_Generation.load(std::memory_order_acquire);
    asio::post(m_Impl->io, [this, gen] { m_Impl->Check(gen); });
}

void OVNetwork::ProcessMsg() {
    // Most frames nothing came: no run to set up.
    if (m_msgQueue.Peek() == nullptr) return;
    // One delivery run for the frame's messages: each is delivered from its
    // slot and disposed after, failed or not; their blocks are back in the
    // pool when the run ends.
    struct RunEnd {
        OVReciveMsg& queue;
        ~RunEnd() { queue.EndRun(); }
    } runEnd{m_msgQueue};
    OVLuaNetwork::Delivery run(OVLuaNetwork::Instance());
    while (const OVReciveMsg::Slot* msg = m_msgQueue.Peek()) {
        try {
            run.Deliver(msg->Type(), msg->PayloadView());
        } catch (...) {
            OVLogManager::Instance().LogError("Client ProcessMsg Exception: {0}",
                                              OVLogManager::DescribeException(std::current_exception()));
        }
        m_msgQueue.PopInRun();
    }
}

bool OVNetwork::WaitForMsg(std::chrono::milliseconds timeout) {
    // The answer to a frame just sent is often one round trip away, a few
    // dozen microseconds on a near server: look for a while before paying for
    // a sleep and a wake-up.
    if (m_msgQueue.Count() > 0) return true;
    if (SeveralProcessors()) {
        const auto spinUntil =
            std::chrono::steady_clock::now() + std::min<std::chrono::steady_clock::duration>(timeout, kWaitSpin);
        // Between looks the processor is offered to any other thread that waits for it: on a
        // busy machine that may be the socket thread with the very message looked for.
        do {
            if (m_msgQueue.Count() > 0) return true;
            std::this_thread::yield();
        } while (std::chrono::steady_clock::now() < spinUntil);
    }
    std::unique_lock<std::mutex> lock(m_WaitLock);
    return m_WaitCv.wait_for(lock, timeout, [this] { return m_msgQueue.Count() > 0; });
}

bool OVNetwork::CheckSendLimit() {
    const std::int32_t now = TickCount();
    const std::int32_t span = TickDiff(now, m_LastResetCDTime);
    if (span <= SendCD && m_CurSendNum >= MaxSendNum) return false;
    if (span > SendCD) {
        m_CurSendNum = 0;
        m_LastResetCDTime = now;
    }
    if (m_CurSendNum == 0) m_LastResetCDTime = TickCount();
    return true;
}

void OVNetwork::SendByLua() {
    OVMessageSendPack& pack = OVMessageSendPack::Instance();
    if (pack.Length() > MaxFrameLength) {
        // Its length field would wrap and every later frame would be misread.
        OVLogManager::Instance().LogError(
            "Network is sending data. But the frame is too long: {0} > {1} bytes, not sent", pack.Length(),
            MaxFrameLength);
        return;
    }
    if (!CheckSendLimit()) {
        OVLogManager::Instance().LogError("Too Much Message!");
        return;
    }
    const std::vector<std::uint8_t> frame = pack.ToArray();
    SendData(frame.data(), static_cast<int>(frame.size()));
    ++m_CurSendNum;
}

void OVNetwork::Send(const OVMessage* msg) {
    if (!msg) return;
    if (!CheckSendLimit()) {
        OVLogManager::Instance().LogError("Too Much Message! Type: {0}", msg->Type());
        return;
    }
    OVMessageSendPack& pack = OVMessageSendPack::Instance();
    pack.Init(msg->Type());
    msg->Pack(pack);
    if (pack.Length() > MaxFrameLength) {
        OVLogManager::Instance().LogError(
            "Network is sending data. But the frame is too long: {0} > {1} bytes, not sent. Type: {2}", pack.Length(),
            MaxFrameLength, msg->Type());
        return;
    }
    const std::vector<std::uint8_t> frame = pack.ToArray();
    SendData(frame.data(), static_cast<int>(frame.size()));
    ++m_CurSendNum;
}

void OVNetwork::SendData(const std::uint8_t* data, int len) {
    if (!IsConnected()) {
        std::lock_guard<std::mutex> lock(locker);
        Report(ENetworkHandleType::Disconnect);
        return;
    }
    if (!data || len <= 0) return;
    if (len > 3) {
        const int field = (int(data[0]) << 8) | int(data[1]);
        if (field != len) {
            OVLogManager::Instance().LogError("{0}: msglength: {1} != bufferLen: {2}",
                                              "Network is sending data. But length is wrong", field, len);
        }
    }
    try {
        const std::uint32_t gen = m_Generation.load(std::memory_order_acquire);
        std::lock_guard<std::mutex> lock(m_Impl->directLock);
        std::size_t sent = 0;
        if (m_Impl->directFd >= 0 && m_Impl->directGen == gen && m_Impl->handedFrames == 0) {
            const ssize_t n =
                ::send(m_Impl->directFd, data, static_cast<std::size_t>(len), MSG_DONTWAIT | MSG_NOSIGNAL);
            if (n == len) return;
            if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
                // The stream is broken; the pending read reports the loss.
                return;
            }
            if (n > 0) sent = static_cast<std::size_t>(n);
        }
        // The socket thread writes the rest when the socket takes it.
        Impl::Frame frame;
        frame.size = static_cast<std::size_t>(len) - sent;
        frame.bytes.reset(new std::uint8_t[frame.size]);
        std::memcpy(frame.bytes.get(), data + sent, frame.size);
        asio::post(m_Impl->io,
                   [this, gen, frame = std::move(frame)]() mutable { m_Impl->Send(gen, std::move(frame)); });
        ++m_Impl->handedFrames;
    } catch (...) {
        const auto e = std::current_exception();
        OVLogManager::Instance().LogError("Network SendData Exception: {0} / {1}", OVLogManager::DescribeException(e),
                                          OVLogManager::ExceptionMessage(e));
    }
}

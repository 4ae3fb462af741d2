// The launcher client reading hostile answers. The input gives the call's values and the bytes
// the launcher answers with (its bind reply, then its response fragments); the client reads them
// through an in-memory connection or, for some inputs, through LaunchStub over a Unix socket in
// the scratch folder, served by a thread.
//
// Oracle: every PDU the client writes is well formed and bounded. The first is the bind of the
// offer; after it only requests follow, and only once a whole bind_ack has been read: each
// fragment within the size the launcher said it receives (and the client's own limit), the
// first and last flags on the first and last, the alloc hint the stub still to come, the
// context the launcher accepted; the stub, put together, is the nine values of the call in the
// accepted syntax (zero-terminated UTF-16 texts with matching counts, aligned integers) and
// nothing more. A call answers true only after a response has been read.

#include <fuzzer/FuzzedDataProvider.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "platform/LaunchStub.h"
#include "platform/LpcClient.h"
#include "platform/LpcProxy.h"

namespace {

using JLPC::AccountArgs;
using JLPC::LpcClient;
using Bytes = std::vector<std::uint8_t>;

std::uint16_t U16(std::span<const std::uint8_t> b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}
std::uint32_t U32(std::span<const std::uint8_t> b, std::size_t at) {
    return U16(b, at) | (std::uint32_t(U16(b, at + 2)) << 16);
}
std::uint64_t U64(std::span<const std::uint8_t> b, std::size_t at) {
    return U32(b, at) | (std::uint64_t(U32(b, at + 4)) << 32);
}

// What the launcher's side saw: the bytes it served (and how many the client took) and the PDUs
// the client wrote, each whole.
struct Exchange {
    Bytes answer;
    std::size_t served = 0;
    std::vector<Bytes> written;
    // The bytes served when each PDU was written.
    std::vector<std::size_t> servedAtWrite;
};

// The connection of the in-memory mode: reads take the answer's bytes in order (a read past
// its end fails, as a closed peer does); a write may fail when the input says so.
class ScriptedConnection final : public JLPC::LpcProxy {
public:
    ScriptedConnection(Exchange& x, int failingWrite) : m_X(x), m_FailingWrite(failingWrite) {}
    bool Write(std::span<const std::uint8_t> bytes) override {
        OVFUZZ_CHECK(bytes.size() <= LpcClient::k_MaxFragment);
        if (int(m_X.written.size()) == m_FailingWrite) return false;
        m_X.written.emplace_back(bytes.begin(), bytes.end());
        m_X.servedAtWrite.push_back(m_X.served);
        return true;
    }
    bool Read(std::span<std::uint8_t> into) override {
        // The client never asks for more than one whole fragment at a time.
        OVFUZZ_CHECK(into.size() <= LpcClient::k_MaxFragment);
        if (m_X.answer.size() - m_X.served < into.size()) return false;
        std::memcpy(into.data(), m_X.answer.data() + m_X.served, into.size());
        m_X.served += into.size();
        return true;
    }

private:
    Exchange& m_X;
    int m_FailingWrite;
};

// Reads one NDR or NDR64 text of the stub at `at` (aligned first): the counts, the units and
// the terminating zero; its units must be those of `expected`.
void CheckText(std::span<const std::uint8_t> stub, std::size_t& at, bool ndr64, const std::string& expected) {
    const std::size_t align = ndr64 ? 8 : 4;
    while (at % align != 0) {
        OVFUZZ_CHECK(at < stub.size() && stub[at] == 0);
        ++at;
    }
    const std::size_t word = ndr64 ? 8 : 4;
    OVFUZZ_CHECK(at + 3 * word <= stub.size());
    const std::uint64_t maxCount = ndr64 ? U64(stub, at) : U32(stub, at);
    const std::uint64_t offset = ndr64 ? U64(stub, at + word) : U32(stub, at + word);
    const std::uint64_t count = ndr64 ? U64(stub, at + 2 * word) : U32(stub, at + 2 * word);
    at += 3 * word;
    OVFUZZ_CHECK(maxCount == count && offset == 0 && count >= 1);
    OVFUZZ_CHECK(count <= (stub.size() - at) / 2);
    const std::u16string units = LpcClient::ToUtf16(expected);
    OVFUZZ_CHECK(units.size() + 1 == count);
    for (std::uint64_t i = 0; i + 1 < count; ++i) {
        const std::uint16_t u = U16(stub, at + 2 * i);
        OVFUZZ_CHECK(u != 0 && u == units[i]);  // zero only as the terminator
    }
    OVFUZZ_CHECK(U16(stub, at + 2 * (count - 1)) == 0);
    at += 2 * count;
}

void CheckInteger(std::span<const std::uint8_t> stub, std::size_t& at, std::uint32_t expected) {
    while (at % 4 != 0) {
        OVFUZZ_CHECK(at < stub.size() && stub[at] == 0);
        ++at;
    }
    OVFUZZ_CHECK(at + 4 <= stub.size());
    OVFUZZ_CHECK(U32(stub, at) == expected);
    at += 4;
}

void CheckHeader(std::span<const std::uint8_t> pdu, std::uint8_t type, std::uint32_t callId) {
    OVFUZZ_CHECK(pdu.size() >= LpcClient::k_HeaderSize && pdu.size() <= LpcClient::k_MaxFragment);
    OVFUZZ_CHECK(pdu[0] == 5 && pdu[1] == 0 && pdu[2] == type);
    OVFUZZ_CHECK(pdu[4] == 0x10 && pdu[5] == 0 && pdu[6] == 0 && pdu[7] == 0);
    OVFUZZ_CHECK(U16(pdu, 8) == pdu.size() && U16(pdu, 10) == 0 && U32(pdu, 12) == callId);
}

// The oracle over one exchange.
void CheckExchange(const Exchange& x, const AccountArgs& args, bool offerNdr64, bool answered) {
    if (x.written.empty()) {
        OVFUZZ_CHECK(!answered);
        return;
    }
    // The bind: one or two presentation contexts of the launcher's interface.
    const Bytes& bind = x.written[0];
    const std::size_t contexts = offerNdr64 ? 2 : 1;
    CheckHeader(bind, 11, LpcClient::k_BindCallId);
    OVFUZZ_CHECK(bind[3] == (LpcClient::k_FirstFrag | LpcClient::k_LastFrag));
    OVFUZZ_CHECK(bind.size() == 28 + 44 * contexts);
    OVFUZZ_CHECK(U16(bind, 16) == LpcClient::k_MaxFragment && U16(bind, 18) == LpcClient::k_MaxFragment);
    OVFUZZ_CHECK(bind[24] == contexts);
    OVFUZZ_CHECK(x.servedAtWrite[0] == 0);  // nothing read before the bind
    if (x.written.size() == 1) {
        OVFUZZ_CHECK(!answered);
        return;
    }

    // Requests follow a whole bind_ack of call 1 only.
    const std::size_t servedBeforeRequests = x.servedAtWrite[1];
    OVFUZZ_CHECK(servedBeforeRequests >= 26);
    const std::span<const std::uint8_t> ack(x.answer.data(), servedBeforeRequests);
    OVFUZZ_CHECK(ack[0] == 5 && ack[1] == 0 && ack[2] == 12 && U32(ack, 12) == LpcClient::k_BindCallId);
    OVFUZZ_CHECK(U16(ack, 8) == servedBeforeRequests && U16(ack, 10) == 0);
    const std::size_t maxFragment = std::min<std::size_t>(LpcClient::k_MaxFragment, U16(ack, 18));

    Bytes stub;
    std::optional<std::uint16_t> context;
    for (std::size_t i = 1; i < x.written.size(); ++i) {
        const Bytes& r = x.written[i];
        CheckHeader(r, 0, LpcClient::k_RequestCallId);
        OVFUZZ_CHECK(r.size() > 24 && r.size() <= maxFragment);
        OVFUZZ_CHECK(x.servedAtWrite[i] == servedBeforeRequests);  // the requests go out together
        const bool first = i == 1;
        OVFUZZ_CHECK(((r[3] & LpcClient::k_FirstFrag) != 0) == first);
        OVFUZZ_CHECK((r[3] & ~(LpcClient::k_FirstFrag | LpcClient::k_LastFrag)) == 0);
        // The alloc hint counts this fragment's stub and what is still to come.
        const std::uint32_t hint = U32(r, 16);
        OVFUZZ_CHECK(hint >= r.size() - 24);
        if (context) OVFUZZ_CHECK(U16(r, 20) == *context);
        context = U16(r, 20);
        OVFUZZ_CHECK(U16(r, 22) == 0);  // procedure 0
        if (!first) OVFUZZ_CHECK(hint + stub.size() == U32(x.written[1], 16));
        stub.insert(stub.end(), r.begin() + 24, r.end());
        const bool last = (r[3] & LpcClient::k_LastFrag) != 0;
        OVFUZZ_CHECK(last == (hint == r.size() - 24));
        if (last) OVFUZZ_CHECK(i + 1 == x.written.size());
    }
    OVFUZZ_CHECK((x.written.back()[3] & LpcClient::k_LastFrag) != 0 || !answered);
    OVFUZZ_CHECK(*context == 0 || (*context == 1 && offerNdr64));

    // The stub: the nine values in order, in the syntax of the context used.
    const bool ndr64 = *context == 1;
    if ((x.written.back()[3] & LpcClient::k_LastFrag) != 0) {
        std::size_t at = 0;
        CheckText(stub, at, ndr64, args.account);
        CheckText(stub, at, ndr64, args.uid);
        CheckText(stub, at, ndr64, args.serverName);
        CheckInteger(stub, at, static_cast<std::uint32_t>(args.serverId));
        CheckText(stub, at, ndr64, args.roleName);
        CheckInteger(stub, at, static_cast<std::uint32_t>(args.roleLevel));
        CheckInteger(stub, at, args.gamePid);
        CheckText(stub, at, ndr64, args.appId);
        CheckInteger(stub, at, args.state);
        OVFUZZ_CHECK(at == stub.size());
    }
    // A true answer needs a response header read after the requests.
    if (answered) OVFUZZ_CHECK(x.served >= servedBeforeRequests + 24 + 1);
}

// A text of the call: absent, or up to a few hundred bytes (texts of the wire reach past one
// fragment, so that requests are cut).
std::string Text(FuzzedDataProvider& in) { return in.ConsumeRandomLengthString(1200); }

void InMemory(FuzzedDataProvider& in) {
    const bool offerNdr64 = in.ConsumeBool();
    const int failingWrite = in.ConsumeBool() ? in.ConsumeIntegralInRange(0, 8) : -1;
    AccountArgs args;
    args.account = Text(in);
    args.uid = Text(in);
    args.serverName = Text(in);
    args.serverId = in.ConsumeIntegral<std::int32_t>();
    args.roleName = Text(in);
    args.roleLevel = in.ConsumeIntegral<std::int32_t>();
    args.gamePid = in.ConsumeIntegral<std::uint32_t>();
    args.appId = Text(in);
    args.state = in.ConsumeIntegral<std::uint32_t>();
    Exchange x;
    x.answer = in.ConsumeRemainingBytes<std::uint8_t>();
    ScriptedConnection connection(x, failingWrite);
    const bool answered = LpcClient(offerNdr64).Call(connection, args);
    CheckExchange(x, args, offerNdr64, answered);
}

// The launcher's side over a socket: answers the probe, then the call's connection with the
// answer bytes, and records what the client wrote until it closes.
class SocketLauncher {
public:
    SocketLauncher(const std::string& path, const Bytes& answer) : m_Answer(answer) {
        m_Listen = ::socket(AF_UNIX, SOCK_STREAM, 0);
        OVFUZZ_CHECK(m_Listen >= 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        OVFUZZ_CHECK(path.size() < sizeof(addr.sun_path));
        std::memcpy(addr.sun_path, path.data(), path.size());
        ::unlink(path.c_str());
        OVFUZZ_CHECK(::bind(m_Listen, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0);
        OVFUZZ_CHECK(::listen(m_Listen, 4) == 0);
        m_Path = path;
        m_Thread = std::thread([this] { Serve(); });
    }
    ~SocketLauncher() {
        if (m_Thread.joinable()) m_Thread.join();
        ::close(m_Listen);
        ::unlink(m_Path.c_str());
    }
    // Waits for the served connection to end; the bytes the client wrote.
    const Bytes& Received() {
        if (m_Thread.joinable()) m_Thread.join();
        return m_Received;
    }
    bool calledBack() const { return m_Connections > 1; }

private:
    // A connection within a second, or -1 (the client gave up before connecting).
    int Accept() {
        pollfd p{m_Listen, POLLIN, 0};
        if (::poll(&p, 1, 1000) <= 0) return -1;
        return ::accept(m_Listen, nullptr, nullptr);
    }
    void Serve() {
        const int probe = Accept();
        if (probe < 0) return;
        ++m_Connections;
        ::close(probe);
        const int fd = Accept();
        if (fd < 0) return;
        ++m_Connections;
        std::size_t done = 0;
        while (done < m_Answer.size()) {
            const ssize_t n = ::send(fd, m_Answer.data() + done, m_Answer.size() - done, MSG_NOSIGNAL);
            if (n <= 0) break;
            done += std::size_t(n);
        }
        ::shutdown(fd, SHUT_WR);
        std::uint8_t buffer[4096];
        for (;;) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 2000) <= 0) break;
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0) break;
            m_Received.insert(m_Received.end(), buffer, buffer + n);
        }
        ::close(fd);
    }

    Bytes m_Answer;
    Bytes m_Received;
    std::string m_Path;
    int m_Listen = -1;
    int m_Connections = 0;
    std::thread m_Thread;
};

void OverSocket(FuzzedDataProvider& in) {
    static const bool runtime = [] {
        ::setenv("XDG_RUNTIME_DIR", ovfuzz::Scratch().c_str(), 1);
        return true;
    }();
    (void)runtime;
    const bool absentAccount = in.ConsumeBool();
    const std::string account = Text(in);
    const std::string uid = in.ConsumeRandomLengthString(64);
    const std::string serverName = Text(in);
    const std::int32_t serverId = in.ConsumeIntegral<std::int32_t>();
    const std::string roleName = Text(in);
    const std::int32_t roleLevel = in.ConsumeIntegral<std::int32_t>();
    const std::uint32_t pid = in.ConsumeBool() ? 0 : in.ConsumeIntegral<std::uint32_t>();
    const std::string appId = in.ConsumeRandomLengthString(96);
    const std::uint32_t state = in.ConsumeIntegralInRange<std::uint32_t>(0, 3);
    Exchange x;
    x.answer = in.ConsumeRemainingBytes<std::uint8_t>();

    const std::uint32_t gamePid = pid == 0 ? JLPC::LpcProxy::CurrentProcessId() : pid;
    const JLPC::LaunchStub stub(appId, gamePid);
    JLPC::LpcOptions options;
    options.timeout = std::chrono::milliseconds(1500);
    const auto call = [&] {
        return JLPC::LaunchStub::SetAccountProc(options, absentAccount ? JLPC::LaunchStub::Text() : account, uid,
                                                serverName, serverId, roleName, roleLevel, pid, appId, state);
    };
    // An empty uid, or an appId that makes no endpoint, touches nothing.
    if (uid.empty() || stub.Endpoint().empty()) {
        OVFUZZ_CHECK(!call());
        return;
    }
    // The endpoint is a socket in the runtime folder named after the appId and the process.
    OVFUZZ_CHECK(stub.Endpoint() == ovfuzz::Scratch() + "/lc_serv_" + appId + "_" + std::to_string(gamePid));
    SocketLauncher launcher(stub.Endpoint(), x.answer);
    const bool answered = call();
    const Bytes& received = launcher.Received();

    // The stream the client wrote, cut into its PDUs by their fragment lengths. How much of the
    // answer the client had read when it wrote is not seen from this side: a whole bind_ack
    // before the requests is taken for granted here and checked in the in-memory mode.
    std::size_t at = 0;
    while (at < received.size()) {
        OVFUZZ_CHECK(received.size() - at >= 10);
        const std::uint16_t length = U16(received, at + 8);
        OVFUZZ_CHECK(length >= LpcClient::k_HeaderSize && length <= received.size() - at);
        x.written.emplace_back(received.begin() + at, received.begin() + at + length);
        at += length;
    }
    OVFUZZ_CHECK(!x.written.empty());
    x.served = x.answer.size();
    x.servedAtWrite.assign(x.written.size(), 0);
    if (x.written.size() > 1) {
        OVFUZZ_CHECK(x.answer.size() >= 26);
        const std::size_t ackLength = U16(x.answer, 8);
        for (std::size_t i = 1; i < x.written.size(); ++i) x.servedAtWrite[i] = ackLength;
    }
    AccountArgs args;
    args.account = absentAccount ? std::string() : account;
    args.uid = uid;
    args.serverName = serverName;
    args.serverId = serverId;
    args.roleName = roleName;
    args.roleLevel = roleLevel;
    args.gamePid = gamePid;
    args.appId = appId;
    args.state = state;
    CheckExchange(x, args, LpcClient::k_OfferNdr64, answered);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    // The first byte picks the transport: most inputs take the in-memory connection, which is
    // fast; one in eight goes over a socket through LaunchStub.
    FuzzedDataProvider in(data + 1, size - 1);
    if ((data[0] & 7) == 7)
        OverSocket(in);
    else
        InMemory(in);
    return 0;
}

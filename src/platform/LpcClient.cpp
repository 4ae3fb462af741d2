/*
 * Speaks the client side of connection-oriented DCE/RPC over a connection that is already open, to
 * make one call with the account data. Call drives it: it sends a bind offering one or two
 * transfer syntaxes, reads which one the server took, marshals the arguments in that syntax, sends
 * them in fragments and joins the fragments of the reply. The Build and Read methods work on byte
 * buffers alone, and ReadPdu does the reading from the connection. Any refusal, fault or malformed
 * answer ends the call with false.
 */
#include "platform/LpcClient.h"

#include <algorithm>
#include <limits>

#include "engine/text/TextUtil.h"
#include "platform/LpcProxy.h"

namespace JLPC {

namespace {

// A syntax identifier: the UUID in its text form and the version as it goes on the wire
// (major in the low 16 bits, minor in the high 16 bits).
struct SyntaxId {
    const char* uuid;
    std::uint32_t version;
};

constexpr SyntaxId k_LauncherInterface{"D48017D6-8BB5-4AF8-BD30-69041CCB0BA8", 1};  // 1.0
constexpr SyntaxId k_Ndr{"8A885D04-1CEB-11C9-9FE8-08002B104860", 2};
constexpr SyntaxId k_Ndr64{"71710533-BEBA-4937-8319-B5DBEF9CCC36", 1};

constexpr std::uint16_t k_Opnum = 0;
constexpr std::size_t k_RequestFixed = 24;  // header, alloc hint, context id, opnum

// Appends integers in little-endian order by shifting, whatever the host's byte order:
// U32(0x01020304) gives 04 03 02 01. It refers to the caller's vector, which must outlive it;
// growth of that vector does no harm.
class Writer {
public:
    explicit Writer(std::vector<std::uint8_t>& out) : m_Out(out) {}
    void U8(std::uint8_t v) { m_Out.push_back(v); }
    void U16(std::uint16_t v) {
        U8(static_cast<std::uint8_t>(v));
        U8(static_cast<std::uint8_t>(v >> 8));
    }
    void U32(std::uint32_t v) {
        U16(static_cast<std::uint16_t>(v));
        U16(static_cast<std::uint16_t>(v >> 16));
    }
    void U64(std::uint64_t v) {
        U32(static_cast<std::uint32_t>(v));
        U32(static_cast<std::uint32_t>(v >> 32));
    }
    // Pads relative to the start of the vector, so aligned data needs a buffer of its own that
    // begins where the alignment counts from. At size 13, Align(8) adds three zeros.
    void Align(std::size_t n) {
        while (m_Out.size() % n != 0) m_Out.push_back(0);
    }
    // The UUID's 16 bytes with its first three fields little-endian, then the rest as written.
    void Uuid(const char* text) {
        // Not initialised, so the text must supply all 32 hexadecimal digits; the dashes are
        // skipped.
        std::uint8_t raw[16];
        int n = 0;
        for (const char* p = text; *p != '\0' && n < 32; ++p) {
            if (*p == '-') continue;
            const char c = *p;
            // Setting bit 0x20 makes a letter lower case: 'D' becomes 'd', which gives 13.
            const int digit = c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
            if (n % 2 == 0) {
                raw[n / 2] = static_cast<std::uint8_t>(digit << 4);
            } else {
                raw[n / 2] = static_cast<std::uint8_t>(raw[n / 2] | digit);
            }
            ++n;
        }
        // Reverses the fields of 4, 2 and 2 bytes: a text starting "D48017D6" is sent as D6 17 80
        // D4.
        const int order[16] = {3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15};
        for (int i : order) U8(raw[i]);
    }
    void Syntax(const SyntaxId& id) {
        Uuid(id.uuid);
        U32(id.version);
    }
    // Overwrites two bytes that must already exist. Both builders use it at offset 8, the fragment
    // length that WriteHeader leaves at zero.
    void PatchU16(std::size_t at, std::uint16_t v) {
        m_Out[at] = static_cast<std::uint8_t>(v);
        m_Out[at + 1] = static_cast<std::uint8_t>(v >> 8);
    }

private:
    std::vector<std::uint8_t>& m_Out;
};

std::uint16_t GetU16(std::span<const std::uint8_t> b, std::size_t at) {
    // There is no bounds check here; callers compare the length first, mostly against FixedLength.
    return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}

std::uint32_t GetU32(std::span<const std::uint8_t> b, std::size_t at) {
    return static_cast<std::uint32_t>(GetU16(b, at)) | (static_cast<std::uint32_t>(GetU16(b, at + 2)) << 16);
}

// The 20 bytes of a syntax as sent, 16 of UUID and 4 of version, for ReadBindAck to compare with
// the server's echo.
std::vector<std::uint8_t> SyntaxBytes(const SyntaxId& id) {
    std::vector<std::uint8_t> out;
    Writer(out).Syntax(id);
    return out;
}

// The common header; the fragment length is patched in once the PDU is complete.
void WriteHeader(Writer& w, PduType type, std::uint8_t flags, std::uint32_t callId) {
    // Protocol version 5.0, major number first. The header comes to 16 bytes in all.
    w.U8(5);
    w.U8(0);
    w.U8(static_cast<std::uint8_t>(type));
    w.U8(flags);
    w.U8(0x10);  // little-endian integers, ASCII characters
    w.U8(0);     // IEEE floating point
    w.U8(0);
    w.U8(0);
    w.U16(0);  // fragment length, patched
    w.U16(0);  // no authentication
    w.U32(callId);
}

}  // namespace

std::u16string LpcClient::ToUtf16(std::string_view utf8) {
    // The wire form is a zero-terminated string: the text ends at its first NUL.
    return engine::TextUtil::Utf16Units(utf8.substr(0, utf8.find('\0')));
}

// The fixed part takes 28 bytes and each offered context 44, so the PDU is 72 bytes long with NDR
// alone and 116 with NDR64 as well.
std::vector<std::uint8_t> LpcClient::BuildBind(std::uint32_t callId, bool offerNdr64) {
    std::vector<std::uint8_t> out;
    Writer w(out);
    WriteHeader(w, PduType::Bind, k_FirstFrag | k_LastFrag, callId);
    w.U16(k_MaxFragment);  // max transmit fragment
    w.U16(k_MaxFragment);  // max receive fragment
    w.U32(0);              // new association group
    w.U8(offerNdr64 ? 2 : 1);
    w.U8(0);
    w.U16(0);
    // The index doubles as the context id. ReadBindAck relies on the same order, NDR as 0 and
    // NDR64 as 1, so a change here needs one there.
    const SyntaxId* transfer[2] = {&k_Ndr, &k_Ndr64};
    for (std::uint16_t ctx = 0; ctx < (offerNdr64 ? 2 : 1); ++ctx) {
        w.U16(ctx);
        w.U8(1);  // one transfer syntax
        w.U8(0);
        w.Syntax(k_LauncherInterface);
        w.Syntax(*transfer[ctx]);
    }
    w.PatchU16(8, static_cast<std::uint16_t>(out.size()));
    return out;
}

// Alignment counts from the start of the stub, which is why the arguments go into a separate
// buffer and get their headers later in BuildRequest.
std::vector<std::uint8_t> LpcClient::MarshalArguments(const AccountArgs& args, Syntax syntax) {
    std::vector<std::uint8_t> out;
    Writer w(out);
    const bool ndr64 = syntax == Syntax::Ndr64;
    // A reference pointer to a conformant varying string: no pointer on the wire, the maximum
    // count, the offset 0 and the actual count (UTF-16 units with the terminating zero), then
    // the units.
    auto text = [&](const std::string& value) {
        const std::u16string units = ToUtf16(value);
        // "abc" counts 4 with its terminating zero. At an aligned position it takes 12 + 8 = 20
        // bytes in NDR and 24 + 8 = 32 in NDR64, where the counts are 64 bits wide.
        const std::uint64_t count = units.size() + 1;
        if (ndr64) {
            w.Align(8);
            w.U64(count);
            w.U64(0);
            w.U64(count);
        } else {
            w.Align(4);
            w.U32(static_cast<std::uint32_t>(count));
            w.U32(0);
            w.U32(static_cast<std::uint32_t>(count));
        }
        for (char16_t u : units) w.U16(u);
        w.U16(0);
    };
    auto integer = [&](std::uint32_t value) {
        // A text may end off a 4-byte boundary: "ab" at offset 0 in NDR ends at 18, so two zeros
        // precede the integer.
        w.Align(4);
        w.U32(value);
    };
    // The order of these lines is the parameter order on the wire. No names are sent, so swapping
    // two texts would still produce a well-formed request with the wrong meaning.
    text(args.account);
    text(args.uid);
    text(args.serverName);
    integer(static_cast<std::uint32_t>(args.serverId));
    text(args.roleName);
    integer(static_cast<std::uint32_t>(args.roleLevel));
    integer(args.gamePid);
    text(args.appId);
    integer(args.state);
    return out;
}

// Splits the stub over as many request PDUs as the fragment limit demands. With a limit of 100,
// each carries (100 - 24) / 8 * 8 = 72 stub bytes, so a stub of 150 goes out as 72, 72 and 6, with
// allocation hints of 150, 78 and 6.
std::vector<std::vector<std::uint8_t>> LpcClient::BuildRequest(std::uint32_t callId, std::uint16_t contextId,
                                                               std::span<const std::uint8_t> stub,
                                                               std::size_t maxFragment) {
    std::vector<std::vector<std::uint8_t>> pdus;
    // The fragment length is a 16-bit field, so a larger limit could not be expressed.
    maxFragment = std::min<std::size_t>(maxFragment, std::numeric_limits<std::uint16_t>::max());
    // Stub bytes per fragment, kept to a multiple of 8 so that no fragment splits an aligned
    // value.
    const std::size_t chunk = maxFragment > k_RequestFixed ? (maxFragment - k_RequestFixed) / 8 * 8 : 0;
    // An empty list means that no request can be built, and Call gives up on it. A limit of 31
    // leaves 7 bytes, not enough for one block of 8.
    if (chunk == 0 || stub.size() > std::numeric_limits<std::uint32_t>::max()) return pdus;
    std::size_t offset = 0;
    // The body runs at least once, so an empty stub still yields one PDU, marked both first and
    // last.
    do {
        const std::size_t n = std::min(chunk, stub.size() - offset);
        std::uint8_t flags = 0;
        if (offset == 0) flags |= k_FirstFrag;
        if (offset + n == stub.size()) flags |= k_LastFrag;
        // Valid only until the next emplace_back, which may move the elements; it is not kept
        // beyond this pass.
        std::vector<std::uint8_t>& out = pdus.emplace_back();
        out.reserve(k_RequestFixed + n);
        Writer w(out);
        WriteHeader(w, PduType::Request, flags, callId);
        w.U32(static_cast<std::uint32_t>(stub.size() - offset));  // alloc hint: the stub still to come
        w.U16(contextId);
        w.U16(k_Opnum);
        out.insert(out.end(), stub.begin() + static_cast<std::ptrdiff_t>(offset),
                   stub.begin() + static_cast<std::ptrdiff_t>(offset + n));
        w.PatchU16(8, static_cast<std::uint16_t>(out.size()));
        offset += n;
    } while (offset < stub.size());
    return pdus;
}

std::optional<PduHeader> LpcClient::ReadHeader(std::span<const std::uint8_t> bytes) {
    // Checks only that the 16 bytes are there; whether their values are acceptable is for
    // AcceptHeader to say.
    if (bytes.size() < k_HeaderSize) return std::nullopt;
    PduHeader h;
    h.versionMajor = bytes[0];
    h.versionMinor = bytes[1];
    h.type = bytes[2];
    h.flags = bytes[3];
    std::copy_n(bytes.begin() + 4, 4, h.dataRepresentation.begin());
    h.fragLength = GetU16(bytes, 8);
    h.authLength = GetU16(bytes, 10);
    h.callId = GetU32(bytes, 12);
    return h;
}

// The shortest length a PDU of the type may have. The readers' fixed offsets depend on it:
// ReadFault takes 4 bytes at offset 24 and so needs 28.
std::size_t LpcClient::FixedLength(PduType type) {
    switch (type) {
        case PduType::Request:
        case PduType::Response:
            return 24;  // alloc hint, context id, opnum or cancel count
        case PduType::Fault:
            return 28;  // ... and the status
        case PduType::Bind:
            return 28;  // fragment sizes, association group, context count
        case PduType::BindAck:
            return 26;  // fragment sizes, association group, secondary address length
        case PduType::BindNak:
            return 18;  // reject reason
    }
    return k_HeaderSize;
}

bool LpcClient::AcceptHeader(const PduHeader& h, std::uint32_t callId, std::span<const PduType> expected) {
    if (h.versionMajor != 5 || h.versionMinor != 0) return false;
    // Little-endian integers with ASCII characters, IEEE floating point.
    if (h.dataRepresentation[0] != 0x10 || h.dataRepresentation[1] != 0) return false;
    // An authentication trailer would otherwise be counted as part of the stub.
    if (h.authLength != 0) return false;
    // Bind and request use their own call ids, which ties an answer to the step that is waiting
    // for it.
    if (h.callId != callId) return false;
    const auto it = std::find_if(expected.begin(), expected.end(),
                                 [&](PduType t) { return static_cast<std::uint8_t>(t) == h.type; });
    if (it == expected.end()) return false;
    // ReadPdu sizes its buffer from this length. The lower bound keeps the fixed fields present,
    // the upper one limits the memory a peer can make it allocate.
    if (h.fragLength < FixedLength(*it) || h.fragLength > k_MaxFragment) return false;
    // The answers to a bind come whole, in one fragment.
    if (*it == PduType::BindAck || *it == PduType::BindNak) {
        if ((h.flags & (k_FirstFrag | k_LastFrag)) != (k_FirstFrag | k_LastFrag)) return false;
    }
    return true;
}

BindAnswer LpcClient::ReadBindAck(std::span<const std::uint8_t> pdu, bool offeredNdr64) {
    BindAnswer answer;
    const auto header = ReadHeader(pdu);
    if (!header || header->type != static_cast<std::uint8_t>(PduType::BindAck)) return answer;
    if (header->fragLength > pdu.size() || header->fragLength < FixedLength(PduType::BindAck)) return answer;
    const std::span<const std::uint8_t> b = pdu.first(header->fragLength);
    const std::uint16_t maxRecv = GetU16(b, 18);
    const std::uint16_t secondaryLength = GetU16(b, 24);
    // The secondary address, then padding to 4, then the result list.
    std::size_t at = 26 + static_cast<std::size_t>(secondaryLength);
    // A secondary address of 5 bytes ends at 31, so the result list starts at 32. The sum is kept
    // in size_t, where a 16-bit length cannot overflow it.
    at = (at + 3) / 4 * 4;
    if (at + 4 > b.size()) return answer;
    const std::size_t results = b[at];
    at += 4;
    const std::size_t offered = offeredNdr64 ? 2 : 1;
    // Each result takes 24 bytes: a 2-byte result, a 2-byte reason and the 20-byte syntax. There
    // must be exactly one for each context offered.
    if (results != offered || at + results * 24 > b.size()) return answer;
    const std::vector<std::uint8_t> syntaxes[2] = {SyntaxBytes(k_Ndr), SyntaxBytes(k_Ndr64)};
    bool accepted[2] = {false, false};
    for (std::size_t i = 0; i < results; ++i) {
        const std::size_t r = at + i * 24;
        const std::uint16_t result = GetU16(b, r);
        const auto syntax = b.subspan(r + 4, 20);
        // Zero means accepted, but it counts only if the server echoes the very syntax offered in
        // that context.
        accepted[i] = result == 0 && std::equal(syntax.begin(), syntax.end(), syntaxes[i].begin());
    }
    answer.maxRecvFrag = maxRecv;
    // NDR64 wins when the server accepts both.
    if (accepted[1]) {
        answer.accepted = true;
        answer.syntax = Syntax::Ndr64;
        answer.contextId = 1;
    } else if (accepted[0]) {
        answer.accepted = true;
        answer.syntax = Syntax::Ndr;
        answer.contextId = 0;
    }
    return answer;
}

std::optional<std::uint16_t> LpcClient::ReadBindNak(std::span<const std::uint8_t> pdu) {
    const auto header = ReadHeader(pdu);
    if (!header || header->type != static_cast<std::uint8_t>(PduType::BindNak)) return std::nullopt;
    if (header->fragLength > pdu.size() || header->fragLength < FixedLength(PduType::BindNak)) return std::nullopt;
    return GetU16(pdu, 16);
}

std::optional<std::uint32_t> LpcClient::ReadFault(std::span<const std::uint8_t> pdu) {
    const auto header = ReadHeader(pdu);
    if (!header || header->type != static_cast<std::uint8_t>(PduType::Fault)) return std::nullopt;
    if (header->fragLength > pdu.size() || header->fragLength < FixedLength(PduType::Fault)) return std::nullopt;
    return GetU32(pdu, 24);
}

std::optional<ResponseFragment> LpcClient::ReadResponse(std::span<const std::uint8_t> pdu) {
    const auto header = ReadHeader(pdu);
    if (!header || header->type != static_cast<std::uint8_t>(PduType::Response)) return std::nullopt;
    if (header->fragLength > pdu.size() || header->fragLength < FixedLength(PduType::Response)) return std::nullopt;
    ResponseFragment fragment;
    fragment.contextId = GetU16(pdu, 20);
    fragment.flags = header->flags;
    // A view into `pdu`, not a copy. It is valid only until the buffer is refilled, so Call copies
    // it out before reading the next fragment.
    fragment.stub = pdu.subspan(24, header->fragLength - 24);
    return fragment;
}

// Reads one PDU in two steps, because its length is known only from the header. The header is
// judged before the buffer grows, and the second read asks for exactly the remainder, so bytes of
// a following PDU are not requested.
bool LpcClient::ReadPdu(LpcProxy& connection, std::uint32_t callId, std::span<const PduType> expected,
                        std::vector<std::uint8_t>& pdu) {
    pdu.assign(k_HeaderSize, 0);
    if (!connection.Read(pdu)) return false;
    const auto header = ReadHeader(pdu);
    if (!header || !AcceptHeader(*header, callId, expected)) return false;
    // Growing the vector keeps the 16 header bytes already read, so the offsets used by the
    // readers count from the start of the PDU.
    pdu.resize(header->fragLength);
    return connection.Read(std::span<std::uint8_t>(pdu).subspan(k_HeaderSize));
}

bool LpcClient::Call(LpcProxy& connection, const AccountArgs& args) const {
    if (!connection.Write(BuildBind(k_BindCallId, m_OfferNdr64))) return false;

    std::vector<std::uint8_t> pdu;
    static constexpr PduType k_BindReplies[] = {PduType::BindAck, PduType::BindNak};
    if (!ReadPdu(connection, k_BindCallId, k_BindReplies, pdu)) return false;
    if (pdu[2] != static_cast<std::uint8_t>(PduType::BindAck)) return false;  // bind_nak
    const BindAnswer bind = ReadBindAck(pdu, m_OfferNdr64);
    if (!bind.accepted) return false;

    const std::vector<std::uint8_t> stub = MarshalArguments(args, bind.syntax);
    // Respects the server's receive limit as well as this side's own. A server limit under 32
    // leaves no room for stub data, and BuildRequest then returns nothing.
    const std::size_t maxFragment = std::min<std::size_t>(k_MaxFragment, bind.maxRecvFrag);
    const auto requests = BuildRequest(k_RequestCallId, bind.contextId, stub, maxFragment);
    if (requests.empty()) return false;
    // All fragments are written before any part of the reply is read.
    for (const auto& request : requests) {
        if (!connection.Write(request)) return false;
    }

    static constexpr PduType k_CallReplies[] = {PduType::Response, PduType::Fault};
    std::vector<std::uint8_t> result;
    bool first = true;
    for (;;) {
        if (!ReadPdu(connection, k_RequestCallId, k_CallReplies, pdu)) return false;
        const auto fragment = ReadResponse(pdu);
        if (!fragment) return false;  // a fault
        if (fragment->contextId != bind.contextId) return false;
        // The first-fragment flag must be set on the first reply fragment and on no later one,
        // otherwise pieces would be joined wrongly.
        if (((fragment->flags & k_FirstFrag) != 0) != first) return false;
        // Tested before the copy, so the joined reply stays below k_MaxResponseStub however many
        // fragments come.
        if (result.size() + fragment->stub.size() >= k_MaxResponseStub) return false;
        result.insert(result.end(), fragment->stub.begin(), fragment->stub.end());
        first = false;
        if ((fragment->flags & k_LastFrag) != 0) break;
    }
    // The verdict is the first byte of the joined reply, where any non-zero value means success. A
    // reply without stub data counts as a refusal.
    return !result.empty() && result[0] != 0;
}

}  // namespace JLPC

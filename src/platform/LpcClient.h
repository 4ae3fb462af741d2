#pragma once
// The protocol side of the launcher client: the connection-oriented DCE/RPC exchange that tells
// the launcher the account and role (one bind, one request to procedure 0, one response), with
// the procedure's arguments marshalled in NDR 2.0 or NDR64. Building and reading PDUs are pure
// functions; `Call` runs the exchange over any connection (`LpcProxy`) and is where every reply
// is judged. The wire form is described in docs/launcher-rpc.md.
//
// Every reply is read header first; the header is judged (version, data representation, type,
// authentication, call id, fragment length) before anything more is allocated or read.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace JLPC {

class LpcProxy;

// The values of one call of the launcher's procedure 0, in its parameter order. Texts are
// UTF-8; absent texts are sent as "".
struct AccountArgs {
    std::string account;
    std::string uid;
    std::string serverName;
    std::int32_t serverId = 0;
    std::string roleName;
    std::int32_t roleLevel = 0;
    std::uint32_t gamePid = 0;
    std::string appId;
    std::uint32_t state = 0;
};

enum class PduType : std::uint8_t {
    Request = 0,
    Response = 2,
    Fault = 3,
    Bind = 11,
    BindAck = 12,
    BindNak = 13,
};

// The transfer syntax the arguments are marshalled in.
enum class Syntax { Ndr, Ndr64 };

// The 16 bytes every PDU starts with, as read (nothing judged yet).
struct PduHeader {
    std::uint8_t versionMajor = 0;
    std::uint8_t versionMinor = 0;
    std::uint8_t type = 0;
    std::uint8_t flags = 0;
    std::array<std::uint8_t, 4> dataRepresentation{};
    std::uint16_t fragLength = 0;
    std::uint16_t authLength = 0;
    std::uint32_t callId = 0;
};

// What the launcher answered to the bind.
struct BindAnswer {
    bool accepted = false;          // a bind_ack with a presentation context we can use
    Syntax syntax = Syntax::Ndr;    // the syntax of that context
    std::uint16_t contextId = 0;    // its id, carried by the request
    std::uint16_t maxRecvFrag = 0;  // the largest fragment the launcher receives
};

// One fragment of a response: its context id, flags and stub bytes (a view into the PDU).
struct ResponseFragment {
    std::uint16_t contextId = 0;
    std::uint8_t flags = 0;
    std::span<const std::uint8_t> stub;
};

class LpcClient {
public:
    // The deadline of one call, connect to response, in milliseconds.
    static constexpr int RPCTimeOut = 5000;

    static constexpr std::size_t k_HeaderSize = 16;
    // The largest fragment sent and the largest accepted, offered in the bind.
    static constexpr std::uint16_t k_MaxFragment = 4280;
    // A response's stub, summed over its fragments, stays under this.
    static constexpr std::size_t k_MaxResponseStub = 64 * 1024;

    static constexpr std::uint8_t k_FirstFrag = 0x01;
    static constexpr std::uint8_t k_LastFrag = 0x02;

    // The call id of the bind; the request takes the next one.
    static constexpr std::uint32_t k_BindCallId = 1;
    static constexpr std::uint32_t k_RequestCallId = 2;

    // A 64-bit build offers NDR64 besides NDR 2.0 and uses it when the launcher accepts it.
    static constexpr bool k_OfferNdr64 = sizeof(void*) == 8;

    explicit LpcClient(bool offerNdr64 = k_OfferNdr64) : m_OfferNdr64(offerNdr64) {}

    // Bind, call procedure 0 with `args`, read the response over `connection`. True when the
    // response's first stub byte is not 0; false for every fault of the exchange (a fault
    // PDU, a bind_nak, no usable context, a malformed or unexpected reply, a transport error,
    // the deadline).
    bool Call(LpcProxy& connection, const AccountArgs& args) const;

    // --- Building (pure) ---

    // The bind PDU: presentation context 0 offers the launcher interface with NDR 2.0, and
    // with `offerNdr64` context 1 offers it with NDR64.
    static std::vector<std::uint8_t> BuildBind(std::uint32_t callId, bool offerNdr64);

    // The stub of procedure 0: the nine values in order, in the given syntax.
    static std::vector<std::uint8_t> MarshalArguments(const AccountArgs& args, Syntax syntax);

    // The request PDUs carrying `stub` for procedure 0, each at most `maxFragment` bytes long
    // (one PDU when it fits). Empty when `maxFragment` leaves no room for stub bytes.
    static std::vector<std::vector<std::uint8_t>> BuildRequest(std::uint32_t callId, std::uint16_t contextId,
                                                               std::span<const std::uint8_t> stub,
                                                               std::size_t maxFragment);

    // The text as UTF-16 units: each byte that does not start a well-formed UTF-8 sequence
    // becomes U+FFFD; the text ends at its first U+0000 (the wire form is a zero-terminated
    // string). No terminator is appended.
    static std::u16string ToUtf16(std::string_view utf8);

    // --- Reading (pure) ---

    // The header fields of the first 16 bytes (nothing when fewer are given).
    static std::optional<PduHeader> ReadHeader(std::span<const std::uint8_t> bytes);

    // True when the header may be followed: version 5.0, little-endian integers and ASCII
    // characters, no authentication, call id `callId`, one of the `expected` types, and a
    // fragment length from that type's fixed part up to k_MaxFragment.
    static bool AcceptHeader(const PduHeader& header, std::uint32_t callId, std::span<const PduType> expected);

    // The smallest fragment length of a PDU of that type (header and fixed part).
    static std::size_t FixedLength(PduType type);

    // The answer of a whole bind_ack PDU to a bind that offered NDR64 or not. Not accepted when
    // the PDU is malformed, its result list does not match the offer, or no context was
    // accepted with the syntax it was offered with. NDR64 is preferred when both are accepted.
    static BindAnswer ReadBindAck(std::span<const std::uint8_t> pdu, bool offeredNdr64);

    // The reject reason of a whole bind_nak PDU.
    static std::optional<std::uint16_t> ReadBindNak(std::span<const std::uint8_t> pdu);

    // The status of a whole fault PDU.
    static std::optional<std::uint32_t> ReadFault(std::span<const std::uint8_t> pdu);

    // The stub of one whole response PDU (nothing when shorter than its fixed part).
    static std::optional<ResponseFragment> ReadResponse(std::span<const std::uint8_t> pdu);

private:
    // Reads one PDU whose type is one of `expected`: the header, judged, then the rest.
    static bool ReadPdu(LpcProxy& connection, std::uint32_t callId, std::span<const PduType> expected,
                        std::vector<std::uint8_t>& pdu);

    bool m_OfferNdr64;
};

}  // namespace JLPC

// The launcher client's PDUs byte by byte, and the exchange over a scripted connection that
// counts every read and write.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/LpcClient.h"
#include "platform/LpcProxy.h"

namespace {

using JLPC::AccountArgs;
using JLPC::LpcClient;
using JLPC::PduType;
using JLPC::Syntax;
using Bytes = std::vector<std::uint8_t>;

// "05 00 0b" -> {0x05, 0x00, 0x0b}; anything but hexadecimal digits separates.
Bytes Hex(std::string_view text) {
    // A separator is skipped without dropping a pending digit, so "0 5" still gives 0x05. An odd
    // digit left at the end gives no byte.
    Bytes out;
    int high = -1;
    for (char c : text) {
        int v = -1;
        if (c >= '0' && c <= '9') v = c - '0';
        if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
        if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
        if (v < 0) continue;
        if (high < 0) {
            high = v;
        } else {
            out.push_back(static_cast<std::uint8_t>(high * 16 + v));
            high = -1;
        }
    }
    return out;
}

// Joins the parts in the order given. The PDU helpers below build on it, so a field's offset is
// simply the total length of what stands before it.
Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Writes little-endian over two bytes that must already exist; the vector does not grow and the
// index is not checked. For example 4280 (0x10b8) is stored as b8 10.
void PutU16(Bytes& b, std::size_t at, std::uint16_t v) {
    b[at] = static_cast<std::uint8_t>(v);
    b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

// The low half goes first, which keeps all four bytes little-endian: 0x00012345 becomes 45 23 01
// 00.
void PutU32(Bytes& b, std::size_t at, std::uint32_t v) {
    PutU16(b, at, static_cast<std::uint16_t>(v));
    PutU16(b, at + 2, static_cast<std::uint16_t>(v >> 16));
}

// A reply PDU: the common header (fragment length filled in) and the body.
Bytes Pdu(PduType type, std::uint32_t callId, const Bytes& body, std::uint8_t flags = 0x03) {
    // The header takes 16 bytes: version at 0, type at 2, flags at 3, data representation at 4,
    // fragment length at 8, authentication length at 10 and call id at 12. The length and the call
    // id start as zeros, because the total size is known only once the body has been joined on.
    Bytes out = Concat({Hex("05 00"),
                        {static_cast<std::uint8_t>(type), flags},
                        Hex("10 00 00 00 00 00 00 00"),
                        Hex("00 00 00 00"),
                        body});
    // The length counts the header as well: a bind_nak with a 2-byte body is written as 18. It has
    // 16 bits, so the whole PDU must stay below 65536 bytes.
    PutU16(out, 8, static_cast<std::uint16_t>(out.size()));
    PutU32(out, 12, callId);
    return out;
}

// A transfer syntax takes 20 bytes: a 16-byte UUID and a 4-byte little-endian version. The
// bind_ack results below depend on that fixed size.
const Bytes k_NdrSyntax = Hex("04 5d 88 8a eb 1c c9 11 9f e8 08 00 2b 10 48 60 02 00 00 00");
const Bytes k_Ndr64Syntax = Hex("33 05 71 71 ba be 37 49 83 19 b5 db ef 9c cc 36 01 00 00 00");
// Fills the syntax field of a refused result, so that it keeps the same length as an accepted one
// and the results after it stay in place.
const Bytes k_NoSyntax(20, 0);

// One result of a bind_ack: result, reason, transfer syntax.
Bytes Result(std::uint16_t result, std::uint16_t reason, const Bytes& syntax) {
    // Each result is 24 bytes long: two 16-bit numbers, written over the four zeros, and the
    // 20-byte syntax.
    Bytes out = Concat({Hex("00 00 00 00"), syntax});
    PutU16(out, 0, result);
    PutU16(out, 2, reason);
    return out;
}

// A bind_ack for call 1 with a secondary address and the results given.
Bytes BindAck(const std::vector<Bytes>& results, std::string_view secondary = "", std::uint16_t maxRecv = 4280) {
    // The fixed part is 10 bytes: the two fragment limits at 0 and 2, the association group at 4
    // and the length of the secondary address at 8.
    Bytes body = Hex("b8 10 00 00 34 12 00 00 00 00");
    PutU16(body, 2, maxRecv);
    // The length includes the terminating zero, but an absent address counts as 0 and gets no
    // terminator. "\PIPE\lc_serv_x" has 15 characters and is therefore announced as 16.
    std::size_t addrLength = secondary.empty() ? 0 : secondary.size() + 1;
    PutU16(body, 8, static_cast<std::uint16_t>(addrLength));
    body.insert(body.end(), secondary.begin(), secondary.end());
    if (addrLength) body.push_back(0);
    while ((16 + body.size()) % 4 != 0) body.push_back(0);
    // The result count must start on a multiple of 4 counted from the start of the PDU, which is
    // why the padding above adds the 16 header bytes. Without an address, 16 + 10 = 26 is padded
    // to 28; with the 16-byte address, 42 is padded to 44. Three reserved bytes follow the count.
    body.push_back(static_cast<std::uint8_t>(results.size()));
    body.insert(body.end(), {0, 0, 0});
    for (const Bytes& r : results) body.insert(body.end(), r.begin(), r.end());
    return Pdu(PduType::BindAck, 1, body);
}

// A response to call 2 on a context with the stub given.
Bytes Response(const Bytes& stub, std::uint16_t contextId = 0, std::uint8_t flags = 0x03) {
    // Eight bytes come before the stub: the allocation hint at 0, the context id at 4 and two
    // bytes left at zero. The stub therefore starts at offset 24 of the PDU. In a split response
    // the hint here covers only the fragment's own stub.
    Bytes body = Concat({Hex("00 00 00 00 00 00 00 00"), stub});
    PutU32(body, 0, static_cast<std::uint32_t>(stub.size()));
    PutU16(body, 4, contextId);
    return Pdu(PduType::Response, 2, body, flags);
}

// A connection that answers from a prepared byte stream and counts what the client does.
class ScriptedConnection : public JLPC::LpcProxy {
public:
    // Input is consumed strictly in order, so a test lays out the replies in the sequence in which
    // the client should read them. Nothing links a reply to a write: a reply is available even
    // before its request was sent.
    explicit ScriptedConnection(Bytes input) : m_Input(std::move(input)) {}

    bool Write(std::span<const std::uint8_t> bytes) override {
        // The bytes are kept even when the write is reported as failed, so `writes` counts
        // attempts.
        writes.emplace_back(bytes.begin(), bytes.end());
        return writeOk;
    }
    bool Read(std::span<std::uint8_t> into) override {
        // Counted before the check below, so a read that fails for lack of input is counted too.
        ++reads;
        // All or nothing: a read that asks for more than is left fails and consumes nothing, which
        // is how the tests imitate a launcher that closes the connection early.
        if (m_Pos + into.size() > m_Input.size()) return false;
        std::copy_n(m_Input.begin() + static_cast<std::ptrdiff_t>(m_Pos), into.size(), into.begin());
        m_Pos += into.size();
        return true;
    }

    std::vector<Bytes> writes;
    int reads = 0;
    bool writeOk = true;

private:
    Bytes m_Input;
    std::size_t m_Pos = 0;
};

// The byte fixtures below spell out these values, so a change here must be carried into them. The
// values cover an empty text, a negative number, letters outside ASCII and string lengths that
// need padding.
AccountArgs SampleArgs() {
    AccountArgs a;
    a.account = "a";
    a.uid = "u1";
    a.serverName = "";
    a.serverId = -1;
    a.roleName = "Łódź";
    a.roleLevel = 7;
    a.gamePid = 1234;
    a.appId = "app";
    a.state = 1;
    return a;
}

// ---------------------------------------------------------------------------------------------
// Building

TEST(LpcClientBuild, BindOffersTheInterfaceWithNdrAndOnSixtyFourBitsNdr64) {
    // The length adds up as 16 header bytes, 8 for the limits and the association group, 4 for the
    // context count and 44 for the context (4 + 20 + 20), 72 or 0x48 in all.
    const Bytes bind32 =
        Hex("05 00 0b 03 10 00 00 00 48 00 00 00 01 00 00 00"                // bind, first+last, 72 bytes, call 1
            "b8 10 b8 10 00 00 00 00"                                        // fragments 4280/4280, new association
            "01 00 00 00"                                                    // one context
            "00 00 01 00"                                                    // context 0, one transfer syntax
            "d6 17 80 d4 b5 8b f8 4a bd 30 69 04 1c cb 0b a8 01 00 00 00"    // interface 1.0
            "04 5d 88 8a eb 1c c9 11 9f e8 08 00 2b 10 48 60 02 00 00 00");  // NDR 2
    // The second context adds another 44 bytes, hence 116 or 0x74. NDR keeps context 0 in both
    // forms, so NDR64 is always context 1; the bind_ack tests rely on this numbering.
    const Bytes bind64 =
        Hex("05 00 0b 03 10 00 00 00 74 00 00 00 01 00 00 00"
            "b8 10 b8 10 00 00 00 00"
            "02 00 00 00"
            "00 00 01 00"
            "d6 17 80 d4 b5 8b f8 4a bd 30 69 04 1c cb 0b a8 01 00 00 00"
            "04 5d 88 8a eb 1c c9 11 9f e8 08 00 2b 10 48 60 02 00 00 00"
            "01 00 01 00"  // context 1
            "d6 17 80 d4 b5 8b f8 4a bd 30 69 04 1c cb 0b a8 01 00 00 00"
            "33 05 71 71 ba be 37 49 83 19 b5 db ef 9c cc 36 01 00 00 00");  // NDR64 1
    EXPECT_EQ(LpcClient::BuildBind(1, false), bind32);
    EXPECT_EQ(LpcClient::BuildBind(1, true), bind64);
    // Whether NDR64 is offered follows the pointer size of the build, so the expected value is
    // computed here and the test holds on 32 and 64 bits.
    EXPECT_EQ(LpcClient::k_OfferNdr64, sizeof(void*) == 8);
}

TEST(LpcClientBuild, AccountIsAConformantVaryingStringWithItsTerminator) {
    AccountArgs args = SampleArgs();
    const Bytes stub = LpcClient::MarshalArguments(args, Syntax::Ndr);
    // Must be fatal, because the next line takes 16 bytes from the start of the stub. They are the
    // maximum count 2, offset 0, actual count 2, then "a" and its zero as UTF-16; the counts are
    // in characters, not bytes.
    ASSERT_GE(stub.size(), 16u);
    EXPECT_EQ(Bytes(stub.begin(), stub.begin() + 16), Hex("02 00 00 00 00 00 00 00 02 00 00 00 61 00 00 00"));
}

TEST(LpcClientBuild, NineValuesInOrderInBothSyntaxes) {
    const AccountArgs args = SampleArgs();
    // Each count is 4 bytes and each value is aligned to 4. "Łódź" has 5 units with its
    // terminator, 10 bytes, so 2 bytes of padding come before roleLevel. The padding belongs to
    // the value that follows, so nothing is added after the last one.
    const Bytes ndr =
        Hex("02 00 00 00 00 00 00 00 02 00 00 00 61 00 00 00"                          // account "a"
            "03 00 00 00 00 00 00 00 03 00 00 00 75 00 31 00 00 00 00 00"              // uid "u1", padded to 4
            "01 00 00 00 00 00 00 00 01 00 00 00 00 00 00 00"                          // serverName "", padded
            "ff ff ff ff"                                                              // serverId -1
            "05 00 00 00 00 00 00 00 05 00 00 00 41 01 f3 00 64 00 7a 01 00 00 00 00"  // "Łódź"
            "07 00 00 00"                                                              // roleLevel
            "d2 04 00 00"                                                              // gamePid 1234
            "04 00 00 00 00 00 00 00 04 00 00 00 61 00 70 00 70 00 00 00"              // appId "app"
            "01 00 00 00");                                                            // state
    // Here the counts take 8 bytes and a string starts on a multiple of 8, while a 32-bit number
    // still needs only 4. The account ends at 28 and uid starts at 32; serverName ends at 90, so
    // serverId stands at 92 and roleName at 96 without a gap.
    const Bytes ndr64 =
        Hex("02 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 02 00 00 00 00 00 00 00 61 00 00 00 00 00 00 00"
            "03 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 03 00 00 00 00 00 00 00 75 00 31 00 00 00 00 00"
            "01 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 01 00 00 00 00 00 00 00 00 00 00 00"
            "ff ff ff ff"
            "05 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 05 00 00 00 00 00 00 00"
            "41 01 f3 00 64 00 7a 01 00 00 00 00"
            "07 00 00 00"
            "d2 04 00 00 00 00 00 00"  // gamePid, then padding to 8 for the next string
            "04 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 04 00 00 00 00 00 00 00 61 00 70 00 70 00 00 00"
            "01 00 00 00");
    EXPECT_EQ(LpcClient::MarshalArguments(args, Syntax::Ndr), ndr);
    EXPECT_EQ(LpcClient::MarshalArguments(args, Syntax::Ndr64), ndr64);
}

TEST(LpcClientBuild, TextsBecomeUtf16WithOneReplacementPerBadByte) {
    struct Case {
        std::string utf8;
        std::u16string units;
    };
    // Some literals are split in two because a hexadecimal escape takes in every hexadecimal digit
    // after it: "\x80b" would be read as one escape. For the surrogate pair, U+1F600 less 0x10000
    // is 0xF600, whose upper ten bits give D83D and lower ten bits DE00.
    const Case cases[] = {
        {"", u""},
        {"Łódź", u"\u0141\u00f3\u0064\u017a"},
        {"名前", u"\u540d\u524d"},
        {"\xF0\x9F\x98\x80", u"\xD83D\xDE00"},  // beyond U+FFFF: a surrogate pair
        {"a\x80"
         "b",
         u"a\uFFFD"
         "b"},                                              // stray continuation byte
        {"\xE2\x82", u"\uFFFD\uFFFD"},                      // truncated sequence, one per byte
        {"\xC0\xAF", u"\uFFFD\uFFFD"},                      // overlong form
        {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},            // encoded surrogate
        {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},  // past U+10FFFF
        {"\xFF"
         "x",
         u"\uFFFDx"},
        {std::string("a\0b", 3), u"a"},  // the wire form ends at the first zero
    };
    for (const Case& c : cases) EXPECT_EQ(LpcClient::ToUtf16(c.utf8), c.units) << c.utf8;
}

// Every fragment repeats the 24-byte header, and the limit covers header and stub together. One
// fragment carries 50 + 24 = 74 bytes (0x4a). A limit of 31 leaves 7 bytes after the header, and
// the expected answer is still an empty list.
TEST(LpcClientBuild, RequestIsSplitIntoFragmentsThatFit) {
    // Numbered bytes make a fragment that is lost, repeated or out of order show up when the
    // pieces are joined again.
    Bytes stub(50);
    for (std::size_t i = 0; i < stub.size(); ++i) stub[i] = static_cast<std::uint8_t>(i);

    const auto one = LpcClient::BuildRequest(2, 1, stub, 4280);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(Bytes(one[0].begin(), one[0].begin() + 24),
              Hex("05 00 00 03 10 00 00 00 4a 00 00 00 02 00 00 00 32 00 00 00 01 00 00 00"));
    EXPECT_EQ(Bytes(one[0].begin() + 24, one[0].end()), stub);

    // 48-byte fragments hold 24 stub bytes each: 24 + 24 + 2.
    const auto three = LpcClient::BuildRequest(2, 0, stub, 48);
    ASSERT_EQ(three.size(), 3u);
    // Bit 0x01 marks the first fragment and 0x02 the last, so the middle one has neither. The
    // hints count the stub bytes still to come, including the fragment's own: 50, then 50 - 24 =
    // 26, then 2.
    const std::uint8_t flags[] = {0x01, 0x00, 0x02};
    const std::uint32_t hints[] = {50, 26, 2};
    Bytes joined;
    for (std::size_t i = 0; i < 3; ++i) {
        const auto h = LpcClient::ReadHeader(three[i]);
        ASSERT_TRUE(h);
        EXPECT_EQ(h->flags, flags[i]) << i;
        EXPECT_EQ(h->fragLength, three[i].size()) << i;
        EXPECT_LE(three[i].size(), 48u);
        // Only the low 16 bits of the hint are compared, which is enough for values up to 50.
        EXPECT_EQ(three[i][16] | (three[i][17] << 8), static_cast<int>(hints[i])) << i;
        joined.insert(joined.end(), three[i].begin() + 24, three[i].end());
    }
    EXPECT_EQ(joined, stub);

    // No room for a stub byte: nothing to send.
    EXPECT_TRUE(LpcClient::BuildRequest(2, 0, stub, 31).empty());
}

// ---------------------------------------------------------------------------------------------
// Reading

TEST(LpcClientRead, BindAckFromAHandWrittenFixture) {
    // Written out in full instead of through BindAck(), so a mistake in that helper cannot hide
    // one in the parser. The length 0x50 is 16 + 8 + 4 + 4 + 2 * 24 = 80.
    const Bytes ack =
        Hex("05 00 0c 03 10 00 00 00 50 00 00 00 01 00 00 00"
            "b8 10 b8 10 34 12 00 00"
            "00 00 00 00"  // no secondary address, padding to 4
            "02 00 00 00"  // two results
            "02 00 02 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"  // ctx 0 refused
            "00 00 00 00 33 05 71 71 ba be 37 49 83 19 b5 db ef 9c cc 36 01 00 00 00");
    // Results carry no context id; their position gives it. The second result is the accepted one,
    // so the answer names context 1.
    const auto answer = LpcClient::ReadBindAck(ack, true);
    EXPECT_TRUE(answer.accepted);
    EXPECT_EQ(answer.syntax, Syntax::Ndr64);
    EXPECT_EQ(answer.contextId, 1);
    EXPECT_EQ(answer.maxRecvFrag, 4280);
    // The same answer to a bind that offered one context does not match the offer.
    EXPECT_FALSE(LpcClient::ReadBindAck(ack, false).accepted);
}

// A context can be used only if its result is 0 and it names the syntax offered at that position.
// The number of results must also equal the number of contexts offered, so one accepted NDR result
// is still refused when two contexts were offered.
TEST(LpcClientRead, BindAckPicksTheContextItCanUse) {
    struct Case {
        const char* name;
        Bytes pdu;
        bool offeredNdr64;
        bool accepted;
        Syntax syntax;
        std::uint16_t contextId;
    };
    const Bytes okNdr = Result(0, 0, k_NdrSyntax);
    const Bytes okNdr64 = Result(0, 0, k_Ndr64Syntax);
    const Bytes refused = Result(2, 2, k_NoSyntax);
    const Case cases[] = {
        {"NDR only", BindAck({okNdr}), false, true, Syntax::Ndr, 0},
        {"both offered, NDR accepted", BindAck({okNdr, refused}), true, true, Syntax::Ndr, 0},
        {"both accepted, NDR64 preferred", BindAck({okNdr, okNdr64}), true, true, Syntax::Ndr64, 1},
        {"secondary address before the results", BindAck({okNdr}, "\\PIPE\\lc_serv_x"), false, true, Syntax::Ndr, 0},
        {"nothing accepted", BindAck({refused, refused}), true, false, Syntax::Ndr, 0},
        {"accepted with another syntax", BindAck({okNdr64}), false, false, Syntax::Ndr, 0},
        {"fewer results than contexts", BindAck({okNdr}), true, false, Syntax::Ndr, 0},
        {"no results", BindAck({}), false, false, Syntax::Ndr, 0},
    };
    for (const Case& c : cases) {
        const auto answer = LpcClient::ReadBindAck(c.pdu, c.offeredNdr64);
        EXPECT_EQ(answer.accepted, c.accepted) << c.name;
        // In the refused rows the syntax and the context id only fill the table, so they are not
        // compared.
        if (c.accepted) {
            EXPECT_EQ(answer.syntax, c.syntax) << c.name;
            EXPECT_EQ(answer.contextId, c.contextId) << c.name;
        }
    }
}

TEST(LpcClientRead, BindAckThatClaimsMoreThanItHoldsIsRefused) {
    // The valid PDU has 16 + 10 + 2 + 4 + 24 = 56 bytes. Each case below spoils one claim in a
    // copy of it, so the refusal can only come from that claim.
    Bytes ack = BindAck({Result(0, 0, k_NdrSyntax)});
    // A secondary address longer than the PDU.
    Bytes longAddress = ack;
    // Offset 24 is the address length: 16 header bytes plus 8 into the body.
    PutU16(longAddress, 24, 2000);
    EXPECT_FALSE(LpcClient::ReadBindAck(longAddress, false).accepted);
    // A result count the PDU has no room for.
    Bytes manyResults = ack;
    // Offset 28 is the result count, since the 26 bytes before it are padded to 28. 200 results
    // would need 4800 bytes where 24 are present.
    manyResults[28] = 200;
    EXPECT_FALSE(LpcClient::ReadBindAck(manyResults, false).accepted);
    // A fragment length beyond the bytes given.
    Bytes cut(ack.begin(), ack.end() - 1);
    // The header still announces 56 bytes, but only 55 are passed in.
    EXPECT_FALSE(LpcClient::ReadBindAck(cut, false).accepted);
}

TEST(LpcClientRead, ResponseFaultAndBindNak) {
    const Bytes response =
        Hex("05 00 02 03 10 00 00 00 1c 00 00 00 02 00 00 00"
            "04 00 00 00 01 00 00 00"
            "01 00 00 00");
    const auto fragment = LpcClient::ReadResponse(response);
    ASSERT_TRUE(fragment);
    EXPECT_EQ(fragment->contextId, 1);
    EXPECT_EQ(fragment->flags, 0x03);
    EXPECT_EQ(Bytes(fragment->stub.begin(), fragment->stub.end()), Hex("01 00 00 00"));

    // The status is the 32-bit number at offset 24, after the 8 bytes that a response has as well.
    // As the two layouts start alike, only the PDU type keeps a fault from being taken for a
    // response.
    const Bytes fault =
        Hex("05 00 03 03 10 00 00 00 20 00 00 00 02 00 00 00"
            "20 00 00 00 00 00 00 00"
            "05 00 00 00 00 00 00 00");
    EXPECT_EQ(LpcClient::ReadFault(fault), 5u);
    EXPECT_FALSE(LpcClient::ReadResponse(fault));

    // The reason is the 16-bit number straight after the header, which makes this PDU 18 bytes
    // (0x12) long.
    const Bytes nak = Hex("05 00 0d 03 10 00 00 00 12 00 00 00 01 00 00 00 04 00");
    EXPECT_EQ(LpcClient::ReadBindNak(nak), 4u);
    EXPECT_FALSE(LpcClient::ReadBindAck(nak, false).accepted);
}

// ---------------------------------------------------------------------------------------------
// The exchange

class LpcExchange : public ::testing::Test {
protected:
    // A bind_ack that accepts NDR 2.0 on context 0, then `rest`.
    static Bytes AckThen(const Bytes& rest) { return Concat({BindAck({Result(0, 0, k_NdrSyntax)}), rest}); }

    // `false` offers NDR alone, which matches the single result in AckThen(). With two contexts on
    // offer, that same bind_ack would be refused.
    static bool Run(ScriptedConnection& c) { return LpcClient(false).Call(c, SampleArgs()); }
};

TEST_F(LpcExchange, TrueForANonZeroResultByte) {
    struct Case {
        Bytes stub;
        bool result;
    };
    // Only the first stub byte decides: one byte is enough for an answer, and 0xff counts as true
    // just like 1.
    const Case cases[] = {{Hex("01"), true}, {Hex("00 00 00 00"), false}, {Hex("ff 00 00 00"), true}};
    for (const Case& c : cases) {
        ScriptedConnection connection(AckThen(Response(c.stub)));
        EXPECT_EQ(Run(connection), c.result);
        ASSERT_EQ(connection.writes.size(), 2u);
        EXPECT_EQ(connection.writes[0], LpcClient::BuildBind(1, false));
        const Bytes stub = LpcClient::MarshalArguments(SampleArgs(), Syntax::Ndr);
        EXPECT_EQ(connection.writes[1], LpcClient::BuildRequest(2, 0, stub, 4280).at(0));
        // Each PDU takes one read for its 16-byte header and one for the rest, whose size the
        // header gives.
        EXPECT_EQ(connection.reads, 4);  // two headers, two bodies
    }
}

TEST_F(LpcExchange, AcceptedNdr64CarriesTheStubInNdr64OnContextOne) {
    // The refused NDR result must stay in front, because position 1 is what makes NDR64 context 1.
    // The response has to name context 1 as well.
    const Bytes ack = BindAck({Result(2, 2, k_NoSyntax), Result(0, 0, k_Ndr64Syntax)});
    ScriptedConnection connection(Concat({ack, Response(Hex("01"), 1)}));
    EXPECT_TRUE(LpcClient(true).Call(connection, SampleArgs()));
    ASSERT_EQ(connection.writes.size(), 2u);
    const Bytes stub = LpcClient::MarshalArguments(SampleArgs(), Syntax::Ndr64);
    EXPECT_EQ(connection.writes[1], LpcClient::BuildRequest(2, 1, stub, 4280).at(0));
}

TEST_F(LpcExchange, ARequestLargerThanTheLaunchersFragmentGoesInSeveral) {
    AccountArgs args = SampleArgs();
    // 3000 characters and the terminator take 6002 bytes, while a 1024-byte fragment has room for
    // at most 1000 stub bytes. The limit comes from the maxRecv value of the bind_ack, not from
    // the 4280 the client offers.
    args.account = std::string(3000, 'x');  // 6 KB of UTF-16
    ScriptedConnection connection(Concat({BindAck({Result(0, 0, k_NdrSyntax)}, "", 1024), Response(Hex("01"))}));
    EXPECT_TRUE(LpcClient(false).Call(connection, args));
    // More than the bind and a single request. The loop starts at 1 to leave the bind out.
    ASSERT_GT(connection.writes.size(), 2u);
    for (std::size_t i = 1; i < connection.writes.size(); ++i) EXPECT_LE(connection.writes[i].size(), 1024u);
}

TEST_F(LpcExchange, ResponseFragmentsAreJoined) {
    // The first byte of the joined stub is 1, so the call gives true. The last fragment has an
    // empty stub but still its 8 fixed bytes; it ends the response by its flag, not by its
    // content.
    ScriptedConnection connection(AckThen(
        Concat({Response(Hex("01 00"), 0, 0x01), Response(Hex("00 00"), 0, 0x00), Response(Hex(""), 0, 0x02)})));
    EXPECT_TRUE(Run(connection));
    // Two reads for the bind_ack and two for each of the three fragments.
    EXPECT_EQ(connection.reads, 8);
}

// All these errors show in the 16 header bytes, so the client must stop before it reads a body
// whose length it cannot rely on. The smallest length it may accept for a bind_ack is 26, the
// header and the 10 fixed bytes; the largest is the 4280 it offered.
TEST_F(LpcExchange, BadRepliesToTheBindEndTheCallWithoutAFurtherRead) {
    struct Case {
        const char* name;
        std::size_t at;  // header byte changed (8: fragment length as 16 bits)
        std::uint32_t value;
    };
    const Case cases[] = {
        {"fragment length 0", 8, 0},
        {"fragment length 15", 8, 15},
        {"fragment length 65535", 8, 65535},
        {"fragment length below the fixed part", 8, 25},
        {"fragment length above the 4280 offered", 8, 4281},
        {"auth length 8", 10, 8},
        {"version 4", 0, 4},
        {"minor version 1", 1, 1},
        {"big-endian representation", 4, 0x00},
        {"EBCDIC characters", 4, 0x11},
        {"another call id", 12, 7},
        {"a request instead of an answer", 2, 0},
        {"a bind_ack that is not the last fragment", 3, 0x01},
    };
    for (const Case& c : cases) {
        Bytes ack = BindAck({Result(0, 0, k_NdrSyntax)});
        // The two lengths have 16 bits, the other fields are changed in one byte. 4281 is written
        // as b9 10, while call id 7 only replaces the low byte at offset 12.
        if (c.at == 8 || c.at == 10) {
            PutU16(ack, c.at, static_cast<std::uint16_t>(c.value));
        } else {
            ack[c.at] = static_cast<std::uint8_t>(c.value);
        }
        // A good response follows, so a client that went on would find data to read; the counts
        // below show that it did not.
        ScriptedConnection connection(Concat({ack, Response(Hex("01"))}));
        EXPECT_FALSE(Run(connection)) << c.name;
        EXPECT_EQ(connection.reads, 1) << c.name;
        EXPECT_EQ(connection.writes.size(), 1u) << c.name;  // the bind only
    }

    // The response before the bind_ack.
    ScriptedConnection early(Concat({Response(Hex("01")), BindAck({Result(0, 0, k_NdrSyntax)})}));
    // The first PDU has the wrong type and call id 2, while the answer to the bind must carry call
    // id 1.
    EXPECT_FALSE(Run(early));
    EXPECT_EQ(early.reads, 1);
    EXPECT_EQ(early.writes.size(), 1u);
}

// The number of writes shows how far the call came: 1 when the answer to the bind ended it, 2 when
// the request had already gone out.
TEST_F(LpcExchange, FaultsAndRefusalsGiveFalse) {
    struct Case {
        const char* name;
        Bytes input;
        std::size_t writes;
    };
    const Bytes fault = Pdu(PduType::Fault, 2, Hex("00 00 00 00 00 00 00 00 05 00 00 00 00 00 00 00"));
    const Bytes nak = Pdu(PduType::BindNak, 1, Hex("04 00"));
    const Bytes response = Response(Hex("01"));
    // The header still announces 25 bytes, so its own read succeeds, and the read for the
    // remaining 9 finds only 8.
    const Bytes cutResponse(response.begin(), response.end() - 1);
    // Response() always writes call id 2, so the case with another call id builds its PDU through
    // Pdu(). A response must begin with the first flag, and no later fragment may carry it again.
    const Case cases[] = {
        {"bind_nak", nak, 1},
        {"no accepted context", BindAck({Result(2, 2, k_NoSyntax)}), 1},
        {"fault", AckThen(fault), 2},
        {"empty response stub", AckThen(Response(Hex(""))), 2},
        {"response on another context", AckThen(Response(Hex("01"), 3)), 2},
        {"response to another call", AckThen(Pdu(PduType::Response, 3, Hex("01 00 00 00 00 00 00 00 01"))), 2},
        {"first response without the first flag", AckThen(Response(Hex("01"), 0, 0x02)), 2},
        {"second fragment with the first flag", AckThen(Concat({Response(Hex("01"), 0, 0x01), Response(Hex("01"))})),
         2},
        {"the launcher closes after the bind", BindAck({Result(0, 0, k_NdrSyntax)}), 2},
        {"the launcher closes mid-response", AckThen(cutResponse), 2},
    };
    for (const Case& c : cases) {
        ScriptedConnection connection(c.input);
        EXPECT_FALSE(Run(connection)) << c.name;
        EXPECT_EQ(connection.writes.size(), c.writes) << c.name;
    }

    ScriptedConnection refusedWrite(AckThen(Response(Hex("01"))));
    // The bind itself cannot be sent, so the client must not wait for an answer, although one is
    // ready in the stream.
    refusedWrite.writeOk = false;
    EXPECT_FALSE(Run(refusedWrite));
    EXPECT_EQ(refusedWrite.reads, 0);
}

TEST_F(LpcExchange, ResponseStubStaysUnderSixtyFourKilobytes) {
    // Full 4280-byte fragments, none of them the last: the call gives up once the stub would
    // reach 64 KiB, long before the stream ends.
    Bytes fragments;
    for (int i = 0; i < 40; ++i) {
        // Each fragment carries 4280 - 24 = 4256 stub bytes. Only the first has the first flag and
        // none has the last flag, so nothing but the size limit can end the call before the input
        // runs out.
        fragments = Concat({fragments, Response(Bytes(4280 - 24, 1), 0, i == 0 ? 0x01 : 0x00)});
    }
    ScriptedConnection connection(AckThen(fragments));
    EXPECT_FALSE(Run(connection));
    // The two reads of the bind_ack are taken off, and each fragment counts for two.
    const int fragmentsRead = (connection.reads - 2) / 2;
    // 15 fragments hold 63840 bytes and still fit; the 16th would make it 68096, so it is the last
    // one read out of 40.
    EXPECT_EQ(fragmentsRead, static_cast<int>(64 * 1024 / (4280 - 24)) + 1);
}

}  // namespace

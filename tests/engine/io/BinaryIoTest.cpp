// The little-endian binary reader and writer: value layouts, 7-bit-encoded lengths at their
// byte boundaries, and reads past the end or with impossible lengths failing without moving on.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/io/BinaryReader.h"
#include "engine/io/BinaryWriter.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Writes one value of each kind into a single buffer, compares the raw bytes, then reads them back
// in the same order. The format carries no type tags, so a reader must repeat the writer's order
// exactly.
TEST(BinaryIo, ValuesAreLittleEndian) {
    engine::BinaryWriter w;
    w.WriteInt32(-2);
    w.WriteSingle(1.0f);
    w.WriteByte(0xAB);
    w.WriteBoolean(true);
    w.WriteString("");
    // -2 is 0xFFFFFFFE, so FE comes first; 1.0f is 0x3F800000, so its 3F comes last. The empty
    // string is only its length byte 00, which makes 4 + 4 + 1 + 1 + 1 = 11 bytes.
    EXPECT_EQ(w.Bytes(), (Bytes{0xFE, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x80, 0x3F, 0xAB, 0x01, 0x00}));

    engine::BinaryReader r(w.Bytes());
    EXPECT_EQ(r.ReadInt32(), -2);
    EXPECT_EQ(r.ReadSingle(), 1.0f);
    EXPECT_EQ(r.ReadByte(), 0xAB);
    EXPECT_TRUE(r.ReadBoolean());
    EXPECT_EQ(r.ReadString(), "");
    EXPECT_FALSE(r.Failed());
    // Nothing left over shows that each read took as many bytes as its write produced.
    EXPECT_EQ(r.Remaining(), 0u);
}

TEST(BinaryIo, AnyNonZeroByteReadsAsTrue) {
    const Bytes bytes{0x00, 0x01, 0x02, 0xFF};
    engine::BinaryReader r(bytes);
    EXPECT_FALSE(r.ReadBoolean());
    EXPECT_TRUE(r.ReadBoolean());
    EXPECT_TRUE(r.ReadBoolean());
    EXPECT_TRUE(r.ReadBoolean());
}

TEST(BinaryIo, StringLengthsUseSevenBitGroups) {
    struct Case {
        std::size_t length;
        Bytes prefix;
    };
    // The low seven bits go first, and 0x80 marks that another byte follows. 200 is 1 * 128 + 72,
    // so it becomes 0x48 | 0x80 = 0xC8, then 0x01. 127 and 16383 are the last lengths that fit one
    // and two bytes.
    for (const Case& c : {Case{0, {0x00}}, Case{127, {0x7F}}, Case{128, {0x80, 0x01}}, Case{200, {0xC8, 0x01}},
                          Case{16383, {0xFF, 0x7F}}, Case{16384, {0x80, 0x80, 0x01}}}) {
        const std::string text(c.length, 'a');
        engine::BinaryWriter w;
        w.WriteString(text);
        // This has to be fatal: the next line steps prefix.size() bytes into the buffer and would
        // run past the end of a shorter one.
        ASSERT_EQ(w.Bytes().size(), c.prefix.size() + c.length) << c.length;
        EXPECT_EQ(Bytes(w.Bytes().begin(), w.Bytes().begin() + c.prefix.size()), c.prefix) << c.length;
        engine::BinaryReader r(w.Bytes());
        EXPECT_EQ(r.ReadString(), text);
        EXPECT_FALSE(r.Failed());
    }
    // UTF-8 lengths count bytes, not characters.
    engine::BinaryWriter w;
    w.WriteString("名前");
    // Each of the two characters takes three bytes in UTF-8.
    EXPECT_EQ(w.Bytes()[0], 6);
}

TEST(BinaryIo, ShortOrImpossibleReadsFailAndStayFailed) {
    struct Case {
        const char* what;
        Bytes bytes;
    };
    for (const Case& c : {
             // Five groups of seven bits hold 35, so the fifth byte may carry only the top four of
             // 32 bits; 0x10 would set bit 32.
             Case{"int32 of three bytes", {0x01, 0x02, 0x03}},
             Case{"length past the end", {0x05, 'a', 'b'}},
             Case{"length of six bytes", {0x80, 0x80, 0x80, 0x80, 0x80, 0x01}},
             Case{"fifth byte over four bits", {0x80, 0x80, 0x80, 0x80, 0x10}},
             Case{"length cut off", {0x80}},
             // 0xFFFFFFFF declared; nothing may be allocated for it.
             Case{"huge length", {0xFF, 0xFF, 0xFF, 0xFF, 0x0F, 'a'}},
         }) {
        engine::BinaryReader r(c.bytes);
        // Picks out the int32 case. Another case also has three bytes, so the first byte is
        // checked too.
        if (c.bytes.size() == 3 && c.bytes[0] == 0x01) {
            EXPECT_EQ(r.ReadInt32(), 0) << c.what;
        } else {
            EXPECT_EQ(r.ReadString(), "") << c.what;
        }
        EXPECT_TRUE(r.Failed()) << c.what;
        // Even where the length itself was decoded, as with the 0x05 case, the failed read leaves
        // the position at the start of the prefix.
        EXPECT_EQ(r.Position(), 0u) << c.what;
        // Later reads answer zero even where bytes remain.
        EXPECT_EQ(r.ReadByte(), 0) << c.what;
        EXPECT_TRUE(r.Failed()) << c.what;
    }
    // The largest five-byte length is accepted as a number.
    const Bytes max{0xFF, 0xFF, 0xFF, 0xFF, 0x0F};
    engine::BinaryReader r(max);
    // Four full groups give 28 bits and 0x0F the last four. Only the number is read here; as a
    // string length the same prefix fails above, because too few bytes follow it.
    EXPECT_EQ(r.Read7BitEncodedInt(), 0xFFFFFFFFu);
    EXPECT_FALSE(r.Failed());
}

}  // namespace

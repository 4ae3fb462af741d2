/*
 * Packs values through the formatter, compares the stream with bytes written out by hand, and
 * reads them back. One stream position serves writing and reading, so a test that reads its own
 * output first seeks back, while a formatter built over ready bytes starts at the first one. The
 * two directions fail differently: a refused Pack returns false, logs an error and leaves the
 * stream as it was, and a failed Unpack throws OVBinaryFomatterError. The fixture sets up the UI
 * log before a test body runs, so refused writes can be counted as log lines.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/OVLogManager.h"
#include "network/OVBinaryFomatter.h"
#include "network/OVMessageBuffer.h"
#include "network/OVMessageRecivePack.h"
#include "network/OVMessageSendPack.h"
#include "tests/network/serializer/AllocationProbe.h"
#include "ui/OVUILog.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Of(OVBinaryFomatter& f) { return f.ToArray(); }

// The byte order is not stored in the bytes, so the caller has to name the one they were written
// in; {2, 1, 0, 0} gives 258 only when big is false.
OVBinaryFomatter Reader(const Bytes& bytes, bool big) {
    OVBinaryFomatter f(bytes);
    f.SetBigEndian(big);
    return f;
}

// A stream object with two fields, to carry through the generic forms.
struct Point : OVIBinaryStream {
    std::int32_t x = 0;
    std::string name;
    Point() = default;
    Point(std::int32_t px, std::string n) : x(px), name(std::move(n)) {}
    // Nothing in the stream marks the fields, so Unpack must read them in this same order. {1,
    // "a"} takes 4 bytes for x, 2 for the string's count and 1 for its text.
    void Pack(OVBinaryFomatter& pack) const override {
        pack.Pack(x);
        pack.Pack(name);
    }
    void Unpack(OVBinaryFomatter& pack) override {
        x = pack.UnpackInt32();
        name = pack.UnpackString();
    }
    bool operator==(const Point& o) const { return x == o.x && name == o.name; }
};

class FomatterTest : public ::testing::Test {
protected:
    // ErrorLines dereferences the UI log, so the log must exist before the test body runs.
    void SetUp() override { OVLogManager::Instance().InitUILog(); }
    void TearDown() override { OVLogManager::Instance().Release(); }
    // Counts lines, not occurrences: the comparison adds 1 or 0 per line, however often the word
    // appears in it.
    static std::size_t ErrorLines() {
        std::size_t n = 0;
        for (const auto& l : OVLogManager::Instance().GetUILog()->GetLines()) n += l.find("ERROR") != std::string::npos;
        return n;
    }
};

// 258 is 0x0102, so the order of the bytes 02 and 01 shows the byte order at once. The 16-bit
// count in front of a string follows the byte order too, but the text after it stays as it is.
TEST_F(FomatterTest, NumbersFollowTheByteOrderAndReadBack) {
    struct Case {
        bool big;
        Bytes int32_258;
        Bytes str_abc;
    };
    const Case cases[] = {
        {false, {0x02, 0x01, 0x00, 0x00}, {0x03, 0x00, 'a', 'b', 'c'}},
        {true, {0x00, 0x00, 0x01, 0x02}, {0x00, 0x03, 'a', 'b', 'c'}},
    };
    for (const auto& c : cases) {
        OVBinaryFomatter f;
        f.SetBigEndian(c.big);
        f.Pack(std::int32_t{258});
        EXPECT_EQ(Of(f), c.int32_258) << c.big;
        OVBinaryFomatter s;
        s.SetBigEndian(c.big);
        s.Pack("abc");
        EXPECT_EQ(Of(s), c.str_abc) << c.big;

        // The reader gets the hand-written bytes, not the writer's output, so the same mistake
        // made in both directions cannot cancel out.
        auto r = Reader(c.int32_258, c.big);
        EXPECT_EQ(r.UnpackInt32(), 258);
        auto rs = Reader(c.str_abc, c.big);
        EXPECT_EQ(rs.UnpackString(), "abc");
    }
}

// Several values lie outside the range of the type with the other sign: 54321 is above 32767,
// 4000000000 is above 2147483647, and 0xFE would read as -2 if taken as signed. A mixed-up
// overload therefore shows as a wrong value.
TEST_F(FomatterTest, EveryNumberKindRoundTripsInBothOrders) {
    for (bool big : {false, true}) {
        OVBinaryFomatter f;
        f.SetBigEndian(big);
        f.Pack(std::uint8_t{0xFE});
        f.Pack(std::int8_t{-3});
        f.Pack(true);
        f.Pack(std::int16_t{-12345});
        f.Pack(std::uint16_t{54321});
        f.Pack(std::int32_t{-2000000000});
        f.Pack(std::uint32_t{4000000000u});
        f.Pack(std::int64_t{-9000000000000000000});
        f.Pack(std::uint64_t{18000000000000000000ull});
        f.Pack(1.5f);
        f.Pack(-2.25);
        // One term per value in the order packed, 43 bytes in all, with no counts or padding
        // between them.
        EXPECT_EQ(f.Length(), 1 + 1 + 1 + 2 + 2 + 4 + 4 + 8 + 8 + 4 + 8);
        f.Seek(0, OVBinaryFomatter::SeekOrigin::Begin);
        EXPECT_EQ(f.UnpackByte(), 0xFE);
        EXPECT_EQ(f.UnpackSByte(), -3);
        EXPECT_TRUE(f.UnpackBoolean());
        EXPECT_EQ(f.UnpackInt16(), -12345);
        EXPECT_EQ(f.UnpackUInt16(), 54321);
        EXPECT_EQ(f.UnpackInt32(), -2000000000);
        EXPECT_EQ(f.UnpackUInt32(), 4000000000u);
        EXPECT_EQ(f.UnpackInt64(), -9000000000000000000);
        EXPECT_EQ(f.UnpackUInt64(), 18000000000000000000ull);
        EXPECT_EQ(f.UnpackFloat(), 1.5f);
        EXPECT_EQ(f.UnpackDouble(), -2.25);
        // The reads above used up the 43 bytes exactly, so one more byte is past the end.
        EXPECT_THROW(f.UnpackByte(), OVBinaryFomatterError);
    }
    // A big-endian double: most significant byte first.
    OVBinaryFomatter d;
    d.SetBigEndian(true);
    d.Pack(1.0);
    EXPECT_EQ(Of(d), (Bytes{0x3F, 0xF0, 0, 0, 0, 0, 0, 0}));
}

TEST_F(FomatterTest, BooleansAndEmptyString) {
    OVBinaryFomatter f;
    f.Pack(true);
    f.Pack(false);
    f.Pack("");
    // The empty string is just its 16-bit count of zero. A literal converts to bool more readily
    // than to std::string, so these two zeros also show that the string form was taken; the bool
    // form would have added a single 1.
    EXPECT_EQ(Of(f), (Bytes{1, 0, 0, 0}));
    // Reading accepts a nonzero byte other than 1 as true.
    auto r = Reader({2, 0}, false);
    EXPECT_TRUE(r.UnpackBoolean());
    EXPECT_FALSE(r.UnpackBoolean());
}

TEST_F(FomatterTest, StringsAndCharactersAreCountedAsTheFormSays) {
    // Two characters of three UTF-8 bytes each: the string counts bytes (6),
    // the character array counts characters (2).
    const std::string text = "\xE4\xB8\xAD\xE6\x96\x87";
    const std::u16string chars = u"\u4E2D\u6587";
    OVBinaryFomatter f;
    f.Pack(text);
    f.Pack(std::span<const char16_t>(chars));
    // The form with an explicit count writes no count into the stream, so the reader has to pass
    // the same 1 to UnpackChars.
    f.Pack(std::span<const char16_t>(chars), 1);
    f.Pack(u'\u00E9');
    const Bytes out = Of(f);
    // The string takes 2 + 6, the counted array 2 + 6, the single character of the third form 3,
    // and U+00E9 2 bytes, which makes 21. The array's count therefore starts at offset 8, low byte
    // first, as no byte order was set.
    ASSERT_EQ(out.size(), 2u + 6 + 2 + 6 + 3 + 2);
    EXPECT_EQ(out[0], 6);
    EXPECT_EQ(out[8], 2);

    f.Seek(0, OVBinaryFomatter::SeekOrigin::Begin);
    EXPECT_EQ(f.UnpackString(), text);
    EXPECT_EQ(f.UnpackChars(), chars);
    EXPECT_EQ(f.UnpackChars(1), u"\u4E2D");
    EXPECT_EQ(f.UnpackChar(), u'\u00E9');
}

TEST_F(FomatterTest, UnpairedSurrogateWritesNothing) {
    OVBinaryFomatter f;
    // The 'a' before the lone high surrogate could be encoded, so a length of zero afterwards
    // means the whole array is checked before the first byte goes out.
    const std::u16string bad = u"a\xD800";
    EXPECT_FALSE(f.Pack(std::span<const char16_t>(bad)));
    EXPECT_FALSE(f.Pack(char16_t{0xDC00}));
    EXPECT_EQ(f.Length(), 0);
    EXPECT_EQ(ErrorLines(), 2u);
}

TEST_F(FomatterTest, MalformedUtf8FailsTheRead) {
    // In order: a continuation byte with no lead, a lead byte at the end of the stream, a lead
    // followed by a plain letter, a valid four-byte character that needs two UTF-16 units and so
    // does not fit one char16_t, and an overlong encoding of zero.
    for (const Bytes& bytes :
         {Bytes{0x80}, Bytes{0xC3}, Bytes{0xC3, 0x41}, Bytes{0xF0, 0x9F, 0x98, 0x80}, Bytes{0xC0, 0x80}}) {
        auto r = Reader(bytes, false);
        EXPECT_THROW(r.UnpackChar(), OVBinaryFomatterError);
    }
}

TEST_F(FomatterTest, FixedCountFormsPadOrCut) {
    const std::vector<std::int16_t> three = {1, 2, 3};
    const std::vector<std::int16_t> five = {1, 2, 3, 4, 5};
    OVBinaryFomatter f;
    f.SetBigEndian(true);
    f.Pack(three, 5);
    // No count is written: three values and two zeros fill 5 * 2 = 10 bytes. A reader cannot tell
    // this padding from real zeros.
    EXPECT_EQ(Of(f), (Bytes{0, 1, 0, 2, 0, 3, 0, 0, 0, 0}));
    OVBinaryFomatter g;
    g.SetBigEndian(true);
    g.Pack(five, 3);
    EXPECT_EQ(Of(g), (Bytes{0, 1, 0, 2, 0, 3}));
    EXPECT_EQ(g.Seek(0, OVBinaryFomatter::SeekOrigin::Begin), 0);
    EXPECT_EQ(g.UnpackInt16s(3), (std::vector<std::int16_t>{1, 2, 3}));

    const Bytes two = {9, 8};
    OVBinaryFomatter b;
    b.Pack(std::span<const std::uint8_t>(two), 4);
    b.Pack(std::span<const std::uint8_t>(two), 1);
    EXPECT_EQ(Of(b), (Bytes{9, 8, 0, 0, 9}));
    b.Seek(0, OVBinaryFomatter::SeekOrigin::Begin);
    EXPECT_EQ(b.UnpackBytes(4), (Bytes{9, 8, 0, 0}));
}

TEST_F(FomatterTest, SequencesBeyondTheCountAreRefused) {
    // The count would wrap (65,536 -> 0, 70,000 -> 4,464) and the stream
    // would read back as different data: refused, logged, nothing written.
    const std::vector<std::int32_t> ints(65536, 7);
    const Bytes bytes(70000, 1);
    const std::string longText(65536, 'x');
    OVBinaryFomatter f;
    EXPECT_FALSE(f.Pack(ints));
    EXPECT_FALSE(f.Pack(std::span<const std::uint8_t>(bytes)));
    EXPECT_FALSE(f.Pack(longText));
    // The first string fits and the second does not. The length of zero below shows that the list
    // is refused before its count or the "a" is written.
    EXPECT_FALSE(f.Pack(std::vector<std::string>{"a", longText}));
    EXPECT_EQ(f.Length(), 0);
    EXPECT_EQ(ErrorLines(), 4u);

    // The largest count that fits is written whole.
    const Bytes most(65535, 2);
    EXPECT_TRUE(f.Pack(std::span<const std::uint8_t>(most)));
    EXPECT_EQ(f.Length(), 2 + 65535);
    f.Seek(0, OVBinaryFomatter::SeekOrigin::Begin);
    EXPECT_EQ(f.UnpackBytes(), most);
}

// A count that may come from the stream (a length field read just before) and is larger than
// what is left fails the read at once: no array of that size is made first.
TEST_F(FomatterTest, CountsBeyondTheStreamAllocateNothing) {
    const Bytes stream(16, 1);
    struct Case {
        const char* what;
        // Returning only the element count gives the readers one signature, and lambdas without
        // captures convert to this plain function pointer.
        std::size_t (*read)(OVBinaryFomatter&, int);
    };
    const Case cases[] = {
        {"bytes", [](OVBinaryFomatter& f, int n) { return f.UnpackBytes(n).size(); }},
        {"signed bytes", [](OVBinaryFomatter& f, int n) { return f.UnpackSBytes(n).size(); }},
        {"int32s", [](OVBinaryFomatter& f, int n) { return f.UnpackInt32s(n).size(); }},
        {"uint64s", [](OVBinaryFomatter& f, int n) { return f.UnpackUInt64s(n).size(); }},
        {"chars", [](OVBinaryFomatter& f, int n) { return f.UnpackChars(n).size(); }},
    };
    for (const Case& c : cases) {
        // 17 is one more than the 16 bytes in the stream. 0x7FFFFFFF eight-byte values would need
        // 17,179,869,176 bytes, a product that does not fit a 32-bit int.
        for (const int count : {17, 65536, 0x7FFFFFFF}) {
            OVBinaryFomatter f = Reader(stream, false);
            // Reset after the reader is built, so that only allocations made during the read are
            // measured.
            ovtest::ResetLargestAllocation();
            EXPECT_THROW(c.read(f, count), OVBinaryFomatterError) << c.what << " " << count;
            // The limit leaves room for small allocations on the failing path. An array of 65536
            // elements would exceed it even at one byte each; for 17 elements the throw is the
            // real check.
            EXPECT_LT(ovtest::LargestAllocation(), 4096u) << c.what << " " << count;
        }
        // The same stream with a count that fits must still read. Two uint64 values use its 16
        // bytes to the last one.
        OVBinaryFomatter f = Reader(stream, false);
        EXPECT_EQ(c.read(f, 2), 2u) << c.what;
    }
}

TEST_F(FomatterTest, ListsAndDictionariesKeepTheirOrder) {
    OVBinaryFomatter f;
    f.SetBigEndian(true);
    // The keys are in neither ascending nor descending order, so the order to keep is the one they
    // were given in.
    const OVDictionary<std::int32_t, std::int32_t> ii = {{5, 50}, {1, 10}, {3, 30}};
    const OVDictionary<std::string, std::string> ss = {{"z", "last"}, {"a", "first"}};
    f.Pack(std::vector<float>{1.5f, -1.0f});
    f.Pack(std::vector<std::string>{"x", "", "yz"});
    f.Pack(std::vector<std::uint64_t>{1, 2});
    f.Pack(ii);
    f.Pack(ss);
    f.Seek(0, OVBinaryFomatter::SeekOrigin::Begin);
    EXPECT_EQ(f.UnpackListFloat(), (std::vector<float>{1.5f, -1.0f}));
    EXPECT_EQ(f.UnpackListString(), (std::vector<std::string>{"x", "", "yz"}));
    EXPECT_EQ(f.UnpackListUInt64(), (std::vector<std::uint64_t>{1, 2}));
    EXPECT_EQ(f.UnpackDictionInt32Int32(), ii);
    EXPECT_EQ(f.UnpackDictionStringString(), ss);
}

TEST_F(FomatterTest, RepeatedDictionaryKeyFailsTheRead) {
    OVBinaryFomatter f;
    // Packing accepts the repeated key and writes both pairs; the read is what rejects it.
    f.Pack(OVDictionary<std::int32_t, std::int32_t>{{1, 2}, {1, 3}});
    f.Pack(OVDictionary<std::string, std::string>{{"k", "a"}, {"k", "b"}});
    f.Seek(0, OVBinaryFomatter::SeekOrigin::Begin);
    EXPECT_THROW(f.UnpackDictionInt32Int32(), OVBinaryFomatterError);
    // Starts a new reader at the second dictionary instead of relying on where the failed read
    // stopped. The first one takes a 2-byte count and two pairs of 8 bytes, 18 in all.
    OVBinaryFomatter g(
        std::span<const std::uint8_t>(f.Buffer().data() + 2 + 16, static_cast<std::size_t>(f.Length()) - 18));
    EXPECT_THROW(g.UnpackDictionStringString(), OVBinaryFomatterError);
}

TEST_F(FomatterTest, StreamObjectsInArraysListsAndDictionaries) {
    const std::vector<Point> points = {{1, "a"}, {-2, "bb"}, {3, ""}};
    const OVDictionary<std::int32_t, Point> byId = {{9, {9, "nine"}}, {4, {4, "four"}}};
    const OVDictionary<Point, Point> pairs = {{{1, "k"}, {2, "v"}}};
    OVBinaryFomatter f;
    f.Pack(points[0]);
    EXPECT_TRUE(f.Pack(points));
    // The form with a count stores none, so UnpackArray below is given the 2. Unlike the number
    // arrays, an object array is not padded when the count exceeds its size.
    EXPECT_TRUE(f.Pack(points, 2));
    EXPECT_FALSE(f.Pack(points, 4));  // beyond the array: refused whole
    EXPECT_TRUE(f.Pack(byId));
    EXPECT_TRUE(f.Pack(pairs));
    f.Seek(0, OVBinaryFomatter::SeekOrigin::Begin);
    EXPECT_EQ(f.UnpackData<Point>(), points[0]);
    EXPECT_EQ(f.UnpackList<Point>(), points);
    EXPECT_EQ(f.UnpackArray<Point>(2), (std::vector<Point>{points[0], points[1]}));
    EXPECT_EQ(f.UnpackDictionInt32<Point>(), byId);
    // The extra parentheses keep the macro from splitting the template arguments at their comma.
    EXPECT_EQ((f.UnpackDiction<Point, Point>()), pairs);
    // The stream must be used up here. Bytes left behind by the refused Pack above would have put
    // the reads out of step.
    EXPECT_THROW(f.UnpackData<Point>(), OVBinaryFomatterError);
}

TEST_F(FomatterTest, Base64Forms) {
    OVBinaryFomatter f;
    f.PackBase64("hi\xE4\xB8\xAD");
    f.PackBase64(std::vector<std::string>{"a", "bc"});
    // The count in front is valid, so the string itself reads well and the failure comes from
    // decoding: a space and '!' are not in the Base64 alphabet.
    f.Pack("not base64!");
    f.Seek(0, OVBinaryFomatter::SeekOrigin::Begin);
    EXPECT_EQ(f.UnpackBase64String(), "hi\xE4\xB8\xAD");
    // Read as ordinary strings, the items show their encoded text, which is how PackBase64 stores
    // them.
    EXPECT_EQ(f.UnpackListString(), (std::vector<std::string>{"YQ==", "YmM="}));
    EXPECT_THROW(f.UnpackBase64String(), OVBinaryFomatterError);
}

TEST_F(FomatterTest, EmptyFormatterReadsOnlyAfterSeekingBack) {
    OVBinaryFomatter f;
    EXPECT_THROW(f.UnpackByte(), OVBinaryFomatterError);
    f.Pack(std::uint16_t{0x1234});
    EXPECT_THROW(f.UnpackByte(), OVBinaryFomatterError);  // the position is at the end
    f.Seek(-2, OVBinaryFomatter::SeekOrigin::Current);
    EXPECT_EQ(f.UnpackUInt16(), 0x1234);
    // Writing before the end overwrites.
    f.Seek(0, OVBinaryFomatter::SeekOrigin::Begin);
    f.Pack(std::uint8_t{0xAA});
    // 0x1234 was stored low byte first as 34 12. Only the 34 is replaced and the length stays 2.
    EXPECT_EQ(Of(f), (Bytes{0xAA, 0x12}));
    // A count that runs past the end fails instead of reading garbage.
    auto r = Reader({5, 0, 'a', 'b'}, false);
    EXPECT_THROW(r.UnpackString(), OVBinaryFomatterError);
}

TEST_F(FomatterTest, SendPackBuildsFramesWithTheirLength) {
    OVMessageSendPack pack;
    pack.Init(std::uint16_t{0x0102});
    pack.Pack(std::uint32_t{7});
    // Bytes 0 and 1 hold the length of the whole frame, itself included, and bytes 2 and 3 the
    // type, high byte first: 4 header bytes and 4 of data give 8.
    EXPECT_EQ(pack.ToArray(), (Bytes{0, 8, 1, 2, 0, 0, 0, 7}));
    pack.Init(std::uint16_t{99}, std::uint16_t{3});
    EXPECT_EQ(pack.ToArray(), (Bytes{0, 4, 0, 3}));  // the length is rewritten from the stream
    pack.Pack(std::uint16_t{0});
    pack.Pack(std::uint8_t{0xFF});
    // Writes 1 as a 16-bit number at offset 4, over the zero packed above, then returns to the
    // end, so the next Pack appends.
    pack.WriteDataLength(4, 1);
    pack.Pack(std::uint8_t{0xEE});  // back at the end
    EXPECT_EQ(pack.ToArray(), (Bytes{0, 8, 0, 3, 0, 1, 0xFF, 0xEE}));

    OVMessageRecivePack recv;
    OVMessageBuffer msg;
    // Reading starts at the payload, not at the frame header, and high byte first without a
    // SetBigEndian call: 00 00 01 00 is 256.
    const Bytes payload = {0, 0, 1, 0};
    msg.SetLength(8);
    msg.SetType(1);
    msg.SetPayload(payload.data(), payload.size());
    recv.Init(msg);
    EXPECT_EQ(recv.UnpackInt32(), 256);
}

}  // namespace

// The MS-NRBF reader and writer: graphs written in every arrangement read back equal, the
// record forms the class library's formatter uses (forward references, null runs, inline
// records, libraries met inside a record) are read, and every unsafe or unsupported input is
// refused with one error and no graph.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/serialization/NrbfReader.h"
#include "engine/serialization/NrbfWriter.h"

namespace {

using namespace engine::nrbf;
using Bytes = std::vector<std::uint8_t>;

// Bytes of a stream, record by record.
struct Stream {
    // Each call appends and returns the stream, so a chain lists the records in stream order.
    // Nothing is checked, which is what lets the tests build malformed input.
    Bytes b;
    Stream& u8(std::uint8_t v) {
        b.push_back(v);
        return *this;
    }
    Stream& i32(std::int32_t v) {
        // Lowest byte first, as the format stores integers; -7 becomes f9 ff ff ff. The cast to
        // unsigned makes the shift free of sign extension.
        for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> (8 * i)));
        return *this;
    }
    Stream& str(const std::string& s) {
        // The format spends seven bits of each length byte and uses the top one to announce
        // another. One byte is therefore right only for strings up to 127 bytes, which callers
        // have to respect.
        u8(static_cast<std::uint8_t>(s.size()));
        b.insert(b.end(), s.begin(), s.end());
        return *this;
    }
    // Record type 0, the root id, a header id of -1, then major version 1 and minor version 0: 17
    // bytes in all.
    Stream& header(std::int32_t root = 1) { return u8(0).i32(root).i32(-1).i32(1).i32(0); }
    // A class that names this id must come after this record.
    Stream& library(std::int32_t id = 2, const std::string& name = "Orvane.Test") { return u8(12).i32(id).str(name); }
    // ClassWithMembersAndTypes with Int32 members.
    Stream& intClass(std::int32_t id, const std::string& name, const std::vector<std::string>& members,
                     std::int32_t lib = 2) {
        // Writes the layout only. The caller has to append one Int32 per member, in the order of
        // the names.
        u8(5).i32(id).str(name).i32(static_cast<std::int32_t>(members.size()));
        for (const auto& m : members) str(m);
        // Two passes, because the format lists the kind of every member (0 for a primitive) before
        // the details (8 for Int32).
        for (std::size_t i = 0; i < members.size(); ++i) u8(0);
        for (std::size_t i = 0; i < members.size(); ++i) u8(8);
        return i32(lib);
    }
    Stream& end() { return u8(11); }
};

// A class with one member that refers to an object array.
Stream WithArrayMember(std::int32_t arrayLength) {
    Stream s;
    s.header().library();
    s.u8(5).i32(1).str("Holder").i32(1).str("items").u8(5).i32(2);  // member type ObjectArray
    s.u8(9).i32(3);                                                 // reference to the array
    // The array is left open: the caller adds the element records and the end, and may choose a
    // length that does not match them.
    s.u8(16).i32(3).i32(arrayLength);
    return s;
}

Object Class(std::int32_t id, const std::string& name, const std::string& library) {
    Object o;
    o.kind = Object::Kind::Class;
    o.id = id;
    o.className = name;
    o.library = library;
    return o;
}

// The three lists run in parallel, with index i meaning the same member in each. Adding through
// here keeps them equally long, which the writer insists on.
void AddMember(Object& o, const std::string& name, MemberType type, Value v) {
    o.memberNames.push_back(name);
    o.memberTypes.push_back(std::move(type));
    o.values.push_back(v);
}

// A graph with every kind of object: a root class with primitives, a string, a primitive
// array, an array of class objects with nulls and a shared child, and a system class.
Graph SampleGraph(std::size_t nulls) {
    Graph g;
    g.rootId = 1;
    g.libraries[2] = "Orvane.Test, Version=1.0.0.0";
    Object root = Class(1, "Orvane.Test.Root", g.libraries[2]);
    AddMember(root, "count", MemberType::Primitive(PrimitiveType::Int32), Value::Int32(-7));
    AddMember(root, "scale", MemberType::Primitive(PrimitiveType::Single), Value::Single(0.25f));
    AddMember(root, "ratio", MemberType::Primitive(PrimitiveType::Double), Value::Double(1e300));
    AddMember(root, "title", MemberType::String(), Value::Ref(3));
    AddMember(root, "table", MemberType::PrimitiveArray(PrimitiveType::Int32), Value::Ref(4));
    AddMember(root, "items", MemberType::Class("Orvane.Test.Item[]", 2), Value::Ref(5));
    AddMember(root, "first", MemberType::Class("Orvane.Test.Item", 2), Value::Ref(6));
    AddMember(root, "none", MemberType::Class("Orvane.Test.Item", 2), Value::Null());
    g.objects[1] = root;
    Object title;
    title.kind = Object::Kind::String;
    title.id = 3;
    title.text = "floor one";
    g.objects[3] = title;
    Object table;
    table.kind = Object::Kind::Array;
    table.id = 4;
    table.elementType = MemberType::Primitive(PrimitiveType::Int32);
    table.length = 3;
    // Three Int32 values, low byte first: 1, 65 and -1. The length of 3 has to match these 12
    // bytes.
    table.raw = {1, 0, 0, 0, 0x41, 0, 0, 0, 0xff, 0xff, 0xff, 0xff};
    g.objects[4] = table;
    Object items;
    items.kind = Object::Kind::Array;
    items.id = 5;
    items.elementType = MemberType::Class("Orvane.Test.Item", 2);
    items.values.push_back(Value::Ref(6));
    // The nulls sit together between two references, so their number is exactly the length of the
    // run to be written.
    items.values.insert(items.values.end(), nulls, Value::Null());
    items.values.push_back(Value::Ref(7));
    items.values.push_back(Value::Ref(6));  // the same object twice
    // Taken from the list itself: the nulls plus three references.
    items.length = static_cast<std::int32_t>(items.values.size());
    g.objects[5] = items;
    for (std::int32_t id : {6, 7}) {
        Object item = Class(id, "Orvane.Test.Item", g.libraries[2]);
        AddMember(item, "designID", MemberType::Primitive(PrimitiveType::Int32), Value::Int32(100 + id));
        // Because of this cycle no writing order can put every object ahead of all its referrers,
        // so each arrangement needs at least one forward reference.
        AddMember(item, "owner", MemberType::Class("Orvane.Test.Root", 2), Value::Ref(1));  // a cycle
        g.objects[id] = item;
    }
    return g;
}

// What must survive a round trip: the reader's library ids are its own.
void ExpectSameGraph(const Graph& a, const Graph& b) {
    ASSERT_EQ(a.rootId, b.rootId);
    // Equal counts together with finding each id of a in b mean that both graphs hold the same
    // ids.
    ASSERT_EQ(a.objects.size(), b.objects.size());
    for (const auto& [id, o] : a.objects) {
        const Object* other = b.Find(id);
        ASSERT_NE(other, nullptr) << id;
        EXPECT_EQ(o.kind, other->kind) << id;
        EXPECT_EQ(o.className, other->className) << id;
        EXPECT_EQ(o.library, other->library) << id;
        EXPECT_EQ(o.memberNames, other->memberNames) << id;
        EXPECT_EQ(o.values, other->values) << id;
        EXPECT_EQ(o.raw, other->raw) << id;
        EXPECT_EQ(o.text, other->text) << id;
        EXPECT_EQ(o.length, other->length) << id;
        ASSERT_EQ(o.memberTypes.size(), other->memberTypes.size());
        for (std::size_t i = 0; i < o.memberTypes.size(); ++i) {
            EXPECT_EQ(o.memberTypes[i].binary, other->memberTypes[i].binary);
            EXPECT_EQ(o.memberTypes[i].className, other->memberTypes[i].className);
            EXPECT_EQ(o.memberTypes[i].primitive, other->memberTypes[i].primitive);
        }
    }
}

// The options hold the order of the objects, the library id to write and, where given, whether
// arrays are placed inline too.
struct Arrangement {
    const char* name;
    WriteOptions options;
};

const Arrangement kArrangements[] = {
    {"after referrers", {WriteOptions::Order::AfterReferrers, 2}},
    {"before referrers", {WriteOptions::Order::BeforeReferrers, 2}},
    {"inline", {WriteOptions::Order::Inline, 2}},
    {"inline with arrays", {WriteOptions::Order::Inline, 2, true}},
    {"library id 77", {WriteOptions::Order::AfterReferrers, 77}},
    {"inline with arrays, library id -5", {WriteOptions::Order::Inline, -5, true}},
};

TEST(NrbfRoundTrip, EveryArrangementAndNullRunReadsBackTheSameGraph) {
    // The counts sit at the edges of the null forms: none, a single null, the shortest run, 255 as
    // the largest one-byte count, 256 as the first that needs four bytes, and one beyond 16 bits.
    for (std::size_t nulls : {0u, 1u, 2u, 255u, 256u, 70000u}) {
        const Graph g = SampleGraph(nulls);
        for (const Arrangement& a : kArrangements) {
            SCOPED_TRACE(std::string(a.name) + ", nulls " + std::to_string(nulls));
            const WriteResult w = Write(g, a.options);
            ASSERT_TRUE(w) << w.error;
            const ReadResult r = Read(w.bytes);
            ASSERT_TRUE(r) << r.error;
            ExpectSameGraph(g, *r.graph);
            // The library a member's class type names is found again by name.
            const Object& root = r.graph->objects.at(1);
            // Looks the id up in the reader's own table and compares the names, since the id may
            // differ from the one in g.
            EXPECT_EQ(r.graph->libraries.at(root.MemberTypeOf("items")->libraryId), g.libraries.at(2));
        }
    }
}

TEST(NrbfRoundTrip, TheWritersArrangementsDiffer) {
    const Graph g = SampleGraph(3);
    const Bytes after = Write(g, {WriteOptions::Order::AfterReferrers, 2}).bytes;
    const Bytes before = Write(g, {WriteOptions::Order::BeforeReferrers, 2}).bytes;
    const Bytes inlined = Write(g, {WriteOptions::Order::Inline, 2, true}).bytes;
    EXPECT_NE(after, before);
    EXPECT_NE(after, inlined);
    // The root's record comes first after the header and library only when objects follow it.
    const std::size_t rootRecord = 17 + 6 + g.libraries.at(2).size();
    // Record type 5, a class with its member types, followed by the low byte of object id 1.
    EXPECT_EQ(after[rootRecord], 5);
    EXPECT_EQ(after[rootRecord + 1], 1);
    // Before its referrers, the root's first child (the primitive table) leads.
    EXPECT_EQ(before[17], 15);
    // Null runs: a single null, a run below 256, a longer run.
    auto contains = [](const Bytes& b, const Bytes& part) {
        return std::search(b.begin(), b.end(), part.begin(), part.end()) != b.end();
    };
    // Record type 13 carries a one-byte count, here 3.
    EXPECT_TRUE(contains(after, {13, 3}));
    // Type 14 carries four bytes: 256 is 00 01 00 00, low byte first.
    EXPECT_TRUE(contains(Write(SampleGraph(256), {}).bytes, {14, 0, 1, 0, 0}));
}

TEST(NrbfRead, ForwardReferencesNullRunsAndInlineRecords) {
    // An object array: a reference to a later object, a null run of 1 in the short form, an
    // inline class whose library record sits inside the array, and a run of 2.
    Stream s = WithArrayMember(5);
    s.u8(9).i32(10);  // forward reference
    s.u8(13).u8(1);   // a run of one null
    // The library record takes no array slot. The five slots are one reference, one null, this
    // class and two nulls.
    s.library(4, "Orvane.Other").intClass(11, "Inline", {"v"}, 4).i32(42);
    s.u8(14).i32(2);                                    // a long-form run of two
    s.intClass(10, "Later", {"a", "b"}).i32(1).i32(2);  // the referred object
    s.end();
    const ReadResult r = Read(s.b);
    ASSERT_TRUE(r) << r.error;
    const Object& items = r.graph->objects.at(3);
    ASSERT_EQ(items.values.size(), 5u);
    EXPECT_EQ(items.values[0], Value::Ref(10));
    EXPECT_EQ(items.values[1], Value::Null());
    EXPECT_EQ(items.values[2], Value::Ref(11));
    EXPECT_EQ(items.values[3], Value::Null());
    EXPECT_EQ(items.values[4], Value::Null());
    EXPECT_EQ(r.graph->objects.at(11).library, "Orvane.Other");
    EXPECT_EQ(r.graph->objects.at(11).Member("v")->AsInt32(), 42);
    EXPECT_EQ(r.graph->objects.at(10).Member("b")->AsInt32(), 2);
    // A ClassWithId record takes the layout of the first object of its class.
    Stream t = WithArrayMember(2);
    t.intClass(10, "Pair", {"a", "b"}).i32(1).i32(2);
    // Record type 1 gives the new id 12 and the id 10 whose layout it borrows, then only the
    // values 3 and 4, without names or types.
    t.u8(1).i32(12).i32(10).i32(3).i32(4);
    t.end();
    const ReadResult rt = Read(t.b);
    ASSERT_TRUE(rt) << rt.error;
    EXPECT_EQ(rt.graph->objects.at(12).className, "Pair");
    EXPECT_EQ(rt.graph->objects.at(12).Member("b")->AsInt32(), 4);
    // Objects of one layout share its names and types rather than copy them each.
    EXPECT_EQ(&rt.graph->objects.at(12).memberNames.Items(), &rt.graph->objects.at(10).memberNames.Items());
    EXPECT_EQ(&rt.graph->objects.at(12).memberTypes.Items(), &rt.graph->objects.at(10).memberTypes.Items());
}

TEST(NrbfRead, InlineDepthStopsAt64) {
    // Each node's only member holds the next node as an inline record, so the number of nodes is
    // the depth. A member of type Object needs no further type details, which is why the library
    // id follows directly.
    auto nested = [](int depth) {
        Stream s;
        s.header().library();
        for (int i = 1; i <= depth; ++i) {
            s.u8(5).i32(i).str("Node").i32(1).str("next").u8(2).i32(2);  // member typed Object
        }
        s.u8(10);  // the deepest node's member is null
        s.end();
        return s.b;
    };
    // ClassWithMembersAndTypes repeats the layout; a later one of the same name is its own record.
    EXPECT_TRUE(Read(nested(64))) << Read(nested(64)).error;
    // One more than the limit: 64 is still read, and 65 is refused with an error instead of deeper
    // recursion.
    const ReadResult deep = Read(nested(65));
    ASSERT_FALSE(deep);
    EXPECT_NE(deep.error.find("64 deep"), std::string::npos) << deep.error;
}

// The error is a part of the expected message, so a case passes only when it is refused for its
// own reason.
struct Refusal {
    const char* name;
    Bytes bytes;
    const char* error;
};

std::vector<Refusal> Refusals() {
    std::vector<Refusal> r;
    // Takes the stream by value: a chain on a temporary yields a reference, and the copy is made
    // while that temporary still exists.
    auto one = [&](const char* name, Stream s, const char* error) { r.push_back({name, s.b, error}); };
    one("empty", Stream{}, "ends early");
    one("no header", Stream{}.library().end(), "serialization header");
    one("version 2", Stream{}.u8(0).i32(1).i32(-1).i32(2).i32(0).end(), "version");
    // The object is complete and only the closing record is absent.
    one("no message end", Stream{}.header().library().intClass(1, "A", {"x"}).i32(1), "ends early");
    // The end record stands where the value of member m is due.
    one("message end inside an object",
        Stream{}.header().library().u8(5).i32(1).str("A").i32(1).str("m").u8(2).i32(2).u8(11), "inside an object");
    one("class without types", Stream{}.header().u8(3).i32(1).str("A").i32(0).i32(2).end(), "without member types");
    one("system class without types", Stream{}.header().u8(2).i32(1).str("A").i32(0).end(), "without member types");
    one("method call", Stream{}.header().u8(21).end(), "method call");
    one("method return", Stream{}.header().u8(22).end(), "method call");
    one("unknown record", Stream{}.header().u8(40).end(), "not allowed");
    one("array with offsets", Stream{}.header().u8(7).i32(1).u8(3).i32(1).i32(1).i32(0).u8(0).u8(8).i32(0).end(),
        "offsets");
    one("array of rank 2", Stream{}.header().u8(7).i32(1).u8(2).i32(2).i32(1).i32(1).u8(0).u8(8).end(), "rank 2");
    // Each stream is a primitive array of one element whose type code is t; the name serves only
    // to label the case.
    for (auto [t, n] : {std::pair{3, "Char"}, {5, "Decimal"}, {12, "TimeSpan"}, {13, "DateTime"}, {18, "String"}}) {
        Stream s;
        s.header().u8(15).i32(1).i32(1).u8(static_cast<std::uint8_t>(t)).i32(0).end();
        r.push_back({n, s.b, "is not supported"});
    }
    one("Char member",
        Stream{}.header().library().u8(5).i32(1).str("A").i32(1).str("c").u8(0).u8(3).i32(2).u8(65).end(),
        "not supported");
    one("member type 8", Stream{}.header().library().u8(5).i32(1).str("A").i32(1).str("c").u8(8).i32(2).end(),
        "unknown");
    // All five length bytes have the top bit set and so ask for a sixth, which no 32-bit length
    // needs.
    one("string length of 6 bytes",
        Stream{}.header().u8(6).i32(1).u8(0x80).u8(0x80).u8(0x80).u8(0x80).u8(0x80).u8(0).end(), "more than 5 bytes");
    // Seven bits from each of four bytes and four from the fifth set all 32 bits, which is -1 as a
    // signed length.
    one("negative string length", Stream{}.header().u8(6).i32(1).u8(0xff).u8(0xff).u8(0xff).u8(0xff).u8(0x0f).end(),
        "negative");
    // The fifth byte starts at bit 28, so 0x10 lands on bit 32, one past the range.
    one("string length beyond 32 bits",
        Stream{}.header().u8(6).i32(1).u8(0x80).u8(0x80).u8(0x80).u8(0x80).u8(0x10).end(), "out of range");
    // Promises 100 bytes, but only the letter and the end record follow.
    one("string longer than the stream", Stream{}.header().u8(6).i32(1).u8(100).u8('a').end(), "ends early");
    one("object id 0", Stream{}.header(1).u8(6).i32(0).str("a").end(), "object id 0");
    one("repeated object id", Stream{}.header(1).u8(6).i32(1).str("a").u8(6).i32(1).str("b").end(), "repeated");
    one("repeated library id", Stream{}.header().library().library().end(), "repeated");
    one("unknown library", Stream{}.header().intClass(1, "A", {"x"}, 9).i32(1).end(), "unknown library");
    one("member type of an unknown library",
        Stream{}.header().library().u8(5).i32(1).str("A").i32(1).str("m").u8(4).str("B").i32(9).i32(2).u8(10).end(),
        "member type B names the unknown library 9");
    one("unknown layout", Stream{}.header().u8(1).i32(1).i32(5).end(), "unknown class layout");
    // The header names object 9 as root, while the stream holds only object 1.
    one("missing root", Stream{}.header(9).u8(6).i32(1).str("a").end(), "root object 9");
    one("unresolved reference", WithArrayMember(1).u8(9).i32(99).end(), "missing object 99");
    one("reference to 0", WithArrayMember(1).u8(9).i32(0).end(), "id 0");
    // Four nulls for three free slots.
    one("null run too long", WithArrayMember(3).u8(13).u8(4).end(), "does not fit");
    // An empty run would fill no slot, so it counts as an error and not as a harmless record.
    one("null run of 0", WithArrayMember(3).u8(13).u8(0).end(), "does not fit");
    one("null run in a class",
        Stream{}.header().library().u8(5).i32(1).str("A").i32(1).str("m").u8(2).i32(2).u8(13).u8(1).end(),
        "inside a class");
    one("negative array length", Stream{}.header().u8(15).i32(1).i32(-1).u8(8).end(), "negative");
    // A million Int32 values need 4,000,000 bytes, far more than the one value present, so the
    // length has to be held against what is left.
    one("primitive array longer than the stream", Stream{}.header().u8(15).i32(1).i32(1000000).u8(8).i32(0).end(),
        "longer than the stream");
    // Length and null run agree here, so a few bytes would claim over two billion elements. The
    // claim must be refused even though the records match each other.
    one("object array longer than the stream can hold", WithArrayMember(0x7fffffff).u8(14).i32(0x7fffffff).end(),
        "longer than the stream can hold");
    one("member count beyond the stream", Stream{}.header().library().u8(5).i32(1).str("A").i32(0x40000000).end(),
        "ends early");
    one("a second header", WithArrayMember(1).header().end(), "second serialization header");
    one("null at the top level", Stream{}.header().u8(10).end(), "not allowed at the top level");
    return r;
}

TEST(NrbfRead, UnsafeAndUnsupportedInputIsRefusedWithOneError) {
    for (const Refusal& c : Refusals()) {
        SCOPED_TRACE(c.name);
        const ReadResult r = Read(c.bytes);
        // A refusal leaves no partial graph behind.
        EXPECT_FALSE(r.graph.has_value());
        EXPECT_NE(r.error.find(c.error), std::string::npos) << r.error;
    }
}

TEST(NrbfRead, EveryTruncationAndBitFlipOfAStreamIsReadOrRefusedSafely) {
    // Inline records with arrays and 300 nulls bring nested objects and a long null run into the
    // bytes to be damaged.
    const Bytes good = Write(SampleGraph(300), {WriteOptions::Order::Inline, 2, true}).bytes;
    ASSERT_TRUE(Read(good));
    // Stops short of the full size, which was read just above. The closing record comes last, so
    // every shorter prefix lacks it.
    for (std::size_t n = 0; n < good.size(); ++n) {
        const ReadResult r = Read(std::span(good.data(), n));
        EXPECT_FALSE(r) << "a stream cut at " << n << " bytes was read";
        EXPECT_FALSE(r.error.empty());
    }
    // Flipped bits either still make a well-formed stream or fail cleanly; either way under ASan.
    for (std::size_t i = 0; i < good.size(); ++i) {
        // The lowest, a middle and the highest bit change a byte by 1, 8 or 128, which touches
        // record types, ids, lengths and text alike.
        for (int bit : {0, 3, 7}) {
            Bytes flipped = good;
            flipped[i] ^= static_cast<std::uint8_t>(1u << bit);
            const ReadResult r = Read(flipped);
            // Either there is a graph and no error, or an error and no graph; both or neither is a
            // failure.
            EXPECT_EQ(r.graph.has_value(), r.error.empty());
        }
    }
}

TEST(NrbfWrite, AGraphThatCannotBeWrittenIsAnError) {
    Graph g = SampleGraph(0);
    // Leaves the root with eight member names but seven values.
    g.objects.at(1).values.pop_back();
    EXPECT_FALSE(Write(g));
    // Each case starts from a new sample, so the earlier damage cannot be what makes the write
    // fail.
    g = SampleGraph(0);
    g.objects.at(5).values.push_back(Value::Ref(99));
    // The length grows with the list, so the only thing wrong is the reference to object 99, which
    // the message has to name.
    g.objects.at(5).length++;
    const WriteResult w = Write(g);
    EXPECT_FALSE(w);
    EXPECT_NE(w.error.find("99"), std::string::npos);
    g = SampleGraph(0);
    // No object has this id, so the graph has no root to write.
    g.rootId = 42;
    EXPECT_FALSE(Write(g));
}

}  // namespace

// pb against protoc: descriptor sets made by protoc, encodings compared with
// `protoc --encode`, decodings of `protoc --encode` output, and the descriptor
// queries.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "lualib/LuaPb.h"
#include "tests/lualib/LuaModuleFixture.h"
#include "tests/support/TempDir.h"

namespace {

// The fields cover the varint, zigzag, fixed-width and length-delimited encodings. Since proto2
// writes repeated numbers unpacked by default, scores and packed test both layouts. Color declares
// no default, so its first value, RED, stands in.
constexpr const char* kProto2 = R"(syntax = "proto2";
package game;
enum Color { RED = 0; GREEN = 1; BLUE = 2; }
message Item {
  optional int32 id = 1;
  optional string name = 2;
}
message Player {
  required int32 id = 1;
  optional string name = 2 [default = "nobody"];
  optional int64 gold = 3;
  optional uint64 big = 4;
  optional sint32 delta = 5;
  optional bool online = 6;
  optional double ratio = 7;
  optional float speed = 8;
  optional Color color = 9;
  repeated int32 scores = 10;
  repeated Item items = 11;
  optional bytes blob = 12;
  map<string, int32> stats = 13;
  oneof contact { string email = 14; int32 phone = 15; }
  optional fixed64 stamp = 16;
  repeated int32 packed = 17 [packed = true];
}
)";

// Plain proto3 scalars do not record whether they were set, while the optional one does; level and
// explicit_value are there to show that difference.
constexpr const char* kProto3 = R"(syntax = "proto3";
package game3;
enum Mode { MODE_NONE = 0; MODE_FAST = 1; }
message Settings {
  int32 level = 1;
  string title = 2;
  Mode mode = 3;
  optional int32 explicit_value = 4;
  repeated string tags = 5;
}
)";

class LuaPb : public ::testing::Test {
protected:
    // Both schemas go into one descriptor set, so a single load makes the game and game3 types
    // known. This needs protoc on the path; the ASSERT checks stop the setup at the first failure,
    // before a test can run against missing types.
    void SetUp() override {
        dir.WriteFile("game.proto", kProto2);
        dir.WriteFile("game3.proto", kProto3);
        ASSERT_EQ(Run("protoc -I" + dir.Path() + " --include_imports --descriptor_set_out=" + dir.Join("game.pb") +
                      " game.proto game3.proto"),
                  0);
        lua_pushlstring(lua.L, "", 0);
        const std::string set = dir.ReadFile("game.pb");
        // Pushed with its length because a descriptor set is binary and may contain zero bytes.
        lua_pushlstring(lua.L, set.data(), set.size());
        lua_setglobal(lua.L, "descriptorSet");
        lua_pop(lua.L, 1);
        ASSERT_EQ(lua.Eval("return (pb.load(descriptorSet))"), "true");
    }
    // The error redirect is added after any output redirect already in the command, so for a
    // command ending in "> file" the messages of protoc go into that file as well.
    int Run(const std::string& cmd) { return std::system((cmd + " 2>&1").c_str()); }
    // protoc --encode of a text-format message.
    std::string ProtocEncode(const std::string& type, const std::string& text) {
        // The message goes through a file rather than the command line, so its quotes and
        // backslashes need no shell escaping.
        dir.WriteFile("in.txt", text);
        EXPECT_EQ(Run("protoc -I" + dir.Path() + " --encode=" + type + " game.proto game3.proto < " +
                      dir.Join("in.txt") + " > " + dir.Join("out.bin")),
                  0);
        return dir.ReadFile("out.bin");
    }
    std::string ProtocDecode(const std::string& type, const std::string& bytes) {
        dir.WriteFile("in.bin", bytes);
        EXPECT_EQ(Run("protoc -I" + dir.Path() + " --decode=" + type + " game.proto game3.proto < " +
                      dir.Join("in.bin") + " > " + dir.Join("out.txt")),
                  0);
        return dir.ReadFile("out.txt");
    }
    // Returns the encoded bytes whole. Eval would not do here: it builds its result from a C
    // string and would stop at the first zero byte. The type name is pasted between single quotes
    // and the table is Lua source text.
    std::string LuaEncode(const std::string& type, const std::string& table) {
        lua_State* L = lua.L;
        const std::string chunk = "return pb.encode('" + type + "', " + table + ")";
        EXPECT_EQ(luaL_loadstring(L, chunk.c_str()), 0);
        if (lua_pcall(L, 0, 1, 0) != 0) {
            // A Lua error is recorded as a test failure and the stack is restored, so the caller's
            // comparison still runs, with an empty result.
            ADD_FAILURE() << lua_tostring(L, -1);
            lua_pop(L, 1);
            return "";
        }
        std::size_t len = 0;
        const char* s = lua_tolstring(L, -1, &len);
        std::string out(s, len);
        lua_pop(L, 1);
        return out;
    }
    void SetBytes(const char* global, const std::string& bytes) {
        lua_pushlstring(lua.L, bytes.data(), bytes.size());
        lua_setglobal(lua.L, global);
    }

    ovtest::TempDir dir;
    // Every test gets its own fixture, hence a new interpreter and directory, and SetUp loads the
    // descriptors again each time.
    ovtest::LuaModuleState lua{luaopen_pb};
};

TEST_F(LuaPb, EncodesLikeProtoc) {
    // The big value is 2^64 - 1, which a Lua number cannot hold exactly, so it is passed as
    // decimal text after a '#'. In the raw string the escapes of blob reach Lua untouched and
    // become the bytes 0, 1 and 2, the same three that protoc reads from its octal escapes.
    const std::string lua = LuaEncode(".game.Player", R"({
        id = 7, name = 'Ann', gold = -5, big = '#18446744073709551615', delta = -3, online = true,
        ratio = 0.5, speed = 1.5, color = 'BLUE', scores = {1, 2, 3},
        items = { { id = 1, name = 'sword' }, { id = 2 } }, blob = '\0\1\2', email = 'a@b',
        stamp = 42, packed = {4, 5} })");
    const std::string protoc = ProtocEncode("game.Player", R"(
        id: 7 name: "Ann" gold: -5 big: 18446744073709551615 delta: -3 online: true ratio: 0.5 speed: 1.5
        color: BLUE scores: 1 scores: 2 scores: 3 items { id: 1 name: "sword" } items { id: 2 }
        blob: "\000\001\002" email: "a@b" stamp: 42 packed: 4 packed: 5)");
    // Comparing whole strings also checks the order of the fields. A Lua table has no guaranteed
    // traversal order, so the encoder cannot simply write fields as it meets them in the table.
    EXPECT_EQ(lua, protoc);
    // Enumerations by number, 64-bit integers as texts.
    EXPECT_EQ(LuaEncode("game.Player", "{ id = 1, color = 2, gold = '-5' }"),
              ProtocEncode("game.Player", "id: 1 color: BLUE gold: -5"));
    // The zero level and empty title are left out of the encoding because they equal the proto3
    // defaults, but explicit_value is written although it is 0.
    EXPECT_EQ(LuaEncode("game3.Settings", "{ level = 0, title = '', mode = 'MODE_FAST', explicit_value = 0 }"),
              ProtocEncode("game3.Settings", "mode: MODE_FAST explicit_value: 0"));
}

TEST_F(LuaPb, MapsRoundTripThroughProtoc) {
    // Map entries may be written in either order, so the bytes are not compared; protoc decodes
    // them and each entry is looked for on its own.
    const std::string bytes = LuaEncode("game.Player", "{ id = 1, stats = { hp = 10, mp = 3 } }");
    const std::string text = ProtocDecode("game.Player", bytes);
    EXPECT_NE(text.find("key: \"hp\"\n  value: 10"), std::string::npos) << text;
    EXPECT_NE(text.find("key: \"mp\"\n  value: 3"), std::string::npos) << text;
}

TEST_F(LuaPb, DecodesProtocOutput) {
    // The gold value is -(2^53 + 1), the first negative integer that a double cannot represent.
    // The field big is 64 bits wide too, but 123 fits and comes back as a plain number, so the
    // form depends on the value and not on the field type.
    SetBytes("wire", ProtocEncode("game.Player", R"(
        id: 9 gold: -9007199254740993 big: 123 color: GREEN scores: 4 scores: 5 items { id: 3 name: "x" }
        stats { key: "hp" value: 7 } phone: 555 packed: 1)"));
    // Stored in a global because each Eval is a separate chunk and locals would not last until the
    // checks. For a oneof, the decoded table also has a key with the name of the group, holding
    // the name of the member that was set: p.contact is "phone".
    lua.Eval("p = pb.decode('game.Player', wire)");
    const struct {
        const char* expr;
        const char* expected;
    } checks[] = {
        {"p.id", "9"},
        {"p.gold", "#-9007199254740993"},  // beyond 2^53: a text
        {"p.big", "123"},
        {"p.color", "GREEN"},
        {"table.concat(p.scores, ',')", "4,5"},
        {"p.items[1].name", "x"},
        {"p.stats.hp", "7"},
        {"p.phone", "555"},
        {"p.contact", "phone"},
        {"p.email", "nil"},
        {"p.name", "nil"},  // proto2: absent stays absent
        {"p.online", "nil"},
        {"p.packed[1]", "1"},
    };
    for (const auto& c : checks) EXPECT_EQ(lua.Eval(std::string("return ") + c.expr), c.expected) << c.expr;

    // Only the title is on the wire, so what the other fields answer is filled in by the decoder.
    SetBytes("wire3", ProtocEncode("game3.Settings", "title: \"t\""));
    lua.Eval("s = pb.decode('game3.Settings', wire3)");
    EXPECT_EQ(lua.Eval("return s.level"), "0");  // proto3 scalars carry their zero value
    EXPECT_EQ(lua.Eval("return s.mode"), "MODE_NONE");
    EXPECT_EQ(lua.Eval("return s.explicit_value"), "nil");  // explicit presence
    EXPECT_EQ(lua.Eval("return s.tags"), "nil");
    EXPECT_EQ(lua.Eval("return pb.decode('game3.Settings').title"), "");
}

TEST_F(LuaPb, RoundTripsInLua) {
    // 2^53 - 1 comes back as a number, and %.0f prints all its digits where tostring would round
    // to 14. The hexadecimal text is 2^63 - 1, too large for an exact number, so it returns as
    // decimal text with the '#' prefix.
    EXPECT_EQ(lua.Eval("local t = pb.decode('game.Player', pb.encode('game.Player', { id = 1, big = 2^53 - 1, "
                       "gold = '0x7FFFFFFFFFFFFFFF' })) return string.format('%.0f', t.big) .. ' ' .. t.gold"),
              "9007199254740991 #9223372036854775807");
}

TEST_F(LuaPb, DescriptorQueries) {
    // Wrapping the call in a table collects all its results for one comparison. Names are accepted
    // with or without the leading dot, and the full name is returned with it.
    EXPECT_EQ(lua.Eval("return table.concat({pb.type('game.Player')}, ',')"), ".game.Player,Player,message");
    EXPECT_EQ(lua.Eval("return table.concat({pb.type('.game.Color')}, ',')"), ".game.Color,Color,enum");
    // The map field stats has no message of its own in the schema; protoc generates the entry type
    // StatsEntry inside Player.
    EXPECT_EQ(lua.Eval("return select(3, pb.type('game.Player.StatsEntry'))"), "map");
    EXPECT_EQ(lua.Eval("return pb.type('game.Nope')"), "nil");
    // Four types come from game (Color, Item, Player and Player.StatsEntry) and two from game3
    // (Mode and Settings).
    EXPECT_EQ(lua.Eval("local n = 0 for name in pb.types() do n = n + 1 end return n"), "6");
    // The results are name, number, type, default and label, with the oneof name in sixth place
    // for a member of one. A field can be looked up by name or by number, as 15 for phone below.
    EXPECT_EQ(lua.Eval("return table.concat({pb.field('game.Player', 'name')}, ',')"), "name,2,string,nobody,optional");
    EXPECT_EQ(lua.Eval("return select(6, pb.field('game.Player', 15))"), "contact");
    EXPECT_EQ(lua.Eval("return select(3, pb.field('game.Player', 'items'))"), ".game.Item");
    EXPECT_EQ(lua.Eval("return select(5, pb.field('game.Player', 'scores'))"), "repeated");
    EXPECT_EQ(lua.Eval("return select(5, pb.field('game.Player', 'id'))"), "required");
    EXPECT_EQ(lua.Eval("local n = {} for name in pb.fields('game.Item') do n[#n + 1] = name end "
                       "return table.concat(n, ',')"),
              "id,name");
    // The lookup works both ways: a name gives its number, a number gives its name, and an
    // undeclared number gives nil.
    EXPECT_EQ(lua.Eval("return pb.enum('game.Color', 'BLUE')"), "2");
    EXPECT_EQ(lua.Eval("return pb.enum('game.Color', 1)"), "GREEN");
    EXPECT_EQ(lua.Eval("return pb.enum('game.Color', 9)"), "nil");
    // Joins a declared default, the zero of a number without one, and the first value of the
    // enumeration.
    EXPECT_EQ(lua.Eval("local d = pb.defaults('game.Player') return d.name .. d.id .. d.color"), "nobody0RED");
}

TEST_F(LuaPb, ErrorsAndClearing) {
    // Eval turns a raised error into text starting with "error: ", so these look for the telling
    // part of the message and ignore any prefix.
    EXPECT_NE(lua.Eval("return pb.encode('game.Player', { id = 'seven' })").find("expects an integer"),
              std::string::npos);
    EXPECT_NE(lua.Eval("return pb.encode('game.Player', { color = 'PURPLE' })").find("no enumeration value"),
              std::string::npos);
    EXPECT_NE(lua.Eval("return pb.encode('game.Nope', {})").find("unknown type"), std::string::npos);
    // Each of the three bytes is 0xFF, whose high bit says that more of the varint follows, so the
    // input ends inside the first field tag.
    EXPECT_NE(lua.Eval("return pb.decode('game.Player', '\\255\\255\\255')").find("invalid data"), std::string::npos);
    // A set that cannot be read is reported through return values: false, a position and a
    // message. A raised error would make Eval answer "error: ..." instead.
    EXPECT_EQ(
        lua.Eval("local ok, pos, msg = pb.load('not a descriptor set') return tostring(ok) .. (msg and ' msg' or '')"),
        "false msg");
    EXPECT_EQ(lua.Eval("return pb.type('game.Item') ~= nil"), "true");  // a failed load keeps earlier types
    // With a name, clear removes that one type, even though Player has a field of it; without
    // arguments it removes them all, after which the same set can be loaded again.
    lua.Eval("pb.clear('game.Item')");
    EXPECT_EQ(lua.Eval("return pb.type('game.Item')"), "nil");
    EXPECT_EQ(lua.Eval("return pb.type('game.Player') ~= nil"), "true");
    lua.Eval("pb.clear()");
    EXPECT_EQ(lua.Eval("return pb.type('game.Player')"), "nil");
    EXPECT_EQ(lua.Eval("return (pb.load(descriptorSet))"), "true");
    EXPECT_EQ(lua.Eval("return pb.type('game.Item') ~= nil"), "true");
}

// A message type that contains itself: a table nested past the depth the decoder accepts, or a
// table that contains itself, must give an error, never run the encoder off its stack.
TEST_F(LuaPb, EncodingRefusesNestingBeyondTheDecodersDepth) {
    dir.WriteFile("tree.proto", "syntax = \"proto2\"; package tree; "
                                "message Node { optional Node child = 1; optional int32 value = 2; }");
    ASSERT_EQ(Run("protoc -I" + dir.Path() + " --descriptor_set_out=" + dir.Join("tree.pb") + " tree.proto"), 0);
    SetBytes("treeSet", dir.ReadFile("tree.pb"));
    ASSERT_EQ(lua.Eval("return (pb.load(treeSet))"), "true");
    // Builds from the innermost table outwards: nest(3) starts with value 3, then wraps it in 2
    // and 1, giving three tables in all. It is global so that the later chunks can call it.
    lua.Eval("function nest(n) local t = { value = n } for i = n - 1, 1, -1 do t = { child = t, value = i } end "
             "return t end");

    // 100 levels encode and decode back; 101 are refused with the reason.
    EXPECT_EQ(lua.Eval("local m = pb.decode('tree.Node', pb.encode('tree.Node', nest(100))) "
                       "local d = 0 while m do d = d + 1 m = m.child end return d"),
              "100");
    EXPECT_NE(lua.Eval("return select(2, pcall(pb.encode, 'tree.Node', nest(101)))").find("nested too deeply"),
              std::string::npos);
    // This table has no innermost level, so only the depth limit can end the encoder's descent.
    EXPECT_NE(lua.Eval("local t = {} t.child = t return select(2, pcall(pb.encode, 'tree.Node', t))")
                  .find("nested too deeply"),
              std::string::npos);
}

}  // namespace

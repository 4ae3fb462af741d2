// The "pb" module through a Lua state, on hostile descriptor sets and hostile messages.
//
// First input byte even: the rest is a descriptor set for pb.load, and every type it brings is
// then described (pb.type, pb.fields, pb.defaults, the empty message). Odd: the rest is a message
// of one of the test protocol's types; what decodes must encode again, and that must decode.

#include <fuzzer/FuzzedDataProvider.h>
#include <google/protobuf/compiler/parser.h>
#include <google/protobuf/descriptor.pb.h>
#include <google/protobuf/io/tokenizer.h>
#include <google/protobuf/io/zero_copy_stream_impl_lite.h>
#include <google/protobuf/stubs/logging.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "lualib/LuaApi.h"
#include "lualib/LuaPb.h"

namespace {

// The protocol of the pb tests: every scalar kind, an enumeration, nested and repeated messages,
// a map, a oneof, packed fields, proto3 presence.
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
  optional Player friend = 18;
}
)";

constexpr const char* kProto3 = R"(syntax = "proto3";
package game3;
enum Mode { MODE_NONE = 0; MODE_FAST = 1; }
message Settings {
  int32 level = 1;
  string title = 2;
  Mode mode = 3;
  optional int32 explicit_value = 4;
  repeated string tags = 5;
  map<int64, Settings> children = 6;
  sfixed32 s32 = 7;
  sint64 s64 = 8;
}
)";

constexpr const char* kTypes[] = {"game.Player", ".game.Item", "game3.Settings"};

std::string DescriptorSet() {
    google::protobuf::FileDescriptorSet set;
    for (const auto& [name, text] : {std::pair{"game.proto", kProto2}, std::pair{"game3.proto", kProto3}}) {
        google::protobuf::io::ArrayInputStream input(text, static_cast<int>(std::strlen(text)));
        google::protobuf::io::Tokenizer tokenizer(&input, nullptr);
        google::protobuf::compiler::Parser parser;
        google::protobuf::FileDescriptorProto* file = set.add_file();
        if (!parser.Parse(&tokenizer, file)) std::abort();
        file->set_name(name);
    }
    return set.SerializeAsString();
}

lua_State* NewState() {
    lua_State* L = ovfuzz::NewLuaState();
    lua_pushcfunction(L, luaopen_pb);
    lua_call(L, 0, 0);
    return L;
}

// Runs the chunk with the bytes as its first argument; true when it ran without error.
bool Run(lua_State* L, const char* chunk, const std::string& bytes, const char* type = "") {
    lua_settop(L, 0);
    if (luaL_loadstring(L, chunk) != 0) std::abort();  // the chunks here are fixed and valid
    lua_pushlstring(L, bytes.data(), bytes.size());
    lua_pushstring(L, type);
    const bool ok = lua_pcall(L, 2, 0, 0) == 0;
    if (!ok && lua_isstring(L, -1) && std::strstr(lua_tostring(L, -1), "ORACLE") != nullptr) {
        std::fprintf(stderr, "finding: %s\n", lua_tostring(L, -1));
        std::abort();
    }
    lua_settop(L, 0);
    return ok;
}

constexpr const char* kDescribe = R"(
local bytes = ...
if not pb.load(bytes) then return end
local n = 0
for name, basename, kind in pb.types() do
  n = n + 1
  if n > 64 then break end
  pb.type(name)
  if kind == "message" then
    for fname, number in pb.fields(name) do
      pb.field(name, fname)
      pb.field(name, number)
    end
    pb.defaults(name)
    pcall(pb.decode, name)
    pcall(pb.encode, name, {})
  elseif kind == "enum" then
    pb.enum(name, 0)
    pb.enum(name, "x")
  end
end
)";

constexpr const char* kRoundTrip = R"(
local bytes, type = ...
local ok, t = pcall(pb.decode, type, bytes)
if not ok then return end
local ok2, again = pcall(pb.encode, type, t)
if not ok2 then error("ORACLE: a decoded message does not encode: " .. tostring(again)) end
local ok3, err = pcall(pb.decode, type, again)
if not ok3 then error("ORACLE: an encoded message does not decode: " .. tostring(err)) end
)";

}  // namespace

// The interpreter with the test protocol loaded, for the whole run; closed at exit.
static lua_State* fixed = nullptr;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    google::protobuf::SetLogHandler(nullptr);  // malformed input is expected; its warnings are noise
    fixed = NewState();
    if (!Run(fixed, "local bytes = ... assert(pb.load(bytes))", DescriptorSet())) std::abort();
    std::atexit([] { lua_close(fixed); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    if ((data[0] & 1) == 0) {
        lua_State* L = NewState();
        Run(L, kDescribe, rest);
        lua_close(L);
    } else {
        Run(fixed, kRoundTrip, rest, kTypes[(data[0] >> 1) % std::size(kTypes)]);
        lua_gc(fixed, LUA_GCCOLLECT, 0);
    }
    return 0;
}

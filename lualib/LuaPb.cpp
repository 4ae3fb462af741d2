/*
 * Gives Lua a `pb` module that loads serialised protobuf descriptor sets at run time and converts
 * between Lua tables and protobuf bytes by reflection, with no generated message classes. Loaded
 * files collect in one state object per interpreter, held in the Lua registry; a descriptor pool
 * and a message factory are rebuilt from them on each load. Encoding walks the descriptor and
 * pulls matching fields out of the table, decoding walks it the other way, and the remaining
 * functions answer questions about types, fields, enums and defaults. A type must be loaded before
 * it can be encoded or decoded.
 */
#include "lualib/LuaPb.h"

#include <google/protobuf/descriptor.h>
#include <google/protobuf/descriptor.pb.h>
#include <google/protobuf/descriptor_database.h>
#include <google/protobuf/dynamic_message.h>
#include <google/protobuf/message.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <exception>
#include <limits>
#include <map>
#include <memory>
#include <new>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "lualib/OVLuaGuard.h"

namespace gpb = google::protobuf;

namespace {

// Registry key shared by luaopen_pb, which stores the state under it, and State, which reads it
// back on each call.
constexpr const char* kStateKey = "ov.pb.state";
constexpr double kExactLimit = 9007199254740992.0;  // 2^53: beyond it doubles skip integers

// Joins what the pool reports while building files into one line, "file: element: message" with ";
// " between entries. Rebuild returns that line as its error, so a bad load names the element at
// fault.
class CollectErrors : public gpb::DescriptorPool::ErrorCollector {
public:
    void AddError(const std::string& filename, const std::string& element, const gpb::Message*, ErrorLocation,
                  const std::string& message) override {
        if (!text.empty()) text += "; ";
        text += filename + ": " + element + ": " + message;
    }
    std::string text;
};

// Everything the module knows, per interpreter state. The pool is rebuilt from the
// file list whenever files are loaded, so a file loaded again replaces its types.
struct PbState {
    // Keyed by file name. This list is the source from which db, pool and factory are derived, and
    // outside Load it holds only a set of files that has built successfully.
    std::map<std::string, gpb::FileDescriptorProto> files;
    // Full names without the leading dot. Hiding affects lookups by name and the type listing
    // only: a message with a field of a hidden type still encodes and decodes that field.
    std::set<std::string> hidden;
    // Destroyed in reverse order: messages' prototypes, then the pool, then its database.
    std::unique_ptr<gpb::SimpleDescriptorDatabase> db;
    std::unique_ptr<gpb::DescriptorPool> pool;
    std::unique_ptr<gpb::DynamicMessageFactory> factory;

    // Prototypes refer to descriptors in the pool, and the pool reads from the database, so they
    // go in this order. Descriptor pointers obtained earlier are dead afterwards; none may be kept
    // across a load or a clear.
    void Reset() {
        factory.reset();
        pool.reset();
        db.reset();
    }

    bool Rebuild(std::string* error) {
        Reset();
        db = std::make_unique<gpb::SimpleDescriptorDatabase>();
        for (const auto& [name, file] : files) {
            // Adding fails when the file clashes with one already there, for example by defining
            // the same symbol under another file name.
            if (!db->Add(file)) {
                *error = "cannot add file " + name;
                return false;
            }
        }
        CollectErrors errors;
        pool = std::make_unique<gpb::DescriptorPool>(db.get(), &errors);
        // With a database behind it the pool builds files only when asked, so each one is
        // requested here to bring out errors at load time. Imports are fetched from the database
        // on demand, which is why the name order of the map need not follow the dependencies.
        for (const auto& [name, file] : files) {
            if (pool->FindFileByName(name) == nullptr) {
                *error = errors.text.empty() ? "cannot build file " + name : errors.text;
                return false;
            }
        }
        // Made last, so after a failed build there is no factory. Load answers a failure by
        // rebuilding from its saved list.
        factory = std::make_unique<gpb::DynamicMessageFactory>(pool.get());
        return true;
    }
};

// Lua frees only the memory of the block. The maps and the pool inside it need the destructor, run
// here by hand because luaopen_pb built the object with placement new.
int StateGc(lua_State* L) {
    auto* s = static_cast<PbState*>(lua_touserdata(L, 1));
    if (s != nullptr) s->~PbState();
    return 0;
}

PbState& State(lua_State* L) {
    lua_getfield(L, LUA_REGISTRYINDEX, kStateKey);
    auto* s = static_cast<PbState*>(lua_touserdata(L, -1));
    lua_pop(L, 1);
    // luaL_error does not return, so the dereference below sees a real object.
    if (s == nullptr) luaL_error(L, "pb: module state missing");
    return *s;
}

// Type names are accepted both as ".game.Hero" and as "game.Hero"; the pool and the hidden set use
// the form without the dot. Only one dot is removed.
std::string_view StripDot(std::string_view name) {
    if (!name.empty() && name.front() == '.') name.remove_prefix(1);
    return name;
}

// Returns null before anything is loaded, for a hidden name and for an unknown one, so callers
// can't tell these cases apart. A name that belongs to an enum also gives null.
const gpb::Descriptor* FindMessage(PbState& s, std::string_view name) {
    if (!s.pool) return nullptr;
    const std::string full(StripDot(name));
    if (s.hidden.count(full) != 0) return nullptr;
    return s.pool->FindMessageTypeByName(full);
}

const gpb::EnumDescriptor* FindEnum(PbState& s, std::string_view name) {
    if (!s.pool) return nullptr;
    const std::string full(StripDot(name));
    if (s.hidden.count(full) != 0) return nullptr;
    return s.pool->FindEnumTypeByName(full);
}

// A failed operation: the guard raises the text as a Lua error once every C++ object of the
// operation is gone.
[[noreturn]] void Fail(const std::string& error) { throw std::runtime_error(error); }

// ------------------------------------------------------------------ numbers

bool ParseInteger(std::string_view text, bool isSigned, std::uint64_t* out) {
    // The '#' is the mark PushInt64 and PushUInt64 put before integers too large for a Lua number;
    // accepting it here lets decoded values be encoded again. It is optional, so "42", "#42",
    // "#-42" and "0x2A" all parse.
    if (!text.empty() && text.front() == '#') text.remove_prefix(1);
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    int base = 10;
    // The size test leaves a bare "0x" to the decimal parser, which stops at the 'x' and so fails.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    }
    if (text.empty()) return false;
    std::uint64_t v = 0;
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v, base);
    // The whole text must be consumed: "12a" and "1.5" are refused, and so is a number beyond 64
    // bits.
    if (ec != std::errc() || p != text.data() + text.size()) return false;
    if (negative) {
        // An unsigned field takes "-0" but no other negative text.
        if (!isSigned && v != 0) return false;
        // The magnitude may reach 2^63, one more than the largest positive value, so that the
        // smallest int64 parses. Negating by ~v + 1 stays in unsigned arithmetic, where it can't
        // overflow: 1 becomes 0xFFFFFFFFFFFFFFFF, the bits of -1.
        if (v > std::uint64_t{1} << 63) return false;
        v = ~v + 1;
    } else if (isSigned && base == 10 && v > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
        // Only decimal text is held to the int64 maximum. Hexadecimal is taken as a bit pattern,
        // so "0xFFFFFFFFFFFFFFFF" in a signed field means -1.
        return false;
    }
    *out = v;
    return true;
}

// Lua numbers to two's complement bits, saturating instead of overflowing.
std::uint64_t NumberBits(lua_Number n) {
    // The tests before the casts matter: converting a NaN or an out-of-range double to an integer
    // is undefined in C++.
    if (std::isnan(n)) return 0;
    n = std::trunc(n);
    if (n < 0) {
        if (n <= -9223372036854775808.0) return std::uint64_t{1} << 63;
        // Through int64 first, because casting a negative double straight to an unsigned type is
        // undefined. -1.7 is cut to -1 and gives all bits set.
        return static_cast<std::uint64_t>(static_cast<std::int64_t>(n));
    }
    if (n >= 18446744073709551616.0) return std::numeric_limits<std::uint64_t>::max();
    return static_cast<std::uint64_t>(n);
}

void PushInt64(lua_State* L, std::int64_t v) {
    // The limit itself is excluded: 2^53 + 1 rounds to 2^53 as a double, so from there on a number
    // could stand for two integers. 9007199254740991 is pushed as a number, 9007199254740992 as
    // the string "#9007199254740992".
    if (static_cast<double>(v) > -kExactLimit && static_cast<double>(v) < kExactLimit) {
        lua_pushnumber(L, static_cast<lua_Number>(v));
    } else {
        const std::string text = std::string("#").append(std::to_string(v));
        lua_pushlstring(L, text.data(), text.size());
    }
}

void PushUInt64(lua_State* L, std::uint64_t v) {
    if (static_cast<double>(v) < kExactLimit) {
        lua_pushnumber(L, static_cast<lua_Number>(v));
    } else {
        const std::string text = std::string("#").append(std::to_string(v));
        lua_pushlstring(L, text.data(), text.size());
    }
}

// ------------------------------------------------------------------ encode

std::string FieldLabel(const gpb::FieldDescriptor* f) { return f->containing_type()->name() + "." + f->name(); }

const char* TypeNameOf(lua_State* L, int idx) { return lua_typename(L, lua_type(L, idx)); }

// Messages nest at most this deep when encoded: the decoder (libprotobuf) refuses deeper ones
// anyway, and a table that contains itself must end in an error, not in a stack overflow.
constexpr int kMaxEncodeDepth = 100;

bool EncodeTable(lua_State* L, int idx, gpb::Message* msg, std::string& error, int depth);

// Reads the Lua value at idx as one value of the field's type and stores it
// (appended for repeated fields).
bool EncodeValue(lua_State* L, int idx, gpb::Message* msg, const gpb::FieldDescriptor* f, std::string& error,
                 int depth) {
    const gpb::Reflection* r = msg->GetReflection();
    const bool rep = f->is_repeated();
    // Sets the error and yields false, so that a failing branch can return its result directly.
    auto expect = [&](const char* what) {
        error = "pb.encode: field '" + FieldLabel(f) + "' expects " + what + ", got " + TypeNameOf(L, idx);
        return false;
    };
    // A string goes through ParseInteger, which refuses a sign or size that doesn't fit, while a
    // number goes through NumberBits, which has no notion of the field's sign: the string "-1"
    // fails for an unsigned field, but the number -1 is stored as its two's complement bits.
    auto integer = [&](bool isSigned, std::uint64_t* out) {
        if (lua_type(L, idx) == LUA_TNUMBER) {
            *out = NumberBits(lua_tonumber(L, idx));
            return true;
        }
        if (lua_type(L, idx) == LUA_TSTRING) {
            std::size_t len = 0;
            const char* s = lua_tolstring(L, idx, &len);
            if (ParseInteger(std::string_view(s, len), isSigned, out)) return true;
            error = "pb.encode: field '" + FieldLabel(f) + "' expects an integer, got '" + std::string(s, len) + "'";
            return false;
        }
        return expect("an integer");
    };
    switch (f->cpp_type()) {
        case gpb::FieldDescriptor::CPPTYPE_INT32: {
            std::uint64_t v = 0;
            if (!integer(true, &v)) return false;
            // Keeps the low 32 bits without a range error: 4294967295 becomes -1, and 4294967301
            // becomes 5.
            const auto x = static_cast<std::int32_t>(static_cast<std::uint32_t>(v));
            rep ? r->AddInt32(msg, f, x) : r->SetInt32(msg, f, x);
            return true;
        }
        case gpb::FieldDescriptor::CPPTYPE_UINT32: {
            std::uint64_t v = 0;
            if (!integer(false, &v)) return false;
            const auto x = static_cast<std::uint32_t>(v);
            rep ? r->AddUInt32(msg, f, x) : r->SetUInt32(msg, f, x);
            return true;
        }
        case gpb::FieldDescriptor::CPPTYPE_INT64: {
            std::uint64_t v = 0;
            if (!integer(true, &v)) return false;
            const auto x = static_cast<std::int64_t>(v);
            rep ? r->AddInt64(msg, f, x) : r->SetInt64(msg, f, x);
            return true;
        }
        case gpb::FieldDescriptor::CPPTYPE_UINT64: {
            std::uint64_t v = 0;
            if (!integer(false, &v)) return false;
            rep ? r->AddUInt64(msg, f, v) : r->SetUInt64(msg, f, v);
            return true;
        }
        case gpb::FieldDescriptor::CPPTYPE_DOUBLE: {
            // lua_isnumber also accepts strings that convert to a number, so "1.5" is valid for a
            // floating-point field.
            if (!lua_isnumber(L, idx)) return expect("a number");
            const double x = lua_tonumber(L, idx);
            rep ? r->AddDouble(msg, f, x) : r->SetDouble(msg, f, x);
            return true;
        }
        case gpb::FieldDescriptor::CPPTYPE_FLOAT: {
            if (!lua_isnumber(L, idx)) return expect("a number");
            const auto x = static_cast<float>(lua_tonumber(L, idx));
            rep ? r->AddFloat(msg, f, x) : r->SetFloat(msg, f, x);
            return true;
        }
        case gpb::FieldDescriptor::CPPTYPE_BOOL: {
            bool x = false;
            // Numbers count as true unless zero. Strings are refused, even "false", which Lua
            // itself would treat as true.
            if (lua_type(L, idx) == LUA_TBOOLEAN) {
                x = lua_toboolean(L, idx) != 0;
            } else if (lua_type(L, idx) == LUA_TNUMBER) {
                x = lua_tonumber(L, idx) != 0;
            } else {
                return expect("a boolean");
            }
            rep ? r->AddBool(msg, f, x) : r->SetBool(msg, f, x);
            return true;
        }
        case gpb::FieldDescriptor::CPPTYPE_ENUM: {
            int number = 0;
            if (lua_type(L, idx) == LUA_TSTRING) {
                const gpb::EnumValueDescriptor* v = f->enum_type()->FindValueByName(lua_tostring(L, idx));
                if (v == nullptr) {
                    error = "pb.encode: field '" + FieldLabel(f) + "' has no enumeration value '" +
                            lua_tostring(L, idx) + "'";
                    return false;
                }
                number = v->number();
            } else if (lua_type(L, idx) == LUA_TNUMBER) {
                // Numbers are not looked up in the enum here, unlike names. This lets a value that
                // PushEnum decoded as a bare number, for want of a name, be encoded again.
                number = static_cast<std::int32_t>(static_cast<std::uint32_t>(NumberBits(lua_tonumber(L, idx))));
            } else {
                return expect("an enumeration name or number");
            }
            rep ? r->AddEnumValue(msg, f, number) : r->SetEnumValue(msg, f, number);
            return true;
        }
        case gpb::FieldDescriptor::CPPTYPE_STRING: {
            if (lua_type(L, idx) != LUA_TSTRING && lua_type(L, idx) != LUA_TNUMBER) return expect("a string");
            std::size_t len = 0;
            // Given a number, lua_tolstring rewrites the stack slot as a string. That is harmless
            // because callers pass a slot holding a copy, not the table's own entry. The explicit
            // length keeps zero bytes, which bytes fields (also handled in this case) may contain.
            const char* s = lua_tolstring(L, idx, &len);
            std::string x(s, len);
            rep ? r->AddString(msg, f, std::move(x)) : r->SetString(msg, f, std::move(x));
            return true;
        }
        case gpb::FieldDescriptor::CPPTYPE_MESSAGE: {
            if (lua_type(L, idx) != LUA_TTABLE) return expect("a table");
            // The sub-message is created before its table is read, so an empty table still marks
            // the field as present or appends an empty element.
            gpb::Message* sub = rep ? r->AddMessage(msg, f) : r->MutableMessage(msg, f);
            // The one place where depth grows. Map entries and list elements don't count as levels
            // themselves, but messages inside them pass through here and do.
            return EncodeTable(L, idx, sub, error, depth + 1);
        }
    }
    return expect("a supported value");
}

bool EncodeMap(lua_State* L, int idx, gpb::Message* msg, const gpb::FieldDescriptor* f, std::string& error,
               int depth) {
    // Reflection shows a map field as a repeated field of entry messages with a key and a value,
    // so each pair of the Lua table becomes one added entry. Pairs come in lua_next order, so the
    // order of entries in the output is not fixed.
    const gpb::Descriptor* entry = f->message_type();
    const gpb::FieldDescriptor* keyField = entry->map_key();
    const gpb::FieldDescriptor* valueField = entry->map_value();
    lua_pushnil(L);
    // idx must be absolute here, since the loop keeps a key on the stack. EncodeTable passes such
    // an index.
    while (lua_next(L, idx) != 0) {
        const int top = lua_gettop(L);
        gpb::Message* item = msg->GetReflection()->AddMessage(msg, f);
        // A numeric key must not be converted in place: lua_next needs it unchanged.
        lua_pushvalue(L, top - 1);
        // The stack now holds the key at top - 1, the value at top and the copied key at top + 1.
        const bool ok = EncodeValue(L, top + 1, item, keyField, error, depth) &&
                        EncodeValue(L, top, item, valueField, error, depth);
        // Drops the value and the key copy but leaves the original key, from which the next
        // lua_next continues.
        lua_settop(L, top - 1);
        if (!ok) {
            // When iteration is cut short the key is still there; removing it leaves the stack as
            // it was on entry.
            lua_pop(L, 1);
            return false;
        }
    }
    return true;
}

bool EncodeTable(lua_State* L, int idx, gpb::Message* msg, std::string& error, int depth) {
    // A relative index would point elsewhere after the first push below.
    if (idx < 0) idx = lua_gettop(L) + idx + 1;
    // Encode starts at depth 1, so 100 levels pass and the 101st fails. Eight slots cover the most
    // a level holds at once: the field's table, a map key, its value and the key copy. Nested
    // levels reserve their own.
    if (depth > kMaxEncodeDepth || !lua_checkstack(L, 8)) {
        error = "pb.encode: message nested too deeply";
        return false;
    }
    const gpb::Descriptor* d = msg->GetDescriptor();
    // The descriptor drives the loop, not the table, so keys the message doesn't define are
    // ignored without an error. That includes the oneof names DecodeMessage adds. If a table fills
    // several members of one oneof, the last in declaration order wins, since setting one clears
    // the others.
    for (int i = 0; i < d->field_count(); ++i) {
        const gpb::FieldDescriptor* f = d->field(i);
        // lua_getfield honours metatables, so a field may come from __index. List elements are
        // read raw further down.
        lua_getfield(L, idx, f->name().c_str());
        const int v = lua_gettop(L);
        bool ok = true;
        if (lua_isnil(L, v)) {
            // absent
        } else if (f->is_map()) {
            ok = lua_type(L, v) == LUA_TTABLE ? EncodeMap(L, v, msg, f, error, depth) : false;
            // EncodeMap fills in the error for a bad key or value; an empty error therefore means
            // the value was not a table at all.
            if (!ok && error.empty()) error = "pb.encode: map field '" + FieldLabel(f) + "' expects a table";
        } else if (f->is_repeated()) {
            if (lua_type(L, v) != LUA_TTABLE) {
                error = "pb.encode: repeated field '" + FieldLabel(f) + "' expects a table";
                ok = false;
            } else {
                // A hole inside the counted length is read as nil, which EncodeValue refuses for
                // each field type; nothing is skipped silently.
                const int n = static_cast<int>(lua_objlen(L, v));
                for (int k = 1; ok && k <= n; ++k) {
                    lua_rawgeti(L, v, k);
                    ok = EncodeValue(L, lua_gettop(L), msg, f, error, depth);
                    lua_pop(L, 1);
                }
            }
        } else {
            ok = EncodeValue(L, v, msg, f, error, depth);
        }
        lua_pop(L, 1);
        if (!ok) return false;
    }
    return true;
}

// ------------------------------------------------------------------ decode

bool IsProto3(const gpb::Descriptor* d) { return d->file()->syntax() == gpb::FileDescriptor::SYNTAX_PROTO3; }

void DecodeMessage(lua_State* L, const gpb::Message& msg);

// A number the enum has no name for is passed on as a number rather than lost. Where several names
// share a number, the first one defined is given.
void PushEnum(lua_State* L, const gpb::EnumDescriptor* e, int number) {
    const gpb::EnumValueDescriptor* v = e->FindValueByNumber(number);
    if (v != nullptr) {
        lua_pushstring(L, v->name().c_str());
    } else {
        lua_pushnumber(L, number);
    }
}

// Pushes one value of a field: element index for repeated fields, -1 for singular ones.
void PushValue(lua_State* L, const gpb::Message& msg, const gpb::FieldDescriptor* f, int index) {
    // 32-bit integers fit a Lua number exactly; the 64-bit cases may push a "#" string instead, so
    // Lua code must be ready for both.
    const gpb::Reflection* r = msg.GetReflection();
    const bool rep = index >= 0;
    switch (f->cpp_type()) {
        case gpb::FieldDescriptor::CPPTYPE_INT32:
            lua_pushnumber(L, rep ? r->GetRepeatedInt32(msg, f, index) : r->GetInt32(msg, f));
            return;
        case gpb::FieldDescriptor::CPPTYPE_UINT32:
            lua_pushnumber(L, rep ? r->GetRepeatedUInt32(msg, f, index) : r->GetUInt32(msg, f));
            return;
        case gpb::FieldDescriptor::CPPTYPE_INT64:
            PushInt64(L, rep ? r->GetRepeatedInt64(msg, f, index) : r->GetInt64(msg, f));
            return;
        case gpb::FieldDescriptor::CPPTYPE_UINT64:
            PushUInt64(L, rep ? r->GetRepeatedUInt64(msg, f, index) : r->GetUInt64(msg, f));
            return;
        case gpb::FieldDescriptor::CPPTYPE_DOUBLE:
            lua_pushnumber(L, rep ? r->GetRepeatedDouble(msg, f, index) : r->GetDouble(msg, f));
            return;
        case gpb::FieldDescriptor::CPPTYPE_FLOAT:
            lua_pushnumber(L, rep ? r->GetRepeatedFloat(msg, f, index) : r->GetFloat(msg, f));
            return;
        case gpb::FieldDescriptor::CPPTYPE_BOOL:
            lua_pushboolean(L, (rep ? r->GetRepeatedBool(msg, f, index) : r->GetBool(msg, f)) ? 1 : 0);
            return;
        case gpb::FieldDescriptor::CPPTYPE_ENUM:
            PushEnum(L, f->enum_type(), rep ? r->GetRepeatedEnumValue(msg, f, index) : r->GetEnumValue(msg, f));
            return;
        case gpb::FieldDescriptor::CPPTYPE_STRING: {
            // Reflection fills scratch only if the message doesn't hold the text as a std::string.
            // The reference may point into it, so it has to live until the push.
            std::string scratch;
            const std::string& s =
                rep ? r->GetRepeatedStringReference(msg, f, index, &scratch) : r->GetStringReference(msg, f, &scratch);
            lua_pushlstring(L, s.data(), s.size());
            return;
        }
        case gpb::FieldDescriptor::CPPTYPE_MESSAGE:
            DecodeMessage(L, rep ? r->GetRepeatedMessage(msg, f, index) : r->GetMessage(msg, f));
            return;
    }
    lua_pushnil(L);
}

void DecodeMessage(lua_State* L, const gpb::Message& msg) {
    luaL_checkstack(L, 8, "pb.decode: message nested too deeply");
    const gpb::Descriptor* d = msg.GetDescriptor();
    const gpb::Reflection* r = msg.GetReflection();
    const bool proto3 = IsProto3(d);
    lua_createtable(L, 0, d->field_count());
    const int t = lua_gettop(L);
    for (int i = 0; i < d->field_count(); ++i) {
        const gpb::FieldDescriptor* f = d->field(i);
        if (f->is_map()) {
            const int n = r->FieldSize(msg, f);
            // An empty map or list leaves its key out, so Lua sees nil there and not an empty
            // table.
            if (n == 0) continue;
            lua_createtable(L, 0, n);
            const gpb::FieldDescriptor* keyField = f->message_type()->map_key();
            const gpb::FieldDescriptor* valueField = f->message_type()->map_value();
            for (int k = 0; k < n; ++k) {
                const gpb::Message& item = r->GetRepeatedMessage(msg, f, k);
                // Entries are read as singular messages, hence -1. A 64-bit key beyond the exact
                // range turns into a "#" string key.
                PushValue(L, item, keyField, -1);
                PushValue(L, item, valueField, -1);
                lua_rawset(L, -3);
            }
            lua_setfield(L, t, f->name().c_str());
        } else if (f->is_repeated()) {
            const int n = r->FieldSize(msg, f);
            if (n == 0) continue;
            lua_createtable(L, n, 0);
            for (int k = 0; k < n; ++k) {
                PushValue(L, msg, f, k);
                // Protobuf counts elements from 0, Lua from 1.
                lua_rawseti(L, -2, k + 1);
            }
            lua_setfield(L, t, f->name().c_str());
        } else if (r->HasField(msg, f) ||
                   (proto3 && !f->has_presence() && f->cpp_type() != gpb::FieldDescriptor::CPPTYPE_MESSAGE)) {
            // Reached for fields that are set, and for proto3 scalars that don't track presence:
            // these are written even when 0, false or empty, because an unset one can't be told
            // from a zero. Unset proto2 fields, `optional` proto3 fields and sub-messages stay
            // nil.
            PushValue(L, msg, f, -1);
            lua_setfield(L, t, f->name().c_str());
        }
    }
    // Real oneofs come before the synthetic ones that back proto3 `optional` fields, so this count
    // both leaves those out and is valid for oneof_decl.
    for (int i = 0; i < d->real_oneof_decl_count(); ++i) {
        const gpb::OneofDescriptor* o = d->oneof_decl(i);
        const gpb::FieldDescriptor* set = r->GetOneofFieldDescriptor(msg, o);
        if (set == nullptr) continue;
        // The oneof's name maps to the name of the member that is set: with `text` set in a oneof
        // `body`, the table has body = "text" next to the text field itself.
        lua_pushstring(L, set->name().c_str());
        lua_setfield(L, t, o->name().c_str());
    }
}

// ------------------------------------------------------------------ descriptors

void PushDefault(lua_State* L, const gpb::FieldDescriptor* f) {
    // Without a declared default protobuf supplies the implicit one: zero, false, an empty string
    // or the enum's first value. PushFieldInfo asks only for declared defaults, Defaults for both
    // kinds.
    switch (f->cpp_type()) {
        case gpb::FieldDescriptor::CPPTYPE_INT32:
            lua_pushnumber(L, f->default_value_int32());
            return;
        case gpb::FieldDescriptor::CPPTYPE_UINT32:
            lua_pushnumber(L, f->default_value_uint32());
            return;
        case gpb::FieldDescriptor::CPPTYPE_INT64:
            PushInt64(L, f->default_value_int64());
            return;
        case gpb::FieldDescriptor::CPPTYPE_UINT64:
            PushUInt64(L, f->default_value_uint64());
            return;
        case gpb::FieldDescriptor::CPPTYPE_DOUBLE:
            lua_pushnumber(L, f->default_value_double());
            return;
        case gpb::FieldDescriptor::CPPTYPE_FLOAT:
            lua_pushnumber(L, f->default_value_float());
            return;
        case gpb::FieldDescriptor::CPPTYPE_BOOL:
            lua_pushboolean(L, f->default_value_bool() ? 1 : 0);
            return;
        case gpb::FieldDescriptor::CPPTYPE_ENUM:
            lua_pushstring(L, f->default_value_enum()->name().c_str());
            return;
        case gpb::FieldDescriptor::CPPTYPE_STRING:
            lua_pushlstring(L, f->default_value_string().data(), f->default_value_string().size());
            return;
        case gpb::FieldDescriptor::CPPTYPE_MESSAGE:
            break;
    }
    lua_pushnil(L);
}

std::string FieldTypeName(const gpb::FieldDescriptor* f) {
    // Message and enum types are given with a leading dot, the form Type returns and StripDot
    // accepts; scalars get their plain protobuf name, such as "int32".
    if (f->type() == gpb::FieldDescriptor::TYPE_MESSAGE || f->type() == gpb::FieldDescriptor::TYPE_GROUP) {
        return std::string(".").append(f->message_type()->full_name());
    }
    if (f->type() == gpb::FieldDescriptor::TYPE_ENUM) return std::string(".").append(f->enum_type()->full_name());
    return f->type_name();
}

const char* FieldLabelName(const gpb::FieldDescriptor* f) {
    // Map fields are repeated to protobuf and come out as "repeated" too. Proto3 fields without a
    // label end up as "optional".
    if (f->is_repeated()) return "repeated";
    if (f->is_required()) return "required";
    return "optional";
}

// name, number, type, default, label, oneof
int PushFieldInfo(lua_State* L, const gpb::FieldDescriptor* f) {
    // Pushes six values whatever the field, with nil standing in for a missing default or oneof,
    // so each value keeps its position.
    lua_pushstring(L, f->name().c_str());
    lua_pushnumber(L, f->number());
    const std::string type = FieldTypeName(f);
    lua_pushlstring(L, type.data(), type.size());
    if (f->has_default_value()) {
        PushDefault(L, f);
    } else {
        lua_pushnil(L);
    }
    lua_pushstring(L, FieldLabelName(f));
    if (f->real_containing_oneof() != nullptr) {
        lua_pushstring(L, f->real_containing_oneof()->name().c_str());
    } else {
        lua_pushnil(L);
    }
    return 6;
}

// Message and enum descriptors have no common base class, so the pointers are stored untyped, with
// a parallel entry in kinds: 0 for a message, 1 for an enum. Both vectors must grow together, as
// Types casts by that number.
void CollectTypes(const gpb::Descriptor* d, std::vector<const void*>* out, std::vector<int>* kinds) {
    out->push_back(d);
    kinds->push_back(0);
    for (int i = 0; i < d->enum_type_count(); ++i) {
        out->push_back(d->enum_type(i));
        kinds->push_back(1);
    }
    // A message precedes its nested types, and the entry types generated for map fields are among
    // them.
    for (int i = 0; i < d->nested_type_count(); ++i) CollectTypes(d->nested_type(i), out, kinds);
}

void PushTypeInfo(lua_State* L, const std::string& full, const std::string& base, const char* kind) {
    const std::string dotted = std::string(".").append(full);
    lua_pushlstring(L, dotted.data(), dotted.size());
    lua_pushlstring(L, base.data(), base.size());
    lua_pushstring(L, kind);
}

// A map field has a hidden entry message behind it; this marks such types so that scripts can tell
// them from declared ones.
const char* MessageKind(const gpb::Descriptor* d) { return d->options().map_entry() ? "map" : "message"; }

// ------------------------------------------------------------------ module functions

int Load(lua_State* L) {
    std::size_t len = 0;
    const char* data = luaL_checklstring(L, 1, &len);
    PbState& s = State(L);
    gpb::FileDescriptorSet set;
    std::string error;
    // Errors of the load itself are returned as false, 0 and a text, not raised; only a wrong
    // argument type raises.
    if (!set.ParseFromArray(data, static_cast<int>(len))) {
        error = "pb.load: not a serialised descriptor set";
    } else {
        // Copied so that the file list can be put back whole if one file of the set fails to
        // build.
        auto saved = s.files;
        for (const auto& file : set.file()) {
            s.files[file.name()] = file;
            // A type loaded again is visible again.
            std::string prefix = file.package().empty() ? "" : file.package() + ".";
            // Works by package, not by the types the file defines: loading a file of package
            // "game" unhides "game.Hero" and also "game.ui.Panel". A file without a package has an
            // empty prefix, which matches each hidden name.
            for (auto it = s.hidden.begin(); it != s.hidden.end();) {
                it = it->rfind(prefix, 0) == 0 ? s.hidden.erase(it) : std::next(it);
            }
        }
        // Rebuild discards the old pool before it makes the new one, so after a failure the
        // earlier types are gone too. Building the saved list again restores them; its error is
        // ignored because that list has built before.
        if (!s.Rebuild(&error)) {
            s.files = std::move(saved);
            std::string ignored;
            s.Rebuild(&ignored);
            error = "pb.load: " + error;
        }
    }
    if (!error.empty()) {
        lua_pushboolean(L, 0);
        lua_pushnumber(L, 0);
        lua_pushlstring(L, error.data(), error.size());
        return 3;
    }
    lua_pushboolean(L, 1);
    // The 1-based position just after the data that was read: 121 for 120 bytes.
    lua_pushnumber(L, static_cast<lua_Number>(len + 1));
    return 2;
}

int Clear(lua_State* L) {
    PbState& s = State(L);
    // Without an argument everything loaded is dropped. With a name the type is only hidden, since
    // a pool can't give up a single type; the name isn't checked for existence.
    if (lua_isnoneornil(L, 1)) {
        s.Reset();
        s.files.clear();
        s.hidden.clear();
    } else {
        s.hidden.insert(std::string(StripDot(luaL_checkstring(L, 1))));
    }
    return 0;
}

int Encode(lua_State* L) {
    const char* type = luaL_checkstring(L, 1);
    luaL_checktype(L, 2, LUA_TTABLE);
    PbState& s = State(L);
    const gpb::Descriptor* d = FindMessage(s, type);
    if (d == nullptr) {
        Fail(std::string("pb.encode: unknown type '") + type + "'");
    }
    // The prototype belongs to the factory, the new message to this call. The message must be gone
    // before the factory or the pool is reset.
    std::unique_ptr<gpb::Message> msg(s.factory->GetPrototype(d)->New());
    std::string error;
    if (!EncodeTable(L, 2, msg.get(), error, 1)) Fail(error);
    std::string out;
    // The partial form accepts missing required fields, matching EncodeTable, which treats nil as
    // absent without complaint.
    if (!msg->SerializePartialToString(&out)) {
        Fail(std::string("pb.encode: cannot serialise '") + type + "'");
    }
    lua_pushlstring(L, out.data(), out.size());
    return 1;
}

int Decode(lua_State* L) {
    const char* type = luaL_checkstring(L, 1);
    std::size_t len = 0;
    // Absent or nil data is decoded as zero bytes, which gives a message with nothing set.
    const char* data = lua_isnoneornil(L, 2) ? "" : luaL_checklstring(L, 2, &len);
    PbState& s = State(L);
    const gpb::Descriptor* d = FindMessage(s, type);
    if (d == nullptr) {
        Fail(std::string("pb.decode: unknown type '") + type + "'");
    }
    std::unique_ptr<gpb::Message> msg(s.factory->GetPrototype(d)->New());
    // The parser takes an int length, so the size is tested before the cast. Missing required
    // fields are no error here either.
    if (len > static_cast<std::size_t>(std::numeric_limits<int>::max()) ||
        !msg->ParsePartialFromArray(data, static_cast<int>(len))) {
        Fail(std::string("pb.decode: invalid data for type '") + type + "'");
    }
    DecodeMessage(L, *msg);
    return 1;
}

int Type(lua_State* L) {
    const char* name = luaL_checkstring(L, 1);
    PbState& s = State(L);
    // Messages and enums share one namespace in protobuf, so at most one of the two lookups
    // succeeds. An unknown or hidden name gives nil, where Encode and Decode raise an error.
    if (const gpb::Descriptor* d = FindMessage(s, name)) {
        PushTypeInfo(L, d->full_name(), d->name(), MessageKind(d));
        return 3;
    }
    if (const gpb::EnumDescriptor* e = FindEnum(s, name)) {
        PushTypeInfo(L, e->full_name(), e->name(), "enum");
        return 3;
    }
    lua_pushnil(L);
    return 1;
}

// Iterator over a prepared list of {name, basename, kind} triples (upvalue 1), position in upvalue 2.
int ListNext(lua_State* L) {
    // The position lives in the closure, so the arguments a generic `for` passes are ignored, and
    // each iterator can be walked only once.
    const int i = static_cast<int>(lua_tonumber(L, lua_upvalueindex(2))) + 1;
    lua_rawgeti(L, lua_upvalueindex(1), i);
    // The nil ends a `for` loop. The position isn't advanced, so calling again after the end gives
    // nil again.
    if (lua_isnil(L, -1)) return 1;
    lua_pushnumber(L, i);
    lua_replace(L, lua_upvalueindex(2));
    const int entry = lua_gettop(L);
    const int n = static_cast<int>(lua_objlen(L, entry));
    for (int k = 1; k <= n; ++k) lua_rawgeti(L, entry, k);
    return n;
}

void PushIterator(lua_State* L) {
    // Expects the finished list on top of the stack. The closure takes the list and this starting
    // position as its two upvalues and replaces them on the stack.
    lua_pushnumber(L, 0);
    lua_pushcclosure(L, ListNext, 2);
}

int Types(lua_State* L) {
    PbState& s = State(L);
    lua_newtable(L);
    int row = 0;
    // With nothing loaded the list stays empty and the iterator ends at once. The rows are plain
    // Lua strings copied beforehand, so an iterator stays valid if the pool is rebuilt during the
    // loop.
    if (s.pool) {
        for (const auto& [name, proto] : s.files) {
            const gpb::FileDescriptor* file = s.pool->FindFileByName(name);
            if (file == nullptr) continue;
            std::vector<const void*> types;
            std::vector<int> kinds;
            for (int i = 0; i < file->enum_type_count(); ++i) {
                types.push_back(file->enum_type(i));
                kinds.push_back(1);
            }
            // Files come in name order; within a file the top-level enums come first, then each
            // message followed by what is nested in it.
            for (int i = 0; i < file->message_type_count(); ++i) CollectTypes(file->message_type(i), &types, &kinds);
            for (std::size_t i = 0; i < types.size(); ++i) {
                std::string full;
                if (kinds[i] == 0) {
                    const auto* d = static_cast<const gpb::Descriptor*>(types[i]);
                    if (s.hidden.count(d->full_name()) != 0) continue;
                    lua_createtable(L, 3, 0);
                    PushTypeInfo(L, d->full_name(), d->name(), MessageKind(d));
                } else {
                    const auto* e = static_cast<const gpb::EnumDescriptor*>(types[i]);
                    if (s.hidden.count(e->full_name()) != 0) continue;
                    lua_createtable(L, 3, 0);
                    PushTypeInfo(L, e->full_name(), e->name(), "enum");
                }
                // The stack is list, row, full name, base name, kind. Each store pops the top
                // value, so they are written last to first and the row's index moves from -4 to
                // -2.
                lua_rawseti(L, -4, 3);
                lua_rawseti(L, -3, 2);
                lua_rawseti(L, -2, 1);
                lua_rawseti(L, -2, ++row);
            }
        }
    }
    PushIterator(L);
    return 1;
}

const gpb::FieldDescriptor* FindField(lua_State* L, const gpb::Descriptor* d, int idx) {
    // Tests the actual type, so the string "3" is looked up as a field name and not as number 3.
    if (lua_type(L, idx) == LUA_TNUMBER) return d->FindFieldByNumber(static_cast<int>(lua_tonumber(L, idx)));
    const char* name = lua_tostring(L, idx);
    // lua_tostring gives null for values such as tables or booleans; these count as not found.
    return name != nullptr ? d->FindFieldByName(name) : nullptr;
}

int Field(lua_State* L) {
    const char* type = luaL_checkstring(L, 1);
    luaL_checkany(L, 2);
    const gpb::Descriptor* d = FindMessage(State(L), type);
    const gpb::FieldDescriptor* f = d != nullptr ? FindField(L, d, 2) : nullptr;
    // Unknown type and unknown field look the same to the caller: a single nil instead of the six
    // values.
    if (f == nullptr) {
        lua_pushnil(L);
        return 1;
    }
    return PushFieldInfo(L, f);
}

int Fields(lua_State* L) {
    const char* type = luaL_checkstring(L, 1);
    const gpb::Descriptor* d = FindMessage(State(L), type);
    lua_newtable(L);
    const int list = lua_gettop(L);
    // An unknown type yields an iterator over nothing rather than an error.
    for (int i = 0; d != nullptr && i < d->field_count(); ++i) {
        lua_createtable(L, 6, 0);
        const int n = PushFieldInfo(L, d->field(i));
        // The new row sits at list + 1 with its values above it. Storing from the highest index
        // down matches the order in which they are popped.
        for (int k = n; k >= 1; --k) lua_rawseti(L, list + 1, k);
        lua_rawseti(L, list, i + 1);
    }
    PushIterator(L);
    return 1;
}

int Enum(lua_State* L) {
    const char* type = luaL_checkstring(L, 1);
    luaL_checkany(L, 2);
    const gpb::EnumDescriptor* e = FindEnum(State(L), type);
    const gpb::EnumValueDescriptor* v = nullptr;
    // The type of the key picks the direction: a number is turned into its name, a string into its
    // number.
    const bool byNumber = lua_type(L, 2) == LUA_TNUMBER;
    if (e != nullptr) {
        v = byNumber ? e->FindValueByNumber(static_cast<int>(lua_tonumber(L, 2)))
                     : (lua_tostring(L, 2) != nullptr ? e->FindValueByName(lua_tostring(L, 2)) : nullptr);
    }
    if (v == nullptr) {
        lua_pushnil(L);
    } else if (byNumber) {
        lua_pushstring(L, v->name().c_str());
    } else {
        lua_pushnumber(L, v->number());
    }
    return 1;
}

int Defaults(lua_State* L) {
    const char* type = luaL_checkstring(L, 1);
    const gpb::Descriptor* d = FindMessage(State(L), type);
    if (d == nullptr) {
        Fail(std::string("pb.defaults: unknown type '") + type + "'");
    }
    lua_newtable(L);
    for (int i = 0; i < d->field_count(); ++i) {
        const gpb::FieldDescriptor* f = d->field(i);
        // Lists, maps and sub-messages have no scalar default and are left out, so the table never
        // holds an empty table for them.
        if (f->is_repeated() || f->cpp_type() == gpb::FieldDescriptor::CPPTYPE_MESSAGE) continue;
        PushDefault(L, f);
        lua_setfield(L, -2, f->name().c_str());
    }
    return 1;
}

// Fail reports errors by throwing, so a function that uses it has to be registered through
// Guarded, where the exception is turned into a Lua error.
const OVLuaGuard::Entry kFunctions[] = {
    OVLuaGuard::Guarded<&Load>("load"),     OVLuaGuard::Guarded<&Clear>("clear"),
    OVLuaGuard::Guarded<&Encode>("encode"), OVLuaGuard::Guarded<&Decode>("decode"),
    OVLuaGuard::Guarded<&Type>("type"),     OVLuaGuard::Guarded<&Types>("types"),
    OVLuaGuard::Guarded<&Field>("field"),   OVLuaGuard::Guarded<&Fields>("fields"),
    OVLuaGuard::Guarded<&Enum>("enum"),     OVLuaGuard::Guarded<&Defaults>("defaults"),
};

}  // namespace

int luaopen_pb(lua_State* L) {
    lua_getfield(L, LUA_REGISTRYINDEX, kStateKey);
    // Opening the module again in the same interpreter keeps the existing state and with it the
    // types loaded so far.
    const bool haveState = lua_touserdata(L, -1) != nullptr;
    lua_pop(L, 1);
    if (!haveState) {
        void* block = lua_newuserdata(L, sizeof(PbState));
        // Constructed before the metatable is attached, so that the collector can't run StateGc on
        // raw memory.
        new (block) PbState();
        lua_createtable(L, 0, 1);
        lua_pushcfunction(L, StateGc);
        lua_setfield(L, -2, "__gc");
        lua_setmetatable(L, -2);
        // The registry reference keeps the state from being collected while the interpreter is
        // running; StateGc then runs when the interpreter is closed.
        lua_setfield(L, LUA_REGISTRYINDEX, kStateKey);
    }
    OVLuaGuard::OpenModule(L, "pb", kFunctions);
    return 1;
}

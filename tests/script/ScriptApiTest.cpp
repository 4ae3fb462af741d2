// The binding conventions: handles of gone objects, argument conversions, 64-bit
// pairs, the protocol encodings and the GBK escape.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "script/LuaScriptCrypto.h"
#include "script/OVLuaHandleTable.h"
#include "script/OVLuaRegister.h"
#include "script/OVLuaScripteManager.h"
#include "script/OVLuaStack.h"
#include "tests/support/ScriptTree.h"

namespace {

using ovtest::ScriptTree;

OVLuaScripteManager& Host() { return OVLuaScripteManager::Instance(); }

// A kind of object handed to the scripts, with one method that reports its name and
// answers nil for a gone object.
struct Widget {
    std::string name;
};

// Each function follows the Lua C convention: arguments are read from the stack by position, and
// the return value says how many of the pushed values are results.
struct WidgetApi {
    static constexpr const char* Metatable = "TestWidget";
    static int GetName(lua_State* L) {
        // The script's value carries a number, not a pointer. ToHandle reads it from argument 1
        // against this metatable, and Resolve turns it into the object, or null when it is gone,
        // so the null check must come before any use.
        const Widget* w = OVLuaHandleTable::Instance().Resolve<Widget>(OVLuaHandleTable::ToHandle(L, 1, Metatable));
        if (w == nullptr) {
            lua_pushnil(L);
            return 1;
        }
        lua_pushstring(L, w->name.c_str());
        return 1;
    }
    static int Rename(lua_State* L) {
        Widget* w = OVLuaHandleTable::Instance().Resolve<Widget>(OVLuaHandleTable::ToHandle(L, 1, Metatable));
        // For a gone widget the call does nothing and raises no error.
        if (w != nullptr) w->name = OVLuaStack::ToString(L, 2);
        return 0;
    }
    // Returns the five converted arguments in order, so a script can look at each conversion by
    // itself. Positive stack positions count from the bottom, so the results pushed along the way
    // do not move the arguments.
    static int Convert(lua_State* L) {
        // int, uint, bool, text, float
        lua_pushnumber(L, OVLuaStack::ToInt(L, 1));
        lua_pushnumber(L, OVLuaStack::ToUInt(L, 2));
        lua_pushboolean(L, OVLuaStack::ToBool(L, 3));
        OVLuaStack::PushText(L, OVLuaStack::ToText(L, 4));
        lua_pushnumber(L, OVLuaStack::ToFloat(L, 5));
        return 5;
    }
};

class ScriptApi : public ::testing::Test {
protected:
    void SetUp() override {
        tree.WriteScript("ovgameclient.lua", "OVGameClient = { init = function() end }");
        // The host has to be started before the registrations below, which put the class and the
        // global function into its running Lua state.
        ScriptTree::StartHost();
        const OVLuaRegister::Entry methods[] = {
            OV_LUA_ENTRY(WidgetApi, GetName),
            OV_LUA_ENTRY(WidgetApi, Rename),
        };
        OVLuaRegister::Class(Host().State(), WidgetApi::Metatable, methods);
        const OVLuaRegister::Entry globals[] = {OV_LUA_ENTRY(WidgetApi, Convert)};
        OVLuaRegister::Globals(Host().State(), globals);
    }
    // PushHandle leaves one value on the stack and lua_setglobal takes it off, so the stack ends
    // as it began.
    void PushWidget(const char* global, std::int32_t number) {
        OVLuaHandleTable::PushHandle(Host().State(), number, WidgetApi::Metatable);
        lua_setglobal(Host().State(), global);
    }
    ScriptTree tree;
};

TEST_F(ScriptApi, HandlesResolveUntilRemovedAndNeverAgain) {
    auto& table = OVLuaHandleTable::Instance();
    auto widget = std::make_shared<Widget>(Widget{"first"});
    // The weak pointer watches the widget without keeping it alive, so it shows when the table
    // lets go.
    std::weak_ptr<Widget> watch = widget;
    const std::int32_t n = table.Add(widget);
    widget.reset();  // the table pins it
    ASSERT_FALSE(watch.expired());
    PushWidget("h1", n);
    PushWidget("h2", n);
    // Each push makes a value of its own, so the two handles differ in Lua although they carry one
    // number. The rename through h1 seen through h2 shows that they share the widget.
    EXPECT_EQ(ScriptTree::Global("h1 == h2"), "false");
    ScriptTree::Run("h1:Rename('renamed')");
    EXPECT_EQ(ScriptTree::Global("h2:GetName()"), "renamed");
    // A first argument that is no handle of this kind counts as gone.
    EXPECT_EQ(ScriptTree::Global("h1.GetName({})"), "nil");
    EXPECT_EQ(ScriptTree::Global("h1.GetName(newproxy and newproxy() or io.stdout)"), "nil");

    // The table holds the last reference, so removal destroys the widget at once, while h1 and h2
    // still carry its number.
    table.Remove(n);
    EXPECT_TRUE(watch.expired());
    EXPECT_EQ(ScriptTree::Global("h1:GetName()"), "nil");
    ScriptTree::Run("h1:Rename('ignored')");

    // h2 still holds the old number. If that number were given out again, h2 would silently reach
    // this new widget.
    const std::int32_t later = table.Add(std::make_shared<Widget>(Widget{"later"}));
    EXPECT_GT(later, n);  // a freed number is never handed out again
    EXPECT_EQ(ScriptTree::Global("h2:GetName()"), "nil");
    EXPECT_EQ(table.Resolve<int>(later), nullptr);  // another kind never resolves
    table.Remove(later);
}

TEST_F(ScriptApi, ArgumentsFollowLuaConversions) {
    // -2.7 is cut towards zero to -2, and -1 wraps to 2^32 - 1 = 4294967295. The number 12 comes
    // back as text.
    ScriptTree::Run("a, b, c, d, e = Convert(-2.7, -1, 0, 12, 0.1)");
    EXPECT_EQ(ScriptTree::Global("a"), "-2");
    EXPECT_EQ(ScriptTree::Global("b"), "4294967295");
    EXPECT_EQ(ScriptTree::Global("c"), "true");  // 0 is true
    EXPECT_EQ(ScriptTree::Global("d"), "12");
    EXPECT_EQ(ScriptTree::Global("type(d)"), "string");
    EXPECT_EQ(ScriptTree::Global("e == 0.1"), "false");  // narrowed to single precision
    ScriptTree::Run("a, b, c, d = Convert('42', nil, false, nil)");
    EXPECT_EQ(ScriptTree::Global("a"), "42");  // a numeric text counts as that number
    EXPECT_EQ(ScriptTree::Global("b"), "0");
    EXPECT_EQ(ScriptTree::Global("c"), "false");
    EXPECT_EQ(ScriptTree::Global("d"), "nil");
    ScriptTree::Run("a = Convert(1e300)");
    EXPECT_EQ(ScriptTree::Global("a"), "-1");  // saturated to 64 bits, then the low 32 bits
}

// The expression is evaluated on the started host, and its result is compared as text, so numbers
// and booleans are written here as strings.
struct LuaCase {
    const char* expression;
    const char* expected;
};
// googletest finds this function by the argument's type and uses it to show a failing case as its
// expression instead of raw bytes.
void PrintTo(const LuaCase& c, std::ostream* os) { *os << c.expression; }

// ScriptApi is already a test fixture, so only the parameter interface is added. TestWithParam
// would bring in a second Test base.
class ScriptApiValues : public ScriptApi, public ::testing::WithParamInterface<LuaCase> {};

TEST_P(ScriptApiValues, Evaluate) {
    EXPECT_EQ(ScriptTree::Global(GetParam().expression), GetParam().expected) << GetParam().expression;
}

constexpr double kMax32 = 4294967295.0;
// A macro and not a constant, because the value is joined to the neighbouring string literals at
// compile time. It is a 32-bit half with all bits set, so M,M is -1 when signed and 2^64 - 1 when
// unsigned.
#define M "4294967295"

// A 64-bit value travels as two numbers, high half first. Adding 1 to 0,M carries into the high
// half and gives 1,0. M,M-9 is -10, and halved it is -5, whose low half is 4294967291. Dividing a
// pair by zero gives 0,0, while CS_StrUInt64DivToDouble leaves the value undivided.
// CS_Int64ToProtoString writes the low byte first, so 0x6948 reads "Hi", whereas CS_UnpackFloat
// takes the high byte first.
INSTANTIATE_TEST_SUITE_P(
    Int64Pairs, ScriptApiValues,
    ::testing::Values(
        LuaCase{"table.concat({CS_Int64Add(0, " M ", 0, 1)}, ',')", "1,0"},
        LuaCase{"table.concat({CS_Int64Sub(0, 0, 0, 1)}, ',')", M "," M},
        LuaCase{"CS_Int64ToString(" M ", " M ", true)", "-1"},
        LuaCase{"CS_Int64ToString(" M ", " M ", false)", "18446744073709551615"},
        LuaCase{"CS_Int64LT(" M ", " M ", 0, 0)", "true"}, LuaCase{"CS_UInt64LT(" M ", " M ", 0, 0)", "false"},
        LuaCase{"CS_Int64LE(0, 5, 0, 5)", "true"}, LuaCase{"table.concat({CS_Int64Div(0, 7, 0, 0)}, ',')", "0,0"},
        LuaCase{"table.concat({CS_Int64Div(" M ", " M "- 9, 0, 2)}, ',')", M ",4294967291"},
        LuaCase{"table.concat({CS_UInt64Mul(0, 10, 2.5)}, ',')", "0,25"},
        LuaCase{"table.concat({CS_StringToInt64('  -2  ')}, ',')", M ","
                                                                     "4294967294"},
        LuaCase{"table.concat({CS_StringToUInt64('4294967296')}, ',')", "1,0"},
        LuaCase{"table.concat({CS_StringToInt64(nil)}, ',')", "0,0"},
        LuaCase{"pcall(CS_StringToUInt64, '-5')", "false"},
        LuaCase{"table.concat({CS_ValueToUInt64(-1)}, ',')", M "," M},
        LuaCase{"table.concat({CS_ValueToInt64(-1.9)}, ',')", M "," M},
        LuaCase{"CS_Int64GetPercent(0, 200, 0, 50, true)", "0.25"},
        LuaCase{"CS_Int64GetPercent(0, 200, 0, 0, true)", "0"}, LuaCase{"CS_StrUInt64DivToDouble('1000', 4)", "250"},
        LuaCase{"CS_StrUInt64DivToDouble('1000', 0)", "1000"}, LuaCase{"CS_UnpackFloat(0x3F, 0x80, 0, 0)", "1"},
        LuaCase{"CS_Int64ToProtoString(0, 0x6948)", "Hi"}, LuaCase{"CS_Int64ToProtoString(0, 0)", ""},
        LuaCase{"CS_StringReplace('a-b-c', '-', '+')", "a+b+c"},
        LuaCase{"pcall(CS_StringReplace, 'abc', '', 'x')", "false"},
        LuaCase{"CS_GetUIObjectHasFunction('SetPostProcess')", "true"},
        LuaCase{"CS_GetMachineDesc() .. CS_GetPlatform()", "abc0"}));

// Seven bits go in each byte, lowest first, with the top bit set while more follow: 300 is 44 + 2
// * 128, so the bytes are 172 and 2. With true the value is zigzag coded: 1 becomes 2, -1 becomes
// 1, and 3 decodes to -2. A value with bit 63 set needs 10 bytes. Decoding returns high half, low
// half and bytes used, or no values at all when the input stops early or runs past 10 bytes.
INSTANTIATE_TEST_SUITE_P(
    Varints, ScriptApiValues,
    ::testing::Values(LuaCase{"CS_Varint64ToProtoCompress(0, 300, false) == '\\172\\002'", "true"},
                      LuaCase{"CS_Varint64ToProtoCompress(0, 1, true) == '\\002'", "true"},
                      LuaCase{"CS_Varint64ToProtoCompress(" M ", " M ", true) == '\\001'", "true"},
                      LuaCase{"#CS_Varint64ToProtoCompress(2147483648, 0, false)", "10"},
                      LuaCase{"table.concat({CS_ProtoCompressToVarint64('\\172\\002', false)}, ',')", "0,300,2"},
                      LuaCase{"select('#', CS_ProtoCompressToVarint64('\\128', false))", "0"},
                      LuaCase{"select('#', CS_ProtoCompressToVarint64(string.rep('\\255', 11), false))", "0"},
                      LuaCase{"table.concat({CS_ProtoCompressToVarint64(CS_Varint64ToProtoCompress(" M ", " M
                              ", false))}, ',')",
                              M "," M ",10"},
                      LuaCase{"table.concat({CS_ProtoCompressToVarint64('\\003', true)}, ',')", M ",4294967294,1"}));

// ASCII passes through unchanged. The three UTF-8 bytes of U+4E2D become the two GBK bytes D6 D0,
// each written as two stars and two hex digits.
INSTANTIATE_TEST_SUITE_P(Gbk, ScriptApiValues,
                         ::testing::Values(LuaCase{"CS_GetGBKEncode('plain ASCII')", "plain ASCII"},
                                           LuaCase{"CS_GetGBKEncode('\\228\\184\\173')", "**D6**D0"},  // U+4E2D
                                           LuaCase{"CS_GetGBKEncode('a\\228\\184\\173b')", "a**D6**D0b"},
                                           LuaCase{"CS_GetGBKEncode('')", ""}));

TEST_F(ScriptApi, PairsRoundTripThroughCxx) {
    lua_State* L = Host().State();
    const int top = lua_gettop(L);
    OVLuaStack::PushInt64Pair(L, 0x123456789ABCDEF0ull);
    EXPECT_EQ(lua_tonumber(L, -2), static_cast<double>(0x12345678u));
    EXPECT_EQ(lua_tonumber(L, -1), static_cast<double>(0x9ABCDEF0u));
    // The index names the high half, and the low half is the next slot up.
    EXPECT_EQ(OVLuaStack::ToUInt64Pair(L, -2), 0x123456789ABCDEF0ull);
    lua_settop(L, top);
    lua_pushnumber(L, kMax32);
    lua_pushnumber(L, kMax32);
    // The same two slots are read twice: all 64 bits set is -1 as signed and the largest value as
    // unsigned.
    EXPECT_EQ(OVLuaStack::ToInt64Pair(L, -2), -1);
    EXPECT_EQ(OVLuaStack::ToUInt64Pair(L, -2), ~0ull);
    lua_settop(L, top);
}

TEST_F(ScriptApi, UnscaleSwitchAndLanguageFunctions) {
    ScriptTree::Run("CS_SetUnscaleUpdate(1)");  // a number is true
    EXPECT_TRUE(Host().UpdateUnscale());
    EXPECT_EQ(ScriptTree::Global("CS_GetLanguage()"), "chs");
    EXPECT_EQ(ScriptTree::Global("CS_GetEnableLuaEncrypt()"), "false");
    EXPECT_EQ(ScriptTree::Global("CS_LanguageEnable()"), "false");
}

TEST_F(ScriptApi, ProtocolFilesDecrypt) {
    const std::string text = "message Ping { optional int32 id = 1; }";
    const std::vector<std::uint8_t> plain(text.begin(), text.end());
    const auto cipher = LuaScriptCrypto::Encrypt(plain);
    ASSERT_TRUE(cipher);
    // The script gives the bare name 'ping', and the folder and ".proto" are added to it. The file
    // is decrypted although script encryption is off in this fixture, so this path does not depend
    // on that switch.
    tree.Write("gameconfig/lua/protobuf/protos/ping.proto", std::string(cipher->begin(), cipher->end()));
    EXPECT_EQ(ScriptTree::Global("CS_LuaDecrypt('ping')"), text);
    // A file that does not exist raises a Lua error instead of returning nil, so scripts need
    // pcall to survive it.
    EXPECT_EQ(ScriptTree::Global("pcall(CS_LuaDecrypt, 'absent')"), "false");
}

}  // namespace

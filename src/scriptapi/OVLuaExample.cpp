/*
 * Shows the binding pattern on a small counter object. CS_ExampleCreate puts a new counter into
 * the shared handle table and gives Lua a handle holding its number; each method call turns that
 * handle back into the counter through ToCounter, and Release takes it out of the table. The
 * handle table owns the counters, so a handle in Lua can outlive the counter it names.
 */
#include "scriptapi/OVLuaExample.h"

#include <limits>
#include <memory>
#include <stdexcept>

#include "lualib/OVLuaBind.h"
#include "script/OVLuaHandleTable.h"
#include "script/OVLuaRegister.h"
#include "script/OVLuaStack.h"

namespace {

using S = OVLuaStack;

const OVLuaRegister::Entry kGlobals[] = {
    OV_LUA_ENTRY(OVLuaExample, CS_ExampleCreate),
};

// A counter method row: the counter of the handle at position 1, nil when it is gone.
template <auto Member, auto Push = OVLuaBind::None, auto... Read>
constexpr OVLuaRegister::Entry Counter(const char* name) {
    // The member and its converters are template arguments, so a row needs no body of its own. For
    // Add the row reads n with ToInt, calls the member and hands the sum to PushNumber.
    return OVLuaBind::Method<&OVLuaExample::ToCounter, OVLuaBind::Nil, Member, Push, Read...>(name);
}

// An adapter for the Name row: the member returns a std::string, while PushText is given a C
// string, so the text ends at the first zero byte.
void PushName(lua_State* L, const std::string& name) { S::PushText(L, name.c_str()); }

// Methods of one call are rows; Release, which works on the handle itself, keeps a body.
const OVLuaRegister::Entry kMethods[] = {
    Counter<&OVExampleCounter::Add, &S::PushNumber, &S::ToInt>("Add"),
    Counter<&OVExampleCounter::Value, &S::PushNumber>("Value"),
    Counter<&OVExampleCounter::Name, &PushName>("Name"),
    OV_LUA_ENTRY(OVLuaExample, Release),
};

}  // namespace

std::int32_t OVExampleCounter::Add(std::int32_t n) {
    // Summed in 64 bits, where two 32-bit values cannot overflow: 2147483647 + 1 gives 2147483648,
    // which the check below catches before m_Value is touched.
    const std::int64_t sum = std::int64_t{m_Value} + n;
    if (sum > std::numeric_limits<std::int32_t>::max() || sum < std::numeric_limits<std::int32_t>::min()) {
        throw std::overflow_error("counter overflow");
    }
    m_Value = static_cast<std::int32_t>(sum);
    return m_Value;
}

void OVLuaExample::RegisterLua(lua_State* L) {
    OVLuaRegister::Globals(L, kGlobals);
    OVLuaRegister::Class(L, Metatable, kMethods);
}

OVExampleCounter* OVLuaExample::ToCounter(lua_State* L, int idx) {
    // The result is a borrowed pointer: use it within the call and don't keep it past a Release.
    return OVLuaHandleTable::Instance().Resolve<OVExampleCounter>(OVLuaHandleTable::ToHandle(L, idx, Metatable));
}

// ---------------------------------------------------------------- globals

int OVLuaExample::CS_ExampleCreate(lua_State* L) {
    std::string name = S::ToString(L, 1);
    // 0 stands for no handle. An empty name never reaches the table, and the name is moved only
    // after the empty test, so it must not be read below this line.
    const std::int32_t number =
        name.empty() ? 0 : OVLuaHandleTable::Instance().Add(std::make_shared<OVExampleCounter>(std::move(name)));
    if (number == 0) {
        lua_pushnil(L);
        return 1;
    }
    OVLuaHandleTable::PushHandle(L, number, Metatable);
    return 1;
}

// ---------------------------------------------------------------- methods

int OVLuaExample::Release(lua_State* L) {
    // Only the table entry goes; the Lua value stays with the script, and its number no longer
    // resolves to a counter.
    OVLuaHandleTable::Instance().Remove(OVLuaHandleTable::ToHandle(L, 1, Metatable));
    return 0;
}

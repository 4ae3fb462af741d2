#include "scriptapi/OVLuaExample.h"

#include <limits>
#include <memory>
#include <stdexcept>

#include "script/OVLuaHandleTable.h"
#include "script/OVLuaRegister.h"
#include "script/OVLuaStack.h"

namespace {

using S = OVLuaStack;

const OVLuaRegister::Entry kGlobals[] = {
    OV_LUA_ENTRY(OVLuaExample, CS_ExampleCreate),
};

const OVLuaRegister::Entry kMethods[] = {
    OV_LUA_ENTRY(OVLuaExample, Add),
    OV_LUA_ENTRY(OVLuaExample, Value),
    OV_LUA_ENTRY(OVLuaExample, Name),
    OV_LUA_ENTRY(OVLuaExample, Release),
};

}  // namespace

std::int32_t OVExampleCounter::Add(std::int32_t n) {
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
    return OVLuaHandleTable::Instance().Resolve<OVExampleCounter>(OVLuaHandleTable::ToHandle(L, idx, Metatable));
}

// ---------------------------------------------------------------- globals

int OVLuaExample::CS_ExampleCreate(lua_State* L) {
    std::string name = S::ToString(L, 1);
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

int OVLuaExample::Add(lua_State* L) {
    OVExampleCounter* counter = ToCounter(L, 1);
    if (!counter) {
        lua_pushnil(L);
        return 1;
    }
    // A C++ exception from the logic becomes a Lua error in the guard.
    S::PushNumber(L, counter->Add(S::ToInt(L, 2)));
    return 1;
}

int OVLuaExample::Value(lua_State* L) {
    OVExampleCounter* counter = ToCounter(L, 1);
    if (!counter) {
        lua_pushnil(L);
        return 1;
    }
    S::PushNumber(L, counter->Value());
    return 1;
}

int OVLuaExample::Name(lua_State* L) {
    OVExampleCounter* counter = ToCounter(L, 1);
    S::PushText(L, counter ? counter->Name().c_str() : nullptr);
    return 1;
}

int OVLuaExample::Release(lua_State* L) {
    OVLuaHandleTable::Instance().Remove(OVLuaHandleTable::ToHandle(L, 1, Metatable));
    return 0;
}

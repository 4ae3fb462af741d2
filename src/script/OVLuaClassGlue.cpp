/*
 * Makes class tables on demand, files each in the registry as a metatable and publishes the same
 * table under its dotted global path. Register runs the bindings listed here, while IsNull depends
 * on a test handed in through SetNullTest.
 */
#include "script/OVLuaClassGlue.h"

#include <string>
#include <string_view>

#include "lualib/OVLuaGuard.h"
#include "script/OVLuaStack.h"
#include "ui/OVLuaUIObject.h"

namespace {

OVLuaClassGlue::NullTest s_NullTest = nullptr;

// The class bindings, each filling its class tables in the interpreter it is given.
constexpr void (*kClassBindings[])(lua_State* L) = {
    &OVLuaUIObject::RegisterLua,
};

}  // namespace

void OVLuaClassGlue::PushClass(lua_State* L, const char* fullName) {
    luaL_getmetatable(L, fullName);
    // An existing class is pushed as it is, and its global path is not rebuilt.
    if (lua_istable(L, -1)) return;
    lua_pop(L, 1);
    luaL_newmetatable(L, fullName);
    lua_pushvalue(L, -1);
    lua_setfield(L, -2, "__index");
    lua_pushstring(L, fullName);
    lua_setfield(L, -2, ".name");
    // The dotted global path: Orvane.UI.OVUIObject
    const std::string_view name(fullName);
    lua_pushvalue(L, LUA_GLOBALSINDEX);
    std::size_t start = 0;
    // Each round starts with the class table under the table reached so far. For
    // "Orvane.UI.OVUIObject" the first two rounds enter or make Orvane and UI, and the third
    // stores the class as OVUIObject.
    for (;;) {
        const std::size_t dot = name.find('.', start);
        const std::string key(name.substr(start, dot == name.npos ? name.npos : dot - start));
        if (dot == name.npos) {
            lua_pushvalue(L, -2);
            lua_setfield(L, -2, key.c_str());
            lua_pop(L, 1);
            return;
        }
        lua_getfield(L, -1, key.c_str());
        if (!lua_istable(L, -1)) {
            lua_pop(L, 1);
            lua_newtable(L);
            lua_pushvalue(L, -1);
            lua_setfield(L, -3, key.c_str());
        }
        lua_remove(L, -2);
        start = dot + 1;
    }
}

void OVLuaClassGlue::Register(lua_State* L) {
    OVLuaStackCheck check(L, 0, "OVLuaClassGlue::Register");
    for (auto bind : kClassBindings) bind(L);
}

void OVLuaClassGlue::SetNullTest(NullTest test) { s_NullTest = test; }

int OVLuaClassGlue::IsNull(lua_State* L) {
    bool null = lua_isnoneornil(L, 1);
    // Without an installed test, a non-nil value counts as not null.
    if (!null && s_NullTest != nullptr) null = s_NullTest(L, 1);
    lua_pushboolean(L, null ? 1 : 0);
    return 1;
}

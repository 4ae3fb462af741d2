/*
 * Ties each registry reference to the interpreter generation it was made in: Set stores both
 * numbers, IsSet checks the generation against the live one, and Push and Reset touch the registry
 * only when that check holds.
 */
#include "ui/OVUIObjectData.h"

#include "ui/OVLuaUIObject.h"

using ScriptRef = OVUIObjectData::ScriptRef;

ScriptRef& ScriptRef::operator=(ScriptRef&& o) noexcept {
    // On a self-move, Reset would free the very reference that is to be kept.
    if (this == &o) return *this;
    Reset();
    // Emptying the source keeps its destructor from freeing the same reference again.
    m_Generation = std::exchange(o.m_Generation, 0);
    m_Ref = std::exchange(o.m_Ref, LUA_NOREF);
    return *this;
}

void ScriptRef::Set(lua_State* L, int idx) {
    Reset();
    // A value of another interpreter could never be freed: it is not kept.
    if (lua_isnoneornil(L, idx) || !OVLuaUIObject::IsLiveState(L)) return;
    // luaL_ref pops its value, so a copy is pushed and the caller's stack stays as it was.
    lua_pushvalue(L, idx);
    m_Ref = luaL_ref(L, LUA_REGISTRYINDEX);
    m_Generation = OVLuaUIObject::Generation();
}

void ScriptRef::Push(lua_State* L) const {
    if (!IsSet() || !OVLuaUIObject::IsLiveState(L)) {
        lua_pushnil(L);
        return;
    }
    lua_rawgeti(L, LUA_REGISTRYINDEX, m_Ref);
}

bool ScriptRef::IsSet() const { return m_Ref != LUA_NOREF && OVLuaUIObject::IsLive(m_Generation); }

void ScriptRef::Reset() {
    if (IsSet()) {
        if (lua_State* W = OVLuaUIObject::WorkState()) luaL_unref(W, LUA_REGISTRYINDEX, m_Ref);
    }
    m_Ref = LUA_NOREF;
    m_Generation = 0;
}

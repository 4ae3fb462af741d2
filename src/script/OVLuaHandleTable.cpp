/*
 * Gives shared objects increasing numbers and checks those numbers when scripts hand them back. A
 * number goes out inside a userdata, is read back through its metatable, and leads to the object
 * while its entry remains and the kind matches.
 */
#include "script/OVLuaHandleTable.h"

#include <limits>

OVLuaHandleTable& OVLuaHandleTable::Instance() {
    static OVLuaHandleTable s_instance;
    return s_instance;
}

std::int32_t OVLuaHandleTable::AddErased(std::shared_ptr<void> object, const void* kind) {
    // Stops at the largest value, since another increment would overflow the signed counter.
    if (m_LastNumber == std::numeric_limits<std::int32_t>::max()) return 0;
    const std::int32_t number = ++m_LastNumber;
    m_Objects.emplace(number, Entry{std::move(object), kind});
    return number;
}

void OVLuaHandleTable::Remove(std::int32_t number) { m_Objects.erase(number); }

void* OVLuaHandleTable::ResolveErased(std::int32_t number, const void* kind) const {
    const auto it = m_Objects.find(number);
    if (it == m_Objects.end() || it->second.kind != kind) return nullptr;
    return it->second.object.get();
}

void OVLuaHandleTable::PushHandle(lua_State* L, std::int32_t number, const char* metatableName) {
    auto* block = static_cast<std::int32_t*>(lua_newuserdata(L, sizeof(std::int32_t)));
    *block = number;
    luaL_getmetatable(L, metatableName);
    lua_setmetatable(L, -2);
}

std::int32_t OVLuaHandleTable::ToHandle(lua_State* L, int idx, const char* metatableName) {
    // Type and size are checked before the block is read, so an unrelated userdata gives 0.
    if (lua_type(L, idx) != LUA_TUSERDATA || lua_objlen(L, idx) != sizeof(std::int32_t)) return 0;
    if (!lua_getmetatable(L, idx)) return 0;
    luaL_getmetatable(L, metatableName);
    // An unregistered name pushes nil here, which equals no metatable.
    const bool same = lua_rawequal(L, -1, -2) != 0;
    lua_pop(L, 2);
    if (!same) return 0;
    return *static_cast<const std::int32_t*>(lua_touserdata(L, idx));
}

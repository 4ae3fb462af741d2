#pragma once
// A UI node's script data, made on first use and dropped with the node: a free user value, a
// free number and a free 64-bit value, the script function registered per event id, the cache
// of child look-ups by name, and the callback of an ended video.
//
// Script values are registry references of the interpreter they were made in. A reference is
// freed when it is replaced and when the record goes, as long as that interpreter is still
// the live one; references of an interpreter that has since been closed are only forgotten.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Ref.h"
#include "lualib/LuaApi.h"

class OVUIObject;

class OVUIObjectData {
public:
    // One registry reference; nil is held as no reference.
    class ScriptRef {
    public:
        ScriptRef() = default;
        ~ScriptRef() { Reset(); }
        ScriptRef(ScriptRef&& o) noexcept { *this = std::move(o); }
        ScriptRef& operator=(ScriptRef&& o) noexcept;
        ScriptRef(const ScriptRef&) = delete;
        ScriptRef& operator=(const ScriptRef&) = delete;

        // Takes the value at idx (nil gives no reference), freeing the one held.
        void Set(lua_State* L, int idx);
        // Pushes the value, or nil when there is none or its interpreter is gone.
        void Push(lua_State* L) const;
        // Whether a value is held in the live interpreter.
        bool IsSet() const;
        void Reset();

    private:
        std::uint32_t m_Generation = 0;
        int m_Ref = LUA_NOREF;
    };

    ScriptRef objUserData;
    double dUserDataNumber = 0;
    std::uint64_t ulUserData = 0;
    ScriptRef VideoPlayCallback;

    // Event id to the registered function (an entry without a value was registered with nil).
    std::map<int, ScriptRef>& dicLua() {
        if (!m_dicLua) m_dicLua = std::make_unique<std::map<int, ScriptRef>>();
        return *m_dicLua;
    }
    bool HasDicLua() const { return m_dicLua != nullptr; }

    // Child look-ups by name hash; names that share a hash each keep their own entry. A null
    // handle is a child known to be missing (or one found and since destroyed).
    struct CachedChild {
        std::string name;
        engine::Ref<OVUIObject> node;
    };
    std::map<std::int32_t, std::vector<CachedChild>>& dicCacheChildren() {
        if (!m_dicCacheChildren)
            m_dicCacheChildren = std::make_unique<std::map<std::int32_t, std::vector<CachedChild>>>();
        return *m_dicCacheChildren;
    }

private:
    std::unique_ptr<std::map<int, ScriptRef>> m_dicLua;
    std::unique_ptr<std::map<std::int32_t, std::vector<CachedChild>>> m_dicCacheChildren;
};

#pragma once
// Numbers that stand for framework objects inside the scripts. A handle handed
// to Lua is a small userdata holding the number; each method call resolves the
// number here. The table pins every object it maps (it holds a shared owner), so
// an object handed to the scripts lives at least until its number is removed.
// Numbers are monotonic and never reused: a removed number never resolves again,
// not even to a later object. A number also remembers the kind of object it was
// made for, so a handle of one kind never resolves as another.
//
// Main thread only.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>

#include "lualib/LuaApi.h"

class OVLuaHandleTable {
public:
    static OVLuaHandleTable& Instance();

    // A fresh number (from 1 up) for the object; 0 when the object is null or the numbers
    // are used up.
    template <class T>
    std::int32_t Add(std::shared_ptr<T> object) {
        if (!object) return 0;
        return AddErased(std::static_pointer_cast<void>(std::move(object)), KindOf<T>());
    }

    // Frees the number (and the pin); unknown numbers do nothing.
    void Remove(std::int32_t number);

    // The object of the number when it is still mapped and was made for T, else null.
    template <class T>
    T* Resolve(std::int32_t number) const {
        return static_cast<T*>(ResolveErased(number, KindOf<T>()));
    }

    bool Contains(std::int32_t number) const { return m_Objects.count(number) != 0; }
    std::size_t Count() const { return m_Objects.size(); }

    // Hands the number to the scripts: a new userdata holding it, with the named metatable from
    // the registry. Every call makes a new userdata.
    static void PushHandle(lua_State* L, std::int32_t number, const char* metatableName);
    // The number held by the value at idx when it is a handle with the named metatable, else 0.
    static std::int32_t ToHandle(lua_State* L, int idx, const char* metatableName);

private:
    struct Entry {
        std::shared_ptr<void> object;
        const void* kind;
    };

    template <class T>
    static const void* KindOf() {
        static const char tag = 0;
        return &tag;
    }

    std::int32_t AddErased(std::shared_ptr<void> object, const void* kind);
    void* ResolveErased(std::int32_t number, const void* kind) const;

    std::unordered_map<std::int32_t, Entry> m_Objects;
    std::int32_t m_LastNumber = 0;
};

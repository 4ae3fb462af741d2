#pragma once
// The script functions the Lua host has found, by dotted name, each as a registry
// reference. Looked up by a view of the name as the caller gives it: no string is
// made, the hash samples the name in a few cycles whatever its length, and the
// table (open addressing, a power-of-two size) needs no division. Names are only
// added, until Clear.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class OVLuaFunctionCache {
public:
    // The reference kept for the name, or nullptr.
    const int* Find(std::string_view name) const;
    // Keeps the reference for a name not yet in the cache.
    void Insert(std::string_view name, int ref);
    void Clear();
    std::size_t Size() const { return m_Count; }

    static std::uint64_t Hash(std::string_view name);

private:
    struct Slot {
        std::string name;
        std::uint64_t hash = 0;
        int ref = 0;
        bool used = false;
    };
    void Grow();

    std::vector<Slot> m_Slots;
    std::size_t m_Count = 0;
};

#include "script/OVLuaFunctionCache.h"

#include <cstring>
#include <utility>

namespace {

std::uint64_t Load8(const char* p) {
    std::uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}

std::uint64_t Load4(const char* p) {
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

}  // namespace

// Samples the name (its length, its first and last eight bytes and eight from the middle) with
// independent multiplications: a few cycles whatever the length. Names that share all of these
// still differ in the comparison of the whole name; they only share a probe sequence.
std::uint64_t OVLuaFunctionCache::Hash(std::string_view name) {
    const char* p = name.data();
    const std::size_t n = name.size();
    std::uint64_t a = 0;
    std::uint64_t b = 0;
    std::uint64_t c = 0;
    if (n >= 8) {
        a = Load8(p);
        b = Load8(p + n - 8);
        if (n > 16) c = Load8(p + n / 2 - 4);
    } else if (n >= 4) {
        a = Load4(p);
        b = Load4(p + n - 4);
    } else if (n > 0) {
        a = static_cast<unsigned char>(p[0]);
        b = static_cast<unsigned char>(p[n / 2]) << 8 | static_cast<unsigned char>(p[n - 1]);
    }
    std::uint64_t h = (a * 0x9E3779B97F4A7C15ull) ^ (b * 0xC2B2AE3D27D4EB4Full) ^ (c * 0x165667B19E3779F9ull) ^
                      (n * 0x27D4EB2F165667C5ull);
    return h ^ (h >> 29);
}

const int* OVLuaFunctionCache::Find(std::string_view name) const {
    if (m_Slots.empty()) return nullptr;
    const std::uint64_t h = Hash(name);
    const std::size_t mask = m_Slots.size() - 1;
    for (std::size_t i = h & mask;; i = (i + 1) & mask) {
        const Slot& s = m_Slots[i];
        if (!s.used) return nullptr;
        if (s.hash == h && s.name == name) return &s.ref;
    }
}

void OVLuaFunctionCache::Insert(std::string_view name, int ref) {
    // At most half full, so a probe always meets a free slot.
    if ((m_Count + 1) * 2 > m_Slots.size()) Grow();
    const std::uint64_t h = Hash(name);
    const std::size_t mask = m_Slots.size() - 1;
    std::size_t i = h & mask;
    while (m_Slots[i].used) i = (i + 1) & mask;
    m_Slots[i] = Slot{std::string(name), h, ref, true};
    ++m_Count;
}

void OVLuaFunctionCache::Grow() {
    std::vector<Slot> old = std::move(m_Slots);
    m_Slots = std::vector<Slot>(old.empty() ? 16 : old.size() * 2);
    const std::size_t mask = m_Slots.size() - 1;
    for (Slot& s : old) {
        if (!s.used) continue;
        std::size_t i = s.hash & mask;
        while (m_Slots[i].used) i = (i + 1) & mask;
        m_Slots[i] = std::move(s);
    }
}

void OVLuaFunctionCache::Clear() {
    m_Slots.clear();
    m_Count = 0;
}

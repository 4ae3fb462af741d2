/*
 * Numbers types in the order they are first asked for and fills the table of cast distances; IdOf
 * adds one row per new id, so an id is also its row's index for Learn.
 */
#include "engine/scene/ComponentType.h"

#include <typeindex>
#include <unordered_map>

namespace engine::componenttype {

namespace {
std::unordered_map<std::type_index, int>& Ids() {
    static std::unordered_map<std::type_index, int> s_ids;
    return s_ids;
}
}  // namespace

int IdOf(const std::type_info& type) {
    auto [it, added] = Ids().try_emplace(std::type_index(type), static_cast<int>(Ids().size()));
    if (added) g_Table.emplace_back();
    return it->second;
}

std::int32_t Learn(const Component* c, int own, int query, Probe probe) {
    const std::int32_t answer = probe(c);
    Row& row = g_Table[static_cast<std::size_t>(own)];
    // Rows grow on demand: query 5 on an empty row makes six entries, and entries 0 to 4 stay
    // kUnknown.
    if (row.size() <= static_cast<std::size_t>(query)) row.resize(static_cast<std::size_t>(query) + 1, kUnknown);
    row[static_cast<std::size_t>(query)] = answer;
    return answer;
}

}  // namespace engine::componenttype

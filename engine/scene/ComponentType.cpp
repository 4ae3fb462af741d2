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

std::vector<Row>& Table() {
    static std::vector<Row> s_table;
    return s_table;
}

int IdOf(const std::type_info& type) {
    auto [it, added] = Ids().try_emplace(std::type_index(type), static_cast<int>(Ids().size()));
    if (added) Table().emplace_back();
    return it->second;
}

bool Learn(const Component* c, int own, int query, bool (*probe)(const Component*)) {
    const bool answer = probe(c);
    Row& row = Table()[static_cast<std::size_t>(own)];
    if (row.size() <= static_cast<std::size_t>(query)) row.resize(static_cast<std::size_t>(query) + 1, -1);
    row[static_cast<std::size_t>(query)] = answer ? 1 : 0;
    return answer;
}

}  // namespace engine::componenttype

/*
 * Keeps the registered object kinds in one process-wide map from type name to entry, which
 * Register fills and Find and Types read.
 */
#include "engine/assets/AssetKinds.h"

#include <map>

namespace engine {

namespace {
std::map<std::string, AssetKinds::Entry, std::less<>>& Table() {
    static std::map<std::string, AssetKinds::Entry, std::less<>> s_table;
    return s_table;
}
}  // namespace

void AssetKinds::Register(std::string type, Checker check, Maker make) {
    Entry e{type, std::move(check), std::move(make)};
    Table()[std::move(type)] = std::move(e);
}

// The pointer leads into a map node, so later registrations of other types leave it valid.
const AssetKinds::Entry* AssetKinds::Find(std::string_view type) {
    auto it = Table().find(type);
    return it == Table().end() ? nullptr : &it->second;
}

std::vector<std::string> AssetKinds::Types() {
    std::vector<std::string> out;
    for (auto& [k, v] : Table()) out.push_back(k);
    return out;
}

}  // namespace engine

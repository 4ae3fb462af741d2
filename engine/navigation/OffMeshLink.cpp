#include "engine/navigation/OffMeshLink.h"

#include <algorithm>

// The link's registration sits with the obstacle's (NavMeshObstacle.cpp), in one table.

namespace engine {

namespace {
// Never destroyed: links held by static objects may go after it at exit.
std::vector<OffMeshLink*>& Links() {
    static auto* s_all = new std::vector<OffMeshLink*>();
    return *s_all;
}
}  // namespace

OffMeshLink::OffMeshLink() { Links().push_back(this); }

OffMeshLink::~OffMeshLink() {
    auto& all = Links();
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

const std::vector<OffMeshLink*>& OffMeshLink::All() { return Links(); }

}  // namespace engine

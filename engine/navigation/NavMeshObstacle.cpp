/*
 * Keeps the list of live obstacles and tells the component registry how three navigation
 * components read and write their JSON fields. Constructors append to the list and destructors
 * take themselves out again, so All() shows the obstacles alive at that moment. Registration runs
 * by itself during static initialisation, through s_registered. The list has no lock, so obstacles
 * must not be made or destroyed on several threads at once.
 */
#include "engine/navigation/NavMeshObstacle.h"

#include <algorithm>

#include "engine/navigation/NavMeshAgent.h"
#include "engine/navigation/OffMeshLink.h"
#include "engine/ui/FieldJson.h"

namespace engine {

namespace {

// Never destroyed: obstacles held by static objects may go after it at exit.
std::vector<NavMeshObstacle*>& Obstacles() {
    static auto* s_all = new std::vector<NavMeshObstacle*>();
    return *s_all;
}

// The comma expression runs the registration for its side effect and yields true, which gives
// static initialisation something to evaluate.
const bool s_registered = (RegisterNavigationComponentTypes(), true);

template <class C>
fieldjson::FieldTable<C>& Vec3(fieldjson::FieldTable<C>& t, std::string name, Vector3 C::*member) {
    // The captures are by value so that the name and member pointer are still valid after this
    // call returns, when components are read or written.
    return t.Custom(
        [name, member](C& c, const nlohmann::json& f, const ComponentContext&) {
            float v[3];
            // The member changes only when Floats succeeds; otherwise it keeps its current value,
            // such as 1, 1, 1 for a new obstacle's size.
            if (fieldjson::Floats(fieldjson::Get(f, name), v, 3)) c.*member = {v[0], v[1], v[2]};
        },
        [name, member](const C& c, nlohmann::json& j) {
            const Vector3& v = c.*member;
            j[name] = {v.x, v.y, v.z};
        });
}

}  // namespace

NavMeshObstacle::NavMeshObstacle() { Obstacles().push_back(this); }

NavMeshObstacle::~NavMeshObstacle() {
    auto& all = Obstacles();
    // remove shifts the later pointers down in place, which keeps the creation order; erase then
    // cuts the leftover tail.
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

const std::vector<NavMeshObstacle*>& NavMeshObstacle::All() { return Obstacles(); }

void RegisterNavigationComponentTypes() {
    {
        // A named table, since Vec3 is a free function and cannot be chained like Member; Register
        // comes last, once the fields are in.
        fieldjson::FieldTable<NavMeshObstacle> t;
        t.Enabled();
        Vec3(t, "center", &NavMeshObstacle::center);
        Vec3(t, "size", &NavMeshObstacle::size);
        t.Member("carving", &NavMeshObstacle::carving)
            .Member("shape", &NavMeshObstacle::shape)
            .Member("radius", &NavMeshObstacle::radius)
            .Member("height", &NavMeshObstacle::height)
            .Member("carveOnlyStationary", &NavMeshObstacle::carveOnlyStationary)
            .Member("carvingMoveThreshold", &NavMeshObstacle::carvingMoveThreshold)
            .Member("carvingTimeToStationary", &NavMeshObstacle::carvingTimeToStationary)
            .Register("NavMeshObstacle");
    }
    fieldjson::FieldTable<OffMeshLink>()
        .Enabled()
        .Path("startTransform", &OffMeshLink::SetStartPath, &OffMeshLink::StartJson)
        .Path("endTransform", &OffMeshLink::SetEndPath, &OffMeshLink::EndJson)
        .Member("activated", &OffMeshLink::activated)
        .Member("biDirectional", &OffMeshLink::biDirectional)
        .Member("area", &OffMeshLink::area)
        .Register("OffMeshLink");
    fieldjson::FieldTable<NavMeshAgent>()
        .Enabled()
        .Member("speed", &NavMeshAgent::speed)
        .Member("acceleration", &NavMeshAgent::acceleration)
        .Member("angularSpeed", &NavMeshAgent::angularSpeed)
        .Member("stoppingDistance", &NavMeshAgent::stoppingDistance)
        .Member("autoBraking", &NavMeshAgent::autoBraking)
        .Member("radius", &NavMeshAgent::radius)
        .Member("height", &NavMeshAgent::height)
        .Member("baseOffset", &NavMeshAgent::baseOffset)
        .Member("obstacleAvoidanceType", &NavMeshAgent::obstacleAvoidanceType)
        .Member("autoTraverseOffMeshLink", &NavMeshAgent::autoTraverseOffMeshLink)
        .Member("autoRepath", &NavMeshAgent::autoRepath)
        .Member("areaMask", &NavMeshAgent::areaMask)
        .Register("NavMeshAgent");
}

}  // namespace engine

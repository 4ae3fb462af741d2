/*
 * Keeps a list of the live colliders, works out world-space bounds, and registers the physics
 * components with their JSON fields. A collider adds itself on construction and leaves on
 * destruction, remembering its slot so that removal needs no search. The bounds here are computed
 * afresh from the transform on each call, as axis-aligned boxes around the scaled and rotated
 * shape; without a transform they shrink to a point at the local center.
 */
#include "engine/physics/Collider.h"

#include <cmath>

#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/ui/FieldJson.h"

namespace engine {

namespace {

// Registers the types during static initialisation, so no call from elsewhere is needed for it.
const bool s_registered = (RegisterPhysicsComponentTypes(), true);

Vector3 Abs(const Vector3& v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }
float Axis(const Vector3& v, int i) { return i == 0 ? v.x : (i == 1 ? v.y : v.z); }
Vector3 UnitAxis(int i) { return i == 0 ? Vector3::right() : (i == 2 ? Vector3::forward() : Vector3::up()); }

// Never freed: colliders may outlive every other static at exit.
std::vector<Collider*>& AllColliders() {
    static auto* all = new std::vector<Collider*>;
    return *all;
}

}  // namespace

Collider::Collider() {
    auto& all = AllColliders();
    m_AllIndex = all.size();
    all.push_back(this);
}

Collider::~Collider() {
    auto& all = AllColliders();
    Collider* last = all.back();
    // Moves the last entry into the freed slot: with A, B, C, destroying A leaves C, B and C's
    // index becomes 0. When this collider is itself the last, it is just assigned to its own slot.
    // List order is therefore not creation order.
    all[m_AllIndex] = last;
    last->m_AllIndex = m_AllIndex;
    all.pop_back();
}

// A view of the live list, so creating or destroying colliders while looping over it can
// invalidate the iterators.
const std::vector<Collider*>& Collider::All() { return AllColliders(); }

Rigidbody* Collider::attachedRigidbody() const {
    const GameObject* go = GetGameObject();
    return go ? go->GetComponentInParent<Rigidbody>(true) : nullptr;
}

Bounds Collider::WorldBoxBounds(const Vector3& c, const Vector3& s) const {
    const Transform* t = GetTransform();
    if (!t) return Bounds(c, Vector3{});
    const Vector3 h = s * 0.5f;
    // Starts as a point inside the box, so the corners alone set its extent.
    Bounds b(t->TransformPoint(c), Vector3{});
    for (int i = 0; i < 8; ++i) {
        // Bits 0, 1 and 2 of i choose the sign on x, y and z: i = 5 gives +x, -y, +z.
        const Vector3 corner{c.x + (i & 1 ? h.x : -h.x), c.y + (i & 2 ? h.y : -h.y), c.z + (i & 4 ? h.z : -h.z)};
        b.Encapsulate(t->TransformPoint(corner));
    }
    return b;
}

Bounds SphereCollider::bounds() const {
    const Transform* t = GetTransform();
    if (!t) return Bounds(center, Vector3{});
    const Vector3 s = Abs(t->lossyScale());
    // The sphere stays round and takes the largest scale: radius 0.5 under scale (1, -3, 2) gives
    // r = 1.5.
    const float r = std::fabs(radius) * std::fmax(s.x, std::fmax(s.y, s.z));
    return Bounds(t->TransformPoint(center), Vector3{r, r, r} * 2.0f);
}

Bounds CapsuleCollider::bounds() const {
    const Transform* t = GetTransform();
    if (!t) return Bounds(center, Vector3{});
    const int axis = direction < 0 || direction > 2 ? 1 : direction;
    const Vector3 s = Abs(t->lossyScale());
    const float across = std::fmax(Axis(s, (axis + 1) % 3), Axis(s, (axis + 2) % 3));
    const float r = std::fabs(radius) * across;
    // Never less than r, so a short capsule becomes a sphere. Radius 0.5 and height 2 at scale 1
    // give half = 1, with the cap centers 0.5 either side of c.
    const float half = std::fmax(std::fabs(height) * Axis(s, axis) * 0.5f, r);
    const Vector3 c = t->TransformPoint(center);
    const Vector3 dir = (t->rotation() * UnitAxis(axis)).normalized() * (half - r);
    Bounds b(c + dir, Vector3{r, r, r} * 2.0f);
    b.Encapsulate(c - dir - Vector3{r, r, r});
    b.Encapsulate(c - dir + Vector3{r, r, r});
    return b;
}

namespace {

void ReadVector3(const nlohmann::json& f, std::string_view name, Vector3& out) {
    float v[3];
    // The target keeps its value when Floats fails, so defaults survive.
    if (fieldjson::Floats(fieldjson::Get(f, name), v, 3)) out = {v[0], v[1], v[2]};
}
nlohmann::json WriteVector3(const Vector3& v) { return {v.x, v.y, v.z}; }

template <class C>
fieldjson::FieldTable<C>& Vec3(fieldjson::FieldTable<C>& t, std::string name, Vector3 C::*member) {
    // The name is captured by value because the table runs these lambdas after this call has
    // returned.
    return t.Custom([name, member](C& c, const nlohmann::json& f, const ComponentContext&) { ReadVector3(f, name, c.*member); },
                    [name, member](const C& c, nlohmann::json& j) { j[name] = WriteVector3(c.*member); });
}

template <class C>
fieldjson::FieldTable<C> ColliderFields() {
    fieldjson::FieldTable<C> t;
    t.Member("enabled", &Collider::enabled).Member("isTrigger", &Collider::isTrigger);
    t.Custom([](C& c, const nlohmann::json& f, const ComponentContext&) { ReadVector3(f, "center", c.center); },
             [](const C& c, nlohmann::json& j) { j["center"] = WriteVector3(c.center); });
    return t;
}

}  // namespace

void RegisterPhysicsComponentTypes() {
    {
        // Vec3 takes a non-const reference, which the temporary from ColliderFields cannot bind
        // to, hence the named table.
        auto t = ColliderFields<BoxCollider>();
        Vec3(t, "size", &BoxCollider::size).Register("BoxCollider");
    }
    ColliderFields<SphereCollider>().Member("radius", &SphereCollider::radius).Register("SphereCollider");
    ColliderFields<CapsuleCollider>()
        .Member("radius", &CapsuleCollider::radius)
        .Member("height", &CapsuleCollider::height)
        .Member("direction", &CapsuleCollider::direction)
        .Register("CapsuleCollider");
    {
        auto t = ColliderFields<MeshCollider>();
        t.Member("sharedMesh", &MeshCollider::sharedMesh).Member("convex", &MeshCollider::convex);
        Vec3(t, "meshCenter", &MeshCollider::meshCenter);
        Vec3(t, "meshSize", &MeshCollider::meshSize).Register("MeshCollider");
    }
    {
        fieldjson::FieldTable<Rigidbody> t;
        t.Member("mass", &Rigidbody::mass)
            .Member("drag", &Rigidbody::drag)
            .Member("angularDrag", &Rigidbody::angularDrag)
            .Member("useGravity", &Rigidbody::useGravity)
            .Member("isKinematic", &Rigidbody::isKinematic)
            .Member("detectCollisions", &Rigidbody::detectCollisions)
            .Member("constraints", &Rigidbody::constraints)
            .Member("interpolation", &Rigidbody::interpolation)
            .Member("collisionDetectionMode", &Rigidbody::collisionDetectionMode);
        Vec3(t, "velocity", &Rigidbody::velocity);
        Vec3(t, "angularVelocity", &Rigidbody::angularVelocity).Register("Rigidbody");
    }
}

}  // namespace engine

#include "engine/physics/Physics.h"

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <btBulletCollisionCommon.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <unordered_map>

#include "engine/core/Engine.h"
#include "engine/core/Ref.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Transform.h"

namespace engine {

namespace {

// Rays longer than this are cut: the world's broadphase works in finite coordinates.
constexpr float kMaxRayLength = 1.0e7f;

btVector3 Bt(const Vector3& v) { return {v.x, v.y, v.z}; }
Vector3 Ov(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
Vector3 Abs(const Vector3& v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }
float Axis(const Vector3& v, int i) { return i == 0 ? v.x : (i == 1 ? v.y : v.z); }

enum class Kind { Box, Sphere, Capsule, Mesh };

// What the shape was built from; a change rebuilds it.
struct ShapeKey {
    Kind kind = Kind::Box;
    Vector3 a;  // box size, mesh bounds centre; capsule (radius, height, direction)
    Vector3 b;  // mesh bounds size
    Vector3 scale;
    float radius = 0;
    std::string mesh;
    bool operator==(const ShapeKey&) const = default;
};

struct Entry {
    Ref<Collider> collider;
    Collider* raw = nullptr;
    int layer = 0;
    Kind kind = Kind::Box;
    ShapeKey key;
    Vector3 position;
    Quaternion rotation;
    // Convex shapes: the local inside test uses these (box half extents; sphere radius;
    // capsule radius, half segment and axis).
    Vector3 half;
    float radius = 0;
    float halfSegment = 0;
    int axis = 1;
    // Mesh data outlives the shapes that point into it.
    std::vector<btVector3> vertices;
    std::vector<int> indices;
    std::unique_ptr<btTriangleIndexVertexArray> meshArray;
    std::unique_ptr<btBvhTriangleMeshShape> meshShape;
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btCollisionObject> object;

    // The world point is inside this convex collider (meshes: never).
    bool Contains(const Vector3& world) const {
        const Vector3 p = Quaternion::Inverse(rotation) * (world - position);
        switch (kind) {
            case Kind::Box:
                return std::fabs(p.x) < half.x && std::fabs(p.y) < half.y && std::fabs(p.z) < half.z;
            case Kind::Sphere:
                return p.magnitude() < radius;
            case Kind::Capsule: {
                const float along = std::clamp(Axis(p, axis), -halfSegment, halfSegment);
                Vector3 q = p;
                if (axis == 0)
                    q.x -= along;
                else if (axis == 1)
                    q.y -= along;
                else
                    q.z -= along;
                return q.magnitude() < radius;
            }
            case Kind::Mesh:
                return false;
        }
        return false;
    }
};

// Two colliders overlapping in the last trigger step, the trigger first.
struct TriggerPair {
    Ref<Collider> trigger;
    Ref<Collider> other;
    int triggerId = 0;
    int otherId = 0;
    bool touched = false;  // met again in this step
};

}  // namespace

namespace physicsdetail {
struct WorldEntryAccess {
    static void*& Of(Collider& c) { return c.m_WorldEntry; }
    // The generation of the sync that last met the collider.
    static std::uint64_t& Seen(Collider& c) { return c.m_WorldSeen; }
    // The layer its record holds (while it has one).
    static int& Layer(Collider& c) { return c.m_WorldLayer; }
};
}  // namespace physicsdetail

namespace {

using physicsdetail::WorldEntryAccess;

// A live collider's record points back at it; the record of a collider that is gone is not
// cleared from it (its memory may be gone too).
void Unhint(Entry& e) {
    if (Collider* c = e.collider.Get()) WorldEntryAccess::Of(*c) = nullptr;
}

struct World {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btCollisionWorld world{&dispatcher, &broadphase, &config};
    std::unordered_map<int, std::unique_ptr<Entry>> entries;
    Physics::MeshSource meshSource;
    // Of the current sync; taken from one count for every world, so that a collider's mark from
    // an earlier world never reads as met by this one.
    std::uint64_t generation = 0;
    std::size_t seenCount = 0;
    std::vector<Entry*> changed;
    // Trigger steps: the pairs overlapping now, and the buffers of one step (kept to allocate
    // nothing from step to step).
    std::vector<TriggerPair> pairs;
    std::vector<Entry*> triggers;
    std::vector<Entry*> overlaps;
    std::vector<TriggerPair> entered, exited;

    ~World() {
        for (auto& [id, e] : entries) {
            if (!e) continue;
            Unhint(*e);
            if (e->object) world.removeCollisionObject(e->object.get());
        }
    }
};

std::unique_ptr<World>& WorldSlot() {
    static std::unique_ptr<World> s_world;
    return s_world;
}

World& TheWorld() {
    auto& slot = WorldSlot();
    if (!slot) slot = std::make_unique<World>();
    return *slot;
}

// The twelve triangles of a box, clockwise seen from outside.
void BoxMesh(const Vector3& c, const Vector3& s, std::vector<btVector3>& v, std::vector<int>& idx) {
    const Vector3 h = s * 0.5f;
    v.clear();
    for (int i = 0; i < 8; ++i)
        v.push_back(Bt({c.x + (i & 1 ? h.x : -h.x), c.y + (i & 2 ? h.y : -h.y), c.z + (i & 4 ? h.z : -h.z)}));
    // Each face as two triangles whose cross product points outward.
    static const int kFaces[6][4] = {
        {0, 2, 3, 1},  // -z
        {4, 5, 7, 6},  // +z
        {0, 1, 5, 4},  // -y
        {2, 6, 7, 3},  // +y
        {0, 4, 6, 2},  // -x
        {1, 3, 7, 5},  // +x
    };
    idx.clear();
    for (const auto& f : kFaces) {
        // (a, b, c) with normal (b - a) x (c - a); flipped below when it points inward.
        const int quad[2][3] = {{f[0], f[1], f[2]}, {f[0], f[2], f[3]}};
        for (const auto& t : quad) {
            const btVector3 n = (v[t[1]] - v[t[0]]).cross(v[t[2]] - v[t[0]]);
            const btVector3 out = (v[t[0]] + v[t[1]] + v[t[2]]) / 3 - Bt(c);
            if (n.dot(out) >= 0) {
                idx.insert(idx.end(), {t[0], t[1], t[2]});
            } else {
                idx.insert(idx.end(), {t[0], t[2], t[1]});
            }
        }
    }
}

ShapeKey KeyOf(Collider& c, Kind kind, const Vector3& scale) {
    ShapeKey k;
    k.kind = kind;
    k.scale = scale;
    if (auto* box = c.As<BoxCollider>()) {
        k.a = box->size;
    } else if (auto* sphere = c.As<SphereCollider>()) {
        k.radius = sphere->radius;
    } else if (auto* capsule = c.As<CapsuleCollider>()) {
        k.a = {capsule->radius, capsule->height, static_cast<float>(capsule->direction)};
    } else if (auto* mesh = c.As<MeshCollider>()) {
        k.a = mesh->meshCenter;
        k.b = mesh->meshSize;
        k.mesh = mesh->sharedMesh;
    }
    return k;
}

void BuildShape(World& w, Entry& e, Collider& c) {
    const Vector3 s = Abs(e.key.scale);
    e.shape.reset();
    e.meshShape.reset();
    e.meshArray.reset();
    switch (e.kind) {
        case Kind::Box: {
            e.half = Abs(Vector3::Scale(e.key.a, s)) * 0.5f;
            auto box = std::make_unique<btBoxShape>(Bt(e.half));
            box->setMargin(0);
            e.shape = std::move(box);
            break;
        }
        case Kind::Sphere: {
            e.radius = std::fabs(e.key.radius) * std::fmax(s.x, std::fmax(s.y, s.z));
            e.shape = std::make_unique<btSphereShape>(e.radius);
            break;
        }
        case Kind::Capsule: {
            const auto* cap = c.As<CapsuleCollider>();
            e.axis = cap->direction < 0 || cap->direction > 2 ? 1 : cap->direction;
            const float across = std::fmax(Axis(s, (e.axis + 1) % 3), Axis(s, (e.axis + 2) % 3));
            e.radius = std::fabs(cap->radius) * across;
            const float halfHeight = std::fmax(std::fabs(cap->height) * Axis(s, e.axis) * 0.5f, e.radius);
            e.halfSegment = halfHeight - e.radius;
            const float segment = 2 * e.halfSegment;
            if (e.axis == 0)
                e.shape = std::make_unique<btCapsuleShapeX>(e.radius, segment);
            else if (e.axis == 2)
                e.shape = std::make_unique<btCapsuleShapeZ>(e.radius, segment);
            else
                e.shape = std::make_unique<btCapsuleShape>(e.radius, segment);
            break;
        }
        case Kind::Mesh: {
            const auto* mesh = c.As<MeshCollider>();
            std::vector<Vector3> verts;
            std::vector<int> idx;
            bool have = w.meshSource && w.meshSource(*mesh, verts, idx) && !verts.empty() && idx.size() >= 3;
            if (have) {
                for (int i : idx)
                    if (i < 0 || static_cast<std::size_t>(i) >= verts.size()) have = false;
            }
            if (have) {
                e.vertices.clear();
                for (const Vector3& v : verts) e.vertices.push_back(Bt(v));
                e.indices.assign(idx.begin(), idx.end() - static_cast<std::ptrdiff_t>(idx.size() % 3));
            } else {
                BoxMesh(mesh->meshCenter, mesh->meshSize, e.vertices, e.indices);
            }
            e.meshArray = std::make_unique<btTriangleIndexVertexArray>(
                static_cast<int>(e.indices.size() / 3), e.indices.data(), static_cast<int>(3 * sizeof(int)),
                static_cast<int>(e.vertices.size()), const_cast<btScalar*>(&e.vertices[0][0]),
                static_cast<int>(sizeof(btVector3)));
            e.meshShape = std::make_unique<btBvhTriangleMeshShape>(e.meshArray.get(), true);
            // Turned and placed by the object; scaled (with signs) by the shape.
            e.shape = std::make_unique<btScaledBvhTriangleMeshShape>(e.meshShape.get(), Bt(e.key.scale));
            break;
        }
    }
}

void Place(Entry& e, Collider& c, const Transform& t) {
    const Vector3 localCenter = e.kind == Kind::Mesh ? Vector3{} : c.center;
    e.position = t.TransformPoint(localCenter);
    if (e.kind == Kind::Mesh) e.position = t.position();
    e.rotation = t.rotation();
    btTransform bt;
    bt.setOrigin(Bt(e.position));
    bt.setRotation(btQuaternion(e.rotation.x, e.rotation.y, e.rotation.z, e.rotation.w));
    e.object->setWorldTransform(bt);
}

// Marks the collider as met by this sync (its record stays in the world).
void Meet(World& w, Collider& c) {
    std::uint64_t& seen = WorldEntryAccess::Seen(c);
    if (seen != w.generation) ++w.seenCount;
    seen = w.generation;
}

// A collider on a layer outside the query's mask keeps its place in the world, unmoved: no query
// of that mask can hit it, and the next query whose mask holds its layer brings it up to date.
void SyncCollider(World& w, Collider& c, std::vector<Entry*>& changed, int layerMask) {
    const Transform* t = c.GetTransform();
    if (!t) return;
    const int layer = c.GetGameObject()->GetLayer();
    // The record of this collider in this world, when it has one.
    auto* hinted = static_cast<Entry*>(WorldEntryAccess::Of(c));
    if (layer < 0 || layer > 31 || (layerMask & (1 << layer)) == 0) {
        // The record a live collider points at is its own: only the mark and the layer change,
        // both kept on the collider too, so the record is written only when its layer changed.
        if (hinted) {
            Meet(w, c);
            if (WorldEntryAccess::Layer(c) != layer) {
                hinted->layer = layer;
                WorldEntryAccess::Layer(c) = layer;
            }
            return;
        }
        auto found = w.entries.find(c.GetInstanceID());
        if (found != w.entries.end() && found->second->collider) {
            Entry& e = *found->second;
            Meet(w, c);
            e.layer = layer;
            WorldEntryAccess::Of(c) = &e;
            WorldEntryAccess::Layer(c) = layer;
            return;
        }
    }
    Kind kind;
    if (c.As<BoxCollider>())
        kind = Kind::Box;
    else if (c.As<SphereCollider>())
        kind = Kind::Sphere;
    else if (c.As<CapsuleCollider>())
        kind = Kind::Capsule;
    else if (c.As<MeshCollider>())
        kind = Kind::Mesh;
    else
        return;
    const ShapeKey key = KeyOf(c, kind, t->lossyScale());
    bool fresh = false;
    Entry* known = hinted && hinted->collider ? hinted : nullptr;
    if (!known) {
        auto& slot = w.entries[c.GetInstanceID()];
        if (!slot || !slot->collider) {
            if (slot && slot->object) w.world.removeCollisionObject(slot->object.get());
            slot = std::make_unique<Entry>();
            slot->collider = Ref<Collider>(&c);
            slot->raw = &c;
            slot->kind = kind;
            slot->key = key;
            BuildShape(w, *slot, c);
            slot->object = std::make_unique<btCollisionObject>();
            slot->object->setCollisionShape(slot->shape.get());
            slot->object->setUserPointer(slot.get());
            fresh = true;
        }
        known = slot.get();
        WorldEntryAccess::Of(c) = known;
    }
    Entry& e = *known;
    Meet(w, c);
    e.layer = layer;
    WorldEntryAccess::Layer(c) = layer;
    bool moved = fresh;
    if (!(e.key == key)) {
        e.key = key;
        e.kind = kind;
        BuildShape(w, e, c);
        e.object->setCollisionShape(e.shape.get());
        moved = true;
    }
    const Vector3 localCenter = kind == Kind::Mesh ? Vector3{} : c.center;
    const Vector3 pos = kind == Kind::Mesh ? t->position() : t->TransformPoint(localCenter);
    const Quaternion rot = t->rotation();
    if (moved || !(pos == e.position) || !(rot == e.rotation)) {
        Place(e, c, *t);
        if (fresh) {
            w.world.addCollisionObject(e.object.get());
        } else {
            changed.push_back(&e);
        }
    }
}

// Whether a query sees the collider: enabled, on a live object active in its hierarchy, in a loaded
// scene (the one kept across loads included).
bool Visible(const Collider& c) {
    if (!c.enabled || !c.IsAlive()) return false;
    const GameObject* go = c.GetGameObject();
    if (!go || !go->IsAlive() || !go->ActiveInHierarchy()) return false;
    return go->GetScene().IsLoaded();
}

// Brings the world in line with the scenes for a query of the layer mask (all layers: -1). It
// visits the colliders alone, not every object of the scenes; no allocation.
void Sync(World& w, int layerMask = -1) {
    static std::uint64_t s_generations = 0;
    w.generation = ++s_generations;
    w.seenCount = 0;
    w.changed.clear();
    // Nothing the sync does makes or frees a collider.
    for (Collider* c : Collider::All())
        if (Visible(*c)) SyncCollider(w, *c, w.changed, layerMask);
    // Colliders not met this time (disabled, inactive, destroyed) leave the world.
    if (w.seenCount != w.entries.size()) {
        for (auto it = w.entries.begin(); it != w.entries.end();) {
            Collider* met = it->second->collider.Get();
            if (!met || WorldEntryAccess::Seen(*met) != w.generation) {
                Unhint(*it->second);
                if (it->second->object) w.world.removeCollisionObject(it->second->object.get());
                it = w.entries.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (Entry* e : w.changed) w.world.updateSingleAabb(e->object.get());
}

// Collects hits of colliders in the mask whose shapes the ray does not start inside.
struct Collect : btCollisionWorld::RayResultCallback {
    btVector3 from, to;
    int mask;
    bool nearestOnly;
    std::vector<RaycastHit>& hits;

    Collect(const btVector3& f, const btVector3& t, int m, bool nearest, std::vector<RaycastHit>& out)
        : from(f), to(t), mask(m), nearestOnly(nearest), hits(out) {
        m_flags = btTriangleRaycastCallback::kF_FilterBackfaces;
    }

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const auto* obj = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        const auto* e = static_cast<const Entry*>(obj->getUserPointer());
        if (!e || e->layer < 0 || e->layer > 31 || (mask & (1 << e->layer)) == 0) return false;
        return !e->Contains(Ov(from));
    }

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        const auto* e = static_cast<const Entry*>(r.m_collisionObject->getUserPointer());
        btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                         : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        if (n.length2() > 0) n.normalize();
        const btVector3 p = from.lerp(to, r.m_hitFraction);
        RaycastHit hit{Ov(p), Ov(n), (p - from).length(), e->raw};
        // A collider answers its nearest hit once (meshes report each triangle crossed).
        auto same =
            std::find_if(hits.begin(), hits.end(), [&](const RaycastHit& h) { return h.collider == hit.collider; });
        if (same == hits.end()) {
            hits.push_back(hit);
        } else if (hit.distance < same->distance) {
            *same = hit;
        }
        m_collisionObject = r.m_collisionObject;
        if (nearestOnly) {
            m_closestHitFraction = r.m_hitFraction;
            return r.m_hitFraction;
        }
        return m_closestHitFraction;
    }
};

// The hits into out (emptied first), nearest first.
void Cast(const Ray& ray, float maxDistance, int layerMask, bool nearestOnly, std::vector<RaycastHit>& out) {
    out.clear();
    const float len = ray.direction.magnitude();
    if (!(len > 0) || !(maxDistance >= 0) || std::isnan(maxDistance)) return;
    World& w = TheWorld();
    Sync(w, layerMask);
    const Vector3 dir = ray.direction / len;
    const float reach = std::fmin(maxDistance, kMaxRayLength);
    const btVector3 from = Bt(ray.origin), to = Bt(ray.origin + dir * reach);
    Collect cb(from, to, layerMask, nearestOnly, out);
    w.world.rayTest(from, to, cb);
    std::sort(out.begin(), out.end(),
              [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
    if (nearestOnly && out.size() > 1) out.resize(1);
}

std::vector<RaycastHit> Cast(const Ray& ray, float maxDistance, int layerMask, bool nearestOnly) {
    std::vector<RaycastHit> hits;
    Cast(ray, maxDistance, layerMask, nearestOnly, hits);
    return hits;
}

}  // namespace

Transform* RaycastHit::transform() const { return collider ? collider->GetTransform() : nullptr; }

bool Physics::Raycast(const Vector3& origin, const Vector3& direction, RaycastHit* hit, float maxDistance,
                      int layerMask) {
    return Raycast(Ray{origin, direction}, hit, maxDistance, layerMask);
}

bool Physics::Raycast(const Ray& ray, RaycastHit* hit, float maxDistance, int layerMask) {
    std::vector<RaycastHit> hits = Cast(ray, maxDistance, layerMask, true);
    if (hits.empty()) return false;
    if (hit) *hit = hits.front();
    return true;
}

bool Physics::Raycast(const Vector3& origin, const Vector3& direction, float maxDistance, int layerMask) {
    return Raycast(Ray{origin, direction}, nullptr, maxDistance, layerMask);
}

std::vector<RaycastHit> Physics::RaycastAll(const Ray& ray, float maxDistance, int layerMask) {
    return Cast(ray, maxDistance, layerMask, false);
}

int Physics::RaycastNonAlloc(const Ray& ray, std::span<RaycastHit> results, float maxDistance, int layerMask) {
    // Kept from call to call, so that the query allocates nothing once it has seen its most hits.
    static std::vector<RaycastHit> hits;
    Cast(ray, maxDistance, layerMask, false, hits);
    const std::size_t n = std::min(hits.size(), results.size());
    std::copy_n(hits.begin(), n, results.begin());
    return static_cast<int>(n);
}

void Physics::SyncTransforms() { Sync(TheWorld()); }

namespace {

// Whether any trigger collider takes part in queries now.
bool AnyTrigger() {
    for (const Collider* c : Collider::All())
        if (c->isTrigger && Visible(*c)) return true;
    return false;
}

// The colliders overlapping one trigger (itself left out).
struct Overlaps : btCollisionWorld::ContactResultCallback {
    const btCollisionObject* self;
    std::vector<Entry*>& out;
    Overlaps(const btCollisionObject* s, std::vector<Entry*>& o) : self(s), out(o) {}
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* a, int, int,
                             const btCollisionObjectWrapper* b, int, int) override {
        if (cp.getDistance() > 0) return 0;
        const btCollisionObject* other =
            a->getCollisionObject() == self ? b->getCollisionObject() : a->getCollisionObject();
        auto* e = static_cast<Entry*>(other->getUserPointer());
        if (e && other != self && std::find(out.begin(), out.end(), e) == out.end()) out.push_back(e);
        return 0;
    }
};

// A collider still taking part: alive, enabled, on an active object.
bool Live(Collider* c) { return c && c->enabled && c->GetGameObject() && c->GetGameObject()->ActiveInHierarchy(); }

void Tell(Collider* self, Collider* other, bool enter) {
    GameObject* go = self->GetGameObject();
    std::vector<Behaviour*> behaviours = go->GetComponents<Behaviour>();
    for (Behaviour* b : behaviours) {
        if (!b || !b->IsAlive() || !b->IsActiveAndEnabled()) continue;
        if (!other->IsAlive()) return;
        Engine::Guard(enter ? "OnTriggerEnter" : "OnTriggerExit", b,
                      [&] { enter ? b->OnTriggerEnter(*other) : b->OnTriggerExit(*other); });
    }
}

}  // namespace

void Physics::StepTriggers() {
    World& w = TheWorld();
    if (w.pairs.empty() && !AnyTrigger()) return;
    Sync(w);
    for (TriggerPair& p : w.pairs) p.touched = false;
    w.triggers.clear();
    for (auto& [id, e] : w.entries)
        if (e->collider && e->raw->isTrigger) w.triggers.push_back(e.get());
    w.entered.clear();
    w.exited.clear();
    for (Entry* t : w.triggers) {
        w.overlaps.clear();
        Overlaps cb(t->object.get(), w.overlaps);
        w.world.contactTest(t->object.get(), cb);
        const int tid = t->raw->GetInstanceID();
        for (Entry* o : w.overlaps) {
            if (!o->collider) continue;
            const int oid = o->raw->GetInstanceID();
            if (!t->raw->attachedRigidbody() && !o->raw->attachedRigidbody()) continue;
            // Two triggers meet once: the pair of the lower id.
            if (o->raw->isTrigger && oid < tid) continue;
            auto known = std::find_if(w.pairs.begin(), w.pairs.end(), [&](const TriggerPair& p) {
                return p.triggerId == tid && p.otherId == oid;
            });
            if (known != w.pairs.end()) {
                known->touched = true;
                continue;
            }
            TriggerPair fresh{Ref<Collider>(t->raw), Ref<Collider>(o->raw), tid, oid, true};
            w.pairs.push_back(fresh);
            w.entered.push_back(fresh);
        }
    }
    for (auto it = w.pairs.begin(); it != w.pairs.end();) {
        if (it->touched) {
            ++it;
            continue;
        }
        if (Live(it->trigger.Get()) && Live(it->other.Get())) w.exited.push_back(*it);
        it = w.pairs.erase(it);
    }
    // Calls after the bookkeeping: a handler may move, disable or destroy anything.
    for (const TriggerPair& p : w.exited) {
        if (Collider* a = p.trigger.Get(); a && p.other.Get()) Tell(a, p.other.Get(), false);
        if (Collider* b = p.other.Get(); b && p.trigger.Get()) Tell(b, p.trigger.Get(), false);
    }
    for (const TriggerPair& p : w.entered) {
        if (Collider* a = p.trigger.Get(); a && p.other.Get()) Tell(a, p.other.Get(), true);
        if (Collider* b = p.other.Get(); b && p.trigger.Get()) Tell(b, p.trigger.Get(), true);
    }
}

int Physics::triggerPairCount() { return static_cast<int>(TheWorld().pairs.size()); }

int Physics::mirroredCount() { return static_cast<int>(TheWorld().entries.size()); }

void Physics::SetMeshSource(MeshSource source) {
    World& w = TheWorld();
    w.meshSource = std::move(source);
    // Meshes are rebuilt from the new source at the next update.
    for (auto& [id, e] : w.entries)
        if (e->kind == Kind::Mesh) e->key.mesh += '\0';
}

void Physics::ResetForTests() { WorldSlot().reset(); }

}  // namespace engine

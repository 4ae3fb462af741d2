#pragma once
// Carriers: the component on a placed object of design type CARRIER (lifts, ferries, moving
// platforms). The object's own clip, named like the object, moves it; the carrier lists itself
// for the floor queries, gives the object a kinematic body, and after every frame shifts the
// players standing on it by the distance it moved.
//
// The two class-wide lists hold every carrier (from the component's creation) and the ones whose
// object moves horizontally (`CarrierXZMove`, from its first enabled frame); both are weak and
// skip entries whose component is gone, and a carrier leaves both when it is destroyed. The
// footprint, the standing test and the design id are the linked node's (`voxelObject`); a carrier
// without a live node covers nothing.
//
// The carrier holds no actor: which carrier an actor stands on is the actor's own bookkeeping
// (OVActor::CheckCarrier asks the lists), and the carrying pass reaches the actors through the
// world's actor service.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/math/Vector3.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Component.h"
#include "engine/scene/Transform.h"

class OVVoxelObject;

class OVVoxelCarrier : public engine::Behaviour {
public:
    // Every carrier that exists, and those that move horizontally.
    static std::vector<engine::Ref<OVVoxelCarrier>> s_listCarrier;
    static std::vector<engine::Ref<OVVoxelCarrier>> s_listMoveCarrier;

    // The carrier's node; none until linked.
    std::weak_ptr<OVVoxelObject> voxelObject;
    engine::Ref<engine::Rigidbody> m_rigidbody;
    engine::Ref<engine::Transform> m_trans;
    // The object's local position at the end of the last carrying pass.
    engine::Vector3 m_lastPosition;

    void Awake() override;
    void Start() override;
    void LateUpdate() override;
    void OnDestroy() override;

    // The live linked node, or null (unlinked, released or its object gone).
    std::shared_ptr<OVVoxelObject> Node() const;
    // The node's footprint test at the world point (x, z = y); false without a node.
    bool TestPos(float x, float y) const;
    // Whether a world position stands on the carrier (OVVoxelObject::TestPosWithHeight).
    bool TestPosWithHeight(const engine::Vector3& pos) const;
    // The world y of the carrier's object.
    float WorldY() const;
    // The node's design id; none without a node.
    bool DesignID(std::int32_t& id) const;

    static void ClearLists();
    // The first live carrier whose footprint holds the world point (x, z), among every carrier
    // or only the moving ones; null when none does.
    static OVVoxelCarrier* CarrierAt(float x, float z, bool moveOnly);
};

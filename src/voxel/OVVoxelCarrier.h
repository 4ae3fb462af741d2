#pragma once
// Carriers: voxel objects that carry actors (lifts, ferries). The floor queries read the two
// class-wide lists: every carrier, and the carriers whose object moves horizontally. A carrier
// joins its lists when it is made and leaves them when it is released; the lists hold the
// carriers weakly and skip the ones whose scene object is gone.
//
// The carrier's node behaviour (docks, timing, passengers) comes with the carriers themselves;
// until then this is the part the floor queries and the actor script API share: the scene
// object, the footprint in cells and the footprint test.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/scene/GameObject.h"

class OVVoxelCarrier {
public:
    virtual ~OVVoxelCarrier() = default;

    // The carrier's scene object; the footprint follows its live world position.
    engine::Ref<engine::GameObject> gameObject;
    // Footprint in cells.
    std::int32_t SizeX = 0, SizeY = 0;

    // Whether the world point (x, z = y) lies in the footprint: lower bounds inside, upper outside.
    virtual bool TestPos(float x, float y) const;
    // The world y of the carrier's object; 0 without one.
    float WorldY() const;
    bool IsAlive() const { return static_cast<bool>(gameObject); }

    // Every carrier that exists, and those that move horizontally.
    static std::vector<std::weak_ptr<OVVoxelCarrier>> s_listCarrier;
    static std::vector<std::weak_ptr<OVVoxelCarrier>> s_listMoveCarrier;

    // Adds the carrier to the list of all carriers and, when moving, to the moving ones.
    static void Register(const std::shared_ptr<OVVoxelCarrier>& carrier, bool movesHorizontally);
    // Takes the carrier out of both lists.
    static void Unregister(const OVVoxelCarrier* carrier);
    static void ClearLists();

    // The first live carrier whose footprint holds the world point (x, z), among every carrier
    // or only the moving ones; none when no carrier stands there. Actors board and leave
    // carriers themselves on this answer (OVActor::CheckCarrier).
    static std::shared_ptr<OVVoxelCarrier> CarrierAt(float x, float z, bool moveOnly);
};

#pragma once
// A navigation obstacle: the box it blocks (centre and size in the object's space) or an
// upright capsule, and whether it carves the mesh. A carving obstacle that is active and enabled
// disables the polygons its shape overlaps in x-z (and in height), once it has stood still
// carvingTimeToStationary seconds when it carves only while stationary (at once otherwise); a
// move beyond carvingMoveThreshold counts as moving and gives the polygons back until it is
// still again. Agent paths over disabled polygons turn stale. The mesh looks at obstacles once
// a frame, before the agents step.

#include <vector>

#include "engine/math/Vector3.h"
#include "engine/scene/Component.h"

namespace engine {

class NavMeshObstacle final : public Behaviour {
public:
    Vector3 center;
    Vector3 size{1, 1, 1};
    bool carving = false;
    // The blocking shape: a box (as above) or an upright capsule of `radius` around `center`, and
    // when carving starts: only once the obstacle has stood still `carvingTimeToStationary` seconds,
    // a move beyond `carvingMoveThreshold` counting as moving.
    enum class Shape { Capsule = 0, Box = 1 };
    Shape shape = Shape::Box;
    float radius = 0.5f;
    float height = 2;
    bool carveOnlyStationary = true;
    float carvingMoveThreshold = 0.1f;
    float carvingTimeToStationary = 0.5f;

    NavMeshObstacle();
    ~NavMeshObstacle() override;
    // Every live obstacle, in the order made.
    static const std::vector<NavMeshObstacle*>& All();

private:
    friend class NavMesh;
    // Where it was when it last counted as moving, and how long it has stood since.
    Vector3 m_Still;
    float m_StillFor = 0;
    bool m_Placed = false;
};

// Registers NavMeshObstacle and OffMeshLink with the component registry (fields in
// docs/bundle-format.md); calling it again does no harm.
void RegisterNavigationComponentTypes();

}  // namespace engine

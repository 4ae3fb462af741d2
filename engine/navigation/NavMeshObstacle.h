#pragma once
// A navigation obstacle's state: the box it blocks (centre and size in the object's space) and
// whether it carves the mesh. No navigation mesh reads it yet; what it keeps is what it was given.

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
};

// Registers NavMeshObstacle and OffMeshLink with the component registry (fields in
// docs/bundle-format.md); calling it again does no harm.
void RegisterNavigationComponentTypes();

}  // namespace engine

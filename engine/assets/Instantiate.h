#pragma once
// Copies of objects, as the engine's Instantiate makes them:
// - a game object: a deep copy of its tree (names, active flags, layers, tags, local transforms,
//   and every component whose type has a registered field writer), named "<name>(Clone)"; the
//   copy's references to objects of the copied tree lead to the copy's own objects, references
//   to objects outside it to the same objects as the original's (engine/ui/ObjectPath.h);
// - a component: the copy of its game object; the answer is the copy's component of that type;
// - a prefab: a new tree of game objects (the root also named "<name>(Clone)");
// - any other asset: a run-time copy (not persistent), held by the asset store until unused.
// Copies become roots of the active scene unless a parent is given; a given position and
// rotation are the world values of the copy's root. Null for a null or destroyed original.

#include "engine/core/Object.h"
#include "engine/scene/Transform.h"

namespace engine {

Object* Instantiate(const Object* original);
Object* Instantiate(const Object* original, Transform* parent);
Object* Instantiate(const Object* original, const Vector3& position, const Quaternion& rotation);
Object* Instantiate(const Object* original, const Vector3& position, const Quaternion& rotation, Transform* parent);

}  // namespace engine

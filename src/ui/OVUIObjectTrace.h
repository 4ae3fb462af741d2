#pragma once
// What the traced UI reads from a full actor beyond the actor base: whether the scripts hid it,
// and where its hit numbers stand. Both come with the full actor's own fields (IsHidden,
// GetHitPos); an actor without them is never hidden and shows hits at its height.

#include "engine/math/Vector3.h"

namespace OVUITrace {

template <class A>
bool IsHidden(const A& actor) {
    if constexpr (requires { actor.IsHidden; })
        return actor.IsHidden;
    else
        return false;
}

template <class A>
engine::Vector3 HitPos(const A& actor) {
    if constexpr (requires { actor.GetHitPos(); })
        return actor.GetHitPos();
    else
        return actor.Pos() + engine::Vector3{0, actor.Height, 0};
}

}  // namespace OVUITrace

#pragma once
// Plays one state of an animator on demand, for artists checking a controller in a scene: each
// time bPlay is set, the animator plays playstate from its start (normalised time 0) and bPlay
// goes back to false. Without an animator set, the object's own is taken on the first frame.

#include <string>

#include "engine/animation/Animator.h"
#include "engine/ui/ObjectPath.h"

class AnimatorTester final : public engine::Behaviour {
public:
    std::string playstate;
    engine::ObjectPathRef<engine::Animator> animator;
    bool bPlay = false;

    void Start() override;
    void Update() override;
};

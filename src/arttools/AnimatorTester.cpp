#include "arttools/AnimatorTester.h"

#include "engine/scene/GameObject.h"

void AnimatorTester::Start() {
    if (!animator.Get(*this)) animator.Set(GetGameObject()->GetComponent<engine::Animator>());
}

void AnimatorTester::Update() {
    engine::Animator* a = animator.Get(*this);
    if (!a || !bPlay) return;
    bPlay = false;
    // Layer -1: the state wherever the controller holds it, from its start.
    a->Play(playstate, -1, 0.0f);
}

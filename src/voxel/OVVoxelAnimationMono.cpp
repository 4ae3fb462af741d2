#include "voxel/OVVoxelAnimationMono.h"

#include "engine/scene/Transform.h"

namespace {

// Vector equality with the engine's tolerance.
bool Same(const engine::Vector3& a, const engine::Vector3& b) { return (a - b).sqrMagnitude() < 9.99999944e-11f; }

}  // namespace

void OVVoxelAnimationMono::SetStartData() {
    engine::Transform* t = GetTransform();
    if (!t) return;
    startLocalPos = t->localPosition();
    animePos = startLocalPos;
    startLocalRotation = t->localRotation();
}

void OVVoxelAnimationMono::Update() {
    if (!needUpdate) return;
    engine::Animation* anim = m_animation.Get();
    if (!anim || !anim->IsPlaying(checkAnimationName)) needUpdate = false;
}

void OVVoxelAnimationMono::LateUpdate() {
    if (!needUpdate) return;
    engine::Transform* t = GetTransform();
    if (!t) return;
    const engine::Vector3 p = t->localPosition();
    // The position written last time counts as unchanged too: nothing evaluates clip curves
    // over it in between, and adding the rest position again would make it drift.
    if (Same(p, animePos) || (m_HasWritten && Same(p, m_Written))) return;
    animePos = p;
    m_Written = p + startLocalPos;
    m_HasWritten = true;
    t->SetLocalPosition(m_Written);
}

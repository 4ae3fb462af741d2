/*
 * Keeps at most one live effect instance per clip entry and decides when each is made or
 * destroyed. A clip name becomes an index, the index is checked against the parallel lists, and it
 * then addresses one slot of m_PlayingEffects. Scene objects poll their Animation in Update, which
 * both starts and stops effects; UpdateAnimation only stops them, so starting is then up to a
 * caller of StartAnimation.
 */
#include "actors/OVAnimationEffect.h"

#include "engine/animation/Animation.h"
#include "engine/particles/ParticleSystem.h"
#include "resources/OVObjectNameManager.h"

// The first match wins, so when a name is listed twice only the first entry's effect is made.
int OVAnimationEffect::GetIndex(const std::string& name) const {
    for (std::size_t i = 0; i < ActionNames.size(); ++i)
        if (ActionNames[i] == name) return static_cast<int>(i);
    return ErrorIndex;
}

bool OVAnimationEffect::Usable(int i) const {
    if (i < 0) return false;
    const auto at = static_cast<std::size_t>(i);
    return at < MountPoints.size() && MountPoints[at].Get(*this) && at < Effects.size() && Effects[at].Get(*this);
}

engine::GameObject* OVAnimationEffect::PlayingEffect(int index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= m_PlayingEffects.size()) return nullptr;
    return m_PlayingEffects[static_cast<std::size_t>(index)].Get();
}

void OVAnimationEffect::StartAnimation(const std::string& name) {
    if (!m_Made) {
        // The slots are sized once, on the first start; entries added to ActionNames later fall
        // outside them and are refused by the range checks.
        m_PlayingEffects.assign(ActionNames.size(), {});
        m_Made = true;
    }
    const int i = GetIndex(name);
    if (!Usable(i) || static_cast<std::size_t>(i) >= m_PlayingEffects.size() || PlayingEffect(i)) return;
    const auto at = static_cast<std::size_t>(i);
    engine::Transform* mount = MountPoints[at].Get(*this);
    // The rotation value (0, 0, 0, 0) reads as the identity.
    auto* made = dynamic_cast<engine::GameObject*>(OVObjectNameManager::Instantiate(
        "", Effects[at].Get(*this), mount->position(), engine::Quaternion::identity(), AssetType::Effect));
    if (!made) return;
    made->GetTransform()->SetParent(mount, true);
    m_PlayingEffects[at] = made;
    for (engine::ParticleSystem* ps : made->GetComponentsInChildren<engine::ParticleSystem>(true)) ps->Play(false);
}

void OVAnimationEffect::StopAnimation(const std::string& name) {
    if (!m_Made) return;
    const int i = GetIndex(name);
    if (!Usable(i) || static_cast<std::size_t>(i) >= m_PlayingEffects.size()) return;
    auto& slot = m_PlayingEffects[static_cast<std::size_t>(i)];
    if (engine::GameObject* live = slot.Get()) OVObjectNameManager::Destroy(live);
    slot.Reset();
}

void OVAnimationEffect::StopAll() {
    if (!m_Made) return;
    for (const std::string& n : ActionNames) StopAnimation(n);
}

// Without an Animation nothing is stopped here, whereas Update then stops every entry.
void OVAnimationEffect::UpdateAnimation(const std::string& upperAction) {
    engine::Animation* anim = GetComponent<engine::Animation>();
    if (!anim) return;
    for (const std::string& n : ActionNames)
        if (!anim->IsPlaying(n) && n != upperAction) StopAnimation(n);
}

void OVAnimationEffect::Update() {
    if (!InScene) return;
    engine::Animation* anim = GetComponent<engine::Animation>();
    for (std::size_t i = 0; i < ActionNames.size(); ++i) {
        const std::string& n = ActionNames[i];
        if (!anim || !anim->IsPlaying(n)) {
            // Cheap to repeat each frame: it returns before the first start and destroys nothing
            // when the slot is empty.
            StopAnimation(n);
        } else if (!m_Made || (i < m_PlayingEffects.size() && !m_PlayingEffects[i])) {
            StartAnimation(n);
        }
    }
}

#pragma once
// Particle effects bound to clips. Entry i binds clip ActionNames[i] to the template Effects[i]
// placed at MountPoints[i]; empty slots are allowed and skipped. Starting a clip makes one
// instance of its effect at the mount point (identity rotation), parented there keeping its world
// position, with every particle system below it played; the instance lives while the clip plays
// on the object's Animation, and the effect of the actor's current upper-body action outlives its
// clip until the driver forgets that action. Scene objects (InScene) drive themselves every frame.

#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/ObjectPath.h"

class OVAnimationEffect final : public engine::Behaviour {
public:
    static constexpr int ErrorIndex = -1;

    std::vector<std::string> ActionNames;
    // References into the object's tree (or beyond it), see engine/ui/ObjectPath.h.
    std::vector<engine::ObjectPathRef<engine::GameObject>> Effects;
    std::vector<engine::ObjectPathRef<engine::Transform>> MountPoints;
    bool InScene = false;

    int GetIndex(const std::string& name) const;
    void StartAnimation(const std::string& name);
    void StopAnimation(const std::string& name);
    void StopAll();
    void UpdateAnimation(const std::string& upperAction);
    void Update() override;

    // The live instance of entry i, or null.
    engine::GameObject* PlayingEffect(int index) const;

private:
    // Entry i has its mount point and template.
    bool Usable(int index) const;
    bool m_Made = false;
    std::vector<engine::Ref<engine::GameObject>> m_PlayingEffects;
};

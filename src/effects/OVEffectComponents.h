#pragma once
// Small components the game data puts on model and effect objects.
// - OVEffectBindingConfig (root of an actor model or bullet object): named transforms of that model
//   that sub-effects use as bind points; a name whose transform is gone counts as no binding.
// - OVEffectComponents (root of an effect object): the particle systems, animators and legacy
//   animations whose playback speed an effect controls.
// - EffectNoTimeScale: keeps its particle system animating on unscaled time while the game's time
//   is stopped (time scale at most 1e-6); each stop replays the system from time 0.
// - ParticleScaler: rescales particle systems and trails once; it destroys itself when it
//   starts, so its per-frame step runs only in that first frame.
// - OVProjectorScale: keeps a projector's orthographic size at Scale x Size after every frame.
// - OVBillBoard: turns its object to face targetCamera (the main camera when none is set).

#include <map>
#include <string>
#include <vector>

#include "engine/animation/Animation.h"
#include "engine/animation/Animator.h"
#include "engine/core/Ref.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/render/Camera.h"
#include "engine/scene/Component.h"
#include "engine/scene/Transform.h"
#include "engine/ui/ObjectPath.h"

class OVEffectBindingConfig final : public engine::Behaviour {
public:
    // Filled from parallel key and value lists; a later duplicate key replaces the earlier.
    void SetBindings(const std::vector<std::string>& keys,
                     std::vector<engine::ObjectPathRef<engine::Transform>> values);
    // The live transform bound to name, or null.
    engine::Transform* TryGet(const std::string& name) const;

    // Values are references into the model's tree (see engine/ui/ObjectPath.h).
    std::map<std::string, engine::ObjectPathRef<engine::Transform>> EffectBindings;
};

class OVEffectComponents final : public engine::Behaviour {
public:
    std::vector<engine::ObjectPathRef<engine::ParticleSystem>> ParticleSystems;
    std::vector<engine::ObjectPathRef<engine::Animator>> Animators;
    std::vector<engine::ObjectPathRef<engine::Animation>> Animations;

    // Gone entries are skipped, and animations without a default clip (or without its state).
    void SetSpeed(float speed);
};

class EffectNoTimeScale final : public engine::Behaviour {
public:
    void Start() override;
    void Update() override;

    float AccumulatedTime() const { return m_Time; }

private:
    engine::Ref<engine::ParticleSystem> m_ParticleSystem;
    float m_Time = 0;
    bool m_Begin = false;
};

class ParticleScaler final : public engine::Behaviour {
public:
    bool SetNewScale = false;
    float NewScale = 1;

    void Start() override;
    void Update() override;
    // Nothing for scale <= 0.
    void SetScale(float scale);

private:
    float oldScale = 1;
};

class OVProjectorScale final : public engine::Behaviour {
public:
    float Scale = 1;
    // The size at scale 1; taken from the projector when it starts, if not set.
    float Size = 0;

    void Start() override;
    void LateUpdate() override;
    // Multiplies Scale by scale (> 0) and applies it at once.
    void SetInitSizeByScale(float scale);

private:
    void Apply();
};

class OVBillBoard final : public engine::Behaviour {
public:
    engine::ObjectPathRef<engine::Camera> targetCamera;
    void LateUpdate() override;
};

// Scales every trail below root (inactive included) by scale in both widths.
void OVScaleTrails(engine::GameObject* root, float scale);

// Registers the components for bundles ("OVEffectBindingConfig", "OVEffectComponents",
// "EffectNoTimeScale", "ParticleScaler", "OVProjectorScale", "OVBillBoard" and the model's
// "OVAnimationEffect"); safe to call again. Their references to objects are object paths, so a
// copy's references lead to the copy's own objects (docs/bundle-format.md).
void RegisterEffectComponentTypes();

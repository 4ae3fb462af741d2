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
// - OVProjectorScale: keeps an orthographic projector's size at Scale x Size after every frame.
// - OVBillBoard: points its object's forward axis at the camera (targetCamera, else the
//   cutscene's while one plays, else the main camera).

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
    float Size = 1;

    // Takes the object's projector.
    void Start() override;
    // An orthographic projector gets the size Scale x Size.
    void LateUpdate() override;
    // Size x= scale (the effect system scaling an effect); applied after the frame.
    void SetInitSizeByScale(float scale);

private:
    engine::Ref<engine::Projector> m_Projector;
};

class OVBillBoard final : public engine::Behaviour {
public:
    engine::ObjectPathRef<engine::Camera> targetCamera;
    // Turns the object's forward axis toward targetCamera, else the cutscene's active camera while
    // a cutscene plays, else the main camera.
    void Update() override;
};

// Scales every trail below root (inactive included) by scale in both widths.
void OVScaleTrails(engine::GameObject* root, float scale);

// Registers the components for bundles ("OVEffectBindingConfig", "OVEffectComponents",
// "EffectNoTimeScale", "ParticleScaler", "OVProjectorScale", "OVBillBoard" and the model's
// "OVAnimationEffect"); safe to call again. Their references to objects are object paths, so a
// copy's references lead to the copy's own objects (docs/bundle-format.md).
void RegisterEffectComponentTypes();

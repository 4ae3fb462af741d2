#pragma once
// Particle systems, trails and projectors as state only: nothing is simulated or drawn. Effects
// play, stop, scale and speed them up, and tests read back what was asked of them.
//
// A particle system's "children" are the particle systems on the objects below its own (active
// or not), as the engine's withChildren calls have it. Simulate(t) sets the playback time as the
// system would be after t seconds: from the start when restart is set, else added to the time it
// has; a non-looping system stops at its duration.

#include <memory>

#include "engine/assets/Material.h"
#include "engine/scene/Component.h"

namespace engine {

class ParticleSystem final : public Component {
public:
    bool playOnAwake = true;
    bool looping = true;
    float duration = 5;
    float time = 0;
    bool emissionEnabled = true;
    float simulationSpeed = 1;
    float startSize = 1;
    float startSpeed = 5;

    bool isPlaying() const { return m_Playing; }
    // Play resumes from the time it has; Stop rewinds it (stopping emission and clearing).
    void Play(bool withChildren = true);
    void Stop(bool withChildren = true);
    void Clear(bool withChildren = true);
    void Simulate(float t, bool withChildren = true, bool restart = true, bool fixedTimeStep = true);

    // How many times Play / Simulate were asked (tests read them).
    int playCount = 0;
    int simulateCount = 0;

private:
    template <class F>
    void Each(bool withChildren, F&& f);
    bool m_Playing = false;
};

class TrailRenderer final : public Component {
public:
    bool enabled = true;
    float startWidth = 1;
    float endWidth = 1;
    float time = 5;
};

class Projector final : public Component {
public:
    bool enabled = true;
    bool orthographic = false;
    float orthographicSize = 10;
    float fieldOfView = 60;
    // The material it projects with (null: none).
    std::shared_ptr<Material> material;
};

// Registers "ParticleSystem", "TrailRenderer" and "Projector" for bundles (safe to call again).
// A particle system with playOnAwake plays when its object is built.
void RegisterParticleComponentTypes();

}  // namespace engine

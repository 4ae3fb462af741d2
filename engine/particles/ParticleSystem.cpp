/*
 * Applies playback calls to particle systems and ties the three component types to their JSON
 * fields. Play, Stop, Clear and Simulate each hand a small function to Each, which decides whether
 * it runs on this system or on those found through its game object. They change only flags, times
 * and counters.
 */
#include "engine/particles/ParticleSystem.h"

#include <algorithm>
#include <vector>

#include "engine/scene/GameObject.h"
#include "engine/ui/FieldJson.h"

namespace engine {

template <class F>
void ParticleSystem::Each(bool withChildren, F&& f) {
    if (!withChildren) {
        f(*this);
        return;
    }
    GameObject* go = GetGameObject();
    // Without a game object a withChildren call changes nothing, not even this system, which is
    // reached only through the object's list.
    if (!go) return;
    for (ParticleSystem* p : go->GetComponentsInChildren<ParticleSystem>(true)) f(*p);
}

void ParticleSystem::Play(bool withChildren) {
    Each(withChildren, [](ParticleSystem& p) {
        p.m_Playing = true;
        ++p.playCount;
    });
}

void ParticleSystem::Stop(bool withChildren) {
    Each(withChildren, [](ParticleSystem& p) {
        p.m_Playing = false;
        p.time = 0;
    });
}

void ParticleSystem::Clear(bool withChildren) {
    // No particles are held, so there is nothing to clear; time and playing state stay as they
    // are.
    Each(withChildren, [](ParticleSystem&) {});
}

void ParticleSystem::Simulate(float t, bool withChildren, bool restart, bool) {
    Each(withChildren, [t, restart](ParticleSystem& p) {
        float at = restart ? t : p.time + t;
        if (at < 0) at = 0;
        // With duration 5 and time 4, a t of 3 without restart gives 7, held to 5 unless the
        // system loops; a looping one keeps 7 rather than wrapping.
        if (!p.looping && at > p.duration) at = p.duration;
        p.time = at;
        // A simulated system is paused where the simulation left it.
        p.m_Playing = false;
        ++p.simulateCount;
    });
}

void RegisterParticleComponentTypes() {
    fieldjson::FieldTable<ParticleSystem>()
        .Member("playOnAwake", &ParticleSystem::playOnAwake)
        .Member("looping", &ParticleSystem::looping)
        .Member("duration", &ParticleSystem::duration)
        .Member("emissionEnabled", &ParticleSystem::emissionEnabled)
        .Member("simulationSpeed", &ParticleSystem::simulationSpeed)
        .Member("startSize", &ParticleSystem::startSize)
        .Member("startSpeed", &ParticleSystem::startSpeed)
        .Custom(
            [](ParticleSystem& p, const nlohmann::json&, const ComponentContext&) {
                // Not passed on to children: each has its own playOnAwake, and Play(true) would
                // also start those that have it off.
                if (p.playOnAwake) p.Play(false);
            },
            {})
        .Register("ParticleSystem");
    fieldjson::FieldTable<TrailRenderer>()
        .Member("enabled", &TrailRenderer::enabled)
        .Member("startWidth", &TrailRenderer::startWidth)
        .Member("endWidth", &TrailRenderer::endWidth)
        .Member("time", &TrailRenderer::time)
        .Register("TrailRenderer");
    fieldjson::FieldTable<Projector>()
        .Member("enabled", &Projector::enabled)
        .Member("orthographic", &Projector::orthographic)
        .Member("orthographicSize", &Projector::orthographicSize)
        .Member("fieldOfView", &Projector::fieldOfView)
        .AssetRefMember("material", &Projector::material)
        .Register("Projector");
}

}  // namespace engine

#pragma once
// The registry of light-weight actors: the table from id to live actor and a pool of at most 50
// idle ones (not filled in advance), the selection mark, and the per-frame step the main loop
// runs after the full actors. The UI, effects, bullets and the actor registry look actors up by
// id; clicks on a placeholder find their actor by its object.

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "actors/OVActorLight.h"
#include "core/OVObjectManager.h"
#include "engine/math/Vector3.h"

class OVActorLightManager {
public:
    static constexpr int PoolSize = 50;
    static constexpr std::int32_t FriendSelectEffect = 10013;
    static constexpr std::int32_t OtherSelectEffect = 10002;

    static OVActorLightManager& Instance();
    // Every registered light actor's step, in id order; a light actor removed by an earlier
    // one's callback is skipped, and one removed by its own callback ends its step there.
    // Removed during a step, a light actor leaves the registry at once but is reset into the
    // pool, or dropped, only once that step is over, so the step never runs on an actor reset
    // for another id or freed under it.
    void Update();

    // The light actor registered under the id, unchanged (kind and state too); else one from the
    // pool, or a new one, registered with the kind and dead when state is 1.
    OVActorLight* AddActor(std::uint32_t id, std::int32_t type = 0, std::int32_t state = 0);
    // Offers the actor to the pool (reset) or, the pool being full, releases it and gives its
    // placeholder back to the object pool, during a step once the step is over; a removed
    // selection is cleared. Unknown ids do nothing.
    void RemoveActor(std::uint32_t id);
    void RemoveAll();
    // The registered light actor with that id, or null.
    OVActorLight* FindActor(std::uint32_t id) const;
    // The first registered light actor whose placeholder is exactly obj, or null.
    OVActorLight* FindActorByObject(const engine::GameObject* obj) const;
    const std::map<std::uint32_t, std::unique_ptr<OVActorLight>>& Actors() const { return m_Actors; }
    int Count() const { return static_cast<int>(m_Actors.size()); }
    int IdleCount() const { return m_ActorsManager.Count(); }
    // The stored position of the light actor of that id; false (pos untouched) when there is none.
    bool GetActorPos(std::uint32_t id, engine::Vector3& pos) const;

    // Marks the light actor with a selection effect (friend 10013, other 10002); 0 clears it.
    void SelectActor(std::uint32_t id, bool isFriend);
    std::int32_t SelectEffectId = 0;
    std::uint32_t SelectActorId = 0;

private:
    struct Step;
    // Into the pool, reset, or dropped for good.
    void Dispose(std::unique_ptr<OVActorLight> actor);

    std::map<std::uint32_t, std::unique_ptr<OVActorLight>> m_Actors;
    OVObjectManager<OVActorLight> m_ActorsManager{PoolSize, false};
    // Steps running, and the light actors removed meanwhile, in removal order.
    int m_Stepping = 0;
    std::vector<std::unique_ptr<OVActorLight>> m_Removed;
};

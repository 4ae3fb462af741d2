#pragma once
// A full actor: the actor base plus its event queue and state table, its life flag and the
// per-frame behaviour steps (events, states, then the base's model and placement). The rest of
// its lifecycle comes with the full actor's own work.

#include <cstdint>
#include <memory>

#include "actors/OVActorBase.h"
#include "behaviour/OVActorEvents.h"
#include "behaviour/OVActorStates.h"

class OVEventBase;

class OVActor : public OVActorBase {
public:
    enum class EActorState : std::int32_t { Normal = 0, Dead = 1 };

    OVActor();
    ~OVActor() override;

    bool Dead = false;
    bool CanShowSelect = true;
    // Set by cutscenes, whose actors skip the behaviour steps.
    bool DrivenByCutScene = false;
    // The character's sex as the scripts set it (cutscenes choose their models by it).
    std::int32_t Sex = 0;

    OVActorEvents* GetEvents() const { return m_Events.get(); }
    OVActorStates* GetStates() const { return m_States.get(); }

    // Sets the event's actor and queues it for the next update.
    void PushEvent(OVEventBase* e);

    bool IsDead() const override { return Dead; }
    void Update() override;
    virtual void FixedUpdate() {}
    void Reset() override;
    void Release() override;

    void StopJump();
    // Puts the actor on the terrain height at its x and z; nothing while no height is known.
    void UpdateY(bool force);

private:
    std::unique_ptr<OVActorEvents> m_Events;
    std::unique_ptr<OVActorStates> m_States;
};

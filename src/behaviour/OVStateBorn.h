#pragma once
// The birth of an actor whose model has arrived: its birth clip (BornAnim, else "born") once at
// the highest priority without cross-fading, its birth effect and, for a monster, its birth
// sound (neither for a shielded actor). Finished when the clip's length has run out.

#include <cstdint>

#include "actors/OVStateBase.h"

class OVStateBorn : public OVStateBase {
public:
    explicit OVStateBorn(OVActor* actor) : OVStateBase(actor, EStateType_Born) {}

    float BornDuration() const { return m_BornDuration; }
    std::int32_t SoundInstanceID() const { return m_SoundInstanceID; }

protected:
    void OnStart() override;
    void OnUpdate() override;
    void OnEnd() override;

private:
    float m_BornDuration = 0;
    std::int32_t m_SoundInstanceID = 0;
};

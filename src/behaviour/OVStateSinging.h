#pragma once
// An intonated skill: opened, held, then closed or cut by the scripts' events. Finish makes the
// state end at its next update.

#include <cstdint>

#include "behaviour/OVStateSkill.h"

enum class EIntonateState : std::int32_t { None = 0, Start = 1, Keep = 2, End = 3, Cut = 4 };

class OVStateSinging : public OVStateSkill {
public:
    explicit OVStateSinging(OVActor* actor) : OVStateSkill(actor, EStateType_IntonateSkill) {}

    EIntonateState IntonateState = EIntonateState::None;
    float SingingDuration = 0;
    std::int32_t WarnningEffect = 0;
    std::int32_t MissileEffect = 0;
    engine::Vector3 MissileEffectScale;
    engine::Vector3 MissileEffectDir;

    void Finish() { m_Finish = true; }
    bool Finishing() const { return m_Finish; }

protected:
    void OnStart() override { m_Finish = false; }
    void OnUpdate() override {
        if (m_Finish) SetFinished(true);
    }
    void OnEnd() override { m_Finish = false; }

private:
    bool m_Finish = false;
};

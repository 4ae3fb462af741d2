#pragma once
// The idle state: working whenever nothing but a hurt reaction works. It keeps the idle clip
// running and, every 10 s of real time, plays a pet's "special" clip or a mount's special clip
// with its rider's action and effect. The pet's timer keeps its value between idle periods; the
// mount's is set anew at every start.

#include <cstdint>

#include "actors/OVStateBase.h"

class OVStateIdle : public OVStateBase {
public:
    static constexpr float CONST_SpecialCD = 10;
    static constexpr const char* CONST_SpecialActionName = "special";

    explicit OVStateIdle(OVActor* actor) : OVStateBase(actor, EStateType_Idle) {}

    std::int32_t HasSpecialAction() const { return m_iHasSpecialAction; }

protected:
    void OnStart() override;
    void OnUpdate() override;
    void OnEnd() override {}

private:
    static float Now();
    void LoopIdleUnless(const char* other);

    float m_fStartTimeForDriveSpecial = 0;
    std::int32_t m_iHasSpecialAction = -1;
    float m_fStartTimeForSpecial = 0;
};

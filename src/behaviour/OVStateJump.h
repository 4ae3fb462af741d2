#pragma once
// A jump toward a point or along a direction. The fields are what jump and move events set.

#include <cstdint>

#include "behaviour/OVStateBase.h"
#include "engine/math/Vector3.h"

class OVStateJump : public OVStateBase {
public:
    explicit OVStateJump(OVActor* actor) : OVStateBase(actor, EStateType_Jump) {}

    float StartSpeed = 0;
    std::int32_t RandomRoll = 0;

    void SetDir(const engine::Vector3& dir) {
        m_Dir = dir;
        m_DirMode = true;
    }
    void SetTargetPos(const engine::Vector3& pos) {
        m_TargetPos = pos;
        m_DirMode = false;
    }
    const engine::Vector3& Dir() const { return m_Dir; }
    const engine::Vector3& TargetPos() const { return m_TargetPos; }
    bool DirMode() const { return m_DirMode; }

private:
    engine::Vector3 m_Dir;
    engine::Vector3 m_TargetPos;
    bool m_DirMode = false;
};

#pragma once
// Climbing a ladder: an off-mesh link from a foot point S (its start) to a top landing point E
// (its end). Input along the ladder climbs up or down at the climbing speed; on the landings the
// actor walks, and it walks by itself onto the ladder from beside the foot, off it past the top,
// and from the top landing to the point above the foot before it starts down. Input exactly
// across the ladder does nothing. The local player tells the scripts when a climb starts and ends.
//
// Fields a start does not set keep their values from the previous climb.

#include "actors/OVStateBase.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector3.h"

namespace engine {
class OffMeshLink;
}

class OVStateClimb : public OVStateBase {
public:
    // Where a point lies along the ladder, in x and z: between S and E, beyond E, or beyond S.
    enum class PosState : int { ClimbArea = 0, Top = 1, Bottom = 2 };

    static constexpr const char* ClimbUpAction = "climb_up";
    static constexpr const char* ClimbIdleAction = "climb_idle";

    explicit OVStateClimb(OVActor* actor) : OVStateBase(actor, EStateType_Climb) {}

    bool IsOnLadder = false;
    bool IsOnLadderPlane = false;
    engine::Vector3 LadderStartPos;
    engine::Vector3 LadderEndPos;
    engine::Vector3 upDir;
    // Kept for the record's shape; no operation reads them.
    engine::Vector3 centerPos;
    float centerRadius = 0;
    // The ladder's off-mesh link (an engine::OffMeshLink).
    engine::Ref<engine::Object> offMeshLink;
    // The climbing input; zero = none.
    engine::Vector3 Dir;
    engine::Vector3 AutoMoveToLadderPos;
    float AutoMoveSpeed = 4;
    bool AutoMoving = false;
    engine::Vector3 AutoDir;

    PosState GetPosState(const engine::Vector3& pos) const;
    engine::Vector3 GetNextPos() const;
    bool CanDo() override;

protected:
    void OnStart() override;
    void OnUpdate() override;
    void OnEnd() override;

private:
    engine::OffMeshLink* Link() const;
    void DoAutoMove(const engine::Vector3& p, float dt);
    void DoWalkAnimation();
    void DoClimbAnimation(bool isUp);
    void MoveTo(const engine::Vector3& pos, const engine::Vector3& face);
};

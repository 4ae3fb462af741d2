#pragma once
// A jump: a ballistic arc along a horizontal direction (direction mode) or toward a point
// (target mode), with an optional hover that freezes the arc's base. Walls, the map edge, unknown
// ground and ground too far above the actor hold it horizontally; an entered ladder catches it;
// it lands when falling below the ground or, over ground that is no valid landing, below its
// start height. The local player tells the scripts about the take-off (with the jump kind: 0
// plain, 1 ordinary, 2 roll), the landing with its fall height, danger and drops into channels.
//
// Fields a start does not set keep their values from the previous jump.

#include <cstdint>

#include "actors/OVStateBase.h"
#include "engine/math/Vector3.h"

class OVStateJump : public OVStateBase {
public:
    explicit OVStateJump(OVActor* actor) : OVStateBase(actor, EStateType_Jump) {}

    // Chance in percent that an ordinary jump (started at exactly the standard jump speed) rolls.
    std::int32_t RandomRoll = 0;
    // Vertical start speed.
    float StartSpeed = 0;

    // Direction mode along (dir.x, 0, dir.z) normalised.
    void SetDir(const engine::Vector3& dir);
    // Target mode toward pos.
    void SetTargetPos(const engine::Vector3& pos);
    // In direction mode three units ahead of the actor, else the target.
    engine::Vector3 GetTargetPos() const;
    // A hover of that many seconds from now (ignored for 0 or less); the vertical speed stops.
    void PushHoverTime(float time);
    bool IsHover() const;
    bool CanDo() override;

    const engine::Vector3& Dir() const { return m_horizonDir; }
    const engine::Vector3& TargetPos() const { return m_targetPos; }
    bool DirMode() const { return m_DirMode; }
    float VerticalSpeed() const { return m_vevSpeed.y; }
    float StartY() const { return m_fStartY; }
    float OffsetY() const { return m_fOffsetY; }
    // The kind the last start reported: 0 plain, 1 ordinary, 2 roll.
    std::int32_t JumpKind() const { return m_JumpKind; }

protected:
    void OnStart() override;
    void OnUpdate() override;
    void OnEnd() override;

private:
    // The local player's share of the landing: facing, its move's target, the scripts, carriers,
    // the landing effect or the channel it dropped into.
    void LocalPlayerLanded(OVActor& actor);
    bool HasMount() const;
    // The landing clips, with or without a mount.
    void PlayLand();
    // The ladder under (x, z) may catch the falling actor (a climb event) or hold back a rising
    // one (x and z go back to p's).
    void CatchLadder(const engine::Vector3& p, const engine::Vector3& d, float y, float& x, float& z);

    bool m_DirMode = true;
    engine::Vector3 m_targetPos;
    engine::Vector3 m_horizonDir;
    float m_gravity = 0;
    engine::Vector3 m_vevSpeed;
    float m_fStartY = 0;
    float m_fOffsetY = 0;
    float m_fHoverTime = 0;
    float m_fHoverStartTime = 0;
    std::int32_t m_JumpKind = 0;
};

#pragma once
// A scripted flight from where the actor stands to a point on the ground, on a parabolic arc of
// height Height above the straight line: on its own with take-off, fall and landing clips and a
// looping flight effect (Fly), or riding a temporary mount (any positive kind). A negative kind
// moves nothing. An event that arrives during a flight changes its values without starting it
// again.

#include <cstdint>
#include <optional>
#include <string>

#include "actors/OVActorStateTypes.h"
#include "actors/OVStateBase.h"
#include "engine/math/Vector3.h"

class OVStateSpecialMove : public OVStateBase {
public:
    explicit OVStateSpecialMove(OVActor* actor) : OVStateBase(actor, EStateType_SpecialMove) {}

    static constexpr const char* FlySendAction = "u_jump";
    static constexpr const char* FlyLoopAction = "u_fall";
    static constexpr const char* FlyLandAction = "u_drop";
    static constexpr float FlyTotalTime = 2;
    static constexpr float FlySendTime = 0.5f;
    static constexpr float FlyLandTime = 0.31667f;
    static constexpr std::int32_t FlyLoopEffectID = 10226;
    static constexpr std::int32_t FlyLandEffectID = 0;

    ESpecialMoveType MoveType = ESpecialMoveType::Fly;
    engine::Vector3 TargetPos;
    float Speed = 0;
    float Height = 0;
    float FlyTime = 0;
    std::optional<std::string> ActorAction;
    std::optional<std::string> MountModel;
    std::optional<std::string> MountAction;
    std::optional<std::string> MountPoint;
    std::int32_t MountEffect = 0;
    std::int32_t MountLandEffect = 0;

    float StartTime() const { return m_StartTime; }
    const engine::Vector3& StartPos() const { return m_StartPos; }
    std::int32_t FlyLoopEffect() const { return m_FlyLoopEffect; }

protected:
    void OnStart() override;
    void OnUpdate() override;
    void OnEnd() override;

private:
    void PlayRiderClip(const char* clip, bool loop, bool noCrossFade);

    float m_StartTime = 0;
    engine::Vector3 m_StartPos;
    std::int32_t m_FlyLoopEffect = 0;
};

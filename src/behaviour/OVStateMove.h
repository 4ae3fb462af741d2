#pragma once
// Moving toward a target, one step a frame: a plain run or walk, a walk along the navigation
// mesh, a skill displacement at its own speed, an approach to a skill target that ends in range
// and casts, and a run on the spot. It plays the run and walk clips (of a mount too), ends with a
// stop-run or idle clip and tells the scripts when a move ended.
//
// A refused start (the actor cannot move, or the mesh refuses the walk) finishes without OnEnd,
// so the scripts hear nothing of it. Fields the start does not set keep their last values.

#include <cstdint>
#include <string>

#include "actors/OVActorStateTypes.h"
#include "actors/OVSkillCsvData.h"
#include "actors/OVStateBase.h"
#include "behaviour/OVStateSkill.h"
#include "engine/math/Vector3.h"

class OVActor;

class OVStateMove : public OVStateBase {
public:
    static constexpr float m_MinDistance = 0.01f;
    static constexpr float m_SkillRangeCorrect = 0.3f;

    explicit OVStateMove(OVActor* actor) : OVStateBase(actor, EStateType_Move) {}

    EMoveType MoveType() const { return m_MoveType; }
    // Also clears the cast-finished flag.
    void SetMoveType(EMoveType type) {
        m_MoveType = type;
        m_CastSkillFinished = false;
    }
    bool CastFinished() const { return m_CastSkillFinished; }

    engine::Vector3 TargetPos;
    // PathFind: the current walking direction (kept after the move to face that way).
    engine::Vector3 Dir;
    float Speed = 0;
    bool CheckMask = false;
    bool IsTarget = false;
    std::uint32_t SkillTargetID = 0;
    std::string SpecificAction;

    // The skill's columns for a skill move; a record of another skill is logged and used.
    void SetSkillParams(std::int32_t skillID, const OVSkillCsvData& csv);
    std::int32_t SkillID() const { return m_SkillID; }
    float SkillRange() const { return m_SkillRange; }
    EMeMoveType MeMoveType() const { return m_MeMoveType; }
    ETargetMoveType TargetMoveType() const { return m_TargetMoveType; }
    const std::string& CastSkillAction() const { return m_CastSkillAction; }
    const std::string& EndAction() const { return m_EndAction; }
    std::int32_t EndEffect() const { return m_EndEffect; }
    float ActionSpeed() const { return m_ActionSpeed; }
    float EffectSpeed() const { return m_EffectSpeed; }
    bool NavDrop() const { return m_navDrop; }

    bool CanDo() override;
    // Ends a working move at once and removes the actor's queued move events.
    void Stop();
    // The local player's path walk: the agent's next position; else the target.
    engine::Vector3 GetNextPos() const;
    OVActor* GetSkillTarget() const;
    bool IsPathFindMoving() const;

protected:
    void OnStart() override;
    void OnUpdate() override;
    void OnEnd() override;

private:
    // The straight step toward TargetPos (step 5 of the update).
    void StraightStep(const engine::Vector3& p, float d, float dt);
    // Steers the agent onto the path to TargetPos; false refuses the move.
    bool StartPathFind();
    // The path walk on the agent: true when the frame is done with.
    bool PathFindStep(const engine::Vector3& p, float dt);
    void PlayMoveAnimation();
    void SetRunSpeed(float speed);
    bool PlayStopRun();

    EMoveType m_MoveType = EMoveType::Normal;
    std::int32_t m_SkillID = 0;
    bool m_CastSkillFinished = false;
    float m_SkillRange = 0;
    EMeMoveType m_MeMoveType = EMeMoveType::None;
    ETargetMoveType m_TargetMoveType = ETargetMoveType::ETargetMoveType_None;
    std::string m_CastSkillAction;
    std::string m_EndAction;
    std::int32_t m_EndEffect = 0;
    float m_ActionSpeed = 1;
    float m_EffectSpeed = 1;
    engine::Vector3 m_PathFindInitPos;
    bool m_navDrop = false;
    engine::Vector3 m_dropEndPos;
    engine::Vector3 m_dropStartPos;
};

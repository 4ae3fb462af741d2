#pragma once
// Casting a normal skill: in the frame it starts the state plays the cast action, turns the
// caster, plays the caster, extra, skill and range effects, and ends in that frame's update.
// The action and the effects play on by themselves. The presentation columns come from the skill
// record (SetSkillParams), the per-cast values from the skill event.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "actors/OVActorStateTypes.h"
#include "actors/OVSkillCsvData.h"
#include "actors/OVStateBase.h"
#include "engine/math/Vector3.h"

class OVStateSkill : public OVStateBase {
public:
    explicit OVStateSkill(OVActor* actor, EStateType type = EStateType_NormalSkill) : OVStateBase(actor, type) {}

    // ---- per cast, from the event ----
    ESkillType SkillType = ESkillType::Target;
    std::uint32_t TargetID = 0;
    std::int32_t RangeEffectID = 0;
    float RangeEffectScale = 0;
    float AttackSpeed = 1;
    bool NeedStartAttackPoint = false;

    // Turns the caster toward its target.
    virtual void CorrectDir();
    // Logs an id that differs from the record's and goes on with the record.
    virtual void SetSkillParams(std::int32_t skillID, const OVSkillCsvData& csv);
    void SetTargetPos(const engine::Vector3& pos) { m_TargetPos = pos; }
    void SetTargetPos(float x, float z) { m_TargetPos = {x, 0, z}; }
    const engine::Vector3& TargetPos() const { return m_TargetPos; }
    const engine::Vector3& SkillTargetPos() const { return m_TargetPos; }
    std::int32_t SkillID() const { return m_SkillID; }
    // The record last given to SetSkillParams.
    const OVSkillCsvData& SkillCsvData() const { return m_SkillCsvData; }

    // The caster scale: a monster's EffectModify, else 1; the record's ForceEffectModify when
    // that is not 0.
    float CasterScale() const;

protected:
    // The error line SetSkillParams logs for an id that differs from the record's.
    virtual std::string_view ParamsErrorFormat() const { return "StateSkill::SetSkillParams error : {0}, {1}"; }
    void OnStart() override;
    void OnUpdate() override;
    void OnEnd() override {}

    // Publishes the clip as the actor's current skill action (empty for a normal attack).
    void SetSkillAction(const std::string& clip);
    bool ForcePlay() const;
    bool TurnBlocked() const;
    void TurnToActor(std::uint32_t id);

    // ---- from the skill record ----
    bool m_IsNormalAttack = false;
    EMeMoveType m_MeMoveType = EMeMoveType::None;
    ECenterPosChoseType m_CenterPosChoseType = ECenterPosChoseType::None;
    std::string m_ImmediateCastAction;
    std::int32_t m_CasterEffect = 0;
    std::int32_t m_CasterMoveEffect = 0;
    std::int32_t m_SkillEffectID = 0;
    float m_SkillEffectDelayTime = 0;
    bool m_TurnFace = false;
    bool m_TurnFacePriority = false;
    bool m_CanLegMove = false;
    std::optional<std::string> m_SkillVoice;
    std::optional<std::string> m_StartAction;
    std::optional<std::string> m_EndAction;
    std::int32_t m_EndEffect = 0;
    bool m_CutActionOnRun = false;
    float m_ActionSpeed = 0;
    float m_EffectSpeed = 0;
    float m_ForceEffectModify = 0;
    OVSkillCsvData::EffectList m_ExtraCasterEffect;
    bool m_isRangeTurnFace = false;

    std::int32_t m_SkillID = 0;
    OVSkillCsvData m_SkillCsvData;
    engine::Vector3 m_TargetPos;
};

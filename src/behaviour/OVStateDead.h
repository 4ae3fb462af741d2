#pragma once
// Dying: the death clip, a monster thrown back or up in an arc by its killing skill, monsters and
// pets faded out (transparent shaders swapped in, "_AlphaVal" 1 -> 0 over 1.8 s), hidden and, for
// monsters, handed to the scripts to destroy; another player's corpse look; the local player's
// death reported to the scripts. It never finishes by itself: the relive event or a reset ends it.
// The fields dead events set come first.

#include <cstdint>
#include <optional>
#include <string>

#include "actors/OVSkillCsvData.h"
#include "actors/OVStateBase.h"
#include "engine/math/Vector3.h"

class OVStateDead : public OVStateBase {
public:
    enum class EDeadType : std::int32_t { None = 1, HitBack = 2, HitFly = 3 };
    static constexpr float ACTOR_FADEOUT_TIME = 1.8f;
    static constexpr float DEFAULT_DEATH_DURATION = 3;
    static constexpr float DeathSlagFadeOutTime = 0.2f;

    explicit OVStateDead(OVActor* actor) : OVStateBase(actor, EStateType_Dead) {}

    bool AlreadyDead = false;
    std::uint32_t AttackerID = 0;
    std::optional<std::string> DeadModelFile;

    // The killing skill's death motion; a row of another skill is logged and still taken.
    void SetSkillParams(std::int32_t skillID, const OVSkillCsvData& csv);
    std::int32_t SkillID() const { return m_SkillID; }
    const OVSkillCsvData& SkillCsvData() const { return m_SkillCsvData; }

    EDeadType DeadType() const { return m_DeadType; }
    float DeadDisapearTime() const { return m_DeadDisapearTime; }
    float ActorFadeoutTime() const { return m_ActorFadeoutTime; }
    float HitDuration() const { return m_HitDuration; }
    float HitFlyStartVel() const { return m_HitFlyStartVel; }
    float HitFlyAcc() const { return m_HitFlyAcc; }
    const engine::Vector3& HitBackEndPos() const { return m_HitBackEndPos; }
    bool ReplacedShader() const { return m_bReplaceShader; }

protected:
    void OnStart() override;
    void OnUpdate() override;
    void OnEnd() override;

private:
    void UpdateAlpha(float now);
    void ReplaceAlpha();
    void UpdateDeath(float now);
    void RestoreShaders();

    std::int32_t m_SkillID = 0;
    OVSkillCsvData m_SkillCsvData;
    EDeadType m_DeadType = EDeadType::None;
    float m_DeadFlyDistance = 0;
    float m_DeadFlySpeed = 0;
    float m_DeadFlyHeight = 0;
    float m_DeadDisapearTime = DEFAULT_DEATH_DURATION;
    float m_ActorFadeoutTime = ACTOR_FADEOUT_TIME;
    // Game time of the start; -1 once the job they time is done (or before any start).
    float m_StartFigureTime = -1;
    float m_StartCallLuaTime = -1;
    float m_StartFadeoutTime = -1;
    float m_StartDeadTime = 0;
    engine::Vector3 m_HitStartPos;
    engine::Vector3 m_HitStartDir;
    engine::Vector3 m_HitBackEndPos;
    float m_HitDuration = 0;
    float m_HitFlyStartVel = 0;
    float m_HitFlyAcc = 0;
    bool m_bReplaceShader = false;
};

#pragma once
// A channelled skill in phases the scripts drive: Start plays the start (or held) action and the
// looping effects; while Singing the caster keeps turning and the start action repeats in step
// with the time since the intonation began; End or Cut runs Finish, which stops the looping
// effects and plays the end action. Finish runs again in the state's update and in its OnEnd
// (three times in the frame of an End or Cut event); the repeats find nothing left to stop and
// start the end action again.

#include <cstdint>
#include <string>
#include <vector>

#include "behaviour/OVStateSkill.h"

enum class EIntonateState : std::int32_t { None = 0, Start = 1, Singing = 2, End = 3, Cut = 4 };

class OVStateSinging : public OVStateSkill {
public:
    explicit OVStateSinging(OVActor* actor) : OVStateSkill(actor, EStateType_IntonateSkill) {}

    EIntonateState IntonateState = EIntonateState::None;
    float SingingDuration = 5;
    std::int32_t WarnningEffect = 0;
    std::int32_t MissileEffect = 0;
    engine::Vector3 MissileEffectScale;
    engine::Vector3 MissileEffectDir;

    void CorrectDir() override;
    void SetSkillParams(std::int32_t skillID, const OVSkillCsvData& csv) override;
    // Ends the intonation's presentation; the state itself stays as it is.
    void Finish();
    bool PlayStartAction() const { return m_PlayStartAction; }
    float StartTime() const { return m_StartTime; }
    std::int32_t AttackEffectInstanceID() const { return m_AttackEffectInstanceID; }
    std::int32_t SkillEffectInstanceID() const { return m_SkillEffectInstanceID; }
    std::int32_t RangeEffectInstanceID() const { return m_RangeEffectInstanceID; }
    std::int32_t WarnningEffectInstanceID() const { return m_WarnningEffectInstanceID; }
    std::int32_t MissileEffectInstanceID() const { return m_MissileEffectInstanceID; }
    std::int32_t SoundInstanceID() const { return m_SoundInstanceID; }
    const std::vector<std::int32_t>& ExtraEffectInstanceIDs() const { return m_ExtraEffectInstanceIDs; }

protected:
    std::string_view ParamsErrorFormat() const override {
        return "StateIntonateSkill::SetSkillParams error : {0}, {1}";
    }
    void OnStart() override;
    void OnUpdate() override;
    void OnEnd() override { Finish(); }

private:
    void PlayKeepCastAction();
    void CheckStartAction();
    void StopIfLoop(std::int32_t id) const;

    float m_StartTime = 0;
    std::string m_KeepCastAction;
    bool m_CutActionOnEnd = false;
    std::int32_t m_AttackEffectInstanceID = 0;
    std::int32_t m_SkillEffectInstanceID = 0;
    std::int32_t m_RangeEffectInstanceID = 0;
    std::int32_t m_SoundInstanceID = 0;
    std::int32_t m_WarnningEffectInstanceID = 0;
    std::int32_t m_MissileEffectInstanceID = 0;
    std::vector<std::int32_t> m_ExtraEffectInstanceIDs;
    bool m_PlayStartAction = false;
};

/*
 * Carries one cast from its filling to its dispatch. SkillStateType tells which phase is meant,
 * while the skill id and skill record are kept in the base.
 */
#pragma once
// A skill cast: a normal skill, or a phase of an intonated one.

#include <cstdint>

#include "actors/OVActorStateTypes.h"
#include "actors/OVEventBase.h"
#include "engine/math/Vector3.h"
#include "engine/render/Vector2.h"

class OVEventSkill final : public OVEventBase {
public:
    OVEventSkill() : OVEventBase(Skill) {}

    enum class ESkillStateType : std::int32_t { CallAction = 0, Reply = 1, Cut = 2 };

    ESkillType SkillType = ESkillType::None;
    bool IsSinging = false;
    std::uint32_t TargetID = 0;
    // x and world z.
    engine::Vector2 TargetPos;
    float SingingDuration = 0;
    std::int32_t RangeEffectID = 0;
    float RangeEffectScale = 0;
    float AttackSpeed = 0;
    bool NeedStartAttackPoint = false;
    std::int32_t WarnningEffect = 0;
    std::int32_t MissileEffect = 0;
    engine::Vector3 MissileEffectScale;
    engine::Vector3 MissileEffectDir;
    // Starts at CallAction, the enum's 0, so other phases have to be set explicitly.
    ESkillStateType SkillStateType = ESkillStateType::CallAction;

    void OnEvent() override;
    // Must also cover the fields declared here, or a reused event keeps the last cast's target and
    // effects.
    void Init() override;
};

#pragma once
// The presentation columns of one skill, which the scripts fill column by column before they
// push an event naming the skill. A value type: copying copies every column, the texts and the
// extra caster effect list by reference (a copy shares the list it was given). Action texts are
// absent until first filled and empty after Reset; absent, "" and "null" all mean no action.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct OVSkillCsvData {
    using Text = std::optional<std::string>;
    using EffectList = std::shared_ptr<std::vector<std::int32_t>>;
    // A text column's value, or "" when the row leaves it out.
    static std::string TextOr(const Text& t) { return t ? *t : std::string(); }

    std::int32_t SkillID = 0;
    bool IsNormalAttack = false;
    std::int32_t MeMoveType = 0;
    std::int32_t CenterPosChoseType = 0;
    std::int32_t TargetMoveType = 0;
    float ClientRange = 0;
    Text ImmediateCastAction;
    Text KeepCastAction;
    bool CutActionOnEnd = false;
    Text StartAction;
    Text EndAction;
    Text TargetAction;
    std::int32_t CasterEffect = 0;
    std::int32_t CasterMoveEffect = 0;
    std::int32_t SkillEffect = 0;
    std::int32_t EndEffect = 0;
    std::int32_t IntonateDuration = 0;
    std::int32_t EffectDelayTime = 0;
    bool TurnFace = false;
    bool TurnFacePriority = false;
    bool CanLegMove = false;
    bool IsHitPoint = false;
    std::int32_t TargetActionRate = 0;
    std::int32_t TargetEffect = 0;
    std::int32_t AroundTargetEffect = 0;
    std::int32_t DeadType = 0;
    float DeadFlyDistance = 0;
    float DeadFlySpeed = 0;
    float DeadFlyHeight = 0;
    Text SkillVoice;
    bool bIsShowEffect = false;
    bool CutActionOnRun = false;
    float ActionSpeed = 0;
    float EffectSpeed = 0;
    float ForceEffectModify = 0;
    EffectList ExtraCasterEffect;
    bool IsRangeTurnFace = false;

    // Numbers 0, flags false, the six texts empty (not absent), no effect list.
    void Reset() {
        *this = OVSkillCsvData{};
        ImmediateCastAction = KeepCastAction = StartAction = EndAction = TargetAction = SkillVoice = std::string();
    }
    // Every column from other, in declaration order.
    void CopyData(const OVSkillCsvData& other) { *this = other; }
    bool IsEmpty() const { return SkillID == 0; }

    // Whether an action column names an action.
    static bool HasAction(const Text& action) { return action && !action->empty() && *action != "null"; }
};

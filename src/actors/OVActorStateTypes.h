#pragma once
// The kinds an actor's moves, skills and special moves come in. Events carry them to the states
// and the actor asks by them, so they sit below both (the states are in behaviour/).

#include <cstdint>

enum class EMoveType : std::int32_t {
    None = 0,
    Normal = 1,
    CastSkill = 2,
    FastMove = 3,
    ReqNpc = 4,
    PathFind = 5,
    Carry = 6,
    Walk = 7,
    OnlyAnimation = 8,
};

// The target's displacement of a skill (the caster's is EMeMoveType of the skill state).
enum class ETargetMoveType : std::int32_t {
    ETargetMoveType_None = 0,
    ETargetMoveType_PushOther = 1,
    ETargetMoveType_PullOther = 2,
    ETargetMoveType_PushOtherFly = 3,
    ETargetMoveType_PushOtherFollowDir = 4,
};

enum class ESkillType : std::int32_t {
    None = 0,
    Target = 1,
    Range = 2,
    Collection = 3,
    Transport = 4,
    Drink = 5,
    Exptransmit = 6,
    Seekpos = 7,
    Interact = 8,
};
enum class EMeMoveType : std::int32_t { None = 0, Assault = 1, Teleport = 2, SwitchPos = 3 };
enum class ECenterPosChoseType : std::int32_t { None = 0, Self = 1, Target = 2, Point = 3 };

enum class ESpecialMoveType : std::int32_t { Fly = 0, Balloon = 1 };

#pragma once
// A monster, with the fields the scripts set on it: birth when asked once its model is there,
// its height held at the last walkable cell, a timed turn at TurnAroundSpeed with turn clips,
// a nav-mesh obstacle when it blocks paths and hit points named on its model.

#include <cstdint>
#include <optional>
#include <string>

#include "actors/OVActor.h"

class OVActorMonster : public OVActor {
public:
    enum EMonsterType : std::int32_t {
        EMonsterType_NormalMonster = 1,
        EMonsterType_BossMonster = 2,
        EMonsterType_ShowMonster = 3,
        EMonsterType_Trap = 4,
        EMonsterType_Collection = 5,
        EMonsterType_PriestMonument = 6,
        EMonsterType_Carry = 7,
    };
    enum EBossType : std::int32_t {
        EBossType_None = 0,
        EBossType_Green = 1,
        EBossType_White = 2,
        EBossType_Red = 3,
        EBossType_EctypeUltimate = 4,
        EBossType_EctypeAux = 5,
        EBossType_Elite = 6,
    };

    OVActorMonster() { Type = EActorType::Monster; }

    EMonsterType MonsterType = EMonsterType_NormalMonster;
    EBossType BossType = EBossType_None;
    bool CanBeSelected = false;
    bool DeathDisappear = false;
    bool ShowCustomColor = false;
    std::int32_t TurnningType = 0;
    float EffectModify = 0;
    bool CanHitOver = false;
    bool PlayHurt = false;
    std::string BornSound;
    std::string DeadSound;
    std::string BossDeadSound;
    bool CheckFight = false;
    float TurnAroundSpeed = 0;
    std::string TurnLeftAction;
    std::string TurnRightAction;
    std::optional<std::string> HitPointNames;
    bool DeathSlag = false;
    bool EnableDeadType = false;
    float BlockSize = 0;

    bool IsBoss() const { return MonsterType == EMonsterType_BossMonster; }
    bool NeedForcePlayEffect() const override { return BossType > EBossType_None; }

    void Update() override;
    void SetFaceDirection(bool force) override;
    void OnObjectLoad() override;

    const std::string& TurnAction() const { return m_TurnAction; }
    float StartTurnAroundTime() const { return m_StartTurnAroundTime; }
    const engine::Vector3& LastSafePos() const { return m_LastSafePos; }

protected:
    std::string m_TurnAction;
    engine::Vector3 m_LastSafePos;
    float m_StartTurnAroundTime = 0;
    engine::Vector3 curEulerAngle;
};

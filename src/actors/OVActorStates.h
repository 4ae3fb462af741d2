#pragma once
// The table of the eleven states of one full actor, the state of type t at index t, and the
// per-frame scheduling: while Dead, SpecialMove, Jump or Climb works (the first that does) only
// its companions are updated, Move is kept untouched under Jump and Climb, and everything else
// is ended; otherwise birth and idle are decided and all eleven states are updated in order.
//
// The table is declared here, below the states, so that actors hold and ask it; its bodies and
// the states are in behaviour/. Outside the states, code reaches a single state only through
// StopWork, IsWorking, GetState and the narrow questions below.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "actors/OVActorStateTypes.h"
#include "actors/OVStateBase.h"
#include "engine/math/Vector3.h"

class OVActor;

class OVActorStates {
public:
    explicit OVActorStates(OVActor* actor);
    ~OVActorStates();

    void Update();
    // Null for a type outside 0..10 or after Release.
    OVStateBase* GetState(OVStateBase::EStateType type) const;
    template <class T>
    T* Get(OVStateBase::EStateType type) const {
        return static_cast<T*>(GetState(type));
    }
    // Asked many times per actor and frame: kept inline.
    bool IsWorking(OVStateBase::EStateType type) const {
        return type >= 0 && static_cast<std::size_t>(type) < m_States.size() && Works(type);
    }
    bool IsMoving() const { return IsWorking(OVStateBase::EStateType_Move); }
    bool IsIdle() const { return IsWorking(OVStateBase::EStateType_Idle); }
    void StopWork(OVStateBase::EStateType type);
    // Ends every working state, in index order.
    void Reset();
    void Release();
    void StartBorn();

    // ---- narrow questions of single states; each answers its default without that state
    // The move state's kind of move (None).
    EMoveType MoveType() const;
    // The move state slides down a drop-down link and carries the walk itself (false).
    bool MoveNavDrop() const;
    // The next point of the move state's walk, of the jump's target and of the climb (zero).
    engine::Vector3 MoveNextPos() const;
    engine::Vector3 JumpTargetPos() const;
    engine::Vector3 ClimbNextPos() const;
    // Lengthens the jump's hover by the time.
    void PushJumpHoverTime(float time);
    // Hands a clip played on the hugging actor to the hug state, which mirrors it.
    void AddHuggingActorAnimationInfo(bool play, const std::string& name, std::int32_t priority, std::int32_t mode);

    bool NeedBorn = false;
    std::int32_t AssaultEffectInstanceID = 0;
    std::int32_t NormalAttackEffectInstanceID = 0;

private:
    bool ActorHasModel() const;
    bool Works(int type) const { return (m_Working >> type) & 1u; }

    std::vector<std::unique_ptr<OVStateBase>> m_States;
    // Bit t set while the state of type t works (each state keeps it).
    std::uint32_t m_Working = 0;
    OVActor* m_Actor;
};

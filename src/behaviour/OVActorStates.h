#pragma once
// The table of the eleven states of one full actor, the state of type t at index t, and the
// per-frame scheduling: while Dead, SpecialMove, Jump or Climb works (the first that does) only
// its companions are updated, Move is kept untouched under Jump and Climb, and everything else
// is ended; otherwise birth and idle are decided and all eleven states are updated in order.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "behaviour/OVStateBase.h"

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
    bool IsWorking(OVStateBase::EStateType type) const;
    bool IsMoving() const { return IsWorking(OVStateBase::EStateType_Move); }
    bool IsIdle() const { return IsWorking(OVStateBase::EStateType_Idle); }
    void StopWork(OVStateBase::EStateType type);
    // Ends every working state, in index order.
    void Reset();
    void Release();
    void StartBorn();

    bool NeedBorn = false;
    std::int32_t AssaultEffectInstanceID = 0;
    std::int32_t NormalAttackEffectInstanceID = 0;

private:
    bool ActorHasModel() const;

    std::vector<std::unique_ptr<OVStateBase>> m_States;
    OVActor* m_Actor;
};

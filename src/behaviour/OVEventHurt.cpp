/*
 * Turns one hit into a record from the actor manager's HurtInfos, queues it on the hurt state and
 * starts that state whether or not it was already working.
 */
#include "actors/OVEventHurt.h"

#include "actors/OVActor.h"
#include "actors/OVActorManager.h"
#include "actors/OVActorStates.h"
#include "behaviour/OVStateHurt.h"

void OVEventHurt::Init() {
    OVEventBase::Init();
    // MoveSpeed keeps its last value.
    AttackerID = TargetID = 0;
    HurtValue = CurHP = 0;
    HurtType = FlyTextType = MoveType = HPIndex = ElementType = ShakeType = 0;
    CanBeHit = IsAroundPeople = ShowHurtEffect = ForceAction = false;
    MovePosX = MovePosY = HitPoint = ShakeDuration = 0;
    MaxAmplitude = MinAmplitude = AmplitudeAttenuation = Frequency = FrequencyKeepDuration = FrequencyAttenuation = 0;
    // An empty string, not a missing value; OnEvent treats both alike through value_or.
    HitDownAction = std::string();
}

void OVEventHurt::OnEvent() {
    if (!m_Actor) return;
    OVActorStates* states = m_Actor->ActorStates();
    if (!states) return;
    auto* hurt = states->Get<OVStateHurt>(OVStateBase::EStateType_Hurt);
    if (!hurt) return;
    auto info = OVActorManager::Instance().HurtInfos.GetObject();
    info->InitParam(m_Actor->Id, AttackerID, m_SkillID, m_SkillCsvData, TargetID, HurtValue, HurtType, CurHP,
                    FlyTextType, CanBeHit, MoveType, MovePosX, MovePosY, IsAroundPeople, HitPoint, ShowHurtEffect,
                    HPIndex, ForceAction, HitDownAction.value_or(std::string()), MoveSpeed, ElementType, ShakeDuration,
                    ShakeType, MaxAmplitude, MinAmplitude, AmplitudeAttenuation, Frequency, FrequencyKeepDuration,
                    FrequencyAttenuation);
    // The record is moved away, so info must not be used after this line. Adding it before Start
    // means the state already holds the hit when it starts.
    hurt->Add(std::move(info));
    hurt->Start();
}

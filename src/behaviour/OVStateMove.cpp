/*
 * Moves an actor toward TargetPos, with the move type choosing the rules. OnUpdate first checks
 * whether a skill approach is in range and whether the target is reached, then plays the move
 * clip, and finally hands the frame to the navigation agent or to a straight step. PathFindStep
 * returns false to pass the frame on to StraightStep, which does the last stretch. SetMoveType and
 * IsTarget must be set before SetSkillParams, which reads both. OnEnd plays the closing clips,
 * reports to the scripts and resets the type to None, so each move needs its type set again.
 */
#include "behaviour/OVStateMove.h"

#include <algorithm>
#include <cmath>

#include "actors/OVActor.h"
#include "actors/OVActorEventManager.h"
#include "actors/OVActorEvents.h"
#include "actors/OVActorLight.h"
#include "actors/OVActorLightManager.h"
#include "actors/OVActorMain.h"
#include "actors/OVActorManager.h"
#include "actors/OVActorMonster.h"
#include "actors/OVActorStates.h"
#include "core/OVDefine.h"
#include "core/OVLogManager.h"
#include "effects/OVEffectManager.h"
#include "engine/core/Time.h"
#include "scene/OVSceneManager.h"
#include "script/OVLuaScripteManager.h"

namespace {

using Anim = OVActorAnimation;
using P = OVActorAnimation::AnimationPriority;
using T = OVActorAnimation::AnimationType;

// Distance on the ground plane: offsets of 3 in x and 4 in z give 5, whatever the height
// difference.
float Flat(const engine::Vector3& a, const engine::Vector3& b) {
    const float dx = b.x - a.x, dz = b.z - a.z;
    return std::sqrt(dx * dx + dz * dz);
}

engine::Vector3 FlatNormalized(engine::Vector3 v) {
    v.y = 0;
    return v.normalized();
}

// The kinds that walk wherever they are sent; every other kind is held by the ground.
bool IsFreeKind(EActorType t) {
    switch (t) {
        case EActorType::Monster:
        case EActorType::Pet:
        case EActorType::Partner:
        case EActorType::Player:
        case EActorType::NPC:
        case EActorType::FarmAnimal:
        case EActorType::RaceAthlete:
            return true;
        default:
            return false;
    }
}

// The skill data can hold the word "null" for no clip, so it counts as empty.
bool HasText(const std::string& s) { return !s.empty() && s != "null"; }

}  // namespace

void OVStateMove::SetSkillParams(std::int32_t skillID, const OVSkillCsvData& csv) {
    m_SkillID = skillID;
    // Cleared before any return, so a move without skill columns does not inherit clips, effects
    // or speeds from the last skill. m_SkillRange is not among them and keeps its value.
    m_MeMoveType = EMeMoveType::None;
    m_CastSkillAction.clear();
    m_EndAction.clear();
    m_EndEffect = 0;
    m_ActionSpeed = m_EffectSpeed = 1;
    m_TargetMoveType = ETargetMoveType::ETargetMoveType_None;
    if (m_MoveType == EMoveType::Normal || m_MoveType == EMoveType::ReqNpc) return;
    if (skillID != csv.SkillID)
        OVLogManager::Instance().LogError("StateMove::SetSkillParams error : {0}, {1}", skillID, csv.SkillID);
    m_SkillRange = csv.ClientRange;
    // The actor being displaced takes only its target move type. Its MeMoveType stays None, which
    // is what makes OnStart apply the CanHitOver test to it.
    if (IsTarget) {
        m_TargetMoveType = static_cast<ETargetMoveType>(csv.TargetMoveType);
        return;
    }
    m_MeMoveType = static_cast<EMeMoveType>(csv.MeMoveType);
    m_CastSkillAction = csv.ImmediateCastAction.value_or(std::string());
    m_EndAction = csv.EndAction.value_or(std::string());
    m_EndEffect = csv.EndEffect;
    // Speeds of 0 or less become 1, so an empty column plays at normal rate.
    m_ActionSpeed = csv.ActionSpeed > 0 ? csv.ActionSpeed : 1;
    m_EffectSpeed = csv.EffectSpeed > 0 ? csv.EffectSpeed : 1;
}

bool OVStateMove::CanDo() {
    if (!OVStateBase::CanDo()) return false;
    OVActor* a = m_Actor;
    // Tested before the FastMove exception, so a climbing actor refuses skill displacements too.
    if (a->IsClimb()) return false;
    // A displacement skips CanMove, so an actor that cannot walk by itself can still be moved by a
    // skill.
    if (m_MoveType == EMoveType::FastMove) return true;
    // The local player is also refused while its born state runs, even if CanMove allows it.
    const bool bornWorks = a->Type == EActorType::Main && a->IsState(EStateType_Born);
    if (a->CanMove() && !bornWorks) return true;
    // Refused: the actor stands, playing its idle once.
    if (!a->IsDead() && !a->IsHugged() && a->ActorAnimation) {
        Anim& anim = *a->ActorAnimation;
        // The IsPlaying tests keep repeated refusals from restarting the idle. With a cast clip
        // set, the idle is looked up by clip name instead of by type.
        if (m_CastSkillAction.empty()) {
            if (!anim.IsPlaying(T::Idle)) anim.PlayAnimation(T::Idle, P::Lower, engine::WrapMode::Once, false);
        } else if (!anim.IsPlaying("idle")) {
            anim.PlayAnimation("idle", P::Lower, engine::WrapMode::Once, false);
        }
    }
    return false;
}

void OVStateMove::Stop() {
    if (Finished() || !m_Actor) return;
    End();
    // Set after End, so the closing code still sees the real target; afterwards nothing points at
    // the old one. Queued move events are then cleared, or the next one would start the actor
    // walking again.
    TargetPos = m_Actor->Pos();
    if (m_Actor->ActorEvents()) m_Actor->ActorEvents()->ClearEvent(OVEventBase::Move);
}

// Looks among the actors only; OnUpdate finds a light target through OVActorLightManager.
OVActor* OVStateMove::GetSkillTarget() const { return OVActorManager::Instance().FindActor(SkillTargetID); }

bool OVStateMove::IsPathFindMoving() const {
    // True once the actor is more than 0.01 from where the agent got its path. PlayMoveAnimation
    // uses this to hold back the run clip.
    return m_Actor && Flat(m_PathFindInitPos, m_Actor->Pos()) > m_MinDistance;
}

// ---- start ----------------------------------------------------------------------------------

void OVStateMove::OnStart() {
    OVActor* a = m_Actor;
    if (m_MoveType == EMoveType::FastMove) {
        // A displacement writes the position itself, and an active agent would pull against it.
        a->DisableNavMeshAgent();
        if (m_MeMoveType != EMeMoveType::None) {
            // Only the caster plays the cast clip, and only if the skill names one.
            if (!IsTarget && !m_CastSkillAction.empty() && a->ActorAnimation)
                a->ActorAnimation->PlayAnimation(m_CastSkillAction, P::Lower, engine::WrapMode::Once, false,
                                                 m_ActionSpeed, 0, false, true, false);
        } else if (auto* monster = dynamic_cast<OVActorMonster*>(a); monster && !monster->CanHitOver) {
            // A monster that cannot be hit over refuses a displacement without a MeMoveType. Other
            // actors fail the cast and go on.
            SetFinished(true);
            return;
        }
    } else if (!a->CanMove()) {
        SetFinished(true);
        return;
    }
    if (m_MoveType == EMoveType::PathFind && !StartPathFind()) {
        SetFinished(true);
        return;
    }
    // A drop left unfinished by an earlier walk must not steer this one to its old end point.
    m_navDrop = false;
}

// Fails without an agent, off the mesh, or when the destination is refused; OnStart then finishes
// the move.
bool OVStateMove::StartPathFind() {
    OVActor* a = m_Actor;
    engine::NavMeshAgent* agent = a->navMeshAgent();
    if (!agent) return false;
    agent->speed = a->MoveSpeed;
    // A new walk: a stop left on the agent by whatever ended the last one (the stick, a stop of
    // every action) would keep it standing on its new path.
    agent->isStopped = false;
    // No destination is set on this path. OnUpdate idles until the actor is down, then
    // PathFindStep enables the agent and sets the destination.
    if (a->IsJumping() || a->IsClimb()) {
        // The walk waits for the landing; the agent must not carry the actor meanwhile.
        agent->SetEnabled(false);
        return true;
    }
    // The agent has to be enabled before it can tell whether it is on the mesh.
    agent->SetEnabled(true);
    if (!agent->isOnNavMesh()) {
        agent->SetEnabled(false);
        return false;
    }
    agent->ResetPath();
    if (!agent->SetDestination(TargetPos)) return false;
    // Start point for IsPathFindMoving, stored only once the agent has accepted the target.
    m_PathFindInitPos = a->Pos();
    return true;
}

// Handles one of three cases a frame: finishing a drop begun earlier, starting a drop at a
// drop-down link, or following the agent's path.
bool OVStateMove::PathFindStep(const engine::Vector3& p, float dt) {
    OVActor* a = m_Actor;
    engine::NavMeshAgent* agent = a->navMeshAgent();
    if (!agent) return false;
    if (m_navDrop) {
        // Landed means below the end point, within 0.1 of its height, or exactly at its x and z.
        // With the end at 2, a height of 2.05 counts. The same frame then goes on to the agent,
        // which is switched back on below.
        const bool landed = p.y < m_dropEndPos.y || std::fabs(p.y - m_dropEndPos.y) <= 0.1f ||
                            (p.x == m_dropEndPos.x && p.z == m_dropEndPos.z);
        if (landed) {
            m_navDrop = false;
        } else {
            agent->SetEnabled(false);
            engine::Vector3 d = m_dropEndPos - p;
            d.y = 0;
            // Keeps the current height and caps the step at the remaining distance, so the walk
            // stops right above the end point.
            const engine::Vector3 next = p + d.normalized() * std::min(dt * a->MoveSpeed, d.magnitude());
            a->SyncPosition(next);
            a->LookAt(p + d);
            const float ground = OVSceneManager::Instance().GetTerrainY(next);
            // Once past the edge, a jump does the falling. At height 3 over ground 1 with no
            // FlyHeight, 3 > 1.98 starts it; at 1.5 the actor keeps walking.
            if (next.y > ground + 0.98f + a->FlyHeight) {
                OVEventJump* e = OVActorEventManager::poolJump.NewEvent();
                e->TargetPos = m_dropEndPos;
                // No roll, and target mode, so the fall heads for the end of the link. While it
                // runs, OnUpdate returns early and this drop resumes after the landing.
                e->StartSpeed = OVDefine::JumpDropSpeed;
                e->RandomRoll = 0;
                e->DirMode = false;
                e->NetJump = false;
                a->PushEvent(e);
            }
            return true;
        }
    }
    if (agent->isOnOffMeshLink() &&
        agent->currentOffMeshLinkData().linkType == engine::OffMeshLinkType::LinkTypeDropDown) {
        // Both ends are copied while the agent is still on the link, because it is switched off
        // right after and the drop lasts several frames.
        m_dropStartPos = agent->currentOffMeshLinkData().startPos;
        m_dropEndPos = agent->currentOffMeshLinkData().endPos;
        m_navDrop = true;
        agent->SetEnabled(false);
        return true;
    }
    agent->SetEnabled(true);
    agent->speed = a->MoveSpeed;
    // A new path is requested only when the target has moved more than 0.01 from the agent's
    // destination, not every frame. If the agent refuses it, the move ends.
    if ((agent->destination() - TargetPos).magnitude() > m_MinDistance && !agent->SetDestination(TargetPos)) {
        SetFinished(true);
        return true;
    }
    switch (agent->pathStatus()) {
        case engine::NavMeshPathStatus::PathComplete:
            if (agent->remainingDistance() > m_MinDistance) {
                // An actor with a MountDriverId does not walk a path by itself, so the move ends
                // here.
                if (a->MountDriverId != 0) {
                    SetFinished(true);
                    return true;
                }
                // The agent carries the actor; the state only faces it along the way.
                Dir = FlatNormalized(agent->nextPosition() - p);
                a->LookAt(p + Dir);
                SetRunSpeed(a->MoveSpeed);
                return true;
            }
            // While a path is pending or stale, a short remaining distance does not mean arrival,
            // so the frame just waits.
            if (agent->isPathStale() || agent->pathPending()) return true;
            // If the path ends more than 0.01 from the destination, the goal was not reached and
            // the move ends. Otherwise the path's end becomes the target, so the straight step
            // settles exactly there.
            if ((agent->pathEndPosition() - agent->destination()).magnitude() > m_MinDistance)
                SetFinished(true);
            else
                TargetPos = agent->pathEndPosition();
            return false;
        // A path that covers only part of the way is not followed; the straight step takes over
        // with its own ground tests.
        case engine::NavMeshPathStatus::PathPartial:
            return false;
        // With any other path status the actor stands this frame and the move stays alive.
        default:
            return true;
    }
}

engine::Vector3 OVStateMove::GetNextPos() const {
    if (m_MoveType == EMoveType::PathFind && m_Actor && m_Actor->Type == EActorType::Main)
        if (const engine::NavMeshAgent* agent = m_Actor->navMeshAgent()) return agent->nextPosition();
    return TargetPos;
}

// ---- update ---------------------------------------------------------------------------------

void OVStateMove::OnUpdate() {
    OVActor* a = m_Actor;
    const engine::Vector3 p = a->Pos();
    const float dt = engine::Time::deltaTime();
    // The target is looked up every frame, first among actors and then among lights, since it may
    // move or disappear during the approach.
    if (m_MoveType == EMoveType::CastSkill) {
        bool found = false;
        engine::Vector3 targetPos;
        if (OVActor* t = OVActorManager::Instance().FindActor(SkillTargetID)) {
            found = true;
            targetPos = t->Pos();
        } else if (OVActorLight* l = OVActorLightManager::Instance().FindActor(SkillTargetID)) {
            found = true;
            targetPos = l->Pos();
        }
        // The approach goes 0.3 inside the skill's range: with range 5 it ends below 4.7. A
        // vanished target ends it too, and OnEnd then finds nobody to cast at.
        if (!found || Flat(p, targetPos) < m_SkillRange - m_SkillRangeCorrect) {
            m_CastSkillFinished = true;
            SetFinished(true);
            return;
        }
    }
    const float d = Flat(p, TargetPos);
    // Tested before the jump check, so a move can also arrive in mid-air.
    if (d <= m_MinDistance) {
        // The local player running on the spot never arrives.
        if (!(m_MoveType == EMoveType::OnlyAnimation && a->Type == EActorType::Main)) {
            // Takes the target's height as well, which the straight steps leave unchanged.
            a->SyncPosition(TargetPos);
            SetFinished(true);
            return;
        }
    }
    if (m_MoveType != EMoveType::FastMove) {
        // The move stays unfinished during a jump or climb and carries on afterwards; the other
        // state owns position and clips meanwhile.
        if (a->IsJumping() || a->IsClimb()) return;
        PlayMoveAnimation();
        if (m_MoveType == EMoveType::OnlyAnimation) {
            a->LookAt(TargetPos);
            return;
        }
    }
    if (m_MoveType == EMoveType::PathFind) {
        if (PathFindStep(p, dt)) return;
    } else {
        m_navDrop = false;
    }
    // The distance is measured again because PathFindStep may have replaced TargetPos.
    StraightStep(p, Flat(p, TargetPos), dt);
}

void OVStateMove::PlayMoveAnimation() {
    OVActor* a = m_Actor;
    if (!a->ActorAnimation) return;
    Anim& anim = *a->ActorAnimation;
    // Walking returns before the mount and run handling, so it never starts those clips.
    if (m_MoveType == EMoveType::Walk) {
        if (SpecificAction.empty()) {
            if (!anim.IsPlaying(T::Walk)) anim.PlayAnimation(T::Walk, P::Lower, engine::WrapMode::Loop, false);
        } else if (!anim.IsPlaying(SpecificAction)) {
            anim.PlayAnimation(SpecificAction, P::Lower, engine::WrapMode::Loop, false);
        }
        return;
    }
    if (a->ActorMountAnimation && !a->IsMountPlayingAnim("run")) {
        a->PlayMountAnimation("run", static_cast<std::int32_t>(P::Lowest), 1, "");
        // A mount's special action and its effect are stopped when the run begins, so they do not
        // play on over it.
        if (!a->MountSpecialAction.empty()) {
            a->StopMountAnimation(a->MountSpecialAction);
            OVEffectManager::Instance().StopEffect(a->SpecialActionEffectInstanceID);
        }
    }
    if (SpecificAction.empty()) {
        // A path walk shows no run clip until it has left its start, so the actor does not run on
        // the spot while the agent works out its path.
        const bool waitingAtStart = m_MoveType == EMoveType::PathFind && !IsPathFindMoving();
        if (!anim.IsPlaying(T::Run) && !waitingAtStart) {
            anim.SetCrossMode(false);
            anim.PlayAnimation(T::Run, P::Lower, engine::WrapMode::Loop, false);
            anim.SetCrossMode(true);
        }
    } else if (!anim.IsPlaying(SpecificAction)) {
        anim.PlayAnimation(SpecificAction, P::Lower, engine::WrapMode::Loop, false);
    }
}

void OVStateMove::StraightStep(const engine::Vector3& p, float d, float dt) {
    OVActor* a = m_Actor;
    OVSceneManager& scene = OVSceneManager::Instance();
    const bool fast = m_MoveType == EMoveType::FastMove;
    // A displacement uses the speed set on this state, other moves the actor's own.
    const float speed = fast ? Speed : a->MoveSpeed;
    const float step = speed * dt;
    // With speed 5 and a frame of 0.02 s the step is 0.1; anything that close is reached now, so
    // the division by d below only sees distances longer than the step.
    if (d <= step) {
        // On the target now; the arrival rule ends the move in the next frame.
        if (a->Type == EActorType::Main && !scene.IsWalkablePosition(TargetPos.x, TargetPos.z))
            SetFinished(true);
        else
            a->SyncPosition(TargetPos);
        return;
    }
    // Covers step / d of the way: 0.1 of a remaining 2 is 5 percent. The height stays at the
    // current one.
    const engine::Vector3 n{p.x + (TargetPos.x - p.x) * step / d, p.y, p.z + (TargetPos.z - p.z) * step / d};
    if (fast || IsFreeKind(a->Type)) {
        a->SyncPosition(n);
    } else if (a->IsOnCarrier) {
        // A platform's edge: probe one collider radius ahead of the step.
        const engine::Vector3 probe = n + FlatNormalized(TargetPos - p) * a->ColliderRadius;
        // On a platform at height 2, ground at 2.3 ahead ends the move and 2.2 does not. Lower
        // ground gives a negative difference and passes.
        if (scene.GetTerrainY(probe) - p.y > 0.25f)
            SetFinished(true);
        else
            a->SyncPosition(n);
    } else if (scene.IsWalkablePosition(n.x, n.z)) {
        // The agent is shifted by the same horizontal amount, so it keeps up with a position that
        // is written directly.
        a->MoveAgentBy({n.x - p.x, 0, n.z - p.z});
        // A rise of more than 1.225 blocks this step: the position is not synced, and the move
        // ends only if the stretch is not walkable either.
        if (scene.GetTerrainY(n) - p.y > 1.225f)
            SetFinished(!scene.IsWalkablePath(p, n.x, n.z));
        else
            a->SyncPosition(n);
    } else {
        SetFinished(true);
    }
    // A displacement leaves facing and run speed alone, so an actor can be pushed backwards
    // without turning.
    if (fast) return;
    a->LookAt(TargetPos);
    SetRunSpeed(a->MoveSpeed);
}

void OVStateMove::SetRunSpeed(float speed) {
    OVActor* a = m_Actor;
    // MoveStep is the divisor, so 0 or less leaves the clip speed as it is. Speed 6 with MoveStep
    // 3 plays the run at double rate, on the mount too.
    if (a->MoveStep <= 0) return;
    const float s = speed / a->MoveStep;
    if (a->ActorAnimation) a->ActorAnimation->SetAnimationSpeed(T::Run, s);
    a->SetMountAnimationSpeed("run", s);
}

// ---- end ------------------------------------------------------------------------------------

void OVStateMove::OnEnd() {
    OVActor* a = m_Actor;
    if (!a) return;
    Anim* anim = a->ActorAnimation.get();
    if (m_MoveType != EMoveType::FastMove) {
        OVLuaScripteManager::Instance().CallLuaFunctionGuarded("OVActorHandler.onActorMoveEnd",
                                                               static_cast<std::int32_t>(a->Type), a->Id);
        switch (m_MoveType) {
            case EMoveType::Normal:
            case EMoveType::PathFind:
            case EMoveType::Walk:
            case EMoveType::OnlyAnimation:
                // In the air or on a ladder the clips belong to that state, so no stop-run or idle
                // cuts in.
                if (!a->IsJumping() && !a->IsClimb()) {
                    // With a stop-run the idle goes in at the lowest priority, beneath it; without
                    // one the idle plays at Lower itself.
                    const bool stopRun = PlayStopRun();
                    if (anim)
                        anim->PlayAnimation(T::Idle, stopRun ? P::Lowest : P::Lower, engine::WrapMode::Loop, false);
                    a->PlayMountAnimation("idle", static_cast<std::int32_t>(P::Lowest), 1, "");
                }
                // PlayStopRun may have switched cross mode off; it is turned back on whether or
                // not a clip was played.
                if (anim) anim->SetCrossMode(true);
                if (a->Type == EActorType::Player) a->LookAt(TargetPos);
                break;
            case EMoveType::CastSkill:
                // An approach that was interrupted leaves the flag false and casts nothing.
                if (!m_CastSkillFinished) break;
                if (anim) anim->PlayAnimation("idle", P::Lower, engine::WrapMode::Loop, false);
                a->PlayMountAnimation("idle", static_cast<std::int32_t>(P::Lower), 1, "");
                // The target is looked up again because it may be gone by now; whichever manager
                // still knows the id supplies the cast.
                if (OVActor* t = OVActorManager::Instance().FindActor(SkillTargetID))
                    OVLuaScripteManager::Instance().CallLuaFunctionGuarded("OVSkillManager.castSkill", a->Id, m_SkillID,
                                                                           std::int32_t{0}, t->Id);
                if (OVActorLightManager::Instance().FindActor(SkillTargetID))
                    OVLuaScripteManager::Instance().CallLuaFunctionGuarded("OVSkillManager.castSkill", a->Id, m_SkillID,
                                                                           std::int32_t{0}, SkillTargetID);
                if (auto* main = dynamic_cast<OVActorMain*>(a)) main->FollowActor(0, 0);
                m_SkillID = 0;
                break;
            default:
                break;
        }
    } else {
        // A displaced target goes back to its idle; the caster gets its end clip and effect below
        // instead.
        if (IsTarget && anim) anim->PlayAnimation(T::Idle, P::Lower, engine::WrapMode::Loop, false);
        if (m_MeMoveType != EMeMoveType::None) {
            if (HasText(m_EndAction) && anim)
                anim->PlayAnimation(m_EndAction, P::Higher, engine::WrapMode::Once, false, m_ActionSpeed);
            auto* monster = dynamic_cast<OVActorMonster*>(a);
            // A shielded actor that is no monster shows no end effect.
            if (m_EndEffect >= 1 && (monster || !a->IsShield))
                OVEffectManager::Instance().PlayEffect(m_EndEffect, a->Id, 0, a->Pos(),
                                                       monster ? monster->EffectModify : 1.0f, 0, false, m_EffectSpeed,
                                                       false, false);
        }
    }
    a->DisableNavMeshAgent();
    // The agent moved the actor, so the last walking direction is restored here instead of a turn
    // toward TargetPos.
    if (m_MoveType == EMoveType::PathFind) a->LookAt(a->Pos() + Dir);
    m_SkillID = 0;
    // Cleared last, because the code above and PlayStopRun still read the type and SpecificAction.
    m_MoveType = EMoveType::None;
    SpecificAction.clear();
}

// Tells OnEnd whether the stop-run case applies. It is also true for a rider on an active mount,
// where no stop clip is played and the idle simply goes to the lowest priority.
bool OVStateMove::PlayStopRun() {
    OVActor* a = m_Actor;
    Anim* anim = a->ActorAnimation.get();
    if (!anim) return false;
    // While carrying an object the local player goes straight to the idle.
    if (a->Type == EActorType::Main && a->isCarryingObj()) return false;
    engine::GameObject* mount = a->ActorMountObject.Get();
    const bool mountActive = mount && mount->ActiveInHierarchy();
    // A special move clip still playing rules out the stop-run, since the actor was not shown
    // running.
    const bool specificPlaying = !SpecificAction.empty() && anim->IsPlaying(SpecificAction);
    if (a->IsFighting()) {
        if (!anim->HasAnimation("stoprun") || specificPlaying) return false;
        if (!mountActive) {
            anim->SetCrossMode(false);
            anim->PlayAnimation("stoprun", P::Lower, engine::WrapMode::Once, false);
        }
        return true;
    }
    // Out of a fight the clip depends on whether the actor is hugging; a model without that clip
    // falls back to the plain idle.
    const std::string clip = a->IsHugging() ? "bao_stoprun" : "u_stoprun";
    if (!anim->HasAnimation(clip) || specificPlaying) return false;
    if (!mountActive) {
        anim->SetCrossMode(false);
        anim->PlayAnimation(clip, P::Lower, engine::WrapMode::Once, false);
    } else {
        // On a mount the rider's run clips and the mount's own run action are stopped instead of a
        // stop clip being played.
        for (const char* run : {"u_run", "run"})
            if (anim->HasAnimation(run)) anim->StopAnimation(run);
        if (!a->MountRunAction.empty()) a->StopMountAnimation(a->MountRunAction);
    }
    return true;
}

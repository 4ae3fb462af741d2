/*
 * Moves an actor along a timed arc and dresses the flight with clips, effects or a mount. OnStart
 * fixes the start point, start time and target height, and for a mounted flight also the duration.
 * OnUpdate computes the position from the elapsed time alone, so the path does not depend on the
 * frame rate, and then picks the clip for a Fly move. OnEnd takes down what OnStart put up and
 * reports the kind to the scripts for the local player.
 */
#include "behaviour/OVStateSpecialMove.h"

#include <algorithm>
#include <cmath>

#include "actors/OVActor.h"
#include "effects/OVEffectManager.h"
#include "engine/core/Time.h"
#include "scene/OVSceneManager.h"
#include "script/OVLuaScripteManager.h"

namespace {

using Priority = OVActorAnimation::AnimationPriority;

}  // namespace

// Any existing mount is dropped before a temporary one is put on. A Fly move uses FlyTime as it
// was given, while a mounted move overwrites it from distance and speed.
void OVStateSpecialMove::OnStart() {
    OVActor* actor = m_Actor;
    OVEffectManager& effects = OVEffectManager::Instance();
    OVSceneManager& scene = OVSceneManager::Instance();
    actor->UnMount();
    if (actor->IsRole()) OVLuaScripteManager::Instance().CallLuaFunctionGuarded("OVActorMain.onStartSpecialMove");
    // Stopped before the id is replaced, since this field is the state's only hold on a running
    // loop.
    if (m_FlyLoopEffect != 0) effects.StopEffect(m_FlyLoopEffect);
    m_FlyLoopEffect = 0;
    TargetPos.y = scene.GetTerrainY(TargetPos.x, TargetPos.z);
    if (MoveType == ESpecialMoveType::Fly) {
        m_FlyLoopEffect = effects.PlayEffect(FlyLoopEffectID, actor->Id, 0);
        m_StartPos = actor->Pos();
        m_StartTime = engine::Time::time();
    } else if (static_cast<std::int32_t>(MoveType) > 0) {
        // The flight carries the local player, not its agent.
        if (actor->IsRole()) actor->DisableNavMeshAgent();
        // A temporary mount, loaded asynchronously; its clip plays once the model is there.
        actor->Mount(MountModel.value_or(""), MountPoint.value_or(""), ActorAction.value_or(""), "", "", 1, false, 0);
        actor->PlayMountAnimation(MountAction.value_or(""), static_cast<std::int32_t>(Priority::Lowest), 1, "");
        m_StartPos = actor->Pos();
        m_StartTime = engine::Time::time();
        // The target snaps to a fixed spot within its unit cell: 12.8 becomes 12.25. Truncation
        // goes toward zero, so -3.6 becomes -2.75. The height is then read again for the shifted
        // point.
        const float x = std::trunc(TargetPos.x) + 0.25f;
        const float z = std::trunc(TargetPos.z) + 0.25f;
        TargetPos = {x, scene.GetTerrainY(x, z), z};
        // Uses the snapped target: 30 units at speed 10 take 3 seconds. A speed of 0 or less gives
        // 0, and the update then puts the actor straight at the target.
        FlyTime = Speed > 0 ? engine::Vector3::Distance(TargetPos, m_StartPos) / Speed : 0;
        // Shares the field with the Fly loop, so the single stop in OnEnd covers both kinds.
        m_FlyLoopEffect = effects.PlayEffect(MountEffect, actor->Id, 0);
    }
    actor->LookAt(TargetPos);
}

// Called on every update of a Fly move, so the check for a playing clip keeps it from restarting
// each frame. The cross-fade time is saved before SetCrossMode and written back afterwards, so
// that later clips blend as before.
void OVStateSpecialMove::PlayRiderClip(const char* clip, bool loop, bool noCrossFade) {
    OVActorAnimation* anim = m_Actor->ActorAnimation.get();
    if (!anim || anim->IsPlaying(clip)) return;
    const float crossFade = anim->CrossFadeTime;
    if (noCrossFade) anim->SetCrossMode(false);
    anim->PlayAnimation(clip, Priority::Highest, loop ? engine::WrapMode::Loop : engine::WrapMode::Once, false);
    if (noCrossFade) anim->CrossFadeTime = crossFade;
}

void OVStateSpecialMove::OnUpdate() {
    if (static_cast<std::int32_t>(MoveType) < 0) return;
    OVActor* actor = m_Actor;
    const float t = engine::Time::time() - m_StartTime;
    if (t > FlyTime) {
        SetFinished(true);
        actor->SetPos(TargetPos);
    } else if (FlyTime > 0) {
        const engine::Vector3 span = TargetPos - m_StartPos;
        const engine::Vector3 p = m_StartPos + span * std::min(t / FlyTime, 1.0f);
        const float half = t - FlyTime / 2;
        // Adds a parabola to the straight line, with half counted from mid-flight. For Height 4
        // and FlyTime 2 the added height is 0 at t = 0, 3 at 0.5, 4 at 1 and 0 again at 2.
        const float y = p.y + Height - 4 * Height / (FlyTime * FlyTime) * half * half;
        const engine::Vector3 at{p.x, y, p.z};
        actor->SetPos(at);
        // Looks a full span ahead instead of at the target, so the heading stays constant even
        // when the target is almost reached.
        actor->LookAt(at + span);
    } else {
        // Covers a zero duration in the very frame of the start, where t is also 0; it keeps zero
        // out of the divisions above.
        actor->SetPos(TargetPos);
        SetFinished(true);
    }
    if (MoveType != ESpecialMoveType::Fly) return;
    const float remaining = FlyTime - t;
    // A 3 second flight jumps until 0.5, falls until about 2.68 and then lands. One of 1 second
    // skips the jump and lands from about 0.68; one under 0.5 only falls. FlyTime is read anew
    // each update, so a changed value can switch the scheme mid-flight.
    if (FlyTime >= FlyTotalTime) {
        if (t <= FlySendTime)
            PlayRiderClip(FlySendAction, false, true);
        else if (remaining > FlyLandTime)
            PlayRiderClip(FlyLoopAction, true, false);
        else
            PlayRiderClip(FlyLandAction, false, false);
    } else if (FlyTime >= FlySendTime) {
        if (remaining >= FlyLandTime)
            PlayRiderClip(FlyLoopAction, true, false);
        else
            PlayRiderClip(FlyLandAction, false, false);
    } else {
        PlayRiderClip(FlyLoopAction, true, false);
    }
}

void OVStateSpecialMove::OnEnd() {
    OVActor* actor = m_Actor;
    if (!actor) return;
    OVEffectManager& effects = OVEffectManager::Instance();
    effects.StopEffect(m_FlyLoopEffect);
    m_FlyLoopEffect = 0;
    OVActorAnimation* anim = actor->ActorAnimation.get();
    if (MoveType == ESpecialMoveType::Fly) {
        // The move may end in any phase, so all three clips are stopped.
        if (anim)
            for (const char* clip : {FlySendAction, FlyLoopAction, FlyLandAction}) anim->StopAnimation(clip);
        effects.PlayEffect(FlyLandEffectID, actor->Id, 0);
    } else {
        if (anim && ActorAction) anim->StopAnimation(*ActorAction);
        effects.PlayEffect(MountLandEffect, actor->Id, 0);
    }
    // The scripts are told last, after the effect, clips and mount have been dealt with.
    actor->UnMount();
    if (actor->IsRole())
        OVLuaScripteManager::Instance().CallLuaFunctionGuarded("OVActorMain.onEndSpecialMove",
                                                               static_cast<std::int32_t>(MoveType));
}

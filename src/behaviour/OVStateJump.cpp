/*
 * Runs one jump frame by frame. OnStart seeds the vertical speed and the base height, and picks
 * and reports the jump kind. OnUpdate then works out a horizontal step and a new height, lets the
 * ground ahead, a ladder or a landing change them, and syncs the position last. Outside a hover
 * each step's height becomes the base of the next, while the take-off height stays fixed for the
 * landing test and the fall height. OnEnd stops the airborne clips and, for the local player,
 * passes the landing on to its move, the scripts and the carrier check.
 */
#include "behaviour/OVStateJump.h"

#include <algorithm>
#include <cmath>

#include "actors/OVActor.h"
#include "actors/OVActorEventManager.h"
#include "actors/OVActorMain.h"
#include "actors/OVActorManager.h"
#include "behaviour/OVStateMove.h"
#include "core/OVDefine.h"
#include "effects/OVEffectManager.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/navigation/OffMeshLink.h"
#include "scene/OVSceneManager.h"
#include "script/OVLuaScripteManager.h"
#include "voxel/OVVoxelDefine.h"
#include "voxel/OVVoxelManager.h"
#include "voxel/OVVoxelObject.h"

namespace {

using Priority = OVActorAnimation::AnimationPriority;
using AnimType = OVActorAnimation::AnimationType;
using engine::Vector3;
using engine::WrapMode;

constexpr std::int32_t kLadder = static_cast<std::int32_t>(OVVoxelDefine::VoxelDesignType::LADDER);
constexpr std::int32_t kChannel = static_cast<std::int32_t>(OVVoxelDefine::VoxelDesignType::CHANNEL);
constexpr std::int32_t kJumpLandEffect = 10152;

Vector3 Flat(Vector3 v) {
    v.y = 0;
    return v;
}

// Whether (x, z) lies in the square of that side centred on c (x and z only).
bool InSquare(const Vector3& c, float side, float x, float z) {
    // Edges count as inside: side 2 around x = 5 accepts 4 to 6.
    const float h = side * 0.5f;
    return x >= c.x - h && x <= c.x + h && z >= c.z - h && z <= c.z + h;
}

}  // namespace

void OVStateJump::SetDir(const Vector3& dir) {
    // The height is dropped before normalising, so a sloped input still gives a full-length
    // direction: (3, 5, 4) becomes (0.6, 0, 0.8).
    m_horizonDir = Vector3{dir.x, 0, dir.z}.normalized();
    m_DirMode = true;
}

void OVStateJump::SetTargetPos(const Vector3& pos) {
    m_targetPos = pos;
    m_DirMode = false;
}

Vector3 OVStateJump::GetTargetPos() const {
    // Worked out from the current position on each call, so the point moves along with the actor.
    // LocalPlayerLanded hands it to a move that is still running.
    if (m_DirMode) return (m_Actor ? m_Actor->Pos() : Vector3{}) + m_horizonDir * 3;
    return m_targetPos;
}

void OVStateJump::PushHoverTime(float time) {
    if (time <= 0) return;
    m_fHoverTime = time;
    // OnStart zeroes both hover fields, so a hover has to be pushed after the jump has started.
    m_fHoverStartTime = engine::Time::time();
    m_vevSpeed.y = 0;
}

bool OVStateJump::IsHover() const {
    // An expired hover is not cleared; the clock comparison alone ends it. Pushed at 10 s for 0.5
    // s, it holds while the time is below 10.5.
    return m_fHoverTime > 0 && engine::Time::time() - m_fHoverStartTime < m_fHoverTime;
}

bool OVStateJump::CanDo() {
    if (!m_Actor || m_Actor->IsHugged()) return false;
    if (m_Actor->IsRole() && m_Actor->IsState(EStateType_Born)) return false;
    return true;
}

bool OVStateJump::HasMount() const { return static_cast<bool>(m_Actor->ActorMountAnimation); }

void OVStateJump::OnStart() {
    OVActor* actor = m_Actor;
    OVActorAnimation* anim = actor->ActorAnimation.get();
    const bool mount = HasMount();
    m_fHoverTime = 0;
    m_fHoverStartTime = 0;
    // An enabled agent would hold the local player on the mesh for the whole arc.
    if (actor->IsRole()) actor->DisableNavMeshAgent();
    m_gravity = OVDefine::Gravity;
    m_vevSpeed = {0, StartSpeed, 0};
    // Both begin at the take-off height. m_fStartY then follows the arc, while m_fOffsetY stays
    // for the landing test and the fall height.
    m_fStartY = m_fOffsetY = actor->Pos().y;
    if (anim) anim->SetCrossMode(false);

    auto riderIdle = [&] {
        if (anim) anim->PlayAnimation(AnimType::Idle, Priority::Lowest, WrapMode::Loop, false);
    };
    // Take-off.
    std::int32_t kind = 0;
    // A start speed of 0 or less is a plain drop: no take-off clip, and the kind stays 0.
    if (StartSpeed > 0) {
        const char* mountClip = "jump";
        // Exact comparison: other speeds, even slightly different ones, keep kind 0 and never
        // roll.
        if (StartSpeed == OVDefine::JumpSpeed) {
            const int n = engine::Random::Range(0, 100);
            // With RandomRoll 30 a draw of 29 rolls and 30 does not; with 0 nothing rolls. An
            // actor that is hugging gets the ordinary jump whatever the draw.
            const bool roll = n < RandomRoll && !actor->IsHugging();
            kind = roll ? 2 : 1;
            if (roll) mountClip = "jump_fall";
        }
        if (mount) {
            actor->PlayMountAnimation(mountClip, static_cast<std::int32_t>(Priority::Lowest), 1, "");
            riderIdle();
        } else if (anim) {
            anim->PlayAnimation(AnimType::Jump, Priority::High, WrapMode::Once, false);
        }
    }
    // Falling, always (under a take-off clip).
    if (mount) {
        actor->PlayMountAnimation("jump_fall", static_cast<std::int32_t>(Priority::Lowest), 1, "");
        riderIdle();
    } else if (anim) {
        // Loops at a lower priority than the one-shot jump clip above.
        anim->PlayAnimation(AnimType::Fall, Priority::Lower, WrapMode::Loop, false);
    }
    if (anim) anim->SetCrossMode(true);
    // Stored before the script call, so JumpKind() already matches the kind the scripts are told.
    m_JumpKind = kind;
    if (actor->IsRole()) OVLuaScripteManager::Instance().CallLuaFunctionGuarded("OVActorMain.onJumpEvent", true, kind);
}

// Measures everything from the ladder's off-mesh link: its end height, its flat direction and a
// square around its middle. x and z are changed only when a rising actor is held back.
void OVStateJump::CatchLadder(const Vector3& p, const Vector3& d, float y, float& x, float& z) {
    auto ladder = OVVoxelManager::Instance().GetVoxelByDesignType(x, z, kLadder);
    if (!ladder || !ladder->IsEntered()) return;
    const float vy = m_vevSpeed.y;
    // A jump straight up beside a ladder is left alone while it rises.
    if (d.x == 0 && d.z == 0 && vy > 0) return;
    engine::GameObject* go = ladder->gameObject.Get();
    engine::OffMeshLink* link = go ? go->GetComponent<engine::OffMeshLink>() : nullptr;
    if (!link || !link->startTransform() || !link->endTransform()) return;
    const Vector3 le = link->endTransform()->position();
    const Vector3 ls = link->startTransform()->position();
    const Vector3 l = Flat(le - ls);
    const Vector3 centre = (le + ls) * 0.5f;
    // The square's side is the link's flat length. A link from (0, 0, 0) to (2, 4, 0) gives side 2
    // around (1, 2, 0), so x from 0 to 2 and z from -1 to 1.
    const float side = l.magnitude();
    if (!(y < le.y) || !InSquare(centre, side, x, z)) return;
    const float a = Vector3::Angle(d, l.normalized());
    // Moving toward the link's end, the actor must be at least 0.1 from the end's height; moving
    // the other way, 0.1 from the start's height. With the end at 4, a height of 3.95 is not
    // caught and 3.5 is. Exactly sideways, it must be inside a square 2 percent smaller.
    const bool caught = (a < 90 && std::fabs(y - le.y) >= 0.1f) || (a > 90 && std::fabs(y - ls.y) >= 0.1f) ||
                        (a == 90 && InSquare(centre, side * 0.98f, x, z));
    if (!caught) return;
    if (vy <= 0) {
        auto* e = OVActorEventManager::poolClimb.NewEvent();
        e->Dir = Vector3{};
        e->offMeshLink = link;
        m_Actor->PushEvent(e);
        // Jumps still queued are dropped so that none follows the climb. OnUpdate still runs its
        // landing test and position sync after this return.
        m_Actor->ActorEvents()->ClearEvent(OVEventBase::Jump);
        SetFinished(true);
    } else if (a < 90) {
        // Rising toward the ladder: held in front of it.
        x = p.x;
        z = p.z;
    }
}

void OVStateJump::OnUpdate() {
    OVActor* actor = m_Actor;
    OVSceneManager& scene = OVSceneManager::Instance();
    const Vector3 p = actor->Pos();
    const float dt = engine::Time::deltaTime();
    // Read once, so the step length, the ladder and landing tests and the base height agree within
    // the frame.
    const bool hovering = IsHover();

    // 1. Horizontal step.
    Vector3 d;
    // A hover heads for m_targetPos in either mode, at plain move speed without the jump factor.
    if (!m_DirMode || hovering) {
        const Vector3 v = Flat(m_targetPos - p);
        const float s = actor->MoveSpeed * dt * (hovering ? 1.0f : OVDefine::JumpHorizontalSpeedFactor);
        // The step is capped at the remaining distance so the actor does not overshoot: with a
        // step of 0.1 and 0.04 to go it moves 0.04.
        d = v.normalized() * std::min(s, v.magnitude());
    } else {
        // For actors other than the local player, a direction jump ends its horizontal part within
        // 0.2 of the running move's target. The cleared direction stays cleared, so the rest of
        // the arc is vertical.
        if (m_horizonDir != Vector3{} && !actor->IsRole()) {
            OVActorStates* states = actor->ActorStates();
            auto* move = states ? states->Get<OVStateMove>(EStateType_Move) : nullptr;
            if (move && !move->Finished() && move->MoveType() != EMoveType::FastMove &&
                Flat(move->TargetPos - p).magnitude() < 0.2f)
                m_horizonDir = Vector3{};
        }
        d = m_horizonDir.normalized() * (actor->MoveSpeed * dt * OVDefine::JumpHorizontalSpeedFactor);
    }
    const Vector3 n = p + d;

    // 2. Height on the arc from the last step's height.
    const float vy0 = m_vevSpeed.y;
    float y = m_fStartY + vy0 * dt - 0.5f * m_gravity * dt * dt;
    m_vevSpeed.y = std::max(vy0 - m_gravity * dt, -OVDefine::MaxDropDownSpeed);

    // 3. The probe one collider radius ahead decides whether the actor moves on horizontally.
    const Vector3 q = Vector3{n.x, y, n.z} + d.normalized() * actor->ColliderRadius;
    // Starts from the old position; the new one is taken only when the probe passes.
    float x = p.x;
    float z = p.z;
    const bool open =
        !(scene.GetMapMaskByMapPos(q.x, q.z) & OVVoxelDefine::VOXEL_MASK_WALL) && scene.IsInsideMap(q.x, q.z);
    if (open) {
        const float t = scene.GetTerrainY(q.x, q.z);
        // Unknown ground is ruled out before its height is compared. With ground at 1 and a
        // threshold of 0.3, a height of 0.7 is enough to move on.
        if (t != OVSceneManager::NoHeight && y >= t - OVDefine::JumpHeightThreshold) {
            x = n.x;
            z = n.z;
        }
        // Tested at the position just accepted, and for the local player only; inside a blocked
        // area the horizontal step is undone.
        if (actor->IsRole() && OVActorManager::Instance().PosInBlockMonsterArea({x, y, z}, actor->ColliderRadius)) {
            x = p.x;
            z = p.z;
        }
    }

    if (!hovering) {
        // 5. A ladder may catch the actor.
        if (!actor->IsClimb()) CatchLadder(p, d, y, x, z);
        // 6. Landing.
        const float t = scene.GetTerrainY(x, z);
        // Rising actors never land. Over a valid end the actor falls until it is below the ground;
        // elsewhere dropping below the take-off height is enough, so a jump from 5 over an invalid
        // spot ends just under 5 and is put on the ground there.
        if (m_vevSpeed.y <= 0 && (y < t || (!scene.IsValidJumpEndPos({x, y, z}) && y < m_fOffsetY))) {
            SetFinished(true);
            PlayLand();
            y = t;
        }
        m_fStartY = y;
    }

    // 7, 8.
    actor->SyncPosition(x, y, z);
    // Without a horizontal step the last direction is kept, so the actor does not turn and
    // LocalPlayerLanded still has a facing to use.
    if (d.x != 0 || d.z != 0) {
        m_horizonDir = Vector3{d.x, 0, d.z}.normalized();
        actor->LookAt(Vector3{x, y, z} + m_horizonDir);
    }
}

void OVStateJump::PlayLand() {
    OVActorAnimation* anim = m_Actor->ActorAnimation.get();
    if (HasMount()) {
        m_Actor->PlayMountAnimation("jump_land", static_cast<std::int32_t>(Priority::Lowest), 1, "");
        if (anim) anim->PlayAnimation(AnimType::Idle, Priority::Lowest, WrapMode::Loop, false);
    } else if (anim) {
        anim->PlayAnimation(AnimType::Drop, Priority::Lower, WrapMode::Once, false);
    }
}

void OVStateJump::OnEnd() {
    OVActor* actor = m_Actor;
    if (!actor) return;
    // The idle and drop clips from PlayLand are not in this list, so the landing stays visible.
    if (OVActorAnimation* anim = actor->ActorAnimation.get())
        for (AnimType t : {AnimType::Jump, AnimType::Roll, AnimType::Fall, AnimType::Run}) anim->StopAnimation(t);
    if (actor->IsRole()) LocalPlayerLanded(*actor);
    // Every actor checks the cell it came down on.
    actor->checkDangerousMask();
}

void OVStateJump::LocalPlayerLanded(OVActor& actor) {
    // Taken before the carrier check, so the fall height, channel lookup and effect all use the
    // touchdown point.
    const Vector3 pos = actor.Pos();
    actor.LookAt(pos + m_horizonDir);
    OVActorStates* states = actor.ActorStates();
    auto* move = states ? states->Get<OVStateMove>(EStateType_Move) : nullptr;
    // A run that outlasted the jump gets a new target, so it does not turn back to a point already
    // passed. In direction mode, landing at x = 10 facing along x gives 13. A FastMove keeps its
    // own target.
    if (move && !move->Finished() && move->MoveType() != EMoveType::FastMove) move->TargetPos = GetTargetPos();
    // Landed on a carrier at a valid end the scripts hear first; otherwise boarding comes first.
    auto jumpEnded = [&] {
        // Positive when landing lower: from 8 down to 3 reports 5. Landing higher than the
        // take-off gives a negative value.
        OVLuaScripteManager::Instance().CallLuaFunctionGuarded("OVActorMain.onJumpEvent", false, std::int32_t{0},
                                                               m_fOffsetY - pos.y);
    };
    if (actor.IsOnCarrier && OVSceneManager::Instance().IsValidJumpEndPos(pos)) {
        jumpEnded();
        actor.CheckCarrier(false);
    } else {
        actor.CheckCarrier(false);
        jumpEnded();
    }
    OVLuaScripteManager::Instance().CallLuaFunctionGuarded("OVActorMain.dangerourAreaChange",
                                                           OVActorMain::Instance().IsInDangerousArea());
    OVVoxelManager& voxels = OVVoxelManager::Instance();
    // In a channel cell the scripts hear of the drop instead of the landing effect playing; if no
    // channel voxel is found there, neither happens.
    if (OVSceneManager::Instance().GetMapMaskByMapPos(pos.x, pos.z) & OVVoxelDefine::VOXEL_MASK_CHANNEL) {
        if (auto channel = voxels.GetVoxelByDesignType(pos.x, pos.z, kChannel))
            OVLuaScripteManager::Instance().CallLuaFunctionGuarded("OVActorMain.onDropToBottom", channel->DesignID());
    } else {
        OVEffectManager::Instance().PlayEffect(kJumpLandEffect, actor.Id, pos, 1, false, 0);
    }
}

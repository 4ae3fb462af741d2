/*
 * Moves an actor on a ladder by writing its position directly. OnStart reads both ladder ends from
 * the off-mesh link and derives upDir, against which OnUpdate measures the input Dir. Each update
 * then does one thing: carry on an automatic walk, stand still, walk on a landing or change
 * height. While AutoMoving is set, DoAutoMove has the frame to itself and input is ignored until
 * its target is reached.
 */
#include "behaviour/OVStateClimb.h"

#include <algorithm>
#include <cmath>

#include "actors/OVActor.h"
#include "core/OVDefine.h"
#include "engine/core/Time.h"
#include "engine/navigation/OffMeshLink.h"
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

Vector3 Flat(Vector3 v) {
    v.y = 0;
    return v;
}
// The comparison has no tolerance: it tells an actor placed on the foot's vertical line by a
// climbing step from one that is merely near it.
bool SameXZ(const Vector3& a, const Vector3& b) { return a.x == b.x && a.z == b.z; }
float DistXZ(const Vector3& a, const Vector3& b) { return Flat(a - b).magnitude(); }

void StopIfPlaying(OVActorAnimation* anim, const char* clip) {
    if (anim && anim->IsPlaying(clip)) anim->StopAnimation(clip);
}
void StopRunIfPlaying(OVActorAnimation* anim) {
    if (anim && anim->IsPlaying(AnimType::Run)) anim->StopAnimation(AnimType::Run);
}

}  // namespace

// Projects the point on the ladder's ground line; height plays no part. With S at x = 0 and E at x
// = 2, x = 3 gives b = 1 and l = -2, product -2, so Top; x = -1 gives a = -1 against 2, so Bottom;
// x = 1 gives ClimbArea. The end points give a product of 0 and count as ClimbArea too.
OVStateClimb::PosState OVStateClimb::GetPosState(const Vector3& pos) const {
    const Vector3 a = Flat(pos - LadderStartPos);
    const Vector3 b = Flat(pos - LadderEndPos);
    const Vector3 l = Flat(LadderStartPos - LadderEndPos);
    if (Vector3::Dot(b, l) < 0) return PosState::Top;
    if (Vector3::Dot(a, l * -1.0f) < 0) return PosState::Bottom;
    return PosState::ClimbArea;
}

Vector3 OVStateClimb::GetNextPos() const { return m_Actor ? m_Actor->Pos() : Vector3{}; }

// A role still being born may not climb; for other actors CanMove alone decides.
bool OVStateClimb::CanDo() {
    if (!m_Actor) return false;
    if (m_Actor->IsRole() && m_Actor->IsState(EStateType_Born)) return false;
    return m_Actor->CanMove();
}

engine::OffMeshLink* OVStateClimb::Link() const { return dynamic_cast<engine::OffMeshLink*>(offMeshLink.Get()); }

void OVStateClimb::OnStart() {
    OVActor* actor = m_Actor;
    // Taken once, so a later change of the actor's speed does not reach the walks of this climb.
    AutoMoveSpeed = actor->MoveSpeed;
    if (actor->IsRole()) {
        // The climb carries the player along the ladder; a disabled agent also lets go of its
        // path, which the move state asks for again once the climb is over.
        if (engine::NavMeshAgent* agent = actor->navMeshAgent()) {
            if (agent->hasPath()) agent->isStopped = true;
            agent->SetEnabled(false);
        }
        OVLuaScripteManager::Instance().CallLuaFunctionGuarded("OVActorMain.onStartClimb");
    }
    engine::OffMeshLink* link = Link();
    // Without both ends there is nothing to climb. The scripts have already been told of the start
    // by now; the end is reported from OnEnd.
    if (!link || !link->startTransform() || !link->endTransform()) {
        SetFinished(true);
        return;
    }
    LadderStartPos = link->startTransform()->position();
    LadderEndPos = link->endTransform()->position();
    // A ground direction from foot to landing, without height: input along it means climbing up.
    upDir = Flat(LadderEndPos - LadderStartPos).normalized();
    // Otherwise a walk left over from an interrupted climb would head for its old target.
    AutoMoving = false;
}

void OVStateClimb::MoveTo(const Vector3& pos, const Vector3& face) {
    m_Actor->SyncPosition(pos.x, pos.y, pos.z);
    // The point looked at moves along with the actor, so the facing is the direction face, not a
    // fixed spot.
    m_Actor->LookAt(pos + face);
}

void OVStateClimb::DoWalkAnimation() {
    // The landing walk calls this right after SetFinished; the guard keeps the run clip from
    // starting in a climb that is over.
    if (Finished()) return;
    OVActorAnimation* anim = m_Actor->ActorAnimation.get();
    if (!anim) return;
    if (!anim->IsPlaying(AnimType::Run)) anim->PlayAnimation(AnimType::Run, Priority::Lowest, WrapMode::Loop, false);
    StopIfPlaying(anim, ClimbUpAction);
    StopIfPlaying(anim, ClimbIdleAction);
}

// One clip serves both directions: going down passes -1 instead of 1 as the last argument.
void OVStateClimb::DoClimbAnimation(bool isUp) {
    if (Finished()) return;
    OVActorAnimation* anim = m_Actor->ActorAnimation.get();
    if (!anim) return;
    if (!anim->IsPlaying(ClimbUpAction))
        anim->PlayAnimation(ClimbUpAction, Priority::Lower, WrapMode::Loop, false, isUp ? 1.0f : -1.0f);
    StopIfPlaying(anim, ClimbIdleAction);
    StopRunIfPlaying(anim);
}

void OVStateClimb::DoAutoMove(const Vector3& p, float dt) {
    const Vector3 v = AutoMoveToLadderPos - p;
    const float s = dt * AutoMoveSpeed;
    // The step would overshoot, so the target counts as reached: at speed 4 and 0.05 seconds the
    // step is 0.2, enough for a target 0.15 away.
    if (s > v.magnitude()) {
        AutoMoving = false;
        const Vector3 aboveFoot{LadderStartPos.x, LadderEndPos.y, LadderStartPos.z};
        // Holds for the walk that a descent from the top sets up with these same coordinates. The
        // other targets, S and the point past the top, finish the climb.
        if (AutoMoveToLadderPos == aboveFoot) {
            // Reached from the top landing: the descent goes on from just below the top.
            StopRunIfPlaying(m_Actor->ActorAnimation.get());
            // Exactly at the top height, a frame without input would end the climb.
            MoveTo({LadderStartPos.x, LadderEndPos.y - 0.2f, LadderStartPos.z}, upDir);
        } else {
            SetFinished(true);
            m_Actor->SyncPosition(AutoMoveToLadderPos.x, AutoMoveToLadderPos.y, AutoMoveToLadderPos.z);
        }
        return;
    }
    MoveTo(p + v.normalized() * s, AutoDir);
    DoWalkAnimation();
}

// The order of the steps matters: an automatic walk comes before the link and voxel checks, so it
// is not cut off where it leaves the ladder's voxel.
void OVStateClimb::OnUpdate() {
    OVActor* actor = m_Actor;
    OVActorAnimation* anim = actor->ActorAnimation.get();
    const Vector3 p = actor->Pos();
    const Vector3& s = LadderStartPos;
    const Vector3& e = LadderEndPos;
    const float dt = engine::Time::deltaTime();
    Vector3 t = p;

    // 1, 2.
    if (AutoMoving) {
        DoAutoMove(p, dt);
        return;
    }
    engine::OffMeshLink* link = Link();
    if (!link || !link->activated || !OVVoxelManager::Instance().GetVoxelByDesignType(p.x, p.z, kLadder)) {
        SetFinished(true);
        return;
    }
    // 3, 4.
    const Vector3 d = Vector3{Dir.x, 0, Dir.z}.normalized();
    // In degrees: 0 is straight up the ladder, 180 straight down, 90 across it.
    const float a = Vector3::Angle(d, upDir);
    if (Dir.x == 0 && Dir.z == 0) {
        StopIfPlaying(anim, ClimbUpAction);
        // Without input the climb ends at the foot or exactly at the top height. In between, the
        // actor hangs in the idle clip if it is on the foot's vertical line.
        if (std::fabs(p.y - s.y) < 0.1f || p.y == e.y) {
            SetFinished(true);
            StopIfPlaying(anim, ClimbIdleAction);
        } else if (SameXZ(p, s)) {
            if (anim && !anim->IsPlaying(ClimbIdleAction))
                anim->PlayAnimation(ClimbIdleAction, Priority::Lower, WrapMode::Loop, false);
        } else {
            StopIfPlaying(anim, ClimbIdleAction);
        }
        if (!Finished()) StopRunIfPlaying(anim);
        return;
    }
    // 5.
    const float h = dt * OVDefine::ClimbSpeed;
    const PosState o = GetPosState(p);
    float ny = p.y;
    bool onPlane = false;
    if (a < 90 || d == upDir) {
        // 6. Up.
        IsOnLadderPlane = o == PosState::Top;
        onPlane = IsOnLadderPlane;
        ny = p.y + h;
        // The target lies one unit past E, clear of the ladder. This frame's move is still made by
        // step 8; DoAutoMove carries on from the next.
        if (ny >= e.y || o == PosState::Top) {
            IsOnLadderPlane = onPlane = true;
            ny = e.y;
            AutoMoving = true;
            AutoMoveToLadderPos = t = e + upDir;
            AutoDir = upDir;
        } else if (o == PosState::Bottom && !SameXZ(p, s)) {
            // Beside the foot, the actor first walks to S, starting in this same frame.
            IsOnLadderPlane = AutoMoving = true;
            AutoMoveToLadderPos = s;
            AutoDir = (s - p).normalized();
            DoAutoMove(p, dt);
            return;
        }
    } else if (a > 90 || d == upDir * -1.0f) {
        // 7. Down.
        if (o == PosState::Top) {
            if (DistXZ(p, s) > 0.1f) {
                const Vector3 aboveFoot{s.x, e.y, s.z};
                AutoMoving = true;
                AutoMoveToLadderPos = aboveFoot;
                // AutoDir is set once for the whole walk: within half a unit of the middle of the
                // crossing it is straight against upDir, elsewhere it points at the target.
                const Vector3 mid = (aboveFoot + e) * 0.5f;
                const bool nearTop = std::fabs(p.x - mid.x) <= 0.5f && std::fabs(p.z - mid.z) <= 0.5f;
                AutoDir = nearTop ? upDir * -1.0f : Flat(aboveFoot - p).normalized();
                DoAutoMove(p, dt);
                return;
            }
            onPlane = true;
        } else if (o == PosState::Bottom) {
            onPlane = true;
        } else {
            // Never below the foot: from 1.05 with h = 0.1 and the foot at 1, ny becomes 1, and
            // touching the foot switches to the landing walk.
            ny = std::max(p.y - h, s.y);
            if (ny <= s.y) {
                onPlane = true;
                ny = s.y;
            }
        }
        if (onPlane) {
            IsOnLadderPlane = true;
            if (!SameXZ(p, s)) t = {s.x, e.y - 0.2f, s.z};
        }
    } else {
        return;  // straight across the ladder
    }

    if (onPlane) {
        // 8. Walking on a landing.
        float w = dt * AutoMoveSpeed;
        Vector3 dir = d;
        const float left = (t - p).magnitude();
        // On a descent t is still p when the actor is on the foot's line, so left is 0: it takes
        // one step along the input and the climb is over. Otherwise the step is cut to the
        // distance left.
        if (left > 0.1f) {
            dir = (t - p).normalized();
            w = std::min(w, left);
        } else {
            SetFinished(true);
        }
        MoveTo(p + dir * w, dir);
        DoWalkAnimation();
        return;
    }
    // 9. Climbing.
    MoveTo({s.x, ny, s.z}, upDir);
    DoClimbAnimation(a < 90);
}

void OVStateClimb::OnEnd() {
    OVActor* actor = m_Actor;
    if (!actor) return;
    if (Dir.x != 0 && Dir.z != 0) actor->LookAt(actor->Pos() + Dir);
    OVActorAnimation* anim = actor->ActorAnimation.get();
    StopRunIfPlaying(anim);
    StopIfPlaying(anim, ClimbUpAction);
    StopIfPlaying(anim, ClimbIdleAction);
    if (actor->IsRole()) {
        // The agent is given back to the walk: released from the stop of the climb's start,
        // whose disabling dropped the path; enabling it is the move state's.
        if (engine::NavMeshAgent* agent = actor->navMeshAgent()) agent->isStopped = false;
        OVLuaScripteManager::Instance().CallLuaFunctionGuarded("OVActorMain.onEndClimb");
    }
}

// The local player's own work: the stick, paths, following, the agent and the per-frame steps.

#include "actors/OVActorMain.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <numbers>

#include "actors/OVActorEventManager.h"
#include "actors/OVActorEvents.h"
#include "actors/OVActorLightManager.h"
#include "actors/OVActorManager.h"
#include "actors/OVActorStates.h"
#include "engine/assets/Shader.h"
#include "engine/core/Application.h"
#include "engine/navigation/NavMesh.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/navigation/OffMeshLink.h"
#include "engine/render/Camera.h"
#include "engine/render/DebugDraw.h"
#include "engine/scene/Transform.h"
#include "resources/OVAssetsManager.h"
#include "scene/OVSceneManager.h"
#include "script/OVLuaScripteManager.h"
#include "voxel/OVVoxelCarrier.h"
#include "voxel/OVVoxelDefine.h"
#include "voxel/OVVoxelFloorMap.h"
#include "voxel/OVVoxelManager.h"
#include "voxel/OVVoxelMono.h"
#include "voxel/OVVoxelObject.h"
#include "world/OVWorld.h"

using engine::Vector2;
using engine::Vector3;

// The nav-mesh records this class reuses for every query.
struct OVActorMain::Nav {
    // Overwritten by each NavRaycast, so a result must be read or copied before the next cast.
    engine::NavMeshHit hit;
    // Shared by FindNavPathTo and FindPathTo: a new search by either replaces the corners that
    // UpdateRoleMove and GetNextNavPathPoint read.
    engine::NavMeshPath path;
    // The agent on the model and the one on the mount object while mounted.
    engine::Ref<engine::NavMeshAgent> agent;
    engine::Ref<engine::NavMeshAgent> agentMount;
};

namespace {

constexpr float kNormalizeEpsilon = Vector3::kNormalizeEpsilon;

// The unsigned angle in degrees between two 2D vectors; 0 when either is (nearly) zero.
double UnsignedAngle(const Vector2& from, const Vector2& to) {
    const double denom = std::sqrt((static_cast<double>(from.x) * from.x + static_cast<double>(from.y) * from.y) *
                                   (static_cast<double>(to.x) * to.x + static_cast<double>(to.y) * to.y));
    // Guards the division below, since a zero vector has no angle.
    if (denom < 1e-15) return 0;
    double c = (static_cast<double>(from.x) * to.x + static_cast<double>(from.y) * to.y) / denom;
    // Rounding can push the cosine of parallel vectors slightly past 1, for which acos would
    // return NaN.
    c = std::clamp(c, -1.0, 1.0);
    return std::acos(c) * 180.0 / std::numbers::pi;
}

// Ignores height, so a corner above or below the actor on a slope still counts as reached.
float FlatDistance(const Vector3& a, const Vector3& b) {
    const float dx = a.x - b.x, dz = a.z - b.z;
    return std::sqrt(dx * dx + dz * dz);
}

bool IsMobile() {
    const auto p = engine::Application::platform();
    return p == engine::RuntimePlatform::Android || p == engine::RuntimePlatform::IPhonePlayer;
}

bool HasWall(std::int32_t mask) { return (mask & OVVoxelFloorMap::VOXEL_MASK_WALL) != 0; }

float FloorHeight(float x, float z) {
    // The 0 stands as the answer when the lookup leaves the height unset.
    float h = 0;
    OVVoxelManager::Instance().GetHeightByPos(x, z, h);
    return h;
}

Vector3 CameraForward() {
    engine::Camera* cam = OVWorld::Camera().mainCamera();
    // Without a camera the result is zero, which JoystickWorldDir turns into a zero direction.
    if (!cam || !cam->GetTransform()) return {};
    return cam->GetTransform()->forward();
}

}  // namespace

// Nav is complete only in this file, which is why its unique_ptr is created here and the
// destructor is defined here too.
OVActorMain::OVActorMain() : m_Nav(std::make_unique<Nav>()) { Type = EActorType::Main; }

OVActorMain::~OVActorMain() = default;

// ---- flags -----------------------------------------------------------------------------------

bool OVActorMain::CanMove() const {
    return OVWorld::Camera().CanMoveActor() && OVActor::CanMove();
}

void OVActorMain::SetDying(bool d) {
    OVActor::SetDying(d);
    // A global shader value, so it reaches each shader that reads it and not just this actor's. It
    // must be set back to 0 when dying ends, which the same call does with false.
    engine::Shader::SetGlobalFloat("_UseGlobalGray", d ? 1.0f : 0.0f);
}

std::shared_ptr<engine::Shader> OVActorMain::ActorShader() const { return OVAssetsManager::Instance().ActorRoleShader; }

// ---- the stick -------------------------------------------------------------------------------

Vector3 OVActorMain::JoystickWorldDir(const Vector2& joystickDir, const Vector3& cameraForward) {
    // Turns the stick into an angle counterclockwise from straight up, then rotates the camera's
    // flat forward by it. With the stick at (1, 0) the unsigned angle 90 becomes 270; for a camera
    // looking along +z the cosine is 0 and the sine -1, which gives (1, 0, 0), the camera's right.
    double a = UnsignedAngle({0, 1}, joystickDir);
    if (joystickDir.x > 0) a = 360.0 - a;
    // The camera's forward on the ground plane, normalised as a 2D vector; a camera looking
    // straight down has none, and the direction is then zero rather than NaN.
    float fx = cameraForward.x, fz = cameraForward.z;
    const float m = std::sqrt(fx * fx + fz * fz);
    // Written as a negated comparison so that a NaN length is rejected as well.
    if (!(m > kNormalizeEpsilon)) return {};
    fx /= m;
    fz /= m;
    const double theta = a * std::numbers::pi / 180.0;
    const double c = std::cos(theta), s = std::sin(theta);
    const Vector3 d{static_cast<float>(fx * c - fz * s), 0, static_cast<float>(fz * c + fx * s)};
    return d.normalized();
}

bool OVActorMain::OnCarrier() const { return IsOnCarrier; }

// Steering on a climb travels as an event instead of a MoveTo. StopJoystick sends a zero direction
// through here when the stick is let go.
void OVActorMain::QueueClimb(const Vector3& dir) {
    auto* e = OVActorEventManager::poolClimb.NewEvent();
    e->Dir = dir;
    PushEvent(e);
}

// The same for a jump: the stick's direction while it is held, zero once it is released.
void OVActorMain::QueueJump(const Vector3& dir) {
    auto* e = OVActorEventManager::poolJump.NewEvent();
    e->DirMode = true;
    e->NetJump = false;
    e->Dir = dir;
    PushEvent(e);
}

bool OVActorMain::NavRaycast(const Vector3& from, const Vector3& to) const {
    // True means the line was stopped before reaching the target, with the place and edge normal
    // left in m_Nav->hit; false means the way is clear.
    return engine::NavMesh::Raycast(from, to, m_Nav->hit, RayAreaMask);
}

// ---- the agent -------------------------------------------------------------------------------

void OVActorMain::ConfigureAgent(engine::NavMeshAgent* agent) const {
    // The Move state sets the speed and enables it for path walks.
    if (agent) SetUpPathAgent(*agent, ColliderRadius, AgentAreaMask);
}

// The agent on the object, taken or added; configured when this class first takes it.
engine::NavMeshAgent* OVActorMain::TakeAgent(engine::GameObject* go, engine::Ref<engine::NavMeshAgent>& held) const {
    if (!go) return nullptr;
    engine::NavMeshAgent* a = held.Get();
    // The cached agent counts only while it sits on this very object; after the model or mount has
    // been replaced it is looked up again.
    if (a && a->GetGameObject() == go) return a;
    a = go->GetComponent<engine::NavMeshAgent>();
    if (!a) a = go->AddComponent<engine::NavMeshAgent>();
    held = a;
    // Reached only when the agent is newly taken, so later calls do not overwrite the speed and
    // enabled state that the Move state has set.
    ConfigureAgent(a);
    return a;
}

// Returns the agent of whatever carries the actor, the mount if there is one, adding it if needed.
// The other agent is switched off, so two agents do not steer at once. Code that merely wants to
// look should use CurrentAgent.
engine::NavMeshAgent* OVActorMain::navMeshAgent() const {
    engine::GameObject* model = ActorObject.Get();
    engine::GameObject* mount = ActorMountObject.Get();
    if (!mount) {
        if (!model) return nullptr;
        engine::NavMeshAgent* a = TakeAgent(model, m_Nav->agent);
        if (engine::NavMeshAgent* other = m_Nav->agentMount.Get()) other->SetEnabled(false);
        return a;
    }
    engine::NavMeshAgent* a = TakeAgent(mount, m_Nav->agentMount);
    if (engine::NavMeshAgent* other = m_Nav->agent.Get()) other->SetEnabled(false);
    return a;
}

// The read-only counterpart of navMeshAgent: it adds nothing and switches nothing off, and returns
// null when the held agent is not on the current mount or model.
engine::NavMeshAgent* OVActorMain::CurrentAgent() const {
    const engine::Ref<engine::NavMeshAgent>& held = ActorMountObject ? m_Nav->agentMount : m_Nav->agent;
    engine::NavMeshAgent* a = held.Get();
    engine::GameObject* owner = ActorMountObject ? ActorMountObject.Get() : ActorObject.Get();
    return a && owner && a->GetGameObject() == owner ? a : nullptr;
}

// More than a question: it goes through navMeshAgent, so it may add an agent and switch off the
// other one.
bool OVActorMain::HasAgent() { return navMeshAgent() != nullptr; }

void OVActorMain::TakeAgentOffPath() {
    engine::NavMeshAgent* a = navMeshAgent();
    if (!a) return;
    if (a->hasPath()) {
        a->ResetPath();
        a->isStopped = true;
    }
    // While the agent is enabled UpdatePosAndFace copies the object's position into the actor.
    // Switching it off hands control back to the logical position.
    a->SetEnabled(false);
}

Vector3 OVActorMain::AgentNextPosition() const {
    const engine::NavMeshAgent* a = CurrentAgent();
    return a ? a->nextPosition() : Pos();
}

void OVActorMain::SetOnNewCarrier(OVVoxelCarrier* newCarrier) {
    // Read before the base call, which changes the current carrier; afterwards the one being left
    // could no longer be found.
    const OVVoxelCarrier* left = CurCarrier();
    OVActor::SetOnNewCarrier(newCarrier);
    // The design id of the boarded carrier's object, or of the one left.
    std::int32_t carrierId = 0;
    // Boarding reports the new carrier and leaving reports the old one. The id stays 0 when the
    // carrier has no object or that object has no design data.
    if (const OVVoxelCarrier* c = newCarrier ? newCarrier : left)
        if (const engine::GameObject* go = c->GetGameObject())
            if (const auto* mono = go->GetComponent<OVSerializableMono>(); mono && mono->serialData)
                carrierId = static_cast<std::int32_t>(mono->serialData->GetNumberValue(OVVoxelDefine::DESIGN_ID));
    const Vector3 P = Pos();
    // The dock is looked up under the actor's position as it is after the change; without one the
    // script gets 0.
    const auto dock = OVVoxelManager::Instance().GetVoxelByDesignType(
        P.x, P.z, static_cast<std::int32_t>(OVVoxelDefine::VoxelDesignType::CARRIER_DOCK));
    OVLuaScripteManager::Instance().CallLuaFunctionGuarded("OVActorMain.onCarrierEvent", newCarrier != nullptr,
                                                           carrierId, dock ? dock->DesignID() : 0);
}

bool OVActorMain::IsNavMeshFinding() const {
    const engine::NavMeshAgent* a = CurrentAgent();
    // Any status except invalid counts, so a path that reaches only part of the way is still a
    // walk in progress.
    if (a && a->IsActiveAndEnabled() && a->pathStatus() != engine::NavMeshPathStatus::PathInvalid) return true;
    // Sliding down a drop-down link the agent is off, and the move state carries the walk.
    if (IsMoving())
        if (const OVActorStates* states = ActorStates())
            return states->MoveNavDrop();
    return false;
}

// With no corners left, UpdateRoleMove and GetNextNavPathPoint both give up at once.
void OVActorMain::ClearPathCorners() { m_Nav->path.ClearCorners(); }

void OVActorMain::OnObjectLoad() {
    OVActor::OnObjectLoad();
    // Configured here even if TakeAgent finds the agent already held, in which case it would not
    // do so itself.
    if (engine::GameObject* model = ActorObject.Get()) ConfigureAgent(TakeAgent(model, m_Nav->agent));
}

// Moves navigation from the model to the mount: it remembers where a walk was heading, destroys
// the model's agent, lets the base class attach, gives the mount an agent and then starts the walk
// again.
void OVActorMain::AttachActorOnMount() {
    Vector3 destination;
    if (engine::NavMeshAgent* a = m_Nav->agent.Get()) {
        // A destination left at zero means there is no walk to resume, which is what the test at
        // the end looks at.
        if (IsMoving() && a->IsEnabled()) destination = a->destination();
        engine::Object::DestroyImmediate(a);
        m_Nav->agent.Reset();
    }
    OVActor::AttachActorOnMount();
    if (engine::GameObject* mount = ActorMountObject.Get()) {
        // A mount without an agent is brought to the actor first, so that its agent is created
        // there and not wherever the object happened to stand.
        if (!mount->GetComponent<engine::NavMeshAgent>())
            mount->GetTransform()->SetPosition(Pos() + Vector3{0, HitFlyHeight(), 0});
        ConfigureAgent(TakeAgent(mount, m_Nav->agentMount));
    }
    if (destination.x != 0 || destination.y != 0 || destination.z != 0) {
        // The old walk belonged to the destroyed agent, so it is ended before a new path is asked
        // for from the current position.
        StopMove();
        FindNavPathTo(destination, false);
    }
}

// The reverse of mounting: the model gets its agent back, a running walk is asked for again, and
// the mount's agent is destroyed.
void OVActorMain::UnMount() {
    if (engine::GameObject* model = ActorObject.Get(); model && !model->GetComponent<engine::NavMeshAgent>())
        ConfigureAgent(TakeAgent(model, m_Nav->agent));
    if (engine::NavMeshAgent* a = m_Nav->agentMount.Get()) {
        if (IsMoving() && a->IsEnabled()) {
            // Copied before StopMove and the switch-off, either of which may make the agent lose
            // its destination.
            const Vector3 destination = a->destination();
            StopMove();
            a->SetEnabled(false);
            FindNavPathTo(destination, false);
        }
        engine::Object::DestroyImmediate(a);
        m_Nav->agentMount.Reset();
    }
    // Last, because the steps above still work with the mount's agent and need the mount in place.
    OVActor::UnMount();
}

// Keeps object and logical position in step, in a direction that depends on who is in charge. An
// active agent moves the object and the position follows; with a MountDriverId only the facing is
// written; otherwise the position is written to the mount, or to the model when not mounted.
void OVActorMain::UpdatePosAndFace(bool force) {
    if (!m_bCanUpdatePos || OVSceneManager::Instance().IsSceneLoading()) return;
    engine::GameObject* model = ActorObject.Get();
    if (!model) return;
    engine::GameObject* mount = ActorMountObject.Get();
    engine::GameObject* carried = mount ? mount : model;
    if (const engine::NavMeshAgent* a = CurrentAgent(); a && a->IsActiveAndEnabled()) {
        // The agent moves the object; the logical position follows it.
        SetPos(carried->GetTransform()->position());
        // The position was just read from the object, so there is nothing to write back.
        m_bPosDirty = false;
        // On a path the facing is normally left alone. It is written for the single turn
        // FindNavPathTo asked for, or when the agent is active without a path search in progress.
        if (m_TurnFaceWhenStartNav || !IsNavMeshFinding()) {
            SetFaceDirection(force);
            m_TurnFaceWhenStartNav = false;
        }
        return;
    }
    if (MountDriverId != 0) {
        SetFaceDirection(force);
        return;
    }
    // Written every frame; no blob shadow and no shake offset for the local player.
    carried->GetTransform()->SetPosition(Pos() + Vector3{0, HitFlyHeight(), 0});
    m_bPosDirty = false;
    SetFaceDirection(force);
}

// Turns one stick reading into at most one move or event. Jumping and climbing take the direction
// as an event, a carrier uses simple probes, and on the ground a nav-mesh cast decides between
// walking on, sliding along an edge, stepping down, or just animating in place.
void OVActorMain::MoveByJoystick(float x, float y) {
    OVVoxelManager& voxel = OVVoxelManager::Instance();
    OVSceneManager& scene = OVSceneManager::Instance();
    if (!CanMove() || !m_JoystickActive || IsSpecialMove()) return;
    // HasAgent may add the agent here, which the next step then takes off its path.
    if (!HasAgent() || !scene.IsFloorLoaded() || !voxel.curFloor()) return;
    // The stick never walks with the agent.
    TakeAgentOffPath();

    OVLuaScripteManager::Instance().CallLuaFunctionGuarded("OVGameManager.onJoystick");

    // One unit long, so the first target t0 lies one unit ahead. It is zero when the camera gives
    // no flat direction.
    Vector3 d = JoystickWorldDir({x, y}, CameraForward());
    const Vector3 P = Pos();
    const float r = ColliderRadius;
    const Vector3 t0 = P + d;
    Vector3 t = t0;
    // Adjusts t in place. t0 keeps the raw point, which is used for the moves that only animate.
    voxel.GetVailedPos(t.x, t.z);

    // Asked again because the script called above may have started a special move.
    if (IsSpecialMove()) return;
    // Tested before climbing, so while both hold the stick steers the jump.
    if (IsJumping()) {
        QueueJump(d);
        return;
    }
    if (IsClimb()) {
        QueueClimb(d);
        return;
    }

    if (OnCarrier()) {
        // On a carrier the nav mesh is not asked. A point ahead, scaled from the collider radius,
        // is tested for a wall and for too high a rise; a drop passes, since the difference is
        // then negative.
        const Vector3 probe = P + d * (r * CarrierProbeScale);
        if (HasWall(voxel.GetMapMaskByPos(probe.x, probe.z))) return;
        if (scene.GetTerrainY(probe) - P.y > CarrierStepLimit) return;
        MoveTo(t, EMoveType::Normal);
        return;
    }

    if (!NavRaycast(P, t)) {
        // Clear to the target on the mesh; the floor map still has its say, cell by cell.
        bool highStep = false;
        const std::vector<Vector2>& cells = OVVoxelManager::GetPosByLine(P.x, P.z, t.x, t.z);
        for (std::size_t i = 0; i < cells.size(); ++i) {
            // Cells are half a unit wide, so adding 0.25 goes from a cell's corner to its centre:
            // 3.5 becomes 3.75.
            const float cx = cells[i].x + 0.25f, cz = cells[i].y + 0.25f;
            // The first wall on the line settles it: the actor animates toward t0 and the cells
            // behind are not looked at.
            if (HasWall(voxel.GetMapMaskByPos(cx, cz))) {
                ShowWall(cx, cz);
                MoveTo(t0, EMoveType::OnlyAnimation);
                return;
            }
            // The cell the line starts in is not measured. A high step does not stop the move
            // here; it sends the target through the checks of MoveToWalkablePosition.
            if (i > 0 && FloorHeight(cx, cz) - P.y >= HighStep) highStep = true;
        }
        // Only a carrier position with no high step on the way is walked to directly; other
        // targets must pass the walkable and height checks first.
        if (highStep || !voxel.IsCarrierPosition(t.x, t.z))
            MoveToWalkablePosition(t, d, t0);
        else
            MoveTo(t, EMoveType::Normal);
        return;
    }

    // Stopped at an edge: slide along it.
    const Vector3 h = m_Nav->hit.position;
    // Position and normal are copied because the casts below overwrite the shared record.
    const Vector3 n = m_Nav->hit.normal;
    // Without a normal there is no edge direction to slide along.
    if (n.x == 0 && n.y == 0 && n.z == 0) {
        MoveTo(t0, EMoveType::OnlyAnimation);
        return;
    }
    Vector3 base = h;
    const bool diagonal = d.x != 0 && d.z != 0;
    // A diagonal push against an edge square to an axis drops the part going into it and slides
    // from the actor's own position. With d = (0.6, 0, 0.8) and n = (-1, 0, 0), x goes to 0 and
    // the direction becomes (0, 0, 1).
    if (diagonal && std::fabs(n.x) == 1 && n.z == 0) {
        d.x = 0;
        base = P;
    } else if (diagonal && std::fabs(n.z) == 1 && n.x == 0) {
        d.z = 0;
        base = P;
    } else {
        // Otherwise the normal bends the direction away from the edge: (1, 0, 0) with n = (-0.6,
        // 0, 0.8) gives (0.4, 0, 0.8). Walking straight into the edge, (0, 0, 1) with (0, 0, -1),
        // cancels to zero.
        d = d + n;
    }
    d = d.normalized();
    // Zero after normalising means a head-on push with no way to slide; the target is then the hit
    // point itself and a clear cast leads to animation only.
    const bool blocked = d.x == 0 && d.y == 0 && d.z == 0;
    t = blocked ? h : base + d * r;

    if (!NavRaycast(P, t)) {
        if (blocked)
            MoveTo(t0, EMoveType::OnlyAnimation);
        else
            MoveToWalkablePosition(t, d, t0);
        return;
    }
    // The slide was stopped as well. The last try is a point one radius beyond that second hit,
    // taken only if the ground there lies at least DropAllowance lower and is walkable, so the
    // actor can step off a ledge the nav mesh ends at.
    t = m_Nav->hit.position + d * r;
    if (P.y - FloorHeight(t.x, t.z) >= DropAllowance && scene.IsWalkablePosition(t.x, t.z))
        MoveToWalkablePosition(t, d, t0);
    else
        MoveTo(t0, EMoveType::OnlyAnimation);
}

// The last gate before a ground move: a target that is not walkable, or that rises by ClimbLimit
// or more, becomes an animation toward onlyAnimationPos.
void OVActorMain::MoveToWalkablePosition(const Vector3& newPos, const Vector3& moveDir,
                                         const Vector3& onlyAnimationPos) {
    OVSceneManager& scene = OVSceneManager::Instance();
    if (!scene.IsWalkablePosition(newPos.x, newPos.z)) {
        ShowWall(newPos.x, newPos.z);
        MoveTo(onlyAnimationPos, EMoveType::OnlyAnimation);
        return;
    }
    if (scene.GetTerrainY(newPos) - Pos().y >= ClimbLimit) {
        MoveTo(onlyAnimationPos, EMoveType::OnlyAnimation);
        return;
    }
    // Aims one moveDir further when that is walkable too: newPos (2, 0, 3) with moveDir (0, 0, 1)
    // becomes (2, 0, 4). Otherwise the move ends at newPos.
    const Vector3 further = newPos + moveDir;
    if (scene.IsWalkablePosition(further.x, further.z))
        MoveTo(further, EMoveType::Normal);
    else
        MoveTo(newPos, EMoveType::Normal);
}

// A drawing aid that has no effect on movement and is skipped on phones.
void OVActorMain::ShowWall(float posX, float posZ) {
    if (IsMobile()) return;
    // Finds the centre of the half-unit cell: x = 3.6 doubles to 7.2, truncates to 7 and gives
    // 3.75, so the square drawn runs from 3.5 to 4.
    const float cx = std::trunc(2 * posX) * 0.5f + 0.25f;
    const float cz = std::trunc(2 * posZ) * 0.5f + 0.25f;
    const float y = FloorHeight(cx, cz);
    const engine::Color red{1, 0, 0, 1};
    const Vector3 a{cx - 0.25f, y, cz - 0.25f}, b{cx + 0.25f, y, cz - 0.25f};
    const Vector3 c{cx + 0.25f, y, cz + 0.25f}, e{cx - 0.25f, y, cz + 0.25f};
    engine::DebugDraw::DrawLine(a, b, red, 0.5f);
    engine::DebugDraw::DrawLine(b, c, red, 0.5f);
    engine::DebugDraw::DrawLine(c, e, red, 0.5f);
    engine::DebugDraw::DrawLine(e, a, red, 0.5f);
}

// Letting go ends what the stick started. A climb or jump is sent a zero direction, and an
// ordinary move is stopped.
void OVActorMain::StopJoystick() {
    OVActorEvents* events = ActorEvents();
    if (IsClimb())
        QueueClimb({});
    else if (events)
        events->ClearEvent(OVEventBase::Climb);

    const OVActorStates* states = ActorStates();
    // A fast move is not the stick's to stop: a running one goes on, and clearing the queue leaves
    // such events in place.
    if (IsMoving() && states && states->GetState(OVStateBase::EStateType_Move) &&
        states->MoveType() != EMoveType::FastMove)
        StopMove();
    else if (events)
        events->ClearMoveEventExceptFastMove();

    if (IsJumping()) QueueJump({});
}

// ---- stopping --------------------------------------------------------------------------------

void OVActorMain::StopAllAction() {
    // Only the model's own agent, and none is added for it; the mount's agent is not touched.
    engine::GameObject* model = ActorObject.Get();
    if (auto* agent = model ? model->GetComponent<engine::NavMeshAgent>() : nullptr) {
        if (agent->hasPath()) agent->isStopped = true;
        agent->SetEnabled(false);
    }
    if (OVActorStates* states = ActorStates()) states->Reset();
}

// Stops the listed states one by one and leaves the agent alone, unlike StopAllAction, which
// resets the whole set.
void OVActorMain::StopActionByFlyPos() {
    OVActorStates* states = ActorStates();
    if (!states) return;
    for (const OVStateBase::EStateType type :
         {OVStateBase::EStateType_Idle, OVStateBase::EStateType_Move, OVStateBase::EStateType_NormalSkill,
          OVStateBase::EStateType_IntonateSkill, OVStateBase::EStateType_Hurt, OVStateBase::EStateType_Jump,
          OVStateBase::EStateType_Climb, OVStateBase::EStateType_SpecialMove})
        states->StopWork(type);
}

// ---- paths -----------------------------------------------------------------------------------

void OVActorMain::SetRoadCost(float cost) const {
    const int area = engine::NavMesh::GetAreaFromName("Road");
    // The cost applies to the nav mesh as a whole and stays until changed, so FindNavPathTo sets
    // it before each search. A negative area means the name is unknown, and nothing is set.
    if (area >= 0) engine::NavMesh::SetAreaCost(area, cost);
}

// Searches a path to the goal and queues the move event for it. While following an actor the event
// aims at the next corner and carries the skill; otherwise it aims at the path's end. False means
// nothing was queued for the walk.
bool OVActorMain::FindNavPathTo(const Vector3& vecDstIn, bool bTurnFaceWhenStartNav) {
    if (OVSceneManager::Instance().IsSceneLoading() || IsSpecialMove()) return false;
    Vector3 vecDst = vecDstIn;
    const Vector3 P = Pos();
    // A goal on an entered ladder becomes the nearer end of its link (the far end on a tie).
    if (const auto ladder = OVVoxelManager::Instance().GetVoxelByDesignType(
            vecDst.x, vecDst.z, static_cast<std::int32_t>(OVVoxelDefine::VoxelDesignType::LADDER));
        ladder && ladder->IsEntered()) {
        if (engine::GameObject* go = ladder->gameObject.Get()) {
            const engine::OffMeshLink* link = go->GetComponent<engine::OffMeshLink>();
            if (!link) link = go->GetComponentInChildren<engine::OffMeshLink>(true);
            const engine::Transform* start = link ? link->startTransform() : nullptr;
            const engine::Transform* end = link ? link->endTransform() : nullptr;
            if (start && end) {
                const Vector3 s = start->position(), e = end->position();
                vecDst = (s - vecDst).magnitude() < (e - vecDst).magnitude() ? s : e;
            }
        }
    }
    // On a climb the goal also steers the climb, by its flat direction. The path search still goes
    // on below.
    if (IsClimb()) {
        Vector3 dir = vecDst - P;
        dir.y = 0;
        QueueClimb(dir.normalized());
    }
    bool followingMonster = false;
    if (m_FollowActorID != 0)
        if (const OVActor* target = OVActorManager::Instance().FindActor(m_FollowActorID))
            followingMonster = target->Type == EActorType::Monster;
    // Set back to 1 for other goals, since the cost from an earlier chase would otherwise still
    // apply.
    SetRoadCost(followingMonster ? RoadCostFollowingMonster : 1.0f);

    engine::NavMeshPath& path = m_Nav->path;
    // Progress is reset before the search, so a failed one leaves no old corners to be followed.
    m_navMeshNodeIndex = 0;
    path.ClearCorners();
    m_navMeshCurTaget = P;
    if (!engine::NavMesh::CalculatePath(P, vecDst, engine::NavMesh::AllAreas, path) || path.corners().empty())
        return false;
    const std::vector<Vector3>& corners = path.corners();
    // The first corner is the start of the path, so UpdateRoleMove normally finds it reached right
    // away and moves on.
    m_navMeshCurTaget = corners[0];

    if (m_FollowActorID != 0) {
        // A single corner means there is no next point to head for.
        if (corners.size() < 2) return false;
        auto* e = OVActorEventManager::poolMove.NewEvent();
        e->MoveType = EMoveType::CastSkill;
        const OVActor* full = OVActorManager::Instance().FindActor(m_FollowActorID);
        // Light actors are asked only when no full actor has the id.
        const OVActorLight* light = full ? nullptr : OVActorLightManager::Instance().FindActor(m_FollowActorID);
        if ((full && full->Type == EActorType::NPC) ||
            (light && light->Type == static_cast<std::int32_t>(EActorType::NPC)))
            e->MoveType = EMoveType::ReqNpc;
        // Just the next corner, not the goal: for start, A, goal the event aims at A.
        // UpdateFollowActor searches again while the target is out of reach, which brings the
        // later corners.
        e->TargetPos = corners[1];
        e->SkillTargetID = m_FollowActorID;
        e->SetSkillID(m_CastSkillID);
        e->SetSkillCsvData(m_CastSkillCsv);
        PushEvent(e);
        return true;
    }
    auto* e = OVActorEventManager::poolMove.NewEvent();
    e->MoveType = EMoveType::PathFind;
    e->TargetPos = corners.back();
    PushEvent(e);
    // Used once: UpdatePosAndFace writes the facing and clears it, since on a path it would
    // otherwise leave the facing alone.
    m_TurnFaceWhenStartNav = bTurnFaceWhenStartNav;
    if (bTurnFaceWhenStartNav) LookAt(corners.back());
    return true;
}

// Only computes; no event is queued and the actor does not move. It searches with RayAreaMask, not
// all areas, and the corners are then read through GetNextNavPathPoint.
void OVActorMain::FindPathTo(const Vector3& vecDst) {
    engine::NavMeshPath& path = m_Nav->path;
    path.ClearCorners();
    engine::NavMesh::CalculatePath(Pos(), vecDst, RayAreaMask, path);
    m_navMeshNodeIndex = 0;
    if (!path.corners().empty()) m_navMeshCurTaget = path.corners()[0];
}

bool OVActorMain::GetNextNavPathPoint(std::int32_t index, Vector3& pos) const {
    pos = {};
    const std::vector<Vector3>& corners = m_Nav->path.corners();
    if (corners.empty()) return false;
    // The index counts from the current node: with node 2 of 4 corners, index 1 gives corner 3 and
    // index 2 is out of range. The sum is made in 64 bits so that a large index cannot overflow.
    // On failure pos is left at zero.
    const std::int64_t i = static_cast<std::int64_t>(index) + m_navMeshNodeIndex;
    if (i < 0 || i >= static_cast<std::int64_t>(corners.size())) return false;
    pos = corners[static_cast<std::size_t>(i)];
    return true;
}

// Tracks progress along the corners and does not itself move the actor. From target corner 0 and
// node 0, being near sets node 1 with corner 0 still the target, and the next call makes corner 1
// the target with node 2. Past the last corner the node equals the count and tracking ends.
void OVActorMain::UpdateRoleMove() {
    const std::vector<Vector3>& corners = m_Nav->path.corners();
    if (corners.empty() || m_navMeshNodeIndex < 0 || m_navMeshNodeIndex >= static_cast<std::int32_t>(corners.size()))
        return;
    if (FlatDistance(Pos(), m_navMeshCurTaget) < CornerReach) {
        m_navMeshCurTaget = corners[static_cast<std::size_t>(m_navMeshNodeIndex)];
        ++m_navMeshNodeIndex;
    }
}

void OVActorMain::UpdateFollowActor() {
    if (m_FollowActorID == 0) return;
    Vector3 target;
    // While the target's position is unknown the follow id is kept, so following resumes once it
    // can be found.
    if (!OVActorManager::Instance().GetActorPos(m_FollowActorID, target)) return;
    const Vector3 P = Pos();
    // The actor's y is replaced by the target's, so only the flat distance counts. A new path is
    // searched on each update made beyond FollowReach.
    if (Vector3::Distance(target, {P.x, target.y, P.z}) > FollowReach) FindNavPathTo(target, false);
}

void OVActorMain::UpdateDangerousArea() {
    const Vector3 P = Pos();
    const bool inside = OVVoxelManager::Instance().IsInDangeroutArea(P.x, P.z);
    // Scripts hear about entering and leaving, not about each frame spent inside.
    if (inside == m_IsInDangerousArea) return;
    m_IsInDangerousArea = inside;
    OVLuaScripteManager::Instance().CallLuaFunctionGuarded("OVActorMain.dangerourAreaChange", inside);
}

// ---- per-frame steps -------------------------------------------------------------------------

void OVActorMain::Update() {
    // The base step runs first, so the three checks after it work with the position it leaves.
    OVActor::Update();
    UpdateRoleMove();
    UpdateFollowActor();
    UpdateDangerousArea();
}

void OVActorMain::UpdateY(bool bForce) {
    // The same gate as in UpdatePosAndFace, so height and position are held together while a scene
    // loads.
    if (!m_bCanUpdatePos || OVSceneManager::Instance().IsSceneLoading()) return;
    OVActor::UpdateY(bForce);
}

#pragma once
// The local player's actor: one object for the whole process, registered under whatever id
// the scripts add it with. On top of a full actor it turns the stick into moves that respect
// walls, steps, carriers and the nav mesh, walks nav-mesh paths the scripts ask for, follows an
// actor until a skill can be cast on it, tells the scripts about dangerous areas and carriers,
// and greys the whole view while dying.

#include <cstdint>
#include <memory>

#include "actors/OVActorPlayer.h"
#include "actors/OVSkillCsvData.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector3.h"
#include "engine/render/Vector2.h"

namespace engine {
class GameObject;
class NavMeshAgent;
class Shader;
}  // namespace engine

class OVActorMain : public OVActorPlayer {
public:
    // The local player's object, always there (also before the scripts add the player and after
    // they remove it). Take it to drive the player or read its settings; take
    // OVActorManager::GetMainActor() where "the local player exists" matters.
    static OVActorMain& Instance() {
        static OVActorMain s_instance;
        return s_instance;
    }

    static constexpr float FollowReach = 1.0f;        // beyond this (x-z) a follow re-paths
    static constexpr float CornerReach = 0.4f;        // a path corner counts as reached
    static constexpr float CarrierProbeScale = 1.4f;  // the probe ahead on a carrier, in radii
    static constexpr float CarrierStepLimit = 0.25f;  // higher ground at the probe blocks
    static constexpr float HighStep = 0.49f;          // a crossed cell this much higher
    static constexpr float ClimbLimit = 1.225f;       // the target ground this much higher blocks
    static constexpr float DropAllowance = 0.25f;     // a second-ray slide needs ground this far below
    static constexpr int RayAreaMask = 9;             // areas 0 and 3
    static constexpr int AgentAreaMask = 13;          // areas 0, 2 and 3
    static constexpr float RoadCostFollowingMonster = 5.0f;

    // ---- flags ----
    bool IsInDangerousArea() const { return m_IsInDangerousArea; }
    bool CanUpdatePos() const { return m_bCanUpdatePos; }
    void SetCanUpdatePos(bool can) { m_bCanUpdatePos = can; }
    void SetJoystickActive(bool active) { m_JoystickActive = active; }
    bool JoystickActive() const { return m_JoystickActive; }
    bool GetJoystickActive() const { return m_JoystickActive; }
    // False while the camera flies a nonlinear path; otherwise false without speed, in a special
    // move, while hugged or when not movable (the full actor's own conditions).
    bool CanMove() const override;
    // Boarding or leaving a carrier also tells the scripts ("OVActorMain.onCarrierEvent").
    void SetOnNewCarrier(OVVoxelCarrier* newCarrier) override;
    // Stores the flag and sets the global shader float "_UseGlobalGray" (1 dying, 0 not).
    void SetDying(bool d) override;
    // The role shader instead of the common actor shader.
    std::shared_ptr<engine::Shader> ActorShader() const override;

    // ---- the stick ----
    // The world direction on the ground for a unit stick vector (x to the right, y up), relative
    // to the main camera's view: up walks along the view, right to the camera's right. A camera
    // looking straight down (no horizontal forward) or no camera gives the zero vector.
    static engine::Vector3 JoystickWorldDir(const engine::Vector2& joystickDir, const engine::Vector3& cameraForward);
    // Called by the input manager every frame while the stick or the keyboard axes are off
    // centre (after it cleared any follow); x to the right, y up.
    void MoveByJoystick(float x, float y);
    // Called when they return to centre.
    void StopJoystick();

    // ---- Script-facing operations of the local player (OVActorScript.cpp) --------------------
    // The point the player heads for, clamped into the current floor.
    engine::Vector3 GetNextPathPoint() const;
    bool IsNavMeshFinding() const;
    // True when a nav-mesh ray (areas 0 and 3) from the position to (x, ground, z) stops at an
    // edge before the point, false when it reaches it.
    bool IsWalkableNavMeshPos(float x, float z) const;
    void FollowActor(std::uint32_t actorID, std::int32_t skillID);
    void ClearFollowActor();
    std::uint32_t FollowActorId() const { return m_FollowActorID; }
    std::int32_t FollowSkillId() const { return m_CastSkillID; }
    const OVSkillCsvData& CastSkillCsv() const { return m_CastSkillCsv; }
    void StopMove() override;
    // Stops and disables the model's agent (the mount's is left alone), then ends every state.
    void StopAllAction();
    // Ends the states of moving and acting (idle, move, both skills, hurt, jump, climb, special
    // move, in that order); birth, death and hugging go on.
    void StopActionByFlyPos();
    // ---- end of script-facing operations -----------------------------------------------------

    // ---- paths ----
    // Path to a point for the Move state to walk, or the next step of a follow-cast.
    bool FindNavPathTo(const engine::Vector3& vecDst, bool bTurnFaceWhenStartNav) override;
    // Fills the path (areas 0 and 3) and takes its first corner; queues nothing.
    void FindPathTo(const engine::Vector3& vecDst);
    // The corner index + the progress index, when it is one; the zero vector and false else.
    bool GetNextNavPathPoint(std::int32_t index, engine::Vector3& pos) const;
    // Path progress: the next corner once the current one is within reach.
    void UpdateRoleMove();
    // The follow step: re-paths while the followed actor is out of reach.
    void UpdateFollowActor();
    // The dangerous-area test after each update.
    void UpdateDangerousArea();
    const engine::Vector3& CurrentPathTarget() const { return m_navMeshCurTaget; }
    std::int32_t PathNodeIndex() const { return m_navMeshNodeIndex; }
    bool TurnFaceWhenStartNav() const { return m_TurnFaceWhenStartNav; }

    // ---- the agent and mounts ----
    // The agent of the model, or of the mount object while mounted (taken or added, configured
    // the first time); the other one is disabled. Null without a model.
    engine::NavMeshAgent* navMeshAgent() const override;
    void OnObjectLoad() override;
    void AttachActorOnMount() override;
    void UnMount() override;

    // ---- per-frame steps ----
    void Update() override;
    void UpdateY(bool bForce) override;
    void UpdatePosAndFace(bool force) override;

    // Draws the half-unit cell under (posX, posZ) in red for 0.5 s on the debug lines (not on
    // the phone platforms); no effect on the game.
    static void ShowWall(float posX, float posZ);

private:
    OVActorMain();
    ~OVActorMain() override;

    bool HasAgent();
    void TakeAgentOffPath();
    void ConfigureAgent(engine::NavMeshAgent* agent) const;
    engine::NavMeshAgent* TakeAgent(engine::GameObject* go, engine::Ref<engine::NavMeshAgent>& held) const;
    // The agent of the current mode (model or mount) as held, without adding one.
    engine::NavMeshAgent* CurrentAgent() const;
    engine::Vector3 AgentNextPosition() const;
    void ClearPathCorners();

    // The walkable-position move of the stick.
    void MoveToWalkablePosition(const engine::Vector3& newPos, const engine::Vector3& moveDir,
                                const engine::Vector3& onlyAnimationPos);
    bool OnCarrier() const;
    void QueueClimb(const engine::Vector3& dir);
    void QueueJump(const engine::Vector3& dir);
    void SetRoadCost(float cost) const;
    bool NavRaycast(const engine::Vector3& from, const engine::Vector3& to) const;

    std::uint32_t m_FollowActorID = 0;
    std::int32_t m_CastSkillID = 0;
    OVSkillCsvData m_CastSkillCsv;
    bool m_bCanUpdatePos = true;
    bool m_TurnFaceWhenStartNav = false;
    bool m_IsInDangerousArea = false;
    bool m_JoystickActive = true;
    std::int32_t m_navMeshNodeIndex = 0;
    engine::Vector3 m_navMeshCurTaget;

    struct Nav;
    std::unique_ptr<Nav> m_Nav;
};

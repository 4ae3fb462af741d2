#pragma once
// A full actor: the actor base plus its event queue and state table, its life flag, its model
// set-up (collider radius, rigid body, stride, attack timings, birth, death or idle at arrival,
// blob shadow) and the per-frame, after-frame and physics steps in their fixed order. Movement,
// mounts, hugging, colours and effects are entry points here that their own work fills in.
//
// Reset keeps what a pooled actor carries into its next use (the script handle, the load
// callbacks, the birth and idle settings, the shadow and selection permissions, the anchor
// heights, the cutscene flags, the stored script values and the last safe position); Release
// frees the script handle.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "actors/OVActorBase.h"
#include "actors/OVActorEvents.h"
#include "actors/OVActorStateTypes.h"
#include "actors/OVActorStates.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Color.h"
#include "voxel/OVVoxelCarrier.h"

class OVEventBase;
class OVVoxelCarrier;
namespace engine {
class OffMeshLink;
}

class OVActor : public OVActorBase {
public:
    enum class EActorState : std::int32_t { Normal = 0, Dead = 1 };
    enum class EScaleState : std::int32_t { None = 0, Change = 1, Restore = 2 };
    using OnObjectLoaded = std::function<void(OVActor*)>;

    static constexpr float m_DefaultMoveSpeed = 1.5f;
    static constexpr float m_DefaultMoveStep = 2;
    static constexpr float ScaleTime = 0.5f;

    OVActor();
    ~OVActor() override;

    // ---- fields (defaults as Init leaves them) ----
    std::int32_t m_CurPickUpObj = 0;
    bool HasMountSpecialAction = false;
    engine::Ref<engine::Transform> ActorCarryPoint;
    std::string MountPoint;
    std::string MountSpecialAction;
    std::int32_t SpecialActionEffectID = 0;
    std::int32_t SpecialActionEffectInstanceID = 0;
    std::vector<std::uint32_t> PassengerIdList;
    std::uint32_t PassengerId = 0;
    std::string PassengerMountPoint;
    std::string PassengerMountAction;
    std::vector<engine::Ref<engine::Renderer>> Renderers;
    std::int32_t SpecialEffectType = 0;
    engine::Color SpecialEffectColor = engine::Color::Clear();
    std::vector<engine::Ref<engine::Transform>> HitPoints;
    float ColliderRadius = 0;
    float MoveStep = m_DefaultMoveStep;
    std::uint16_t Profession = 0;
    std::int32_t Sex = 0;
    engine::Color SkinColor = engine::Color::White();
    std::int64_t HP = 0;
    std::int64_t HPMax = 0;
    float HPLatestUpdateTime = -1000;
    bool IsLocal = false;
    engine::Ref<engine::Animation> ActorMountAnimation;
    std::string ActorMountActionName;
    engine::Ref<engine::Animation> ActorCarryAnimation;
    std::string ActorCfgFile;
    std::string BornAnim;
    std::int32_t BornEffect = 0;
    bool NeedBorn = false;
    bool CanShowSelect = true;
    float NameHeight = 0;
    float HitHeight = 0;
    std::int32_t RaisedObject = 0;
    std::int32_t WeaponEffectID = 0;
    std::int32_t LeftWeaponEffectID = 0;
    engine::Vector3 ShakeOffset;
    float EffecScale = 0;
    bool NeedShadow = false;
    engine::Vector3 eulerAngleVec;
    std::uint32_t HuggingActorID = 0;

    OVActorEvents* ActorEvents() const { return m_Events.get(); }
    OVActorStates* ActorStates() const { return m_States.get(); }

    // ---- lifecycle ----
    void Init() override;
    void InitModel() override;
    void Release() override;
    void Reset() override;
    void ResetManager() override;
    void ResetModel() override;
    void ResetMount();
    void SetShield(bool bShield);

    // ---- per-frame steps ----
    void Update() override;
    void LateUpdate() override;
    virtual void FixedUpdate() {}

    // ---- model arrival ----
    void LoadedAction(const AssetObject& obj, const std::string& name, AssetType assetType) override;
    void RefreshBaseObject() override;
    void RefreshAvatarObject() override;
    virtual void OnObjectLoad();
    virtual void OnMountObjectLoaded();
    void RegisterOnObjectLoadedEventHandler(OnObjectLoaded handler) { m_OnObjectLoaded = std::move(handler); }
    void RegisterOnObjectMountEventHandler(OnObjectLoaded handler) { m_OnMountObjectLoaded = std::move(handler); }
    bool IsActorLoaded() const;

    // ---- events and state queries ----
    // Sets the event's actor and queues it for the next update.
    void PushEvent(OVEventBase* e);
    bool PushDeadEvent(std::uint32_t attackerID, std::int32_t skillID, const std::string& changedModel, bool bForce);
    void PushReliveEvent();
    bool IsState(OVStateBase::EStateType type) const { return m_States && m_States->IsWorking(type); }
    bool IsIdle() const { return IsState(OVStateBase::EStateType_Idle); }
    bool IsMoving() const { return IsState(OVStateBase::EStateType_Move); }
    bool IsDead() const override { return IsState(OVStateBase::EStateType_Dead); }
    bool IsClimb() const { return IsState(OVStateBase::EStateType_Climb); }
    bool IsJumping() const { return IsState(OVStateBase::EStateType_Jump); }
    bool IsSpecialMove() const { return IsState(OVStateBase::EStateType_SpecialMove); }
    bool IsFastMove() const;
    bool IsAIIdle() const;

    // ---- other operations ----
    // The script handle: made on first request, the same number while the actor lives (also
    // across pool resets), freed by Release.
    std::intptr_t GetLuaIntPtr();
    std::int32_t LuaHandle() const { return m_luaHandle; }
    void SetIsFighting(bool f) override;
    virtual bool Dying() const { return m_Dying; }
    virtual void SetDying(bool d) { m_Dying = d; }
    void SetIdleAnim(const std::string& idleAnim) override;
    void SetBornAnim(const std::string& bornAnim) { BornAnim = bornAnim; }
    bool CanShowShadow() const { return m_CanShowShadow; }
    virtual void RefreshProperty() {}
    virtual bool NeedForcePlayEffect() const { return false; }
    // Starts a climb when the actor walks onto an entered ladder toward its far end.
    virtual void UpdateClimb();

    // ---- movement and presentation entry points ----
    // Puts the actor on the terrain height at its x and z; keeps it while no height is known.
    virtual void UpdateY(bool bForce);
    void StopJump();
    void UpdatePosAndFace(bool force) override;
    std::int32_t GetLayer() const override;
    void RefreshLayer();
    void HideActorByLayer(bool hide) override;
    void UpdateHeight();
    engine::Vector3 GetNamePos() const override;
    void SetScaleImmediate(float scale) override;
    // Kept for every later model and written to the skinned mesh renderer's material only.
    void ChangeDyeColor(int index, const engine::Color& color);
    void ChangeRimColor(const engine::Color& color);
    // A closed channel under the actor is reported to the scripts (every test counted).
    virtual void CheckChannel();
    // The map-cell check of the per-frame step (also for tests).
    void CheckVoxelPos();

    // ---- ground and movement: terrain, requests, carriers, channels, water (OVActorGround.cpp) ----
    // A fall from where the actor stands (nothing while a jump is already queued).
    void JumpDrop();
    // A jump asked by the game, and one the server announced (0 = a fall, 2 = always rolls).
    void Jump();
    void NetJump(std::int32_t jumpType);
    // A jump toward the point (roll chance 30); nothing during a special move or when dead.
    void JumpToPos(const engine::Vector3& pos);
    // A position the server insists on: 1.0 or more away the actor is put there first (y 0,
    // fixed by the next terrain snap); a move there is queued in any case.
    void VerifyPos(float x, float z);
    // The position a move produced: stored (dirty); the local player walking on no carrier also
    // leaves a grass trajectory point.
    void SyncPosition(const engine::Vector3& pos);
    // False without speed, in a special move, while hugged or when not movable.
    virtual bool CanMove() const;
    // The WALKABLE bit of the cell under pos (false before a floor is loaded).
    bool IsPosSafe(const engine::Vector3& pos) const;
    // Tells the scripts the actor landed on a dangerous cell while a safe position is known.
    void checkDangerousMask();
    // Boards or leaves a carrier (the carrier test calls it only on a change).
    virtual void SetOnNewCarrier(OVVoxelCarrier* newCarrier);
    // The carrier stood on; null when none or when its component is gone.
    OVVoxelCarrier* CurCarrier() const { return curCarrier.Get(); }
    void UpdateCarrier();
    // Tests the actor's position against the carriers in list order (only the moving ones when
    // moveOnly), the actor's state read again for each: on a carrier, it leaves only its own
    // carrier, when that one's standing test fails; on none, it boards the first whose standing
    // test holds. An unchanged carrier calls nothing.
    void CheckCarrier(bool moveOnly);
    // The carrying pass of a carrier that moved d this frame: a player or the local player on
    // it, with a model and not in a special move, stands at its mount's (else its model's) world
    // position plus d, and its model follows.
    void CarryBy(const OVVoxelCarrier* carrier, const engine::Vector3& d);
    // The local player's water effects (10143 walking, 10142 standing).
    void UpdateWater();
    void SetWalkWaterEffect(bool show);
    void SetStandWaterEffect(bool show);
    void ReleaseWaterEffect();
    std::int32_t WalkWaterEffectInstanceID() const { return m_WalkWaterEffectInstanceID; }
    std::int32_t StandWaterEffectInstanceID() const { return m_StandWaterEffectInstanceID; }
    // A grass trajectory point at pos (the configured role radius, speed 2).
    virtual void AddTrajectory(const engine::Vector3& pos);
    float LastUpdateTrajectoryTime() const { return m_lastUpdateTrajectoryTime; }
    // The actor's nav-mesh agent (none until a path asks for one); the local player has its own.
    virtual engine::NavMeshAgent* navMeshAgent() const { return m_navMeshAgent.Get(); }
    // Gives the model an agent (disabled) unless it has one; false without a model.
    bool TryAddNavMeshAgent();
    const engine::NavMeshPath& NavMeshPath() const { return m_navMeshPath; }
    static constexpr int AgentAreaMask = 9;
    // A path agent as actors use it: instant acceleration and turns, no stopping distance, no
    // avoidance or link traversal of its own, re-pathing, the radius and areas given, disabled
    // until a path walk enables it.
    static void SetUpPathAgent(engine::NavMeshAgent& agent, float radius, int areaMask);
    static constexpr std::int32_t WalkWaterEffectID = 10143;
    static constexpr std::int32_t StandWaterEffectID = 10142;
    static constexpr float WaterLinger = 0.5f;

protected:
    engine::Ref<OVVoxelCarrier> curCarrier;
    engine::Ref<engine::NavMeshAgent> m_navMeshAgent;
    engine::NavMeshPath m_navMeshPath;
    float m_lastUpdateTrajectoryTime = 0;
    bool m_bShowWalkWater = false;
    bool m_bShowStandWater = false;
    float m_WalkWaterRemoveTime = 0;
    float m_StandWaterRemoveTime = 0;

public:
    // The actor's own nav-mesh agent exists and is active and enabled: it moves the model.
    bool IsAgentDriving() const;
    // Step 3 of the terrain snap: whether the queue and the states let the snap happen.
    bool WantsTerrainSnap() const;
    // m_CurFlyHeight one frame closer to FlyHeight, ending exactly on it.
    void ApproachFlyHeight();
    bool HasNavMeshAgent() const;
    void DisableNavMeshAgent();
    // Moves the agent along the surface while it is active and enabled.
    void MoveAgentBy(const engine::Vector3& offset);
    // The entered ladder under the actor, when it carries its link.
    engine::OffMeshLink* LadderLinkHere() const;
    // The local player on an authored link of its agent: true with that link (or none); false
    // for every other actor and off links.
    bool LocalAgentLink(engine::OffMeshLink*& link);
    // The local player's climb with an active agent: true when its rule decided (climbDir zero
    // for no climb); false to use the direction test of everyone else.
    bool LocalAgentClimbDir(const engine::Vector3& start, const engine::Vector3& end, const engine::Vector3& h,
                            engine::Vector3& climbDir);

private:
    void SetWaterEffect(bool show, std::int32_t effectID, bool& shown, std::int32_t& instance, float& removeTime);

public:
    // ---- end of ground and movement ----

    // ---- events the scripts push (OVActorActions.cpp) ----
    // Each takes the script row's arguments in their order and with their meaning; the staging
    // functions write the shared skill row that events given a skill id copy.
    static void RefreshSkillCsvByEventMove(std::int32_t skillID, float clientRange, std::int32_t targetMoveType,
                                           std::int32_t meMoveType, const std::optional<std::string>& immediateCastAction,
                                           const std::optional<std::string>& endAction, std::int32_t endEffect,
                                           bool isShowEffect, float actionSpeed, float effectSpeed);
    static void RefreshSkillCsvByEventSkill(
        std::int32_t skillID, bool isNormalAttack, std::int32_t meMoveType, std::int32_t centerPosChoseType,
        const std::optional<std::string>& immediateCastAction, std::int32_t casterEffect,
        std::int32_t casterMoveEffect, std::int32_t skillEffect, std::int32_t effectDelayTime, bool turnFace,
        bool turnFacePriority, bool canLegMove, const std::optional<std::string>& skillVoice, bool isShowEffect,
        bool cutActionOnRun, float actionSpeed, float effectSpeed, float forceEffectModify,
        const std::optional<std::string>& extraCasterEffect, bool isRangeTurnFace);
    // The eleventh script argument is read and ignored: TurnFacePriority keeps its staged value.
    static void RefreshSkillCsvByEventIntonateSkill(
        std::int32_t skillID, bool isNormalAttack, std::int32_t meMoveType, std::int32_t centerPosChoseType,
        const std::optional<std::string>& keepCastAction, bool cutActionOnEnd, std::int32_t casterEffect,
        std::int32_t skillEffect, std::int32_t effectDelayTime, bool turnFace, bool canLegMove,
        const std::optional<std::string>& skillVoice, const std::optional<std::string>& endAction,
        std::int32_t endEffect, bool isShowEffect, bool cutActionOnRun, float actionSpeed, float effectSpeed,
        float forceEffectModify, const std::optional<std::string>& extraCasterEffect,
        const std::optional<std::string>& startAction);
    static void RefreshSkillCsvByEventHurt(std::int32_t skillID, bool isHitPoint,
                                           const std::optional<std::string>& immediateCastAction,
                                           const std::optional<std::string>& targetAction,
                                           std::int32_t targetActionRate, std::int32_t aroundTargetEffect,
                                           std::int32_t targetEffect, std::int32_t casterEffect,
                                           std::int32_t skillEffect, std::int32_t effectDelayTime, bool isShowEffect,
                                           float actionSpeed, float effectSpeed, float forceEffectModify,
                                           const std::optional<std::string>& extraCasterEffect);
    static void RefreshSkillCsvByEventDead(std::int32_t skillID, std::int32_t deadType, float deadFlyDistance,
                                           float deadFlySpeed, float deadFlyHeight, bool isShowEffect);

    void MoveTo(const engine::Vector3& pos, EMoveType type);
    void MoveDirTo(float posX, float posZ, float dirX, float dirZ);
    void NpcMoveTo(const engine::Vector3& pos, const std::string& runAnim);
    void PushFastMoveEvent(std::int32_t skillID, float x, float z, float speed, bool isTarget);
    void PushSpecialMoveEvent(std::int32_t moveType, const engine::Vector3& target, float speed, float height,
                              float flyTime, const std::optional<std::string>& actorAction,
                              const std::optional<std::string>& mountModel,
                              const std::optional<std::string>& mountAction,
                              const std::optional<std::string>& mountPoint, std::int32_t mountEffect,
                              std::int32_t mountLandEffect);
    void PushBalloonBack(float speed, const std::optional<std::string>& actorAction,
                         const std::optional<std::string>& mountModel, const std::optional<std::string>& mountAction,
                         const std::optional<std::string>& mountPoint, std::int32_t mountEffect,
                         std::int32_t mountLandEffect);
    void PushSkillNormalEvent(std::int32_t skillID, std::int32_t skillType, std::uint32_t targetID, float posX,
                              float posZ, std::int32_t rangeEffectID, float rangeEffectScale, float attackSpeed,
                              bool needStartAttackPoint);
    void PushSkillSingingCutEvent(std::int32_t skillID, std::int32_t skillType);
    void PushSkillSingingStartEvent(std::int32_t skillID, std::int32_t skillType, std::uint32_t targetID, float posX,
                                    float posZ, float singingDuration, std::int32_t rangeEffectID,
                                    float rangeEffectScale, std::int32_t warnningEffect, std::int32_t missileEffect,
                                    const engine::Vector3& missileEffectDir, const engine::Vector3& missileEffectScale);
    void PushSkillSingingEndEvent(std::int32_t skillID, std::int32_t skillType);
    // Lengthens the hover of a running jump; nothing when the actor is not jumping.
    void PushJumpHover(float time);
    void PushHurtEvent(std::uint32_t attackerID, std::int32_t skillID, std::uint32_t targetID, std::int64_t hurtValue,
                       std::int32_t hurtType, std::int64_t curHP, std::int32_t flyTextType, bool canBeHit,
                       std::int32_t moveType, float movePosX, float movePosY, bool isAroundPeople, float hitPoint,
                       bool showHurtEffect, std::int32_t hpIndex, bool forceAction,
                       const std::optional<std::string>& hitDownAction, float moveSpeed, std::int32_t elementType,
                       float shakeDuration, std::int32_t shakeType, float maxAmplitude, float minAmplitude,
                       float amplitudeAttenuation, float frequency, float frequencyKeepDuration,
                       float frequencyAttenuation);

    // ---- read-only state for the owners and tests ----
    engine::Rigidbody* rigidbody() const { return m_rigidbody.Get(); }
    engine::GameObject* ShadowObject() const { return m_ShadowObject.Get(); }
    float ConfigMoveStep() const { return m_ConfigMoveStep; }
    const engine::Vector3& LastVoxelPos() const { return m_LastVoxelPos; }
    const engine::Vector3& LastSafeVoxelPos() const { return m_LastSafeVoxelPos; }
    void SetLastSafeVoxelPos(const engine::Vector3& p) { m_LastSafeVoxelPos = p; }
    float TerrainY() const { return m_TerrainY; }
    const std::array<engine::Color, 3>& DyeColors() const { return m_DyeColor; }
    int CheckChannelCount() const { return m_CheckChannelCount; }

    // ---- Script-facing operations (OVActorScript.cpp) --------------------------------------------
    // What the actor script API forwards to and no other work of the actor owns yet. Those whose
    // own work is not built keep the state a script can observe and do nothing more.
    // The last voxel position and the last safe one both become the point.
    void SetSafeVoxelPos(const engine::Vector3& pos) { m_LastVoxelPos = m_LastSafeVoxelPos = pos; }
    // The Move state stops and queued move events are dropped.
    virtual void StopMove();
    // The SpecialMove state stops and queued special-move events are dropped.
    void StopSpecialMove();
    void SyncPosition(float x, float y, float z);
    // A path to the point on the navigation mesh over every area: a PathFind move to its last
    // corner is queued; false without a model or a path.
    virtual bool FindNavPathTo(const engine::Vector3& vecDst, bool bTurnFaceWhenStartNav);
    // The logical position through the setter (marks it dirty).
    void SetPosDirty(const engine::Vector3& p);
    void SetDirDirty(const engine::Vector3& d);
    // ---- end of script-facing operations ---------------------------------------------------------

protected:
    std::int32_t m_luaHandle = 0;
    OnObjectLoaded m_OnObjectLoaded;
    OnObjectLoaded m_OnMountObjectLoaded;
    std::uint32_t m_LoadMountTaskId = 0;
    std::string m_MountModelFile;
    float m_MountScale = 1;
    float m_ConfigMoveStep = m_DefaultMoveStep;
    std::array<engine::Color, 3> m_DyeColor{engine::Color::Clear(), engine::Color::Clear(), engine::Color::Clear()};
    engine::Color m_RimColor = engine::Color::Clear();
    bool m_SetRimColor = false;
    engine::Vector3 m_LastSafeVoxelPos;
    bool m_Dying = false;
    engine::Ref<engine::Rigidbody> m_rigidbody;
    bool m_CanShowShadow = true;
    float m_ScaleBeginTime = 0;
    float m_LastUpdateScale = 0;
    std::int32_t m_WeaponEffectInstanceID = 0;
    std::int32_t m_LeftWeaponEffectInstanceID = 0;
    engine::Ref<engine::GameObject> m_ShadowObject;
    std::int32_t m_WalkWaterEffectInstanceID = -1;
    std::int32_t m_StandWaterEffectInstanceID = -1;
    int m_CheckChannelCount = 0;
    // Script-facing operations.

    // ---- actor life: mounts, passengers, hugging and carrying (OVActorMount.cpp) ----
public:
    // Rides strMount (a model bundle): the same file again does nothing; an empty point keeps
    // the previous one. The rider is seated when its mount action starts.
    virtual void Mount(const std::string& strMount, const std::string& strMountPoint, const std::string& strMountAction,
                       const std::string& strMountRunAction, const std::string& strMountSpecialAction, float scale,
                       bool battleDrive, std::int32_t specialEffectID);
    virtual void UnMount();
    virtual void AttachActorOnMount();
    void FixMountPos() override;
    void PlayMountAnimation(const std::string& name, std::int32_t priority, float speed, const std::string& initName);
    void StopMountAnimation(const std::string& animation);
    void SetMountAnimationSpeed(const std::string& name, float speed);
    // Whether the mount model plays that clip (false without a mount animation).
    bool IsMountPlayingAnim(const std::string& clip) const;
    void SetMountSpecialAction(bool has) { HasMountSpecialAction = has; }
    const std::string& MountModelFile() const { return m_MountModelFile; }
    std::uint32_t LoadMountTaskId() const { return m_LoadMountTaskId; }
    float MountScale() const { return m_MountScale; }

    virtual void MountAsPassenger(std::uint32_t mountDriverId, const std::string& strMountPoint,
                                  const std::string& strMountAction, const std::string& strMountRunAction,
                                  const std::string& strMountSpecialAction);
    void SetDriverId(std::uint32_t actorId) { MountDriverId = actorId; }
    void SetPassengerId(std::uint32_t actorId) { PassengerId = actorId; }
    // The seats of this driver: n free seats (a negative count gives none); a seat filled by
    // index (ignored outside the seats); the seats written to the log.
    void SetDriverNum(std::int32_t n);
    void SetPassenger(std::int32_t index, std::uint32_t actorId);
    void LogPassengerList() const;
    void UpdateAsPassenger();

    void SetHugged(std::uint32_t huggedid);
    void SetHugging(std::uint32_t huggingid);
    void StartHug();
    void StopHug();
    bool IsHugging() const override { return HuggingActorID != 0; }
    bool IsHugged() const { return HuggedByActorID != 0; }
    void StopHuggingAnimation();
    void UpdateHugging();
    // The after-frame step of a hugged actor: on its hugger's carry point, hidden while the
    // hugger climbs or special-moves.
    void UpdateHugged();
    void NotifyHuggingActorAnimation(bool play, const std::string& name, std::int32_t priority, std::int32_t mode);

    void PickUp(const std::string& model, float delay);
    void PutDown();
    void CancelPickUp();
    virtual bool isCarryingObj() const { return m_CurPickUpObj > 0; }
    bool RaiseObject(std::int32_t id);
    bool PutDownObject(float x, float z);

private:
    void MountLoadedAction(const AssetObject& obj, const std::string& name, AssetType assetType);
    void DetachMountLoad();
    void TakeShadow();
    LoadAction m_MountLoadedAction;

    // ---- actor presentation: shadow, opacity, layers, colours, effects, hit fly, scale
    // (OVActorPresentation.cpp) ----
public:
    static constexpr float HitFlySpeed = 10;
    static constexpr float HitFlyDefaultDuration = 0.6f;
    static constexpr float RunEffectInterval = 0.4f;

    void SetCanShowShadow(bool can);
    void SetPos(const engine::Vector3& p) override {
        OVActorBase::SetPos(p);
        m_bPosDirty = true;
    }
    void SetDir(const engine::Vector3& d) override {
        OVActorBase::SetDir(d);
        m_bDirDirty = true;
    }
    virtual void SetFaceDirection(bool force);
    void UpdateShadow();
    void SetTransparency(float transparency, float duration);
    void UpdateTransparency();
    static bool IsActorShader(const std::string& name);
    static void RefreshUIModelObject(engine::GameObject* go);
    void SetSpecialEffectColor(const engine::Color& color);
    void SetCastShadow(bool bCast);
    void SetRenderGray();
    bool RenderGray() const override { return Dying(); }
    void SetWeaponEffect(std::int32_t weaponEffect);
    void SetLeftWeaponEffect(std::int32_t leftWeaponEffect);
    void SetRunEffectID(std::int32_t effectID) { RunEffectID = effectID; }
    void SetRunEffect(bool show);
    virtual void PlaySound(const std::string& soundName, bool dontcaresame);
    void HitFly(float flyHeight);
    bool IsHitFly() const { return m_fHitFlyDuration > 0; }
    void UpdateHitFly();
    float HitFlyHeight() const { return m_fHitFlyHeight; }
    void SetUpdateScale(float updateScale);
    void UpdateScale();
    engine::Vector3 GetHitPos() const;
    // Pos as the main camera shows it: screen pixels and the depth; zero without a main camera.
    engine::Vector3 GetModelScreenPos() const;
    engine::Transform* GetNearestHitPoint(const engine::Vector3& pos) override;
    void SetMountMaterial();
    void SetMountShader();
    virtual void SetMountRenderActorOutline();
    void SetMountTransparency(float transparency);
    void SetActorShader() override;
    std::int32_t WeaponEffectInstanceID() const { return m_WeaponEffectInstanceID; }
    std::int32_t LeftWeaponEffectInstanceID() const { return m_LeftWeaponEffectInstanceID; }
    float RunEffectCountdown() const { return m_fRunEffectDuration; }
    EScaleState ScaleState() const { return m_ScaleState; }

private:
    void ApplyTransparency(float t);
    float m_StartTransparency = 1;
    float m_ChangeTransparencyDuration = 0;
    float m_fHitFlyStartTime = 0;
    float m_fHitFlyMaxHeight = 0;

    // ---- actor kinds (OVActorMonster.cpp) ----
public:
    // Sets the monster fields from the scripts; nothing for an actor of another kind.
    void RefreshActorMonsterParams(std::int32_t monsterType, bool needBorn, const std::string& bornAnim,
                                   std::int32_t bornEffect, bool showShadow, bool showSelect, float nameHeight,
                                   bool canBeSelected, bool deathDisappear, bool showCustomColor,
                                   const std::string& idleAnim, std::int32_t turningType, float effectModify,
                                   bool canHitOver, bool playHurt, const std::string& bornSound,
                                   const std::string& deadSound, float hitHeight, bool checkFight,
                                   float turnAroundSpeed, const std::string& turnLeftAction,
                                   const std::string& turnRightAction, const std::optional<std::string>& hitPointNames,
                                   bool deathSlag, bool enableDeadType, float blockSize, std::int32_t bossType,
                                   const std::string& bossDeadSound);
    // ---- end of actor life ----

private:
    void ReleaseLuaHandle();
    // The skinned mesh renderer's own material, or null without a renderer or material.
    std::shared_ptr<engine::Material> SkinnedMeshMaterial();

    // The fields every frame's step reads, side by side, so that a step touches a few cache lines
    // of the actor instead of one for each of them; last, next to the events and states it reads
    // first.
public:
    std::uint32_t MountDriverId = 0;
    float MoveSpeed = m_DefaultMoveSpeed;
    bool NeedUpdateY = true;
    bool Dead = false;
    bool IsHidden = false;
    bool IsHiddenByHugged = false;
    float Transparency = 1;
    bool IsCSActor = false;
    bool IsCSMainActor = false;
    std::int32_t RunEffectID = 0;
    bool Movable = true;
    float FlyHeight = 0;
    engine::Vector3 flyHeightVec;
    std::uint32_t HuggedByActorID = 0;
    bool IsOnWater = false;
    bool IsOnCarrier = false;

protected:
    engine::Vector3 m_LastVoxelPos;
    bool m_bPosDirty = false;
    bool m_bDirDirty = false;
    float m_UpdateScale = 1;
    EScaleState m_ScaleState = EScaleState::None;
    float m_CurFlyHeight = 0;
    float m_TerrainY = 0;
    float m_fRunEffectDuration = 0.4f;

private:
    float m_StartChangeTransparencyTime = 0;
    bool m_bHitFly = false;
    float m_fHitFlyDuration = 0;
    float m_fHitFlyHeight = 0;

    std::unique_ptr<OVActorEvents> m_Events;
    std::unique_ptr<OVActorStates> m_States;
};

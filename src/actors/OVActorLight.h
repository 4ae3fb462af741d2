#pragma once
// A light-weight actor: a stand-in for a character the scripts place without a model, avatar or
// state machine. Every light actor shows the same shared placeholder, keeps a position and a
// facing, walks in straight lines at a fixed speed, snaps to the terrain every frame, remembers
// the last safe cell it stood on and tells the scripts when an NPC reaches its move target or
// when it steps onto a closed channel. Light actors share the id space of the full actors.
// Pooled by OVActorLightManager: Reset keeps the placeholder (parked out of view), the script
// handle, the safe positions and the recorded overrides; the handle goes with the actor.
// Many operations exist only so that scripts can drive light and full actors with the same
// calls: they answer as a light actor would (never climbing, never jumping) and do nothing.

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <string>

#include "engine/core/Ref.h"
#include "engine/math/Vector3.h"
#include "engine/render/Color.h"
#include "engine/scene/GameObject.h"
#include "resources/AssetTypes.h"

class OVActorLight {
public:
    enum class EMoveType : std::int32_t { Normal = 1, FastMove = 3 };
    using Vector4 = std::array<float, 4>;

    static constexpr const char* ModelFile = "actor/shadow_player.bundle";
    static inline const engine::Vector3 UnVisiblePos{-100, -100, -100};
    // How far above the position the name plate and hit numbers stand.
    static constexpr float AnchorHeight = 1.125f;
    // A move ends this close to its target.
    static constexpr float ArriveDistance = 0.1f;
    // The highest step a ground-checked walker takes without asking for the way.
    static constexpr float MaxStepHeight = 0.25f;
    static constexpr Vector4 BlackColor{0, 0, 0, 1};

    OVActorLight();
    virtual ~OVActorLight();
    OVActorLight(const OVActorLight&) = delete;
    OVActorLight& operator=(const OVActorLight&) = delete;

    std::uint32_t Id = 0;
    std::int32_t Type = 0;
    bool Movable = true;
    float MoveSpeed = 1.5f;
    bool Dead = false;
    bool IsFighting = false;
    std::uint32_t OwnerId = 0;
    bool IsHidden = false;
    bool IsShield = false;
    // Light actors never stand on a carrier; kept for the scripts' queries.
    bool IsOnCarrier = false;
    std::int32_t RaisedObject = 0;
    std::uint32_t HuggingActorID = 0, HuggedByActorID = 0;
    engine::Ref<engine::GameObject> ActorObject;

    // Start values and the placeholder (construction runs it).
    void Init();
    // Back to the start values for the pool; the placeholder parks out of view.
    void Reset();
    // Takes the shared placeholder from the object pool, or asks for it, when there is none yet.
    void InitModel();
    // The placeholder's layer by kind (hidden: 18).
    void RefreshLayer();
    int Layer() const;

    engine::Vector3 Pos() const { return m_Pos; }
    void SetPos(const engine::Vector3& pos) {
        m_Pos = pos;
        m_bPosDirty = true;
    }
    void SyncPosition(float x, float y, float z) { SetPos({x, y, z}); }
    engine::Vector3 Dir() const { return m_Dir; }
    void SetDir(const engine::Vector3& dir) {
        m_Dir = dir;
        m_bDirDirty = true;
    }
    // Faces the point horizontally; a point straight above or at the actor changes nothing.
    void LookAt(const engine::Vector3& point);
    engine::Vector3 GetNamePos() const { return m_Pos + engine::Vector3{0, AnchorHeight, 0}; }
    engine::Vector3 GetHitPos() const { return m_Pos + engine::Vector3{0, AnchorHeight, 0}; }
    // Pos as the main camera shows it: screen pixels and the depth; zero without a main camera.
    engine::Vector3 GetModelScreenPos() const;

    void MoveTo(const engine::Vector3& position);
    void MoveTo(const engine::Vector3& position, EMoveType moveType, float speed);
    // A walk to (posX, 0, posZ); the direction is not used.
    void MoveDirTo(float posX, float posZ, float dirX, float dirZ);
    void StopMove() { m_bMoving = false; }
    bool IsMoving() const { return m_bMoving; }
    bool IsIdle() const { return !m_bMoving; }
    bool IsAIIdle() const { return !m_bMoving; }
    EMoveType GetMoveType() const { return m_MoveType; }
    engine::Vector3 TargetPos() const { return m_targetPos; }
    // Only places the actor at the target; nothing of a special move happens.
    void PushSpecialMoveEvent(const engine::Vector3& target) { SetPos(target); }

    // The script handle, made at the first call and kept until the actor goes.
    std::intptr_t GetLuaIntPtr();
    std::int32_t LuaHandle() const { return m_luaHandle; }
    // Frees the handle: every script handle of this actor is dead from now on.
    void ReleaseLuaHandle();

    // Parity with full actors: a light actor never climbs, jumps, flies or makes special moves.
    bool IsClimb() const { return false; }
    bool IsJumping() const { return false; }
    bool IsSpecialMove() const { return false; }
    bool IsHitFly() const { return false; }
    // Only records the height; the light actor does not fly.
    void HitFly(float flyHeight) { m_HitFlyHeight = std::max(m_HitFlyHeight, flyHeight); }
    float HitFlyHeight() const { return m_HitFlyHeight; }
    void Jump() {}
    void NetJump(std::int32_t) {}
    void JumpToPos(const engine::Vector3&) {}
    void StopClimb() {}
    void StopSpecialMove() {}
    void StartHug() {}

    // Voxel objects held up: only on a loaded floor that accepts it.
    bool RaiseObject(std::int32_t id);
    bool PutDownObject(float x, float z);
    void SetSafeVoxelPos(const engine::Vector3& pos) { m_LastVoxelPos = m_LastSafeVoxelPos = pos; }
    engine::Vector3 LastSafeVoxelPos() const { return m_LastSafeVoxelPos; }
    engine::Vector3 LastVoxelPos() const { return m_LastVoxelPos; }

    void SetHugged(std::uint32_t id) { HuggedByActorID = id; }
    void SetHugging(std::uint32_t id) { HuggingActorID = id; }
    bool IsHugging() const { return HuggingActorID != 0; }
    bool IsHugged() const { return HuggedByActorID != 0; }
    // Both hug ids cleared; the layer is refreshed, so a light actor hidden by the hug shows again.
    void StopHug();

    // A recorded rim flash (no material changes); it expires after its duration.
    void StartRimColorFlash(const Vector4& color, float power, float intensity, float shadowCoef, float duration);
    void StopRimColorFlash();
    // A whole flash state at once (scripts copy a flash from one actor to another).
    void SetFlashRimColor(const Vector4& color, float power, float intensity, float shadowCoef, float duration,
                          float startTime, bool flashing);
    bool IsFlashingRimColor() const { return m_FlashingRimColor; }
    const Vector4& FlashRimColor() const { return m_FlashRimColor; }
    float FlashRimColorPower() const { return m_FlashRimColorPower; }
    float FlashRimColorIntensity() const { return m_FlashRimColorIntensity; }
    float FlashRimColorShadowCoef() const { return m_FlashRimColorShadowCoef; }
    float FlashRimColorDuration() const { return m_FlashRimColorDuration; }
    float FlashRimColorStartTime() const { return m_FlashRimColorStartTime; }

    // Recorded material overrides under non-empty names; no material is changed. The getters
    // answer false (and black, 0, the zero vector) for a name without an override.
    void SetMaterialColor(const std::string& name, const Vector4& color);
    void SetMaterialFloat(const std::string& name, float value);
    void SetMaterialVector(const std::string& name, const Vector4& value);
    void ClearMaterialColor(const std::string& name) { m_MaterialColor.erase(name); }
    void ClearMaterialFloat(const std::string& name) { m_MaterialFloat.erase(name); }
    void ClearMaterialVector(const std::string& name) { m_MaterialVector.erase(name); }
    void ClearMaterialProperty();
    bool GetMaterialColor(const std::string& name, Vector4& color) const;
    bool GetMaterialFloat(const std::string& name, float& value) const;
    bool GetMaterialVector(const std::string& name, Vector4& value) const;

    // The per-frame step: the move, the placeholder's pose, the terrain snap, the cell record
    // and the rim flash's expiry.
    void Update();
    void UpdateMove();
    // Snaps to the terrain while a floor is loaded; where it knows no height the y stays.
    void UpdateY(bool bForce = false);
    void UpdatePosAndFace();
    virtual void SetFaceDirection();

private:
    void OnModelLoaded(const AssetObject& obj, const std::string& name, AssetType assetType);
    void CheckVoxelPos();
    // On a closed channel's cell the scripts hear "OVVoxelManager.onChannelClosed"(id, function).
    void CheckChannel();

    engine::Vector3 m_Pos;
    bool m_bPosDirty = true;
    engine::Vector3 m_Dir{0, 0, 1};
    bool m_bDirDirty = true;
    engine::Vector3 m_LastVoxelPos, m_LastSafeVoxelPos;
    std::uint32_t m_LoadTaskId = 0;
    bool m_bMoving = false;
    engine::Vector3 m_targetPos;
    EMoveType m_MoveType = EMoveType::Normal;
    float m_fastMoveSpeed = 2;
    Vector4 m_FlashRimColor = BlackColor;
    float m_FlashRimColorPower = 0, m_FlashRimColorIntensity = 0, m_FlashRimColorShadowCoef = 0,
          m_FlashRimColorDuration = 0, m_FlashRimColorStartTime = 0;
    bool m_FlashingRimColor = false;
    std::map<std::string, Vector4> m_MaterialColor;
    std::map<std::string, float> m_MaterialFloat;
    std::map<std::string, Vector4> m_MaterialVector;
    float m_HitFlyHeight = 0;
    std::int32_t m_luaHandle = 0;
    LoadAction m_OnModel;
};

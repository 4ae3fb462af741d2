#pragma once
// One script-driven projectile: its model, where it is, which way and how fast it flies, and
// whom it homes on. The scripts set the fields, ask for the model with Load and start the motion;
// the manager runs its per-frame step. Pooled: a bullet made new is all zero, one given back to
// the pool is reset to a forward direction and a scale of 1, and loses its script handle (a
// handle kept by the scripts is dead from then on, also when the pool hands the bullet out again).

#include <cstdint>
#include <string>

#include "effects/OVEffectComponents.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector3.h"
#include "engine/scene/GameObject.h"
#include "resources/AssetTypes.h"

class OVBullet {
public:
    OVBullet();
    ~OVBullet();
    OVBullet(const OVBullet&) = delete;
    OVBullet& operator=(const OVBullet&) = delete;

    std::uint32_t UniqueID = 0;
    bool NeedLoadModel = false;
    bool ForceLoadModel = false;
    // The model bundle's path without ".bundle".
    std::string ModelFile;
    // The model's uniform scale; 0 or less keeps the model's own.
    float Scale = 0;
    // 1 straight, 2 and 3 homing on TargetID; anything else stands still.
    std::int32_t MoveType = 0;
    float MoveSpeed = 0;
    bool CanMove = false;
    engine::Vector3 Dir;
    std::uint32_t TargetID = 0;
    engine::Vector3 TargetPos;
    engine::Ref<engine::GameObject> BulletObject;
    engine::Vector3 Pos;
    // The model's attach points for effects bound to the bullet; none for a stand-in.
    engine::Ref<OVEffectBindingConfig> EffectBindingConfig;

    // The script handle, made at the first call and kept until the bullet is reset.
    std::intptr_t GetLuaIntPtr();
    std::int32_t LuaHandle() const { return m_luaHandle; }

    // Asks for the model in the next step, or gives the bullet an empty stand-in when effects
    // are at their limit and the load is not forced; the motion waits for the scripts.
    void Load();
    void Update();
    // Back to the pooled defaults: the object destroyed, a pending load detached.
    void Reset();
    std::uint32_t LoadTaskId() const { return m_LoadTaskId; }

private:
    void OnLoadBullet(const AssetObject& obj, const std::string& name, AssetType assetType);
    void UpdateMove();
    void FaceDir();

    std::uint32_t m_LoadTaskId = 0;
    std::int32_t m_luaHandle = 0;
    LoadAction m_OnLoad;
};

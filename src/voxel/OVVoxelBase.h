#pragma once
// The voxel node: a plain object that wraps an authored scene object carrying an OVVoxelMono,
// in the class its record's class type names, and drives it through one life: initialise from
// the record, snap to the grid, enter and leave with an optional animation and effect after an
// authored delay, show and hide renderers, switch active, change material, play named
// animations, break and come back.
//
// Nodes are shared-owned (the factories answer std::shared_ptr) and hold their engine objects
// through Ref, so a node whose object is gone reads it as null and does nothing with it. The
// timers, tweens and loads a node starts hold a weak token of it and do nothing once the node is
// released or dropped. Owners Release the nodes they drop.
//
// Class types: 0 OVVoxelBase, 1 OVVoxelBlock, 2 OVVoxelBlockModel, 3 OVVoxelMeshModel, 4
// OVVoxelChunk, 5 OVVoxelFloor, 6 OVVoxelTerrain, 7 OVVoxelObject.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/animation/Animation.h"
#include "engine/animation/Animator.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector3.h"
#include "engine/render/Renderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/tween/Tween.h"
#include "resources/AssetTypes.h"
#include "voxel/OVVoxelAnimationMono.h"
#include "voxel/OVVoxelDataObject.h"
#include "voxel/OVVoxelMono.h"

class OVVoxelBase : public OVVoxelDataObject, public std::enable_shared_from_this<OVVoxelBase> {
public:
    enum class VoxelState : std::int32_t { NONE = 0, ENTERED = 1, LEFT = 2, DESTROY = 3 };

    static constexpr const char* BrokenAction = "dead";
    static constexpr const char* BornAction = "born";
    static constexpr std::int32_t ClassType = OVVoxelDefine::NONE;

    // How a node's effect is played: (effect id, caster id, position, scale, forced, angle) ->
    // instance id or -1. The effect manager unless a test installs another.
    using EffectPlayer = std::function<std::int32_t(std::int32_t id, std::uint32_t casterId, const engine::Vector3& pos,
                                                    float scale, bool force, float angle)>;
    static void SetEffectPlayer(EffectPlayer player);

    OVVoxelBase() = default;
    ~OVVoxelBase() override = default;

    // ---- factories and queries ----
    static std::shared_ptr<OVVoxelBase> CreateVoxelClass(std::int32_t classType);
    // A node of the component's class over its object and its record (shared); nothing else is set up.
    static std::shared_ptr<OVVoxelBase> CreateVoxelInstByMono(OVSerializableMono* mono);
    // A node for an object and a record from a data file: the object's component (added when
    // missing) takes the record, after the node took the component's old one, and the node's
    // Deserialize runs with it (so a placed object turns from its old facing to the new one).
    static std::shared_ptr<OVVoxelBase> CreateVoxelInst(engine::GameObject* monoGObj,
                                                        std::shared_ptr<OVSerialData> sData);
    // "voxel/<name>.bundle", or none (logged) for a name that could leave the bundle folder.
    static std::optional<std::string> VoxelBundle(const std::string& name);
    // 0 matches any class; objects (7) also match blocks, block models and mesh models.
    static bool IsKindOfClass(std::int32_t targetClassType, std::int32_t currentClassType);

    // New nodes for every component below the object (itself first, active objects only, the
    // object before its children) whose class is of T's kind.
    template <class T>
    static std::vector<std::shared_ptr<T>> GetVoxelsInChildren(engine::GameObject* gobj);
    template <class T>
    std::vector<std::shared_ptr<T>> GetVoxelsInChildren() const {
        return GetVoxelsInChildren<T>(gameObject.Get());
    }

    bool IsEntered() const { return m_curVoxelState == VoxelState::ENTERED; }
    // Left, with no delayed animation pending, no move tween running and no clip being tracked.
    bool IsRealLeft() const;
    // On the moving layer (9): position tests use the live transform.
    bool IsDynamicTrans() const;
    bool IsActive() const;
    void SetActive(bool bActive);
    VoxelState CurVoxelState() const { return m_curVoxelState; }

    // ---- virtual operations, in slot order ----
    virtual std::int32_t GetClassType() const { return ClassType; }
    virtual engine::GameObject* animationGameObject() const { return gameObject.Get(); }
    virtual void InitVoxel();
    // Whether the world point (x, z = y) lies in the footprint; lower bounds in, upper out.
    virtual bool TestPos(float x, float y) const;
    virtual void AdjustSelf();
    virtual void OnAdjustSelf() {}
    virtual void OnEnter(bool play, bool effect) {
        (void)play;
        (void)effect;
    }
    virtual void OnLeave(bool play, bool effect) {
        (void)play;
        (void)effect;
    }
    virtual void Update();
    virtual engine::Vector3 GetEffectPos() const;
    virtual void OnActive() {}
    virtual void OnDeactive() {}
    virtual void SetRenderShow(bool bShow, bool withChildren);
    virtual void OnSetRenderShow(bool bShow) { (void)bShow; }
    virtual void GetChildrenRenderer(engine::Transform* trans, std::vector<engine::Ref<engine::Renderer>>& rlist) const;
    virtual void Release();

    // ---- life and presentation ----
    void DoEnter(bool play, bool effect);
    void DoLeave(bool play, bool effect);
    void PlayAnimation(std::int32_t voxelAnimationType, const std::string& config, float delay);
    void StopAnimation();
    void PlayEffect(std::int32_t effectid, float delay);
    void ChangeMaterial(const std::string& name, bool delay, bool effect);
    void PlayObjectAnimation(const std::string& name);
    void StopObjectAnimation(const std::string& name);
    void ChangeModel(const std::string& name);
    bool CanBroken();
    void Broken(float cd);
    void Resume();
    bool IsReleased() const { return m_Released; }

    // ---- fields ----
    engine::Ref<engine::GameObject> gameObject;
    engine::Ref<engine::Animation> m_animation;
    engine::Ref<engine::Animator> m_animator;
    engine::Ref<OVVoxelAnimationMono> m_animationMono;
    VoxelState m_curVoxelState = VoxelState::NONE;
    std::int32_t m_delayEffectID = 0;
    std::int32_t m_lastDelayEffectTimerID = 0;
    std::string m_delayPlayAnimation;
    engine::TweenId m_tween = 0;
    std::int32_t m_lastDelayAnimeTimerID = 0;
    bool IsRenderShow = false;
    engine::Ref<engine::Renderer> selfRend;
    std::optional<std::vector<engine::Ref<engine::Renderer>>> rends;
    std::uint32_t m_MaterialLoadTask = 0;
    std::string m_strMaterialName;
    std::string m_strDelayMaterialFileName;
    std::int32_t m_lastDelayMaterialTimerID = 0;
    float m_BrokenTime = 0;
    float m_BrokenCD = 0;

protected:
    // The footprint in world units from one pass over the record: from the live position for a
    // dynamic node, from the cells for any other.
    struct Footprint {
        float x0 = 0, y0 = 0, sizeX = 0, sizeY = 0;
        std::int32_t designType = 0;
    };
    Footprint GetFootprint() const;
    // Runs fn on this node later, unless it has been released or dropped by then.
    std::function<void()> Later(std::function<void(OVVoxelBase&)> fn);

private:
    void TryLoadAnimation(const std::string& resourceFileName);
    void DelayAnimation();
    void DelayEffect();
    void StartMaterialLoad();
    bool AliveToken() const { return !m_Released; }
    engine::Animation* EnsureAnimation(engine::GameObject* animObj);
    void EnsureAnimationMono(engine::GameObject* animObj);
    const LoadAction& MaterialAction();

    bool m_selfRendFound = false;
    bool m_objectAnimLooked = false;
    bool m_Released = false;
    LoadAction m_MaterialAction;
};

template <class T>
std::vector<std::shared_ptr<T>> OVVoxelBase::GetVoxelsInChildren(engine::GameObject* gobj) {
    std::vector<std::shared_ptr<T>> out;
    if (!gobj || !gobj->IsAlive()) return out;
    const std::int32_t target = T::ClassType;
    for (OVSerializableMono* mono : gobj->GetComponentsInChildren<OVSerializableMono>(false)) {
        if (!mono || !mono->serialData || !IsKindOfClass(target, mono->serialData->classType)) continue;
        if (auto node = std::dynamic_pointer_cast<T>(CreateVoxelInstByMono(mono))) out.push_back(std::move(node));
    }
    return out;
}

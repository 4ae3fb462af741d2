#pragma once
// One played effect: made by the effect manager from a configuration record, it owns one live
// sub-effect per sub-effect record and carries what they need to place themselves (caster and
// target by id, looked up on every use; target position, offset, direction, scale, speed,
// delay). Every frame it decides whether it is still alive, updates its sub-effects and, once,
// starts its record's camera shake.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "effects/OVEffectTypes.h"
#include "effects/OVSubEffect.h"
#include "engine/math/Vector3.h"

class OVActorBase;
class OVActorUI;
class OVEffectData;

namespace engine {
class Transform;
}

class OVEffect : public OVEffectTypes {
    // What a frame's Update reads, at the start of the object.
    std::vector<std::unique_ptr<OVSubEffect>> m_SubEffects;
    std::shared_ptr<OVEffectData> m_EffectData;
    bool m_Loaded = false;
    bool m_Shaked = false;
    float m_StartTime = 0;

public:
    bool Dead = false;
    bool InPub = false;
    std::uint32_t CasterId = 0;
    std::uint32_t TargetId = 0;
    std::uint32_t AudioCasterId = 0;
    bool IsTeamEffect = false;
    bool IsUseUIModelLayer = false;
    engine::Vector3 TargetPos;
    engine::Vector3 OffsetPos;
    bool OffsetPosDirty = false;
    engine::Vector3 CasterPos;
    engine::Transform* CasterHitPoint = nullptr;
    std::uint32_t BulletId = 0;
    engine::Vector3 BulletInitPos;
    float ScaleModify = 1;
    float DelayTime = 0;
    OVActorUI* ActorUI = nullptr;
    engine::Vector3 Dir;
    engine::Vector3 NewScale;
    float Speed = 1;
    bool IsUIActor = false;
    engine::Transform* AttachPoint = nullptr;
    bool IsHitEffect = false;

    // The actors, looked up by id each time: with InPub among the pub's actors, otherwise among
    // the full actors; none when not found. A use that needs a full actor tests the kind.
    OVActorBase* Caster() const;
    OVActorBase* Target() const;
    // The light actor's position under CasterId; false when there is none.
    bool CasterLightPos(engine::Vector3& pos) const;

    // Builds the sub-effects and starts the clock; false for none. The record is shared and
    // must outlive the effect (the manager keeps it alive through the pointer).
    bool Load(std::shared_ptr<OVEffectData> data);
    void Update();
    // The sub-effects' after-frame placement; defined here so that the manager's walk makes one
    // call per sub-effect, not three.
    void LateUpdate() {
        if (!m_Loaded || Dead) return;
        for (const auto& sub : m_SubEffects) sub->LateUpdate();
    }
    void Release();

    void SetScale(const engine::Vector3& scale);
    void SetScale(float scale);
    void SetTiling(float tilingX, float tilingY);
    void SetVisible(bool visible);
    void RefreshLayer();
    void SetParticleSystemEmission(bool enabled);
    void InitTargetPos(const engine::Vector3& pos);
    void SetUpdateScale(bool updateScale);
    void SetDir(const engine::Vector3& dir);
    void SetSpeed(float speed);
    void PlayAnimation(const std::string& animationName, int layer, int warpMode, float time, float speed);
    void SetLayerToHidden();

    bool IsLoop() const;
    bool IsTransformBelongEffect(const engine::Transform* trans) const;
    // The record follows its actors' hiding and the caster or the target is a hidden full actor
    // (pub and light actors never hide an effect).
    bool IsHideByActorHide() const;
    bool IsHideByOtherActorHide() const;
    bool IsTrace() const;
    bool IsOtherActorEffect() const;

    const std::vector<std::unique_ptr<OVSubEffect>>& SubEffects() const { return m_SubEffects; }
    const OVEffectData* EffectData() const { return m_EffectData.get(); }
    bool Loaded() const { return m_Loaded; }
    bool Shaked() const { return m_Shaked; }
};

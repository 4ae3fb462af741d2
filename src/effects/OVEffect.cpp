/*
 * Runs one played effect from its record. Load builds a sub-effect for each sub-effect record it
 * can load and starts the clock; Update then decides on each frame whether the effect is still
 * alive, steps its sub-effects and starts the camera shake once; Release drops the sub-effects and
 * the record. The setters forward to the sub-effects that exist at the time of the call, and some
 * also store the value on the effect. Actors are held as ids and looked up at each use, so a
 * caster or target that has gone simply yields null.
 */
#include "effects/OVEffect.h"

#include "actors/OVActorLightManager.h"
#include "actors/OVActorMain.h"
#include "actors/OVActorManager.h"
#include "actors/OVPub.h"
#include "core/OVDefine.h"
#include "core/OVGlobal.h"
#include "effects/OVEffectData.h"
#include "effects/OVEffectManager.h"
#include "engine/core/Time.h"
#include "engine/scene/GameObject.h"
#include "world/OVWorld.h"

namespace {
std::uint32_t LocalPlayerId() { return OVActorMain::Instance().Id; }
}  // namespace

namespace {
// Id 0 stands for no actor, so it never reaches a registry.
OVActorBase* FindActor(bool inPub, std::uint32_t id) {
    if (id == 0) return nullptr;
    if (inPub) return OVPub::Instance().FindActor(id);
    // Asked for once: the registry is the same object for the process's life.
    static OVActorManager& actors = OVActorManager::Instance();
    return actors.FindActor(id);
}
}  // namespace

OVActorBase* OVEffect::Caster() const { return FindActor(InPub, CasterId); }
OVActorBase* OVEffect::Target() const { return FindActor(InPub, TargetId); }

bool OVEffect::CasterLightPos(engine::Vector3& pos) const {
    return CasterId != 0 && OVActorLightManager::Instance().GetActorPos(CasterId, pos);
}

bool OVEffect::Load(std::shared_ptr<OVEffectData> data) {
    m_SubEffects.clear();
    if (!data) return false;
    m_EffectData = std::move(data);
    for (const auto& record : m_EffectData->SubEffectDatas) {
        auto sub = std::make_unique<OVSubEffect>(this);
        // A sub-effect that fails to load is dropped, and the effect goes on with the others.
        if (sub->Load(record.get())) m_SubEffects.push_back(std::move(sub));
    }
    m_Loaded = true;
    m_StartTime = engine::Time::time();
    // Found after the sub-effects placed themselves: they do not see it at birth.
    OVActorBase* caster = Caster();
    OVActorBase* target = Target();
    if (caster && target) CasterHitPoint = caster->GetNearestHitPoint(target->Pos());
    return true;
}

void OVEffect::Update() {
    if (!m_Loaded) return;
    // Release leaves m_Loaded set but takes the record away, so the next Update marks the effect
    // dead here.
    if (!m_EffectData) {
        Dead = true;
        return;
    }
    const float age = engine::Time::time() - m_StartTime;
    // Dead is worked out anew each frame. A positive Life is a hard limit: with Life 2, an age of
    // 2.1 ends the effect even while sub-effects are live. A Life of 0 or less sets no limit.
    Dead = true;
    if (m_EffectData->Life > 0 && age > m_EffectData->Life) return;
    for (const auto& sub : m_SubEffects) {
        if (!sub->Dead) {
            Dead = false;
            break;
        }
    }
    const OVCameraShakeData* shake = m_EffectData->CameraShakeData.get();
    // A running shake keeps the effect alive without live sub-effects: with a shake Life of 1 and
    // StartDelay of 0.3, an effect whose sub-effects all died at 0.1 still lasts long enough to
    // shake. The effect's own positive Life still cuts this short.
    if (shake && age < shake->Life) Dead = false;
    if (Dead) return;
    for (const auto& sub : m_SubEffects) sub->Update();
    if (!m_Shaked && shake && age > shake->StartDelay) {
        // A hurt effect shakes the camera only when it hits the local player.
        if (!IsHitEffect || TargetId == LocalPlayerId()) {
            // TargetPos is the starting value; a caster actor's position replaces it, and without
            // such an actor the light actor's position is tried.
            engine::Vector3 origin = TargetPos;
            if (OVActorBase* caster = Caster()) {
                origin = caster->Pos();
            } else {
                CasterLightPos(origin);
            }
            // The sampler holds the shake through the record it belongs to.
            OVWorld::Camera().StartNewShake(
                std::shared_ptr<OVCameraShakeData>(m_EffectData, m_EffectData->CameraShakeData.get()), origin);
        }
        // Set even when the shake was withheld from a hit on someone else, so the choice is made
        // once per effect.
        m_Shaked = true;
    }
}

void OVEffect::Release() {
    for (const auto& sub : m_SubEffects) sub->Release();
    // The sub-effects were loaded from raw pointers into the record, so they go before the record
    // does.
    m_SubEffects.clear();
    m_EffectData.reset();
}

void OVEffect::SetScale(const engine::Vector3& scale) {
    NewScale = scale;
    for (const auto& sub : m_SubEffects) sub->SetScale(scale);
}
// Unlike the vector form, this ignores zero and negative scales and leaves NewScale as it was.
void OVEffect::SetScale(float scale) {
    if (scale <= 0) return;
    for (const auto& sub : m_SubEffects) sub->SetScale(scale);
}
void OVEffect::SetTiling(float tilingX, float tilingY) {
    for (const auto& sub : m_SubEffects) sub->SetTiling(tilingX, tilingY);
}
void OVEffect::SetVisible(bool visible) {
    for (const auto& sub : m_SubEffects) sub->SetVisible(visible);
}
void OVEffect::RefreshLayer() {
    for (const auto& sub : m_SubEffects) sub->refreshLayer();
}
void OVEffect::SetParticleSystemEmission(bool enabled) {
    for (const auto& sub : m_SubEffects) sub->SetParticleSystemEmission(enabled);
}
void OVEffect::InitTargetPos(const engine::Vector3& pos) {
    // Stored before the sub-effects place themselves, since they were built with a pointer to this
    // effect and can read it.
    TargetPos = pos;
    for (const auto& sub : m_SubEffects) sub->InitPosition();
}
void OVEffect::SetUpdateScale(bool updateScale) {
    for (const auto& sub : m_SubEffects) sub->CanUpdateScale = updateScale;
}
void OVEffect::SetDir(const engine::Vector3& dir) {
    Dir = dir;
    for (const auto& sub : m_SubEffects) sub->SetDir(dir);
}
void OVEffect::SetSpeed(float speed) {
    Speed = speed;
    for (const auto& sub : m_SubEffects) sub->SetSpeed(speed);
}
void OVEffect::PlayAnimation(const std::string& animationName, int layer, int warpMode, float time, float speed) {
    if (animationName.empty()) return;
    for (const auto& sub : m_SubEffects) sub->PlayAnimation(animationName, layer, warpMode, time, speed);
}

void OVEffect::SetLayerToHidden() {
    for (const auto& sub : m_SubEffects) {
        if (engine::GameObject* go = sub->EffectObject()) OVGlobal::SetToLayer(go, OVDefine::LayerHidden);
    }
}

bool OVEffect::IsLoop() const { return m_EffectData && m_EffectData->IsLoop; }

bool OVEffect::IsTransformBelongEffect(const engine::Transform* trans) const {
    if (!trans) return false;
    for (const auto& sub : m_SubEffects) {
        engine::GameObject* go = sub->EffectObject();
        if (go && go->GetTransform() == trans) return true;
    }
    return false;
}

bool OVEffect::IsHideByActorHide() const {
    if (!m_EffectData || !m_EffectData->FollowActorHide) return false;
    // Only a full actor hides: pub actors never do.
    auto hidden = [](const OVActorBase* a) {
        const auto* full = dynamic_cast<const OVActor*>(a);
        return full && full->IsHidden;
    };
    // A missing actor is passed as null, for which the cast gives null, so it counts as not
    // hidden.
    return hidden(Caster()) || hidden(Target());
}

bool OVEffect::IsHideByOtherActorHide() const {
    if (!OVEffectManager::Instance().HideOtherActorEffect) return false;
    const std::uint32_t main = LocalPlayerId();
    return CasterId == main || TargetId == main;
}

bool OVEffect::IsTrace() const {
    for (const auto& sub : m_SubEffects) {
        // The first sub-effect that has data decides; later ones are not looked at.
        if (sub->Data()) return sub->Data()->Type == EffectInstanceType_Trace;
    }
    return false;
}

bool OVEffect::IsOtherActorEffect() const {
    if (!m_EffectData) return false;
    const std::uint32_t main = LocalPlayerId();
    // Each side needs its own flag. With local player 7, caster 9 and StopByCaster set the answer
    // is true; with caster 7, target 9 and only StopByCaster set it is false.
    return (CasterId != 0 && CasterId != main && m_EffectData->StopByCaster) ||
           (TargetId != 0 && TargetId != main && m_EffectData->StopByTarget);
}

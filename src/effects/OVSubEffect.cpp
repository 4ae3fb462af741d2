/*
 * Runs one part of a visual effect from its birth to its release: it waits out a start delay,
 * takes the part's object from the pool or loads it, then scales, places, shows and sounds it.
 * Load records the birth time and place, and Update starts delayed parts and expires old ones.
 * Both reach LoadEffectAsset, and whichever way the object arrives, Initialise sets it up. The
 * attached object takes a path of its own and may arrive before or after the main one, so
 * Initialise can run twice and the setters tolerate a missing object. Release undoes the setup and
 * hands the objects back.
 */
#include "effects/OVSubEffect.h"

#include <cmath>

#include "actors/OVActor.h"
#include "actors/OVActorAnimation.h"
#include "actors/OVActorMain.h"
#include "actors/OVActorManager.h"
#include "core/OVDefine.h"
#include "core/OVGlobal.h"
#include "core/OVSettings.h"
#include "effects/OVBullet.h"
#include "effects/OVEffect.h"
#include "effects/OVEffectComponents.h"
#include "effects/OVEffectData.h"
#include "effects/OVEffectManager.h"
#include "engine/animation/Animation.h"
#include "engine/animation/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Time.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "resources/OVAssetsManager.h"
#include "resources/OVGameObjectPoolManager.h"
#include "resources/OVObjectNameManager.h"
#include "scene/OVAudioManager.h"
#include "scene/OVSceneManager.h"

namespace {

engine::Animation* FirstAnimation(engine::GameObject* go) {
    return go ? go->GetComponentInChildren<engine::Animation>(false) : nullptr;
}

// Covers the descendants of t but not t itself, whose components SetVisible switches. Particle
// systems are played and stopped with false because the recursion reaches each child on its own.
void ShowTree(engine::Transform* t, bool visible) {
    for (int i = 0; i < t->childCount(); ++i) {
        engine::Transform* child = t->GetChild(i);
        engine::GameObject* go = child->GetGameObject();
        if (auto* r = go->GetComponent<engine::Renderer>()) r->enabled = visible;
        if (auto* ps = go->GetComponent<engine::ParticleSystem>()) {
            if (visible)
                ps->Play(false);
            else
                ps->Stop(false);
        }
        ShowTree(child, visible);
    }
}

// True for a role actor or one owned by the main actor. The test against 0 keeps an ownerless
// actor from matching while the main actor's id is itself 0.
bool IsLocalPlayerSide(const OVActorBase* actor) {
    if (!actor) return false;
    return actor->IsRole() || (actor->OwnerId != 0 && actor->OwnerId == OVActorMain::Instance().Id);
}

}  // namespace

OVSubEffect::OVSubEffect(OVEffect* father) : FatherEffect(father) {
    // Both callbacks capture this and are kept as members, because RemoveLoads must name the same
    // callback that the load was started with.
    m_OnEffectLoaded =
        LoadAction([this](const AssetObject& o, const std::string& n, AssetType t) { OnEffectLoaded(o, n, t); });
    m_OnAttachedLoaded = LoadAction(
        [this](const AssetObject& o, const std::string& n, AssetType t) { OnEffectAttachedObjectLoaded(o, n, t); });
}

// Only the pending loads, whose callbacks point here: objects, flash and sound go back through
// Release, which the effect always calls (a destructor may run as the process ends, after the
// pools are gone).
OVSubEffect::~OVSubEffect() { RemoveLoads(); }

// The record's delay and the whole effect's delay add up: 0.5 in the record and a DelayTime of 1
// start this part 1.5 seconds after BornTime.
float OVSubEffect::GetStartDelay() const {
    if (!m_Data) return 0;
    return m_Data->StartDelay + (FatherEffect ? FatherEffect->DelayTime : 0);
}

OVEffectComponents* OVSubEffect::EffectComponents() const { return m_EffectComponents.Get(); }

// Fails only without a record. The birth place is the caster's bind point, or a height on its body
// when GetBindPos finds none; with no caster actor it is the bullet's position, and failing that
// the effect's CasterPos. A part without delay starts loading before this returns, so BornTime and
// BornPos have to be set first.
bool OVSubEffect::Load(const OVSubEffectData* data) {
    if (!data) return false;
    m_Data = data;
    BornTime = engine::Time::time();
    BornPos = FatherEffect ? FatherEffect->CasterPos : engine::Vector3{};
    if (FatherEffect) {
        if (OVActorBase* caster = FatherEffect->Caster()) {
            engine::Vector3 p;
            if (GetBindPos(caster, data, true, p))
                BornPos = p;
            else
                BornPos = caster->Pos() + engine::Vector3{0, BodyParam * caster->Height, 0};
        } else if (const OVBullet* bullet = Bullet()) {
            BornPos = bullet->Pos;
        }
    }
    if (GetStartDelay() <= 0) {
        Visible = true;
        LoadEffectAsset();
    }
    return true;
}

void OVSubEffect::Update() {
    if (!m_Data) return;
    const float age = engine::Time::time() - BornTime;
    // Life counts from BornTime and so includes the delay: with a delay of 1 and a Life of 3 the
    // part shows for about 2 seconds. A Life of 0 or less never expires here. Since this test
    // precedes the delay test, a part whose Life is no longer than its delay dies without being
    // loaded.
    if (m_Data->Life > 0 && age >= m_Data->Life && !Dead) {
        Dead = true;
        Release();
        return;
    }
    // Visible means that the start has been handled, not that an object is on screen; it keeps the
    // asset from being requested again each frame.
    if (Visible || Dead) return;
    const float delay = GetStartDelay();
    if (delay > 0 && age >= delay) {
        Visible = true;
        LoadEffectAsset();
    }
}

std::string OVSubEffect::EffectFile() const {
    if (!m_Data) return {};
    return UseLowEffect ? m_Data->GetLowEffectPaht() : m_Data->Path;
}

// Does nothing while the manager's IsVisible is false. Both callers have set Visible by then, so
// Update does not try again and the part stays without an object.
void OVSubEffect::LoadEffectAsset() {
    if (!OVEffectManager::Instance().IsVisible || !m_Data) return;
    if (!m_Data->AttachedObject.empty()) {
        if (engine::GameObject* go =
                OVGameObjectPoolManager::Instance().GetGameObject(m_Data->AttachedObject, m_Data->UseFrequency)) {
            m_AttachedObject = go;
            // Kept inactive until SetVisible switches it on together with the effect object.
            go->SetActive(false);
        } else {
            // The load may answer before LoadEffect returns. The callback has then already cleared
            // the task id and raised the counter, and storing the returned id would leave a
            // finished load looking pending. The id is kept only if the counter has not moved; the
            // main object's load below does the same.
            const std::uint32_t answers = m_AttachedAnswers;
            const std::uint32_t id =
                OVAssetsManager::Instance().LoadEffect(m_Data->AttachedObject, m_OnAttachedLoaded, AssetType::Effect);
            if (answers == m_AttachedAnswers) m_AttachedObjectLoadTaskId = id;
        }
    }
    UseLowEffect = m_Data->HasLowEffect && OVSettings::Instance().GetQualityLevel() <= 2;
    // Remembered because Release must give the object back to the pool under the path it was taken
    // with.
    m_EffectFile = EffectFile();
    m_Renderer.Reset();
    if (engine::GameObject* go =
            OVGameObjectPoolManager::Instance().GetGameObject(m_EffectFile, m_Data->UseFrequency)) {
        m_EffectObject = go;
        // A pooled object counts as unscaled, which holds because Release divides the scale out
        // before returning it.
        m_AppliedScale = 1;
        // Stops whatever the reused object was playing, so that Initialise starts it afresh.
        SetVisible(false);
        Initialise();
    } else {
        const std::uint32_t answers = m_EffectAnswers;
        const std::uint32_t id =
            OVAssetsManager::Instance().LoadEffect(m_EffectFile, m_OnEffectLoaded, AssetType::Effect);
        if (answers == m_EffectAnswers) m_EffectLoadTaskId = id;
    }
}

// Drops the references without destroying anything; the caller disposes of the object first. The
// cached renderer, components and animation belong to that object, so they have to go with it.
void OVSubEffect::ForgetEffectObject() {
    m_EffectObject.Reset();
    m_Renderer.Reset();
    m_EffectComponents.Reset();
    m_Animation.Reset();
    m_AppliedScale = 1;
}

// A failed load arrives as an empty obj. Initialise still runs then, so the part's sound and
// colour flash play even with nothing to show.
void OVSubEffect::OnEffectLoaded(const AssetObject& obj, const std::string& name, AssetType assetType) {
    ++m_EffectAnswers;
    m_EffectLoadTaskId = 0;
    if (engine::GameObject* old = m_EffectObject.Get()) OVObjectNameManager::Destroy(old);
    ForgetEffectObject();
    if (obj) {
        auto* made = dynamic_cast<engine::GameObject*>(OVObjectNameManager::Instantiate(name, obj.get(), assetType));
        if (made) engine::Object::DontDestroyOnLoad(made);
        m_EffectObject = made;
    }
    Initialise();
}

void OVSubEffect::OnEffectAttachedObjectLoaded(const AssetObject& obj, const std::string& name, AssetType assetType) {
    ++m_AttachedAnswers;
    m_AttachedObjectLoadTaskId = 0;
    if (engine::GameObject* old = m_AttachedObject.Get()) OVObjectNameManager::Destroy(old);
    m_AttachedObject.Reset();
    if (obj) {
        auto* made = dynamic_cast<engine::GameObject*>(OVObjectNameManager::Instantiate(name, obj.get(), assetType));
        if (made) engine::Object::DontDestroyOnLoad(made);
        m_AttachedObject = made;
    }
    Initialise();
}

float OVSubEffect::InitScale() const {
    if (!m_Data) return 1;
    return m_Data->Scale * (FatherEffect ? FatherEffect->ScaleModify : 1.0f);
}

// Runs once for a pooled object and after each load answer, with or without an effect object, so
// every step must bear repeating.
void OVSubEffect::Initialise() {
    Visible = true;
    SetVisible(true);
    if (engine::GameObject* go = m_EffectObject.Get()) {
        // A scale of 0 or below is ignored and the object keeps its own size.
        const float s = InitScale();
        // Once per object: a second arrival (the attached object's) must not scale it again.
        if (s != 1 && s > 0 && m_AppliedScale == 1) {
            SetScale(s);
            m_AppliedScale = s;
        }
        refreshLayer();
        m_EffectComponents = go->GetComponent<OVEffectComponents>();
        if (FatherEffect) {
            SetSpeed(FatherEffect->Speed);
            SetDir(FatherEffect->Dir);
        }
    }
    InitPosition();
    // A second arrival replaces the flash and the sound rather than leaking the first ones.
    StopFlashAndSound();
    InitAddColor();
    // The sound is tied to AudioCasterId alone; when that names no actor, it plays with a null
    // caster and does not fall back to the effect's caster.
    OVActor* audioCaster = FatherEffect && FatherEffect->AudioCasterId
                               ? OVActorManager::Instance().FindActor(FatherEffect->AudioCasterId)
                               : nullptr;
    SoundID = OVAudioManager::Instance().PlaySound(m_Data ? m_Data->GetSound() : std::string(), audioCaster, false,
                                                   false, false, static_cast<std::int32_t>(EUseFrequency::High), false);
    m_Animation.Reset();
    engine::GameObject* go = m_EffectObject.Get();
    if (m_Data && m_Data->FollowActorAnimation && go) {
        m_Animation = FirstAnimation(go);
        OVActorBase* caster = FatherEffect ? FatherEffect->Caster() : nullptr;
        engine::Animation* anim = m_Animation.Get();
        if (anim && caster && caster->ActorAnimation) {
            // The names are copied first so that the loop does not walk the state list while
            // PlayAnimation changes and plays its states.
            std::vector<std::string> names;
            for (const auto& st : anim->states()) names.push_back(st->name());
            for (const std::string& n : names) {
                if (!caster->ActorAnimation->IsPlaying(n)) continue;
                engine::AnimationState* cs = caster->ActorAnimation->GetState(n);
                if (!cs) continue;
                // Takes over the caster's current time and speed, so an effect that arrives 0.4
                // seconds into a swing joins it there instead of starting at 0.
                PlayAnimation(n, cs->layer, static_cast<int>(cs->wrapMode), cs->time, cs->speed);
            }
        }
    }
}

// The flash goes on the caster, but is shown only if the caster or the target is on the local
// player's side. Opaque black in the record means no flash.
void OVSubEffect::InitAddColor() {
    if (OVSceneManager::Instance().HideHitFlash || !m_Data || !FatherEffect) return;
    OVActorBase* caster = FatherEffect->Caster();
    OVActorBase* target = FatherEffect->Target();
    if (!IsLocalPlayerSide(caster) && !IsLocalPlayerSide(target)) return;
    const OVEffectColor black{0, 0, 0, 1};
    if (m_Data->AddColor == black || !caster) return;
    const auto& c = m_Data->AddColor;
    AddColorID = caster->SetAddColor({c.r, c.g, c.b, c.a}, m_Data->AddColorLife, m_Data->AddColorTimeToTop);
}

// Clears both ids whether or not there was anything to stop, so a repeated call does nothing. If
// the caster is gone, its flash id is simply dropped.
void OVSubEffect::StopFlashAndSound() {
    if (AddColorID > 0 && FatherEffect) {
        if (OVActorBase* caster = FatherEffect->Caster()) caster->ClearAddColor(AddColorID);
    }
    AddColorID = 0;
    if (SoundID > 0) OVAudioManager::Instance().StopSound(SoundID);
    SoundID = 0;
}

// Cancels loads still under way, so that no answer reaches this object after its release or
// destruction. An id of 0 means nothing is pending.
void OVSubEffect::RemoveLoads() {
    if (m_EffectLoadTaskId != 0) {
        OVAssetsManager::Instance().RemoveLoad(m_EffectLoadTaskId, m_OnEffectLoaded, LoadMultiAction{},
                                               LoadFailedAction{});
        m_EffectLoadTaskId = 0;
    }
    if (m_AttachedObjectLoadTaskId != 0) {
        OVAssetsManager::Instance().RemoveLoad(m_AttachedObjectLoadTaskId, m_OnAttachedLoaded, LoadMultiAction{},
                                               LoadFailedAction{});
        m_AttachedObjectLoadTaskId = 0;
    }
}

// The loads go first, so no new object can arrive during the clean-up. The attached object is
// handed back before the effect object it may be parented to. Handles and ids are cleared, so a
// second call, such as the effect's own after Update expired the part, finds nothing left to do.
void OVSubEffect::Release() {
    RemoveLoads();
    if (engine::GameObject* go = m_AttachedObject.Get()) {
        if (!OVGameObjectPoolManager::Instance().PutGameObject(go, m_Data ? m_Data->AttachedObject : std::string())) {
            go->GetTransform()->SetParent(nullptr);
            go->SetActive(false);
            OVObjectNameManager::Destroy(go);
        }
    }
    m_AttachedObject.Reset();
    if (engine::GameObject* go = m_EffectObject.Get()) {
        // Undoes the factor set by Initialise before the pool gets the object: one enlarged by 4
        // is scaled by 0.25. Without this, each reuse would multiply the size again.
        if (m_AppliedScale != 1 && m_AppliedScale > 0) SetScale(1 / m_AppliedScale);
        m_AppliedScale = 1;
        // Otherwise the returned object would stay under the actor's bone and share its fate.
        if (m_Data && m_Data->NeedAttachBone) go->GetTransform()->SetParent(nullptr);
        if (!OVGameObjectPoolManager::Instance().PutGameObject(go, m_EffectFile)) {
            go->SetActive(false);
            OVObjectNameManager::Destroy(go);
        }
    }
    ForgetEffectObject();
    StopFlashAndSound();
}

engine::Transform* OVSubEffect::GetAttachedTransform() const {
    engine::GameObject* go = m_EffectObject.Get();
    return go ? go->GetTransform()->Find("attachpoint") : nullptr;
}

// Needs both objects and a child named "attachpoint"; until all are there it does nothing, as the
// two loads finish in either order. The local transform is reset so that the object sits exactly
// on the point.
void OVSubEffect::Attach() {
    engine::GameObject* att = m_AttachedObject.Get();
    engine::Transform* point = GetAttachedTransform();
    if (!att || !point) return;
    engine::Transform* t = att->GetTransform();
    t->SetParent(point, false);
    t->SetLocalPosition({});
    t->SetLocalEulerAngles({});
    t->SetLocalScale({1, 1, 1});
}

// Showing restarts sound, animations and particles from the beginning as well as turning the
// renderers on, so calling it on a visible effect replays it.
void OVSubEffect::SetVisible(bool visible) {
    engine::GameObject* go = m_EffectObject.Get();
    if (!go) return;
    if (auto* src = go->GetComponent<engine::AudioSource>()) {
        if (visible)
            src->Play();
        else
            src->Stop();
    }
    const float animTime = m_Data ? m_Data->AnimationTime : 0;
    // An AnimationTime of 2 gives a playback speed of 0.5. A time of 0 leaves the speeds alone,
    // which also avoids dividing by zero.
    const bool scaled = m_Data && !OVGlobal::IsEqual(animTime, 0);
    if (engine::Animation* anim = FirstAnimation(go)) {
        if (visible) {
            if (scaled)
                for (const auto& st : anim->states()) st->speed = 1 / animTime;
            anim->Play();
        } else {
            anim->Stop();
        }
    }
    if (engine::Animator* an = go->GetComponentInChildren<engine::Animator>(false)) {
        if (visible) {
            an->SetEnabled(true);
            if (scaled) an->speed = 1 / animTime;
            an->Play(0, 0, 0.0f);  // the current state, from its start
        } else {
            an->SetEnabled(false);
        }
    }
    if (!m_Renderer) m_Renderer = go->GetComponent<engine::Renderer>();
    if (engine::Renderer* r = m_Renderer.Get()) r->enabled = visible;
    if (engine::GameObject* att = m_AttachedObject.Get()) att->SetActive(visible);
    if (auto* ps = go->GetComponent<engine::ParticleSystem>()) {
        if (visible)
            ps->Play(false);
        else
            ps->Stop(false);
    }
    ShowTree(go->GetTransform(), visible);
}

namespace {
// Multiplies the scale of particle objects at any depth below t; t itself is scaled by the caller.
void ScaleParticleObjects(engine::Transform* t, float scale) {
    for (int i = 0; i < t->childCount(); ++i) {
        engine::Transform* child = t->GetChild(i);
        if (child->GetGameObject()->GetComponent<engine::ParticleSystem>())
            child->SetLocalScale(child->localScale() * scale);
        ScaleParticleObjects(child, scale);
    }
}
}  // namespace

// Multiplies the current size, so calls accumulate: 2 and then 3 make 6. Release relies on this to
// undo the scale with the inverse factor. Zero, negative and NaN factors are refused.
void OVSubEffect::SetScale(float scale) {
    engine::GameObject* go = m_EffectObject.Get();
    if (!go || !(scale > 0)) return;
    engine::Transform* t = go->GetTransform();
    const auto projectors = go->GetComponentsInChildren<engine::Projector>(true);
    // An object with projectors is sized through their orthographic size, and its transform grows
    // along z only. Trails and particles are not touched on this path.
    if (!projectors.empty()) {
        for (engine::Projector* p : projectors) {
            if (!p->orthographic) continue;
            if (auto* ps = p->GetGameObject()->GetComponent<OVProjectorScale>())
                ps->SetInitSizeByScale(scale);
            else
                p->orthographicSize *= scale;
        }
        engine::Vector3 s = t->localScale();
        s.z *= scale;
        t->SetLocalScale(s);
        return;
    }
    t->SetLocalScale(t->localScale() * scale);
    OVScaleTrails(go, scale);
    ScaleParticleObjects(t, scale);
}

// Unlike the single-factor form, this replaces the local scale. An axis of 0 or less keeps its
// value: (2, 0, 1) sets x and z and leaves y.
void OVSubEffect::SetScale(const engine::Vector3& scale) {
    engine::GameObject* go = m_EffectObject.Get();
    if (!go) return;
    engine::Transform* t = go->GetTransform();
    engine::Vector3 s = t->localScale();
    if (scale.x > 0) s.x = scale.x;
    if (scale.y > 0) s.y = scale.y;
    if (scale.z > 0) s.z = scale.z;
    t->SetLocalScale(s);
}

void OVSubEffect::SetTiling(float tilingX, float tilingY) {
    engine::GameObject* go = m_EffectObject.Get();
    if (!go) return;
    // SetVisible looks for a renderer on the root only, so an object that draws through a child
    // gets its renderer found here.
    if (!m_Renderer) m_Renderer = go->GetComponentInChildren<engine::Renderer>(false);
    engine::Renderer* r = m_Renderer.Get();
    if (!r) return;
    if (auto mat = r->material()) mat->SetTextureScale("_MainTex", {tilingX, tilingY});
}

// Changes only the emission flag; the systems are neither stopped nor restarted.
void OVSubEffect::SetParticleSystemEmission(bool enabled) {
    engine::GameObject* go = m_EffectObject.Get();
    if (!go) return;
    for (engine::ParticleSystem* ps : go->GetComponentsInChildren<engine::ParticleSystem>(false))
        ps->emissionEnabled = enabled;
}

// Has no effect until Initialise has found the object's OVEffectComponents.
void OVSubEffect::SetSpeed(float speed) {
    if (OVEffectComponents* c = m_EffectComponents.Get()) c->SetSpeed(speed);
}

void OVSubEffect::SetDir(const engine::Vector3& dir) {
    engine::GameObject* go = m_EffectObject.Get();
    // A zero vector gives no direction to face, so an effect without a Dir keeps its object's
    // rotation.
    if (!go || dir == engine::Vector3{}) return;
    go->GetTransform()->SetForward(dir);
}

// Initialise sets m_Animation only for records with FollowActorAnimation; for other parts, and for
// names the object has no state for, the call is ignored.
void OVSubEffect::PlayAnimation(const std::string& animationName, int layer, int wrapMode, float time, float speed) {
    engine::Animation* anim = m_Animation.Get();
    if (!anim || animationName.empty()) return;
    engine::AnimationState* st = anim->GetState(animationName);
    if (!st) return;
    st->layer = layer;
    st->wrapMode = static_cast<engine::WrapMode>(wrapMode);
    st->time = time;
    st->speed = speed;
    anim->Play(animationName);
}

// The first matching case wins, and hiding comes first so that no UI setting can bring a hidden
// actor's effect back into view. A part played for an ActorUI without the UI model layer stays on
// the ordinary effect layer, even if its type is UIStand.
void OVSubEffect::refreshLayer() {
    engine::GameObject* go = m_EffectObject.Get();
    if (!go || !m_Data || !FatherEffect) return;
    const std::int32_t light = m_Data->NeedLight ? OVDefine::LayerEffectLight : OVDefine::LayerEffect;
    std::int32_t layer = light;
    if (FatherEffect->IsHideByActorHide() || FatherEffect->IsHideByOtherActorHide())
        layer = OVDefine::LayerHidden;
    else if (FatherEffect->ActorUI && FatherEffect->IsUseUIModelLayer)
        layer = OVDefine::LayerUIModel;
    else if (FatherEffect->ActorUI)
        layer = light;
    else if (m_Data->Type == OVEffectTypes::EffectInstanceType_UIStand)
        layer = OVDefine::LayerUI;
    OVGlobal::SetToLayer(go, layer);
}

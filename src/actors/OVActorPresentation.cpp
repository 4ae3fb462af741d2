// How a full actor looks beyond its model and clips: the blob shadow, opacity with its shader
// swaps, the model's placement, silhouette colour, shadow casting, the grey look, weapon and run
// effects, sounds at the actor, the hit fly, timed scaling, hit points and the mount model's
// materials, shaders and outline.

#include <algorithm>
#include <cfloat>
#include <limits>

#include "actors/OVActor.h"
#include "actors/OVActorManager.h"
#include "core/OVDefine.h"
#include "core/OVGlobal.h"
#include "engine/core/Time.h"
#include "engine/math/Quaternion.h"
#include "engine/render/Camera.h"
#include "resources/OVAssetsManager.h"
#include "scene/OVAudioManager.h"
#include "scene/OVShadowManager.h"
#include "world/OVWorld.h"

namespace {

constexpr const char* kDiffuse = "Custom/Diffuse";
constexpr const char* kTransparentDiffuse = "Custom/Transparent-Diffuse";
// The shader pass that is switched on or off to draw or drop the mount's outline.
constexpr const char* kOutlinePass = "Always";

// The opaque actor shaders only. The transparent one is left out, so callers can tell a faded
// material from a solid one.
bool IsDyeShader(const std::string& name) {
    return name == "Custom/Actor/Kestrin_DyeColor" || name == "Custom/Actor/Kestrin_DyeColor_Role";
}

// A swap that keeps the material's values; a missing shader object (no shader bundle) changes
// nothing.
void Swap(engine::Material& m, const std::shared_ptr<engine::Shader>& shader) {
    if (shader) m.SetShader(shader);
}

// The opacity rule for one material: actor shaders go between the actor's own and the
// transparent actor shader, diffuse shaders between diffuse and transparent diffuse; others stay.
void ApplyOpacity(engine::Material& m, float t, const std::shared_ptr<engine::Shader>& actorShader) {
    OVAssetsManager& assets = OVAssetsManager::Instance();
    // Solid starts at exactly 1: a t of 0.5 swaps to the transparent shader and writes _AlphaVal
    // 0.5, while 1 swaps back and writes no alpha.
    const bool opaque = t >= 1;
    // The transparent actor shader passes this test too; otherwise a faded material could never be
    // swapped back.
    if (OVActor::IsActorShader(m.shaderName)) {
        if (opaque) {
            Swap(m, actorShader);
        } else {
            Swap(m, assets.ActorTransparentShader);
            m.SetFloat("_AlphaVal", t);
        }
    } else if (m.shaderName == kTransparentDiffuse || m.shaderName == kDiffuse) {
        if (opaque) {
            Swap(m, assets.ShaderDiffuse);
        } else {
            Swap(m, assets.ShaderTransparentDiffuse);
            m.SetFloat("_AlphaVal", t);
        }
    }
}

// The mount's skinned mesh renderer: the first in its hierarchy (inactive included), else one
// added to its root.
engine::SkinnedMeshRenderer* MountSkinnedRenderer(engine::GameObject* mount) {
    engine::SkinnedMeshRenderer* smr = mount->GetComponentInChildren<engine::SkinnedMeshRenderer>(true);
    return smr ? smr : mount->AddComponent<engine::SkinnedMeshRenderer>();
}

}  // namespace

// ---- shadow ---------------------------------------------------------------------------------

void OVActor::SetCanShowShadow(bool can) {
    // Switching off hands the blob back to the pool and drops the reference, so this actor no
    // longer moves or hides an object that is the pool's again. Switching on only sets the flag;
    // no shadow is fetched here.
    if (!can)
        if (engine::GameObject* shadow = m_ShadowObject.Get()) {
            if (auto& pool = OVActorManager::Instance().ShadowPool) pool->PutShadow(shadow);
            m_ShadowObject.Reset();
        }
    m_CanShowShadow = can;
}

// Hides the blob while the actor is off the ground, dead, hugged or hidden. ActiveSelf() equal to
// hide means the object is in the wrong state, so SetActive is called only on a change.
void OVActor::UpdateShadow() {
    engine::GameObject* shadow = m_ShadowObject.Get();
    if (!shadow) return;
    const bool hide = IsClimb() || IsJumping() || IsDead() || IsSpecialMove() || IsHugged() || IsHidden;
    if (shadow->ActiveSelf() == hide) shadow->SetActive(!hide);
}

// ---- placement ------------------------------------------------------------------------------

void OVActor::UpdatePosAndFace(bool force) {
    engine::GameObject* model = ActorObject.Get();
    engine::GameObject* mount = ActorMountObject.Get();
    // A passenger is carried by its driver, so the mount is neither moved nor shaken from here.
    const bool passenger = MountDriverId != 0;
    // The agent moves the model every frame by itself; the logic follows it, unshaken and
    // unturned this frame (also when nothing else marked the position, or it would go stale).
    if (IsAgentDriving() && model) {
        SyncPosition(model->GetTransform()->position());
        // Cleared after the sync, so the position just read from the model is not written back to
        // it later.
        m_bPosDirty = false;
        if (engine::GameObject* shadow = m_ShadowObject.Get())
            shadow->GetTransform()->SetPosition(OVShadowManager::GetShadowPos(Pos().x, m_TerrainY, Pos().z));
        return;
    }
    // A hit fly that changed its height moves the model's target point as a new position does.
    if (m_bPosDirty || force || flyHeightVec.y != m_fHitFlyHeight) {
        flyHeightVec.y = m_fHitFlyHeight;
        const engine::Vector3 target = Pos() + flyHeightVec;
        if (mount) {
            if (!passenger) mount->GetTransform()->SetPosition(target);
        } else if (model) {
            engine::Rigidbody* body = m_rigidbody.Get();
            // A shield or hidden actor with a rigid body is moved through the body; the others
            // have their transform written directly.
            if (body && (IsShield || IsHidden))
                body->MovePosition(target);
            else
                model->GetTransform()->SetPosition(target);
        }
        // The blob takes its height from the terrain and not from the target, so it stays on the
        // ground during a hit fly.
        if (engine::GameObject* shadow = m_ShadowObject.Get())
            shadow->GetTransform()->SetPosition(OVShadowManager::GetShadowPos(Pos().x, m_TerrainY, Pos().z));
        // Cleared even when there was no object to move: a model that arrives later is placed here
        // only by force or by another change.
        m_bPosDirty = false;
    }
    // The shake moves the carrying object from where it is, on every call.
    if (!passenger) {
        engine::GameObject* carrier = mount ? mount : model;
        if (carrier && (ShakeOffset.x != 0 || ShakeOffset.y != 0 || ShakeOffset.z != 0))
            carrier->GetTransform()->SetPosition(carrier->GetTransform()->position() + ShakeOffset);
    }
    SetFaceDirection(force);
}

// Turns the mount, or the model when there is no mount, towards Dir(). The argument makes no
// difference.
void OVActor::SetFaceDirection(bool) {
    // Turned every call: the direction written by the movement work is always taken.
    engine::GameObject* mount = ActorMountObject.Get();
    engine::GameObject* model = ActorObject.Get();
    // The driver turns a shared mount, so a passenger only drops its dirty mark.
    if (MountDriverId != 0 && mount) {
        m_bDirDirty = false;
        return;
    }
    engine::GameObject* turned = mount ? mount : model;
    m_bDirDirty = false;
    if (!turned) return;
    // Only the yaw is kept, so a direction with a slope in it turns the object without tilting it.
    eulerAngleVec = {0, engine::Quaternion::FromToRotation(engine::Vector3::forward(), Dir()).eulerAngles().y, 0};
    turned->GetTransform()->SetLocalEulerAngles(eulerAngleVec);
    // Set only once an object has really been turned, not for a passenger on a mount or a missing
    // model.
    m_DirInited = true;
}

// ---- opacity --------------------------------------------------------------------------------

bool OVActor::IsActorShader(const std::string& name) {
    // Covers both the solid and the faded form, so a material is recognised on either side of an
    // opacity swap.
    return IsDyeShader(name) || name == "Custom/Actor/Kestrin_DyeColor_Transparent";
}

// Transparency holds the target, not the value shown at the moment. A zero duration applies it at
// once; any other starts a fade that UpdateTransparency carries on.
void OVActor::SetTransparency(float transparency, float duration) {
    if (duration == 0) {
        Transparency = transparency;
        // A running fade now blends towards the new value.
        if (m_StartChangeTransparencyTime == 0) ApplyTransparency(transparency);
        return;
    }
    // Read before Transparency is overwritten below, or the fade would start at its own target.
    m_StartTransparency = Transparency;
    m_StartChangeTransparencyTime = engine::Time::time();
    m_ChangeTransparencyDuration = duration;
    Transparency = transparency;
    ApplyTransparency(m_StartTransparency);
}

void OVActor::UpdateTransparency() {
    // A start time of 0 means that no fade is running.
    if (m_StartChangeTransparencyTime == 0) return;
    const float e = engine::Time::time() - m_StartChangeTransparencyTime;
    if (e >= m_ChangeTransparencyDuration) {
        // The exact target is applied at the end. A fade to 1 needs this to reach the opaque
        // branch of ApplyOpacity and get the solid shaders back.
        ApplyTransparency(Transparency);
        m_StartChangeTransparencyTime = 0;
        return;
    }
    // A fade from 1 to 0.2 over 2 s has k = 0.25 after 0.5 s and shows 1 + (0.2 - 1) * 0.25 = 0.8.
    const float k = m_ChangeTransparencyDuration > 0 ? e / m_ChangeTransparencyDuration : 1;
    ApplyTransparency(m_StartTransparency + (Transparency - m_StartTransparency) * k);
}

// Paints one opacity over mount, body and attached avatar parts. Without a model nothing is
// painted, the mount included, but the target stays in Transparency.
void OVActor::ApplyTransparency(float t) {
    if (!ActorObject) return;
    SetMountTransparency(t);
    const std::shared_ptr<engine::Shader> actorShader = ActorShader();
    for (auto& m : MeshMaterials)
        if (m) ApplyOpacity(*m, t, actorShader);
    if (engine::SkinnedMeshRenderer* smr = SkinnedMeshRenderer.Get())
        for (auto& m : smr->sharedMaterials())
            if (m) ApplyOpacity(*m, t, actorShader);
    if (Avatar)
        for (OVAvatarPartType p : OVAvatar::AttachParts)
            if (OVAvatarElement* e = Avatar->Element(p); e && e->ColorMaterial)
                ApplyOpacity(*e->ColorMaterial, t, actorShader);
    // Comes last, when the shaders have been swapped.
    SetRenderActorOutline();
}

// Works on the list gathered by SetMountMaterial, so that must have run for the current mount.
// Mount materials return to the actor's own shader when solid.
void OVActor::SetMountTransparency(float t) {
    const std::shared_ptr<engine::Shader> actorShader = ActorShader();
    for (auto& m : MountMeshMaterials)
        if (m) ApplyOpacity(*m, t, actorShader);
}

// ---- layers ---------------------------------------------------------------------------------

void OVActor::RefreshUIModelObject(engine::GameObject* go) {
    if (go) OVGlobal::SetToLayer(go, OVDefine::LayerUIModel);
}

// ---- colours and looks ----------------------------------------------------------------------

void OVActor::SetSpecialEffectColor(const engine::Color& color) {
    // All four channels at zero mean no colour, and an earlier effect then stays as it is. Opaque
    // black (0, 0, 0, 1) still paints.
    if (color.r == 0 && color.g == 0 && color.b == 0 && color.a == 0) return;
    SpecialEffectColor = color;
    SpecialEffectType = 1;
    const std::shared_ptr<engine::Shader> silhouette = OVAssetsManager::Instance().ShaderSilhouette;
    const engine::Material::Vector4 rim{color.r, color.g, color.b, color.a};
    // The shader goes first and its colours after it. When the silhouette shader is absent, the
    // colours are still written to the material's present shader.
    auto paint = [&](engine::Material& m) {
        Swap(m, silhouette);
        m.SetColor("_RimColor", rim);
        m.SetColor("_Color", {1, 1, 1, 1});
    };
    if (engine::SkinnedMeshRenderer* smr = SkinnedMeshRenderer.Get())
        if (auto m = smr->sharedMaterial()) paint(*m);
    for (auto& m : MeshMaterials)
        if (m) paint(*m);
    if (Avatar)
        for (OVAvatarPartType p : OVAvatar::AttachParts)
            if (OVAvatarElement* e = Avatar->Element(p); e && e->ColorMaterial) paint(*e->ColorMaterial);
}

// Sets the mode on the skinned renderer, the listed renderers and the attached avatar parts. Each
// reference is resolved first, since its renderer may be gone.
void OVActor::SetCastShadow(bool bCast) {
    const int mode = bCast ? 1 : 0;
    if (engine::SkinnedMeshRenderer* smr = SkinnedMeshRenderer.Get()) smr->shadowCastingMode = mode;
    for (auto& r : Renderers)
        if (engine::Renderer* rr = r.Get()) rr->shadowCastingMode = mode;
    if (Avatar)
        for (OVAvatarPartType p : OVAvatar::AttachParts)
            if (OVAvatarElement* e = Avatar->Element(p))
                if (engine::Renderer* rr = e->Renderer.Get()) rr->shadowCastingMode = mode;
}

void OVActor::SetRenderGray() {
    if (Avatar) Avatar->SetRenderGray();
    engine::GameObject* go = ActorObject.Get();
    if (!go) return;
    // The look follows Dying() at the time of the call, so the same method turns the grey on at
    // death and off again when called afterwards.
    const float gray = Dying() ? 1.0f : 0.0f;
    for (engine::Renderer* r : go->GetComponentsInChildren<engine::Renderer>(true))
        for (auto& m : r->sharedMaterials())
            if (m) m->SetFloat("_UseGray", gray);
    // The skinned renderer is the first one in the hierarchy, inactive included, or a new one on
    // the root. For one that already existed, this repeats the value written in the loop.
    engine::SkinnedMeshRenderer* smr = go->GetComponentInChildren<engine::SkinnedMeshRenderer>(true);
    if (!smr) smr = go->AddComponent<engine::SkinnedMeshRenderer>();
    if (auto m = smr->sharedMaterial()) m->SetFloat("_UseGray", gray);
}

// ---- effects and sounds ---------------------------------------------------------------------

void OVActor::SetWeaponEffect(std::int32_t weaponEffect) {
    WeaponEffectID = weaponEffect;
    OVEffectService& effects = OVWorld::Effects();
    // The old effect is stopped before the new one plays, even when the id is the same, so a
    // repeated call restarts it. An id of 0 or less only stops.
    if (m_WeaponEffectInstanceID > 0) effects.StopEffect(m_WeaponEffectInstanceID);
    m_WeaponEffectInstanceID = 0;
    // A negative result is stored as 0, so an instance id above 0 always means there is something
    // to stop.
    if (weaponEffect > 0) m_WeaponEffectInstanceID = std::max(effects.PlayEffect(weaponEffect, Id, 0), 0);
}

// Works as SetWeaponEffect does, with its own id and instance, so one hand's effect can change
// without touching the other's.
void OVActor::SetLeftWeaponEffect(std::int32_t leftWeaponEffect) {
    LeftWeaponEffectID = leftWeaponEffect;
    OVEffectService& effects = OVWorld::Effects();
    if (m_LeftWeaponEffectInstanceID > 0) effects.StopEffect(m_LeftWeaponEffectInstanceID);
    m_LeftWeaponEffectInstanceID = 0;
    if (leftWeaponEffect > 0) m_LeftWeaponEffectInstanceID = std::max(effects.PlayEffect(leftWeaponEffect, Id, 0), 0);
}

// A countdown that must be called every frame while running. With an interval of 0.25 s and frames
// of 0.125 s, the first call goes from 0 to -0.125, the second plays and ends at 0, the third goes
// to -0.125 and the fourth plays again.
void OVActor::SetRunEffect(bool show) {
    if (!show || RunEffectID <= 0) {
        // Back to 0, so the next run plays its first effect on its second call.
        m_fRunEffectDuration = 0;
        return;
    }
    if (m_fRunEffectDuration < 0) {
        // The interval is added and not assigned, so the time overshot by a long frame counts
        // towards the next effect.
        m_fRunEffectDuration += RunEffectInterval;
        OVEffectService& effects = OVWorld::Effects();
        const std::int32_t id = effects.PlayEffect(RunEffectID, Id, Pos(), 1, false, 0);
        effects.SetEffectDir(id, Dir());
    }
    m_fRunEffectDuration -= engine::Time::deltaTime();
}

void OVActor::PlaySound(const std::string& soundName, bool dontcaresame) {
    if (soundName.empty()) return;
    OVAudioManager::Instance().PlaySound(soundName, this, false, false, true, 0,
                                         dontcaresame);
}

// ---- hit fly --------------------------------------------------------------------------------

void OVActor::HitFly(float flyHeight) {
    // Only notes the request; UpdateHitFly starts the flight, and while one is still running the
    // request waits for its end.
    m_bHitFly = true;
    m_fHitFlyMaxHeight = flyHeight;
}

void OVActor::UpdateHitFly() {
    const float now = engine::Time::time();
    if (m_bHitFly && m_fHitFlyDuration <= 0) {
        // A height of 2 gives 0.8 s. The height sets only the duration; the curve below takes its
        // rise from HitFlySpeed.
        m_fHitFlyDuration = m_fHitFlyMaxHeight > 0 ? 0.4f * m_fHitFlyMaxHeight : HitFlyDefaultDuration;
        m_fHitFlyStartTime = now;
        m_fHitFlyHeight = 0;
        m_bHitFly = false;
    }
    if (m_fHitFlyDuration <= 0) return;
    const float t = now - m_fHitFlyStartTime;
    if (t <= m_fHitFlyDuration) {
        // A parabola that is 0 at the start and at the full duration D, with its peak of
        // HitFlySpeed * D / 4 at half time. For D = 0.8 that is 0.2 * HitFlySpeed after 0.4 s.
        m_fHitFlyHeight = HitFlySpeed * t - HitFlySpeed * t * t / m_fHitFlyDuration;
    } else {
        // A duration of 0 marks the flight as over, and the zero height makes UpdatePosAndFace
        // lower the model once more.
        m_fHitFlyDuration = m_fHitFlyStartTime = m_fHitFlyMaxHeight = m_fHitFlyHeight = 0;
    }
}

// ---- scale ----------------------------------------------------------------------------------

void OVActor::SetUpdateScale(float updateScale) {
    // Starts a timed change to a positive scale; 0 or less starts the way back to Scale.
    // UpdateScale does the blending.
    m_ScaleBeginTime = engine::Time::time();
    if (updateScale > 0) {
        m_ScaleState = EScaleState::Change;
        // Must precede the next line, which overwrites the old target. With Scale 1, a first
        // change to 2 blends from 1, and a later one to 3 blends from 2.
        m_LastUpdateScale = m_LastUpdateScale > 0 ? m_UpdateScale : Scale;
        m_UpdateScale = updateScale;
    } else {
        m_ScaleState = EScaleState::Restore;
    }
}

void OVActor::UpdateScale() {
    // A restore without an earlier change stops here, because m_UpdateScale is still 0.
    if (m_ScaleState == EScaleState::None || m_UpdateScale <= 0) return;
    const float t = engine::Time::time() - m_ScaleBeginTime;
    if (t <= ScaleTime) {
        // Halfway through ScaleTime, a change from 1 to 2 gives 1.5, and so does the restore from
        // 2 to 1.
        if (m_ScaleState == EScaleState::Change)
            RenderScale = m_LastUpdateScale + (m_UpdateScale - m_LastUpdateScale) * t / ScaleTime;
        else
            RenderScale = m_UpdateScale + (Scale - m_UpdateScale) * t / ScaleTime;
    } else if (m_ScaleState == EScaleState::Change) {
        // Lands on the exact target. m_UpdateScale is kept, because a later restore blends from
        // it.
        RenderScale = m_LastUpdateScale = m_UpdateScale;
        m_ScaleState = EScaleState::None;
    } else {
        // Zero in both means no change is in force, so the next one starts from Scale again.
        m_UpdateScale = m_LastUpdateScale = 0;
        RenderScale = Scale;
        m_ScaleState = EScaleState::None;
    }
    if (engine::GameObject* go = ActorObject.Get()) {
        go->GetTransform()->SetLocalScale({RenderScale, RenderScale, RenderScale});
        // The height is refreshed on each step, after the model has its new scale.
        UpdateHeight();
    }
}

// ---- anchors --------------------------------------------------------------------------------

engine::Vector3 OVActor::GetHitPos() const { return Pos() + engine::Vector3{0, Height + HitHeight, 0}; }

// Projects the logical position, without hit-fly height or shake. Without a main camera the result
// is zero.
engine::Vector3 OVActor::GetModelScreenPos() const {
    engine::Camera* camera = OVWorld::Camera().mainCamera();
    return camera ? camera->WorldToScreenPoint(Pos()) : engine::Vector3{};
}

engine::Transform* OVActor::GetNearestHitPoint(const engine::Vector3& pos) {
    // A dead first point counts as the whole list being gone; dead points further on are only
    // skipped.
    if (HitPoints.empty() || !HitPoints.front()) return nullptr;
    engine::Transform* best = nullptr;
    float bestDistance = std::numeric_limits<float>::max();
    for (auto& ref : HitPoints) {
        engine::Transform* t = ref.Get();
        if (!t) continue;
        const float d = (t->position() - pos).magnitude();
        // The comparison is strict, so of two points equally far away the earlier one wins.
        if (d < bestDistance) {
            bestDistance = d;
            best = t;
        }
    }
    return best;
}

// ---- the mount model's look -----------------------------------------------------------------

void OVActor::SetMountMaterial() {
    // Emptied first, so materials of an earlier mount are no longer faded with this actor; without
    // a mount the list stays empty.
    MountMeshMaterials.clear();
    if (engine::GameObject* mount = ActorMountObject.Get())
        for (engine::Renderer* r : mount->GetComponentsInChildren<engine::Renderer>(false)) {
            // The mount's own shadow object keeps its material and takes no part in fades.
            if (r->GetGameObject()->GetName() == "shadow") continue;
            for (auto& m : r->materials())
                if (m) MountMeshMaterials.push_back(m);
        }
    // The new materials take on the actor's opacity at once instead of waiting for the next
    // change.
    SetMountTransparency(Transparency);
}

// Gives the mount's solid dye materials the actor's shader. Faded ones are left alone, since the
// swap would make them solid; ApplyOpacity brings them to the same shader when the opacity is back
// at 1.
void OVActor::SetMountShader() {
    engine::GameObject* mount = ActorMountObject.Get();
    if (!mount) return;
    const std::shared_ptr<engine::Shader> shader = ActorShader();
    if (!shader) return;
    for (engine::Renderer* r : mount->GetComponentsInChildren<engine::Renderer>(false))
        for (auto& m : r->sharedMaterials())
            if (m && IsDyeShader(m->shaderName)) m->SetShader(shader);
    // The loop sees active objects only. This lookup includes inactive ones, and it adds a skinned
    // renderer to a mount that has none.
    if (auto m = MountSkinnedRenderer(mount)->sharedMaterial(); m && IsDyeShader(m->shaderName)) m->SetShader(shader);
}

void OVActor::SetMountRenderActorOutline() {
    engine::GameObject* mount = ActorMountObject.Get();
    if (!mount) return;
    // The mount follows the actor's own outline setting, on materials with an actor shader only.
    const bool on = RenderActorOutline();
    for (engine::Renderer* r : mount->GetComponentsInChildren<engine::Renderer>(false))
        for (auto& m : r->sharedMaterials())
            if (m && OVGlobal::IsActorShaderName(m->shaderName)) m->SetShaderPassEnabled(kOutlinePass, on);
    if (auto m = MountSkinnedRenderer(mount)->sharedMaterial(); m && OVGlobal::IsActorShaderName(m->shaderName))
        m->SetShaderPassEnabled(kOutlinePass, on);
}

void OVActor::SetActorShader() {
    // The base runs first; the mount then takes whatever ActorShader() returns after it.
    OVActorBase::SetActorShader();
    SetMountShader();
}

/*
 * Carries a death from its first frame to the actor's disappearance. OnStart sets how long the
 * body lies and fades and, for some monsters, prepares a knock-away. Each update then handles the
 * fade and the script call, the hiding at the end and the motion of the body, in that order. The
 * fade, hiding and script clocks are set to -1 once their step is done. SetSkillParams has to come
 * before Start, because OnStart reads the death type and may clear it.
 */
#include "behaviour/OVStateDead.h"

#include <algorithm>

#include "actors/OVActor.h"
#include "actors/OVActorMain.h"
#include "actors/OVActorManager.h"
#include "actors/OVActorMonster.h"
#include "core/OVGlobal.h"
#include "core/OVLogManager.h"
#include "effects/OVEffectManager.h"
#include "engine/core/Time.h"
#include "resources/OVAssetsManager.h"
#include "scene/OVAudioManager.h"
#include "scene/OVSceneManager.h"
#include "script/OVLuaScripteManager.h"
#include "voxel/OVVoxelDefine.h"

using P = OVActorAnimation::AnimationPriority;

namespace {

// Compared with a material's shaderName to choose the swap, so a renamed shader would silently
// drop out of the fade.
constexpr const char* kDiffuse = "Custom/Diffuse";
constexpr const char* kTransparentDiffuse = "Custom/Transparent-Diffuse";
constexpr const char* kSilhouette = "Custom/Silhouette";
constexpr const char* kDye = "Custom/Actor/Kestrin_DyeColor";
constexpr const char* kDyeRole = "Custom/Actor/Kestrin_DyeColor_Role";
constexpr const char* kDyeTransparent = "Custom/Actor/Kestrin_DyeColor_Transparent";

// A shader swap that keeps the material's values; a missing shader object leaves it as it is.
void Swap(engine::Material& m, const std::shared_ptr<engine::Shader>& shader) {
    if (shader) m.SetShader(shader);
}

// These actors lose their shadow, fade and are hidden at the end; the shaders of others are not
// touched.
bool FadesOut(const OVActor* a) { return a->IsMonster() || a->IsPet(); }

void PlayDead(OVActor* a) {
    // ClampForever holds the last pose after the clip has run out, so the body stays down.
    if (a->ActorAnimation)
        a->ActorAnimation->PlayAnimation("dead", P::Highest, engine::WrapMode::ClampForever, false, 1);
}

// Every material the fade writes: the mesh materials, the skinned mesh's and the avatar parts'
// colour materials, each with whether it belongs to the skinned mesh or a part (which take the
// actor-shader rule too).
template <class F>
void ForFadeMaterials(OVActor* a, F f) {
    for (auto& m : a->MeshMaterials)
        if (m) f(*m, false);
    if (engine::SkinnedMeshRenderer* smr = a->SkinnedMeshRenderer.Get())
        for (auto& m : smr->sharedMaterials())
            if (m) f(*m, true);
    if (a->Avatar)
        for (OVAvatarPartType t : OVAvatar::AttachParts)
            if (OVAvatarElement* e = a->Avatar->Element(t); e && e->ColorMaterial) f(*e->ColorMaterial, true);
}

bool Walkable(std::int32_t mask) { return (mask & OVVoxelDefine::VOXEL_MASK_WALKABLE) != 0; }
bool Danger(std::int32_t mask) { return (mask & OVVoxelDefine::VOXEL_MASK_DANGER) != 0; }

}  // namespace

// Clears the old values first, so an id of 0 or below leaves no death type and no flight. An id
// that differs from the one in csv is only logged; the values are used all the same.
void OVStateDead::SetSkillParams(std::int32_t skillID, const OVSkillCsvData& csv) {
    m_DeadFlyDistance = m_DeadFlySpeed = m_DeadFlyHeight = 0;
    m_SkillID = skillID;
    m_SkillCsvData = csv;
    m_DeadType = EDeadType::None;
    if (skillID <= 0) return;
    if (skillID != csv.SkillID)
        OVLogManager::Instance().LogError("StateDead::SetSkillParams error : {0}, {1}", skillID, csv.SkillID);
    m_DeadType = static_cast<EDeadType>(csv.DeadType);
    m_DeadFlyDistance = csv.DeadFlyDistance;
    m_DeadFlySpeed = csv.DeadFlySpeed;
    m_DeadFlyHeight = csv.DeadFlyHeight;
}

void OVStateDead::OnStart() {
    OVActor* a = m_Actor;
    if (!a) return;
    a->StopRimColorFlash();
    if (FadesOut(a)) {
        a->ClearAddColor();
        a->SetCastShadow(false);
        // Lets ReplaceAlpha swap again; left true by an earlier death, it would skip the
        // transparent shaders.
        m_bReplaceShader = false;
    }
    const float now = engine::Time::time();
    m_StartCallLuaTime = m_StartFadeoutTime = m_StartFigureTime = now;
    auto* monster = dynamic_cast<OVActorMonster*>(a);
    // Leaves before the sounds, the knock-away and the stopping of effects. With a disappear time
    // of 0 the fade begins at once, and the actor is hidden after DeathSlagFadeOutTime.
    if (monster && monster->DeathSlag) {
        m_DeadDisapearTime = 0;
        m_ActorFadeoutTime = DeathSlagFadeOutTime;
        m_StartFadeoutTime = now;
        m_DeadType = EDeadType::None;
        return;
    }
    PlayDead(a);
    if (AlreadyDead) {
        m_DeadDisapearTime = 0;
        // Left stale otherwise: an actor added dead fades at once, whatever the last death set.
        m_ActorFadeoutTime = 0;
    } else {
        const float d = a->ActorAnimation ? a->ActorAnimation->GetAnimationTime("dead") : 0;
        if (monster) {
            OVAudioManager& audio = OVAudioManager::Instance();
            const struct {
                const std::string& sound;
                bool speed1X;
            } sounds[] = {{monster->DeadSound, false}, {monster->BossDeadSound, true}};
            for (auto& s : sounds)
                if (!s.sound.empty()) {
                    const std::int32_t id =
                        audio.PlaySound(s.sound, a, false, false, s.speed1X, 0, false);
                    audio.SetSoundPos(id, a->Pos());
                }
        }
        // Both times are 0, so a trap that has died is hidden as soon as the clock has moved on.
        if (monster && monster->MonsterType == OVActorMonster::EMonsterType_Trap) {
            m_DeadDisapearTime = 0;
            m_ActorFadeoutTime = 0;
        } else if (monster && monster->DeathDisappear) {
            // Hidden without a fade: after the clip, or at once for a ShowMonster.
            m_DeadDisapearTime = monster->MonsterType == OVActorMonster::EMonsterType_ShowMonster ? 0 : d;
            m_ActorFadeoutTime = 0;
        } else {
            // The usual case: the body lies for the clip's length, or for the default when that is
            // 0, and fades after it. A clip of 2 seconds hides a monster 2 seconds plus
            // ACTOR_FADEOUT_TIME after its death.
            m_DeadDisapearTime = d > 0 ? d : DEFAULT_DEATH_DURATION;
            m_ActorFadeoutTime = ACTOR_FADEOUT_TIME;
        }
    }
    m_StartDeadTime = 0;
    // Knock-aways are for monsters with EnableDeadType; for any other actor the skill's death type
    // is cleared below.
    if (monster && monster->EnableDeadType) {
        m_StartDeadTime = now;
        // Stands when there is no attacker, its position is not found, or it is on the same spot,
        // where no direction can be derived.
        m_HitStartDir = {1, 0, 0};
        engine::Vector3 attacker;
        if (AttackerID != 0 && OVActorManager::Instance().GetActorPos(AttackerID, attacker)) {
            const engine::Vector3 d = a->Pos() - attacker;
            if (d.magnitude() > 0) m_HitStartDir = d.normalized();
        }
        if (m_DeadType == EDeadType::HitFly) {
            // Speed is a divisor below, and so is the duration that comes from the distance, hence
            // the test for positive values. If one fails, the monster dies where it stands.
            if (m_DeadFlyDistance > 0 && m_DeadFlySpeed > 0 && m_DeadFlyHeight > 0) {
                m_HitStartPos = a->Pos();
                // Chooses the acceleration so that the arc peaks at m_DeadFlyHeight halfway
                // through. Distance 6, speed 6 and height 2 give a duration of 1, half = 0.5, an
                // acceleration of 4 / 0.25 = 16 and a start velocity of 8; at t = 0.5 the height
                // is 4 - 2 = 2.
                m_HitDuration = m_DeadFlyDistance / m_DeadFlySpeed;
                const float half = m_HitDuration * 0.5f;
                m_HitFlyAcc = 2 * m_DeadFlyHeight / (half * half);
                m_HitFlyStartVel = m_HitFlyAcc * half;
            } else {
                m_DeadType = EDeadType::None;
            }
        } else if (m_DeadType == EDeadType::HitBack) {
            if (m_DeadFlyDistance > 0 && m_DeadFlySpeed > 0) {
                m_HitDuration = m_DeadFlyDistance / m_DeadFlySpeed;
                m_HitStartPos = a->Pos();
                m_HitBackEndPos = m_HitStartPos + m_HitStartDir * m_DeadFlyDistance;
                const float y = OVSceneManager::Instance().GetTerrainY(m_HitBackEndPos.x, m_HitBackEndPos.z);
                m_HitBackEndPos.y = y;
            } else {
                m_DeadType = EDeadType::None;
            }
        }
    } else {
        m_DeadType = EDeadType::None;
    }
    OVEffectManager::Instance().StopEffectByActorId(a->Id, true);
}

void OVStateDead::ReplaceAlpha() {
    // UpdateAlpha calls this on each frame of the fade, but the swap is needed once per death.
    if (m_bReplaceShader) return;
    m_bReplaceShader = true;
    OVAssetsManager& assets = OVAssetsManager::Instance();
    ForFadeMaterials(m_Actor, [&](engine::Material& m, bool actorRule) {
        // Dye shaders are swapped on the skinned mesh and avatar parts, plain diffuse on any of
        // the materials. Materials with another shader keep it and merely receive the alpha value.
        if (actorRule && (m.shaderName == kDye || m.shaderName == kDyeRole)) {
            Swap(m, assets.ActorTransparentShader);
            m.SetFloat("_AlphaVal", 1);
        } else if (m.shaderName == kDiffuse) {
            Swap(m, assets.ShaderTransparentDiffuse);
            m.SetFloat("_AlphaVal", 1);
        }
    });
}

void OVStateDead::UpdateAlpha(float now) {
    OVActor* a = m_Actor;
    if (m_StartFigureTime >= 0 && now - m_StartFigureTime > m_DeadDisapearTime) {
        const float t = now - m_StartFigureTime;
        if (FadesOut(a)) {
            ReplaceAlpha();
            // Falls from 1 to 0 after the disappear time: with a quarter of ACTOR_FADEOUT_TIME
            // gone, alpha is 0.75. The clamp holds it at 0 afterwards.
            const float alpha = 1 - std::clamp((t - m_DeadDisapearTime) / ACTOR_FADEOUT_TIME, 0.0f, 1.0f);
            ForFadeMaterials(a, [&](engine::Material& m, bool) { m.SetFloat("_AlphaVal", alpha); });
        } else if (a->IsPlayer() && DeadModelFile && !DeadModelFile->empty()) {
            // Changes the model once; the -1 on the next line keeps later frames from repeating
            // it.
            a->ChangeAvatar(OVAvatarPartType::Armour, *DeadModelFile, 1);
            m_StartFigureTime = -1;
        }
    }
    // Due once, half a second after the disappear time. Any actor uses up this clock, but only the
    // main actor reports to the scripts. The elapsed time is taken before the clock is overwritten
    // with -1.
    if (m_StartCallLuaTime >= 0 && now - m_StartCallLuaTime > m_DeadDisapearTime + 0.5f) {
        const float elapsed = now - m_StartCallLuaTime;
        m_StartCallLuaTime = -1;
        if (a == &OVActorMain::Instance()) {
            OVLuaScripteManager::Instance().CallLuaFunctionGuarded("OVActorMain.onStartDead", elapsed);
        }
    }
}

// Works out the position from the start point and the elapsed time instead of adding up steps, so
// the frame rate does not bend the path.
void OVStateDead::UpdateDeath(float now) {
    OVActor* a = m_Actor;
    const float t = now - m_StartDeadTime;
    OVSceneManager& scene = OVSceneManager::Instance();
    if (m_DeadType == EDeadType::HitFly) {
        const engine::Vector3 p = m_HitStartPos + m_HitStartDir * (t * m_DeadFlySpeed);
        if (t <= m_HitDuration) {
            // The arc is back at 0 when t reaches m_HitDuration; the clamp keeps rounding from
            // pushing the body below the ground there.
            const float h = std::max(t * m_HitFlyStartVel - 0.5f * m_HitFlyAcc * t * t, 0.0f);
            const std::int32_t mask = scene.GetMapMaskByMapPos(p.x, p.z);
            // On walkable ground the arc rides on the terrain height. On danger ground it is
            // measured from 0 instead. Anywhere else the flight stops and the body stays where it
            // was last placed.
            if (Walkable(mask))
                a->SetPos({p.x, scene.GetTerrainY(p.x, p.z) + h, p.z});
            else if (Danger(mask))
                a->SetPos({p.x, h, p.z});
            else
                m_DeadType = EDeadType::None;
        } else {
            // The flight time is over: the body is set down on the terrain, or at the path point's
            // own height where the terrain has none.
            const float y = scene.GetTerrainY(p.x, p.z);
            a->SetPos({p.x, y == OVSceneManager::NoHeight ? p.y : y, p.z});
            m_DeadType = EDeadType::None;
        }
    } else if (m_DeadType == EDeadType::HitBack) {
        if (t <= m_HitDuration) {
            const engine::Vector3 p = m_HitStartPos + (m_HitBackEndPos - m_HitStartPos) * (t / m_HitDuration);
            // The body slides half a unit above the straight line and, on walkable ground, not
            // below the terrain.
            float y = p.y + 0.5f;
            const std::int32_t mask = scene.GetMapMaskByMapPos(p.x, p.z);
            if (Walkable(mask)) {
                y = std::max(y, scene.GetTerrainY(p.x, p.z));
            } else if (!Danger(mask)) {
                m_DeadType = EDeadType::None;
                return;
            }
            a->SetPos({p.x, y, p.z});
        } else {
            m_DeadType = EDeadType::None;
        }
    }
}

void OVStateDead::OnUpdate() {
    OVActor* a = m_Actor;
    const float now = engine::Time::time();
    UpdateAlpha(now);
    // If something else has stopped or replaced the clip, it is played again, so the body does not
    // get up.
    if (a->ActorAnimation && !a->ActorAnimation->IsPlaying("dead")) PlayDead(a);
    if (FadesOut(a) && m_StartFadeoutTime >= 0 && now - m_StartFadeoutTime > m_DeadDisapearTime + m_ActorFadeoutTime) {
        if (engine::GameObject* go = a->ActorObject.Get()) go->SetActive(false);
        // Both clocks are stopped, so neither the fade nor this block runs again for this death.
        m_StartFigureTime = m_StartFadeoutTime = -1;
        // Copied before the script call, because afterwards the actor may no longer carry this id.
        const std::uint32_t id = a->Id;
        if (a->IsMonster()) {
            OVLuaScripteManager::Instance().CallLuaFunctionGuarded("OVActorManager.destroyActor", id);
        }
        OVEffectManager::Instance().StopEffectByActorId(id, false);
        // The scripts' destroy may remove the actor (it is given back once its step is over) or
        // end its death: then this step leaves it alone.
        if (a->Id != id || Finished() || OVActorManager::Instance().FindActor(id) != a) return;
    }
    UpdateDeath(now);
}

// Goes by the shader a material has now, not by a record of what ReplaceAlpha changed. Transparent
// shaders are swapped back, silhouette materials only get their alpha back to 1, and the rest stay
// as they are.
void OVStateDead::RestoreShaders() {
    OVActor* a = m_Actor;
    OVAssetsManager& assets = OVAssetsManager::Instance();
    const std::shared_ptr<engine::Shader> actorShader = a->ActorShader();
    const bool local = a == &OVActorMain::Instance();
    auto meshRule = [&](engine::Material& m) {
        if (m.shaderName == kTransparentDiffuse)
            Swap(m, assets.ShaderDiffuse);
        else if (m.shaderName == kSilhouette)
            m.SetFloat("_AlphaVal", 1);
    };
    for (auto& m : a->MeshMaterials)
        if (m) meshRule(*m);
    auto actorRule = [&](engine::Material& m) {
        if (m.shaderName == kDyeTransparent) {
            Swap(m, actorShader);
            // The pass is enabled for the main actor and disabled for any other.
            if (actorShader && OVGlobal::IsActorShader(actorShader.get())) m.SetShaderPassEnabled("Always", local);
        } else {
            meshRule(m);
        }
    };
    if (engine::SkinnedMeshRenderer* smr = a->SkinnedMeshRenderer.Get())
        for (auto& m : smr->sharedMaterials())
            if (m) actorRule(*m);
    if (a->Avatar)
        for (OVAvatarPartType t : OVAvatar::AttachParts)
            if (OVAvatarElement* e = a->Avatar->Element(t); e && e->ColorMaterial) {
                engine::Material& m = *e->ColorMaterial;
                // Avatar parts get the same swap as the skinned mesh, but their Always pass is
                // left alone.
                if (m.shaderName == kDyeTransparent)
                    Swap(m, actorShader);
                else
                    meshRule(m);
            }
}

void OVStateDead::OnEnd() {
    OVActor* a = m_Actor;
    if (!a) return;
    if (a->ActorAnimation) a->ActorAnimation->StopAnimation("dead");
    engine::GameObject* go = a->ActorObject.Get();
    // Without an actor object, the shadow, the active flag and the shaders are not restored.
    if (!go) return;
    if (engine::Transform* shadow = go->GetTransform()->Find("shadow")) shadow->GetGameObject()->SetActive(true);
    // Undoes the hiding at the end of the fade, for an actor brought back to life after it.
    if (!go->ActiveSelf()) go->SetActive(true);
    // The same test as in OnStart, so shadow casting comes back for the kinds of actor that lost
    // it there.
    if (FadesOut(a)) {
        a->SetCastShadow(true);
        RestoreShaders();
    }
}

// Where a sub-effect's object goes: once when it is ready (InitPosition) and in every after-frame
// step while it is started and alive (UpdatePosition), by its record's placement type.
//
// Bind points are bones of the character skeleton, a few computed points, or named transforms of
// the model's OVEffectBindingConfig, which wins over everything else. A Stand sub-effect whose
// caster-side bind point is not found keeps x and z of its target position and takes height 0.
// A SpaceLink of length 0 sits at its start with scale (1, 1, 0) and keeps its rotation.
//
// Light actors give their position, facing and model object; bullet effects follow the bullet's
// live position and its bind points (a "body" child, the bullet object's binding table); effects
// on a UI preview actor sit on the preview model, its weapon bones or the attach point's weapon.

#include <cmath>
#include <iterator>

#include "actors/OVActor.h"
#include "actors/OVActorAnimation.h"
#include "actors/OVActorLight.h"
#include "actors/OVActorLightManager.h"
#include "actors/OVActorUI.h"
#include "effects/OVBullet.h"
#include "effects/OVBulletManager.h"
#include "effects/OVEffect.h"
#include "effects/OVEffectComponents.h"
#include "effects/OVEffectData.h"
#include "effects/OVSubEffect.h"
#include "engine/core/Time.h"
#include "engine/math/Quaternion.h"
#include "engine/render/Camera.h"
#include "scene/OVAudioManager.h"
#include "ui/OVUIManager.h"
#include "world/OVWorld.h"

namespace {

using engine::Vector3;

// Half the actor's height above its position: at y 1 with Height 2 this gives y 2. It is what
// Follow and Trace fall back on when a bind point is not found.
Vector3 RaisedCentre(const OVActorBase* actor) {
    return actor->Pos() + Vector3{0, OVSubEffect::BodyParam * actor->Height, 0};
}

// Id 0 means no actor, so the manager is not asked. Callers must go by the result before they rely
// on pos.
bool LightPos(std::uint32_t id, Vector3& pos) {
    return id != 0 && OVActorLightManager::Instance().GetActorPos(id, pos);
}

// The UI preview actor's model object, or null.
engine::GameObject* UIModel(const OVEffect& e) { return e.ActorUI ? e.ActorUI->ActorObject.Get() : nullptr; }

// Looks the path up anew on every call, unlike Bone, which remembers what it found. A null model
// gives null, so the result can go straight to ParentTo.
engine::Transform* Under(engine::GameObject* model, const char* path) {
    return model ? model->GetTransform()->Find(path) : nullptr;
}

// The first transform named name among t and its active descendants, depth first.
engine::Transform* FirstActiveNamed(engine::Transform* t, const char* name) {
    // An inactive object ends the search for its whole branch, so a match below a hidden weapon is
    // passed over even if the match itself is switched on.
    if (!t || !t->GetGameObject()->ActiveSelf()) return nullptr;
    if (t->GetGameObject()->GetName() == name) return t;
    for (int i = 0; i < t->childCount(); ++i)
        if (engine::Transform* found = FirstActiveNamed(t->GetChild(i), name)) return found;
    return nullptr;
}

// Billboards of a preview effect face the UI camera.
void FaceUICamera(engine::GameObject* go) {
    engine::Camera* ui = OVWorld::Camera().uiCamera();
    for (OVBillBoard* bb : go->GetComponentsInChildren<OVBillBoard>(true)) bb->targetCamera = ui;
}

// Takes the camera's position and leaves rotation alone. Without a main camera the object stays
// where it was.
void ToMainCamera(engine::Transform& t) {
    if (engine::Camera* cam = OVWorld::Camera().mainCamera()) t.SetPosition(cam->GetTransform()->position());
}

// A link drawn from start to end: turned along it, centred on it and stretched to its length.
void StretchBetween(engine::Transform& t, const Vector3& start, const Vector3& end) {
    const Vector3 span = end - start;
    const float length = span.magnitude();
    // Written as a negated comparison so that a NaN length also lands here, before 1 / length is
    // worked out.
    if (!(length > 1e-6f)) {
        // No direction to turn to: keep the rotation, sit at the start.
        t.SetPosition(start);
        t.SetLocalScale({1, 1, 0});
    } else {
        const Vector3 u = span * (1 / length);
        t.SetRotation(engine::Quaternion::FromToRotation(Vector3::forward(), u));
        t.SetPosition(start + u * (length * 0.5f));
        // The scale along z is a third of the length, so a link of length 3 has scale 1. From (0,
        // 0, 0) to (0, 0, 6) the object sits at (0, 0, 3) with z scale 2.
        t.SetLocalScale({1, 1, length / 3});
    }
}

}  // namespace

// Looked up by id on every call, so a bullet that has ended shows up as null instead of a stale
// pointer. Callers check for null and do not keep the result beyond the step.
OVBullet* OVSubEffect::Bullet() const {
    return FatherEffect && FatherEffect->BulletId != 0 ? OVBulletManager::Instance().FindBullet(FatherEffect->BulletId)
                                                       : nullptr;
}

OVActorLight* OVSubEffect::LightCaster() const {
    return FatherEffect && FatherEffect->CasterId != 0
               ? OVActorLightManager::Instance().FindActor(FatherEffect->CasterId)
               : nullptr;
}

// Searches the remembered slots for this path and model, and walks the hierarchy when none has a
// living bone. Paths are compared by address, so pass the class constants: an equal string stored
// elsewhere would miss and take up another slot.
engine::Transform* OVSubEffect::Bone(engine::GameObject* model, const char* path) const {
    if (!model) return nullptr;
    for (BoneSlot& slot : m_Bones) {
        if (slot.path != path || slot.model.Get() != model) continue;
        // A slot whose bone has died, or was not found in the first place, is searched again and
        // refilled in place. A missing bone therefore costs a search per call, but starts to work
        // as soon as the model has it.
        if (engine::Transform* bone = slot.bone.Get()) return bone;
        engine::Transform* bone = model->GetTransform()->Find(path);
        slot.bone = bone;
        return bone;
    }
    engine::Transform* bone = model->GetTransform()->Find(path);
    BoneSlot& slot = m_Bones[m_NextBone];
    // Slots are replaced in turn, 0, 1, 2, 3 and then 0 again. A fifth pair of model and path
    // pushes out the oldest one, which costs a new search and nothing else.
    m_NextBone = static_cast<std::uint8_t>((m_NextBone + 1) % std::size(m_Bones));
    slot = {path, model, bone};
    return bone;
}

// Caster and target have a table slot each. A link asks for both models in the same frame, and
// with one shared slot they would keep pushing each other out.
OVEffectBindingConfig* OVSubEffect::Bindings(engine::GameObject* model, bool isCaster) const {
    return m_BindingTables[isCaster ? 0 : 1].Get(model);
}

OVActorLight* OVSubEffect::LightTarget() const {
    return FatherEffect && FatherEffect->TargetId != 0
               ? OVActorLightManager::Instance().FindActor(FatherEffect->TargetId)
               : nullptr;
}

// On false pos is zero, and the callers use the bullet's own position instead. Bind types other
// than Body have no point of their own here, so they succeed through the binding table alone.
bool OVSubEffect::GetBindPos(const OVBullet* bullet, const OVSubEffectData* d, bool isCaster, Vector3& pos) const {
    pos = {};
    engine::GameObject* go = bullet ? bullet->BulletObject.Get() : nullptr;
    if (!go || !d) return false;
    bool found = false;
    if ((isCaster ? d->CasterBindType : d->TargetBindType) == BindType_Body)
        if (engine::Transform* body = go->GetTransform()->Find("body")) {
            pos = body->position();
            found = true;
        }
    // Runs after the "body" lookup so that a named transform replaces it. It also turns a miss
    // into a hit when the bullet has no such child.
    if (auto* table = go->GetComponent<OVEffectBindingConfig>())
        if (engine::Transform* bound = table->TryGet(isCaster ? d->CasterBindName : d->TargetBindName)) {
            pos = bound->position();
            found = true;
        }
    return found;
}

// Works out a point from the bind type, then lets the model's binding table replace it. What a
// body point means also depends on the placement type, so the same bone can give different
// positions to different sub-effects. On false pos is still zero, and each caller picks its own
// substitute.
bool OVSubEffect::GetBindPos(OVActorBase* actor, const OVSubEffectData* d, bool isCaster, Vector3& pos) const {
    pos = {};
    // The model is read once: nothing here can destroy it.
    engine::GameObject* model = actor && d ? actor->ActorObject.Get() : nullptr;
    if (!model) return false;
    const auto b = isCaster ? d->CasterBindType : d->TargetBindType;
    const auto t = d->Type;
    bool found = false;
    // Mixes the bone's position with the actor's. With the actor at (5, 0, 7) and the bone at
    // (5.2, 1.1, 6.9), Follow gets the bone itself, Trace gets (5, 1.1, 7) and Stand gets the
    // height alone, (0, 1.1, 0). The hitPoint flag matters for SpaceLink, which gets the bone
    // itself for a body bind and (5, 1.1, 7) for a hit point.
    auto bodyLike = [&](bool hitPoint) {
        if (engine::Transform* bone = Bone(model, BodyBone)) {
            const Vector3 bp = bone->position();
            if (t == EffectInstanceType_Stand)
                pos = {0, bp.y, 0};
            else if (t == EffectInstanceType_Follow || (t == EffectInstanceType_SpaceLink && !hitPoint))
                pos = bp;
            else
                pos = {actor->Pos().x, bp.y, actor->Pos().z};
            return true;
        }
        // Second choice for models without the first bone. Here Follow alone takes the whole bone
        // position; the other types, Stand and SpaceLink included, combine the actor's x and z
        // with the bone's height.
        if (engine::Transform* bone = Bone(model, ScaleBodyBone)) {
            const Vector3 bp = bone->position();
            pos = t == EffectInstanceType_Follow ? bp : Vector3{actor->Pos().x, bp.y, actor->Pos().z};
            return true;
        }
        return false;
    };
    // Tries the first path, then the second if there is one. pos is written on success only, which
    // keeps it zero for a failed lookup.
    auto bone2 = [&](const char* a, const char* b2) {
        engine::Transform* bone = Bone(model, a);
        if (!bone && b2) bone = Bone(model, b2);
        if (!bone) return false;
        pos = bone->position();
        return true;
    };
    switch (b) {
        case BindType_Body:
            found = bodyLike(false);
            break;
        case BindType_Head: {
            // A Scale of 0 counts as 1 to keep the division below finite. With Height 2,
            // RenderScale 1.5 and Scale 1.5 the head point is 2 above the model's position; with
            // Scale 1 it would be 3.
            const float scale = actor->Scale != 0 ? actor->Scale : 1;
            pos = model->GetTransform()->position() +
                  Vector3{0, actor->Height, 0} * actor->RenderScale * (1 / scale);
            found = true;
            break;
        }
        case BindType_Foot:
            pos = actor->Pos();
            found = true;
            break;
        case BindType_LeftHand:
            found = bone2(LeftHandBone, ScaleLeftHandBone);
            break;
        case BindType_RightHand:
            found = bone2(RightHandBone, ScaleRightHandBone);
            break;
        case BindType_Weapon:
            found = bone2(WeaponBone, nullptr);
            break;
        case BindType_WeaponL:
            found = bone2(WeaponBoneL, nullptr);
            break;
        case BindType_HitPoint:
            // A hit point set on the effect is used for whichever side is asked. Without one the
            // body bone stands in, with the flag that makes a SpaceLink use the actor's x and z.
            if (FatherEffect && FatherEffect->CasterHitPoint) {
                pos = FatherEffect->CasterHitPoint->position();
                found = true;
            } else {
                found = bodyLike(true);
            }
            break;
        default:
            break;
    }
    // Comes after the switch on purpose of order: a named transform replaces the point found
    // above, and it can also supply one when the bone is missing or the bind type has no case.
    if (OVEffectBindingConfig* table = Bindings(model, isCaster)) {
        if (engine::Transform* bound = table->TryGet(isCaster ? d->CasterBindName : d->TargetBindName)) {
            pos = bound->position();
            found = true;
        }
    }
    return found;
}

// Returns a transform to parent to, where GetBindPos returns a position. The choices differ: a
// bone type has no second bone here and does not consult the binding table, which serves the
// remaining types such as Foot and HitPoint. Null means there is nothing to attach to.
engine::Transform* OVSubEffect::GetBoneTransform(OVActorBase* actor, const OVSubEffectData* d, bool isCaster) const {
    engine::GameObject* model = actor && d ? actor->ActorObject.Get() : nullptr;
    if (!model) return nullptr;
    switch (isCaster ? d->CasterBindType : d->TargetBindType) {
        case BindType_Body:
            return Bone(model, BodyBone);
        case BindType_Head:
            return Bone(model, HeadBone);
        case BindType_LeftHand:
            return Bone(model, LeftHandBone);
        case BindType_RightHand:
            return Bone(model, RightHandBone);
        case BindType_Weapon:
            return Bone(model, WeaponBone);
        case BindType_WeaponL:
            return Bone(model, WeaponBoneL);
        default: {
            OVEffectBindingConfig* table = Bindings(model, isCaster);
            return table ? table->TryGet(isCaster ? d->CasterBindName : d->TargetBindName) : nullptr;
        }
    }
}

// Hangs the effect object on the bone and clears its local pose, so that it takes position,
// rotation and scale from the bone. With a null bone nothing changes, and an object attached
// earlier stays attached.
void OVSubEffect::ParentTo(engine::Transform* bone) {
    engine::GameObject* go = m_EffectObject.Get();
    if (!go || !bone) return;
    engine::Transform* t = go->GetTransform();
    // Follow steps come here every frame, so the parent is set only when it differs. The local
    // pose below is reset each time, which undoes any drift or turn since the last call.
    if (t->parent() != bone) t->SetParent(bone, false);
    t->SetLocalPosition({});
    t->SetLocalEulerAngles({});
    t->SetLocalScale({1, 1, 1});
}

// A SoundID of 0 or less means no sound is running. Call it after the object has been moved, since
// it copies the object's current world position.
void OVSubEffect::SoundFollows() {
    if (SoundID <= 0) return;
    if (engine::GameObject* go = m_EffectObject.Get())
        OVAudioManager::Instance().SetSoundPos(SoundID, go->GetTransform()->position());
}

// Gives the object its first place, and for Follow and Trace also fills BornPos on the paths that
// work out a bind point. MoveAlongTrace later starts from BornPos, so a change to it here moves
// the start of a timed trace.
void OVSubEffect::InitPosition() {
    engine::GameObject* go = m_EffectObject.Get();
    if (!go || !m_Data || !FatherEffect) return;
    OVEffect& e = *FatherEffect;
    engine::Transform* t = go->GetTransform();
    const auto& d = *m_Data;
    OVActorBase* caster = e.Caster();
    switch (d.Type) {
        case EffectInstanceType_Stand: {
            // A bullet effect needs neither caster nor target. If the bullet has already gone, the
            // object appears where the bullet was launched.
            if (e.BulletId != 0) {
                const OVBullet* bullet = Bullet();
                t->SetPosition(bullet ? bullet->Pos : e.BulletInitPos);
                return;
            }
            if (const OVActorLight* lightCaster = LightCaster()) {
                // Written to the effect, not to a local: PlaceStand reads TargetPos in later
                // frames and would otherwise move the object back to the old place.
                e.TargetPos = lightCaster->Pos();
                if (d.FollowDirection != FollowDirectionType_None) t->SetForward(lightCaster->Dir());
            } else if (caster) {
                Vector3 p;
                // Just the success of the lookup counts here; the point itself is dropped. On a
                // hit TargetPos keeps the height it came with.
                if (!GetBindPos(caster, m_Data, true, p)) e.TargetPos.y = 0;
                if (d.FollowDirection != FollowDirectionType_None) t->SetForward(caster->Dir());
            }
            if (e.IsUIActor) {
                // On the preview model, turned like it when the effect has an attach point.
                engine::GameObject* model = UIModel(e);
                t->SetPosition(model ? model->GetTransform()->position() : e.TargetPos);
                // Replaces any facing set above. Without a model or an attach point the local
                // rotation becomes zero.
                t->SetLocalEulerAngles(model && e.AttachPoint ? model->GetTransform()->localEulerAngles() : Vector3{});
                t->SetLocalScale({1, 1, 1});
                FaceUICamera(go);
                return;
            }
            t->SetPosition(e.TargetPos);
            return;
        }
        case EffectInstanceType_Follow:
        case EffectInstanceType_Trace: {
            // A preview actor comes before bullet and caster, and the branch returns even when its
            // model is not there yet. FollowUIModel then places the object in a later frame.
            if (e.ActorUI) {
                if (engine::GameObject* model = UIModel(e)) {
                    const auto b = d.CasterBindType;
                    if (b == BindType_Weapon || b == BindType_WeaponL) {
                        const bool right = b == BindType_Weapon;
                        engine::Transform* bone = Under(model, right ? WeaponBone : WeaponBoneL);
                        // The second path covers a model that has the weapon transform directly
                        // below its root instead of at the end of a skeleton.
                        if (!bone) bone = Under(model, right ? WeaponModelBone : WeaponModelBoneL);
                        ParentTo(bone);
                    } else if (b == BindType_Foot) {
                        t->SetPosition(model->GetTransform()->position());
                        // The foot bind copies the rotation at birth only; FollowUIModel updates
                        // the position and leaves the rotation as set here.
                        t->SetRotation(model->GetTransform()->rotation());
                    } else if (d.NeedAttachBone) {
                        ParentTo(GetBoneTransform(e.ActorUI, m_Data, true));
                    } else {
                        Vector3 p;
                        BornPos = GetBindPos(e.ActorUI, m_Data, true, p) ? p : model->GetTransform()->position();
                        t->SetPosition(BornPos);
                    }
                }
                if (e.IsUIActor) FaceUICamera(go);
                return;
            }
            if (e.BulletId != 0) {
                const OVBullet* bullet = Bullet();
                if (!bullet) return;
                Vector3 p;
                t->SetPosition(GetBindPos(bullet, m_Data, true, p) ? p : bullet->Pos);
                return;
            }
            if (caster) {
                const auto b = d.CasterBindType;
                if (b == BindType_Weapon || b == BindType_WeaponL) {
                    ParentTo(Bone(caster->ActorObject.Get(), b == BindType_Weapon ? WeaponBone : WeaponBoneL));
                } else if (d.NeedAttachBone) {
                    ParentTo(GetBoneTransform(caster, m_Data, true));
                } else {
                    Vector3 p;
                    // Kept in BornPos first, because the position is set from it further down and
                    // a trace measures its path from it.
                    BornPos = GetBindPos(caster, m_Data, true, p) ? p : RaisedCentre(caster);
                }
                // An object attached to a bone turns with its parent, so a facing set here would
                // twist it away from the bone.
                if (!d.NeedAttachBone && d.FollowDirection != FollowDirectionType_None) t->SetForward(caster->Dir());
            } else if (const OVActorLight* lightCaster = LightCaster()) {
                const auto b = d.CasterBindType;
                if (b == BindType_Weapon || b == BindType_WeaponL) {
                    if (engine::GameObject* model = lightCaster->ActorObject.Get()) ParentTo(model->GetTransform());
                } else {
                    BornPos = lightCaster->Pos();
                }
                if (d.FollowDirection != FollowDirectionType_None) t->SetForward(lightCaster->Dir());
            } else {
                BornPos = e.CasterPos;
            }
            // With NeedAttachBone the place comes from the parent bone, and a world position would
            // pull the object off it.
            if (!d.NeedAttachBone) t->SetPosition(BornPos);
            return;
        }
        // Both ends are read afresh in every step, so birth uses the same code as a frame.
        case EffectInstanceType_SpaceLink:
            UpdatePosition();
            return;
        case EffectInstanceType_BindToCamera:
            ToMainCamera(*t);
            return;
        case EffectInstanceType_UIStand:
            if (engine::GameObject* canvas =
                    OVUIManager::Instance().GetCanvas(static_cast<int>(OVUIManager::CanvasType::Windows))) {
                // Passing false keeps the local values instead of the world pose; they are then
                // reset so the object sits at the canvas origin at scale 1. Without the canvas it
                // keeps its parent.
                t->SetParent(canvas->GetTransform(), false);
                t->SetLocalPosition({});
                t->SetLocalScale({1, 1, 1});
            }
            return;
        default:
            return;
    }
}

// Picks the step for the placement type and moves the sound afterwards, so that the sound gets
// this frame's position. An unknown type returns before the sound is touched. Steps may set Dead;
// LateUpdate then stops calling this from the next frame on.
void OVSubEffect::UpdatePosition() {
    engine::GameObject* go = m_EffectObject.Get();
    if (!go || !m_Data || !FatherEffect) return;
    engine::Transform& t = *go->GetTransform();
    bool placed = true;
    switch (m_Data->Type) {
        case EffectInstanceType_Stand:
            PlaceStand(t);
            break;
        case EffectInstanceType_Follow:
            placed = PlaceFollow(t);
            break;
        case EffectInstanceType_Trace:
            placed = PlaceTrace(t);
            break;
        case EffectInstanceType_SpaceLink:
            placed = PlaceSpaceLink(t);
            break;
        case EffectInstanceType_BindToCamera:
            ToMainCamera(t);
            break;
        case EffectInstanceType_UIStand:
            break;
        default:
            return;
    }
    if (placed) SoundFollows();
}

// Keeps a standing object on the effect's shared TargetPos, Dir and NewScale, so moving the effect
// means changing those fields. A bullet effect follows its bullet instead, and stays at the last
// place once the bullet is gone.
void OVSubEffect::PlaceStand(engine::Transform& t) {
    OVEffect& e = *FatherEffect;
    if (e.BulletId != 0) {
        if (const OVBullet* bullet = Bullet()) t.SetPosition(bullet->Pos);
    } else if (!e.IsUIActor) {
        // The offset is applied once per change: with the caster at (10, 0, 4) and an offset of
        // (1, 0, 0), TargetPos becomes (11, 0, 4) and stays there while the caster walks on.
        // Setting OffsetPosDirty again takes a new reading of the caster.
        if (e.OffsetPosDirty) {
            Vector3 light;
            if (LightPos(e.CasterId, light))
                e.TargetPos = light + e.OffsetPos;
            else if (OVActorBase* caster = e.Caster())
                e.TargetPos = caster->Pos() + e.OffsetPos;
            e.OffsetPosDirty = false;
        }
        // A standing object rarely moves, so the transform is written only when the position
        // differs.
        if (t.position() != e.TargetPos) t.SetPosition(e.TargetPos);
        if (e.Dir != Vector3{}) FaceAlong(t, e.Dir);
        // A zero vector means that no scale is waiting. It is cleared after use so that the scale
        // is applied once and not in every frame.
        if (e.NewScale != Vector3{}) {
            SetScale(e.NewScale);
            e.NewScale = {};
        }
    } else if (m_Data->FollowDirection != FollowDirectionType_OnlyInit) {
        t.SetLocalEulerAngles({});
    }
    // The attached object is not a child that moves by itself here: its position and rotation are
    // copied from the attach transform in each step, after the effect object has been placed.
    engine::GameObject* att = m_AttachedObject.Get();
    if (engine::Transform* point = GetAttachedTransform(); att && point) {
        att->GetTransform()->SetPosition(point->position());
        att->GetTransform()->SetRotation(point->rotation());
    }
}

// The sources are tried in a fixed order: preview actor, bullet, light caster, caster. The first
// that applies decides, even if its bullet or model is missing, in which case the object stays put
// and true is still returned. False is left for an effect with none of them.
bool OVSubEffect::PlaceFollow(engine::Transform& t) {
    OVEffect& e = *FatherEffect;
    OVActorBase* caster = e.Caster();
    if (e.ActorUI) {
        FollowUIModel(t);
    } else if (e.BulletId != 0) {
        if (const OVBullet* bullet = Bullet()) {
            Vector3 p;
            t.SetPosition(GetBindPos(bullet, m_Data, true, p) ? p : bullet->Pos);
        }
    } else if (const OVActorLight* lightCaster = LightCaster()) {
        if (engine::GameObject* model = lightCaster->ActorObject.Get())
            t.SetPosition(model->GetTransform()->position());
    } else if (caster) {
        FollowCaster(*caster, t);
    } else {
        return false;  // nothing left to follow
    }
    return true;
}

void OVSubEffect::FollowUIModel(engine::Transform& t) {
    OVEffect& e = *FatherEffect;
    engine::GameObject* model = UIModel(e);
    if (!model) return;
    const auto b = m_Data->CasterBindType;
    if (b == BindType_Weapon || b == BindType_WeaponL) {
        const bool right = b == BindType_Weapon;
        engine::Transform* bone = Under(model, right ? WeaponBone : WeaponBoneL);
        if (!bone) bone = Under(model, right ? WeaponModelBone : WeaponModelBoneL);
        // The last resort is the weapon shown at the attach point. InitPosition does not search
        // there, so such an effect is attached in its first frame step.
        if (!bone && e.AttachPoint) bone = FirstActiveNamed(e.AttachPoint, right ? "weapon_r" : "weapon_l");
        ParentTo(bone);
    } else if (b == BindType_Foot) {
        t.SetPosition(model->GetTransform()->position());
    } else {
        Vector3 p;
        BornPos = GetBindPos(e.ActorUI, m_Data, true, p) ? p : model->GetTransform()->position();
        t.SetPosition(BornPos);
    }
}

// Attaches to a bone or copies a bind point, by the record. A missing bone leaves the object as it
// is, and the next frame looks again.
void OVSubEffect::FollowCaster(OVActorBase& caster, engine::Transform& t) {
    const OVSubEffectData& d = *m_Data;
    const auto b = d.CasterBindType;
    if (b == BindType_Weapon || b == BindType_WeaponL) {
        if (engine::Transform* bone = Bone(caster.ActorObject.Get(), b == BindType_Weapon ? WeaponBone : WeaponBoneL))
            ParentTo(bone);
    } else if (!d.NeedAttachBone) {
        Vector3 p;
        t.SetPosition(GetBindPos(&caster, m_Data, true, p) ? p : RaisedCentre(&caster));
    } else if (engine::Transform* bone = GetBoneTransform(&caster, m_Data, true)) {
        ParentTo(bone);
    }
    // Must follow the placing above, since ParentTo clears the local rotation and would wipe out
    // the turn.
    if (!d.NeedAttachBone) TurnWithCaster(caster, t);
}

void OVSubEffect::TurnWithCaster(const OVActorBase& caster, engine::Transform& t) {
    const OVSubEffectData& d = *m_Data;
    if (d.FollowDirection == FollowDirectionType_Upper) {
        // The facing is set anew before the upper body angle is added. Without it an angle of 30
        // would add up to 30, 60, 90 over the frames.
        if (caster.ActorObject) FaceAlong(t, caster.Dir());
        if (caster.ActorAnimation)
            t.Rotate(Vector3::up(), caster.ActorAnimation->UpperRotateAngle, engine::Transform::Space::Self);
    } else if (d.FollowDirection == FollowDirectionType_Always) {
        if (d.FollowTargetPos) {
            const Vector3& targetPos = FatherEffect->TargetPos;
            // A zero TargetPos means there is no target point to face.
            if (targetPos != Vector3{}) {
                Vector3 dir = (targetPos - caster.Pos()).normalized();
                // Height is dropped so that a target above or below the caster does not tilt the
                // object.
                dir.y = 0;
                t.SetRotation(engine::Quaternion::FromToRotation(Vector3::forward(), dir));
            }
        } else if (caster.ActorObject) {
            FaceAlong(t, caster.Dir());
        }
    }
}

void OVSubEffect::FaceAlong(engine::Transform& t, const Vector3& dir) {
    // SetForward's own steps: a direction too short to turn to changes nothing.
    if (dir.magnitude() < Vector3::kNormalizeEpsilon) return;
    t.SetRotation(m_Faced.For(dir));
}

// Needs a living target: when neither a light target nor an actor target is found the trace dies
// where it is. If both exist the light target sets the goal.
bool OVSubEffect::PlaceTrace(engine::Transform& t) {
    const OVSubEffectData& d = *m_Data;
    OVEffect& e = *FatherEffect;
    OVActorBase* target = e.Target();
    Vector3 lightTarget;
    const bool hasLightTarget = LightPos(e.TargetId, lightTarget);
    if (!target && !hasLightTarget) {
        Dead = true;
        return false;
    }
    // Other trace types keep their place but still die with their target. True lets the sound go
    // on following.
    if (d.InstanceTraceType != TraceType_Line) return true;
    Vector3 goal;
    if (hasLightTarget) {
        goal = lightTarget;
    } else {
        Vector3 p;
        goal = GetBindPos(target, m_Data, false, p) ? p : RaisedCentre(target);
    }
    MoveAlongTrace(goal, t);
    // Turned after the move so that it looks from its new place. The downward vector given as up
    // puts the object's top side towards the ground.
    if (d.FollowDirection == FollowDirectionType_Always) t.LookAt(goal, Vector3{0, -1, 0});
    return true;
}

// Moves by time if TraceTime is set, otherwise by speed, otherwise straight onto the goal. The
// first two set Dead on arrival and leave the object at its last place; the third stays alive and
// sticks to the goal.
void OVSubEffect::MoveAlongTrace(const Vector3& goal, engine::Transform& t) {
    const OVSubEffectData& d = *m_Data;
    // The trace's clock starts after the delay: born at 10 with a delay of 1, at time 11.5 elapsed
    // is 0.5. Until it is above 0 the object waits at its place.
    const float elapsed = engine::Time::time() - BornTime - GetStartDelay();
    if (d.TraceTime > 0) {
        // From the birth position to the goal in TraceTime, wherever the goal has gone.
        if (elapsed > 0) {
            if (elapsed >= d.TraceTime) {
                Dead = true;
            } else {
                // Measured from BornPos each time and not from the last position, so a moving goal
                // does not change the arrival time. With TraceTime 2 and elapsed 0.5 the object is
                // a quarter of the way to where the goal is now.
                const Vector3 p = BornPos + (goal - BornPos) * (elapsed / d.TraceTime);
                // DisappearDistance is held against the squared distance: a value of 4 ends the
                // trace within 2 units of the goal.
                if ((goal - p).sqrMagnitude() <= d.DisappearDistance)
                    Dead = true;
                else
                    t.SetPosition(p);
            }
        }
    } else if (d.TraceSpeed > 0) {
        // A step of TraceSpeed a second, measured in x-z, until the goal is within a step.
        if (elapsed > 0) {
            const Vector3 c = t.position();
            Vector3 flat = goal - c;
            flat.y = 0;
            const float dist = flat.magnitude();
            const float step = d.TraceSpeed * engine::Time::deltaTime();
            // The x-z share is applied to the whole offset, height included. At speed 6 and a
            // frame of 0.05 the step is 0.3; with 3 left in x-z the object covers a tenth of the
            // way in all three axes. A goal straight above or below has dist 0 and ends the trace,
            // which also avoids dividing by zero.
            if (dist > step)
                t.SetPosition(c + (goal - c) * (step / dist));
            else
                Dead = true;
        }
    } else {
        t.SetPosition(goal);
    }
}

// Draws the link only when both end lookups succeed. Otherwise it keeps its last shape and, unlike
// a trace, is not marked Dead, so it can pick up again.
bool OVSubEffect::PlaceSpaceLink(engine::Transform& t) {
    Vector3 end;
    if (!SpaceLinkEnd(end)) return false;
    Vector3 start;
    if (!SpaceLinkStart(start)) return false;
    StretchBetween(t, start, end);
    return true;
}

// A light target comes before an actor target. Without a bind point the link ends at the actor's
// own position, not at the raised centre a trace aims for.
bool OVSubEffect::SpaceLinkEnd(Vector3& end) const {
    const OVEffect& e = *FatherEffect;
    OVActorBase* target = e.Target();
    if (LightPos(e.TargetId, end)) return true;
    if (!target) return false;
    Vector3 p;
    end = GetBindPos(target, m_Data, false, p) ? p : target->Pos();
    return true;
}

// For a bullet effect the bullet is the start, and once it is gone the link is no longer redrawn,
// even if the caster is still there. Otherwise the light caster comes before the actor, whose
// plain position serves when it has no bind point.
bool OVSubEffect::SpaceLinkStart(Vector3& start) const {
    const OVEffect& e = *FatherEffect;
    if (e.BulletId != 0) {
        const OVBullet* bullet = Bullet();
        if (!bullet) return false;
        Vector3 p;
        start = GetBindPos(bullet, m_Data, true, p) ? p : bullet->Pos;
    } else if (!LightPos(e.CasterId, start)) {
        if (OVActorBase* caster = e.Caster()) {
            Vector3 p;
            start = GetBindPos(caster, m_Data, true, p) ? p : caster->Pos();
        }
    }
    return true;
}

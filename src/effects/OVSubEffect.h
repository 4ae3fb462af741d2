#pragma once
// One live sub-effect of a live effect. It waits out its delay (its record's StartDelay plus the
// effect's DelayTime), then takes its effect object (the record's Path, or the low-quality variant
// at quality level 2 or lower) and its optional attached object from the object pool or through a
// load; once an object is there it shows it, scales it (record Scale x effect ScaleModify, when
// that is not 1 and is positive), puts it on its layer, sets speed and direction, places it, starts
// its sound and, for the local player's fights, a colour flash on the caster. Every after-frame
// step it places the object again (OVSubEffectPlacement.cpp). Its Life counts from birth; when it
// ends, or the effect is released, it gives everything back.
//
// Arrivals by load run the initialisation step once each, but the scale is applied once per
// effect object and release undoes exactly what was applied, so a pooled object never comes back
// scaled; a running sound and flash are stopped before the next arrival starts new ones.

#include <cstdint>
#include <string>

#include "effects/OVEffectTypes.h"
#include "engine/core/Ref.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/scene/GameObject.h"
#include "resources/AssetTypes.h"

class OVEffect;
class OVSubEffectData;
class OVActor;
class OVActorBase;
class OVActorLight;
class OVBullet;
class OVEffectBindingConfig;
class OVEffectComponents;

namespace engine {
class Animation;
class Renderer;
class Transform;
}  // namespace engine

class OVSubEffect : public OVEffectTypes {
public:
    static constexpr float BodyParam = 0.5f;
    static constexpr const char* BodyBone = "Bip01/Bip01 Pelvis/Bip01 Spine";
    static constexpr const char* LeftHandBone =
        "Bip01/Bip01 Pelvis/Bip01 Spine/Bip01 Spine1/Bip01 Neck/Bip01 L Clavicle/Bip01 L UpperArm/Bip01 L "
        "Forearm/Bip01 L Hand";
    static constexpr const char* RightHandBone =
        "Bip01/Bip01 Pelvis/Bip01 Spine/Bip01 Spine1/Bip01 Neck/Bip01 R Clavicle/Bip01 R UpperArm/Bip01 R "
        "Forearm/Bip01 R Hand";
    static constexpr const char* WeaponBone =
        "Bip01/Bip01 Pelvis/Bip01 Spine/Bip01 Spine1/Bip01 Neck/Bip01 R Clavicle/Bip01 R UpperArm/Bip01 R "
        "Forearm/Bip01 R Hand/weapon_r";
    static constexpr const char* WeaponBoneL =
        "Bip01/Bip01 Pelvis/Bip01 Spine/Bip01 Spine1/Bip01 Neck/Bip01 L Clavicle/Bip01 L UpperArm/Bip01 L "
        "Forearm/Bip01 L Hand/weapon_l";
    static constexpr const char* HeadBone = "Bip01_Head";
    static constexpr const char* ScaleBodyBone = "s_Bip01_Spine";
    static constexpr const char* ScaleLeftHandBone = "s_Bip01_L_Hand";
    static constexpr const char* ScaleRightHandBone = "s_Bip01_R_Hand";
    static constexpr const char* WeaponModelBone = "weapon_r";
    static constexpr const char* WeaponModelBoneL = "weapon_l";

    explicit OVSubEffect(OVEffect* father);
    ~OVSubEffect();
    OVSubEffect(const OVSubEffect&) = delete;
    OVSubEffect& operator=(const OVSubEffect&) = delete;

    OVEffect* FatherEffect = nullptr;
    engine::Vector3 BornPos;
    float BornTime = 0;
    bool Dead = false;
    bool Visible = false;
    bool CanUpdateScale = false;
    std::int32_t AddColorID = 0;
    std::int32_t SoundID = 0;
    bool UseLowEffect = false;

    // Birth: keeps the record, starts the clock and the birth position; false for none.
    bool Load(const OVSubEffectData* data);
    void Update();
    // Places the object while it shows; defined here so that the effect's after-frame loop calls
    // the placement directly.
    void LateUpdate() {
        if (Visible && !Dead) UpdatePosition();
    }
    // Gives back objects, loads, flash and sound; a second call finds nothing to give back.
    void Release();

    const OVSubEffectData* Data() const { return m_Data; }
    engine::GameObject* EffectObject() const { return m_EffectObject.Get(); }
    engine::GameObject* AttachedObject() const { return m_AttachedObject.Get(); }
    OVEffectComponents* EffectComponents() const;
    float GetStartDelay() const;
    engine::Transform* GetAttachedTransform() const;
    void Attach();

    void SetVisible(bool visible);
    void SetScale(float scale);
    void SetScale(const engine::Vector3& scale);
    void SetTiling(float tilingX, float tilingY);
    void SetParticleSystemEmission(bool enabled);
    void SetSpeed(float speed);
    void SetDir(const engine::Vector3& dir);
    void PlayAnimation(const std::string& animationName, int layer, int wrapMode, float time, float speed);
    void refreshLayer();

    // Placement (OVSubEffectPlacement.cpp).
    bool GetBindPos(OVActorBase* actor, const OVSubEffectData* effectData, bool isCaster, engine::Vector3& pos) const;
    // A bullet's bind point: its child "body" for the Body bind type, overridden by the bullet
    // object's binding table; false without a bullet object.
    bool GetBindPos(const OVBullet* bullet, const OVSubEffectData* effectData, bool isCaster,
                    engine::Vector3& pos) const;
    engine::Transform* GetBoneTransform(OVActorBase* actor, const OVSubEffectData* effectData, bool isCaster) const;
    void InitPosition();
    void UpdatePosition();

    // The pool key of the effect object in use.
    std::string EffectFile() const;
    // The uniform scale applied to the current effect object (1 for none).
    float AppliedScale() const { return m_AppliedScale; }

private:
    void LoadEffectAsset();
    void OnEffectLoaded(const AssetObject& obj, const std::string& name, AssetType assetType);
    void OnEffectAttachedObjectLoaded(const AssetObject& obj, const std::string& name, AssetType assetType);
    void Initialise();
    void InitAddColor();
    void StopFlashAndSound();
    void RemoveLoads();
    float InitScale() const;
    void ForgetEffectObject();
    void ParentTo(engine::Transform* bone);
    // The effect's bullet, its light caster and light target (null when they are gone).
    OVBullet* Bullet() const;
    OVActorLight* LightCaster() const;
    OVActorLight* LightTarget() const;
    void SoundFollows();
    // The descendant of an actor's model at the path (one of the bone names kept as constants,
    // told apart by address) and the model's binding table of the caster or the target; none
    // without a model. Both are remembered from frame to frame: a bone until it dies or the
    // actor's model changes, so that a lost bone is looked up again; a table until the model's
    // components change.
    engine::Transform* Bone(engine::GameObject* model, const char* path) const;
    OVEffectBindingConfig* Bindings(engine::GameObject* model, bool isCaster) const;
    // The steps of UpdatePosition by placement type. False when the step gives up for this frame
    // (nothing left to follow or link, or the trace died), and the sound stays where it was.
    void PlaceStand(engine::Transform& t);
    bool PlaceFollow(engine::Transform& t);
    void FollowUIModel(engine::Transform& t);
    void FollowCaster(OVActorBase& caster, engine::Transform& t);
    void TurnWithCaster(const OVActorBase& caster, engine::Transform& t);
    // Turns t to face dir as Transform::SetForward does. The look rotation made for a direction is
    // kept for the next step that asks for the same direction, bit for bit: a caster keeps its
    // facing for most frames, even while it walks a straight leg.
    void FaceAlong(engine::Transform& t, const engine::Vector3& dir);
    bool PlaceTrace(engine::Transform& t);
    void MoveAlongTrace(const engine::Vector3& goal, engine::Transform& t);
    bool PlaceSpaceLink(engine::Transform& t);
    bool SpaceLinkEnd(engine::Vector3& end) const;
    bool SpaceLinkStart(engine::Vector3& start) const;

    const OVSubEffectData* m_Data = nullptr;
    engine::Ref<engine::GameObject> m_EffectObject;
    engine::Ref<engine::GameObject> m_AttachedObject;
    engine::Ref<OVEffectComponents> m_EffectComponents;
    engine::Ref<engine::Animation> m_Animation;
    engine::Ref<engine::Renderer> m_Renderer;
    std::uint32_t m_EffectLoadTaskId = 0;
    std::uint32_t m_AttachedObjectLoadTaskId = 0;
    std::uint32_t m_EffectAnswers = 0;
    std::uint32_t m_AttachedAnswers = 0;
    float m_AppliedScale = 1;
    struct BoneSlot {
        const char* path = nullptr;
        engine::Ref<engine::GameObject> model;
        engine::Ref<engine::Transform> bone;
    };
    // The world rotation FaceAlong last turned to, for the direction it was given.
    engine::KeptLookRotation m_Faced;
    mutable engine::CachedComponent<OVEffectBindingConfig> m_BindingTables[2];
    mutable std::uint8_t m_NextBone = 0;
    // Room for a body bone and its fallback, on the caster and on the target.
    mutable BoneSlot m_Bones[4];
    // Used while loading only, so after what a frame's placement reads.
    LoadAction m_OnEffectLoaded;
    LoadAction m_OnAttachedLoaded;
    std::string m_EffectFile;
};

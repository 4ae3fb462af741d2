#pragma once
// The actor preview of a dialog: one full character shown under a designer-placed node. The
// component owns a private UI actor (never registered with the actor manager) that it creates,
// steps every frame and releases; it keeps the preview's pose, plays the actor's clips under the
// dialog rules, plays effects on it (a body, a weapon and a left-weapon slot and a ring of
// effects that replaces its oldest), and loads extra models through the asset loader: backdrops
// (a single one, or several switchable ones), a left-hand weapon and a mount.
//
// Pose, clip and effect requests made before the model is there are stored and applied when it
// arrives. It draws nothing itself; the camera-rendered preview (UIActor) derives from it, and
// the camera operations are empty here.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/math/Vector3.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/ui/FieldJson.h"
#include "engine/ui/ObjectPath.h"
#include "resources/AssetTypes.h"

class OVActor;
class OVActorUI;

class UIActorModel : public engine::Behaviour {
public:
    static constexpr const char* TypeName = "UIActorModel";
    // The script's second Mount form onwards: mount file, point and the three actions.
    struct MountCall {
        std::string mount, point, action, runAction, specialAction;
    };

    UIActorModel();
    ~UIActorModel() override;

    // ---- designer-set fields (read from the UI template) ----
    engine::ObjectPathRef<engine::Transform> actorPoint;
    engine::ObjectPathRef<engine::Transform> effectPoint;
    engine::ObjectPathRef<engine::Transform> sceneNode;
    float SceneWidthLengthRatio = 1;
    std::int32_t MultiEffectMaxCount = 0;

    // ---- stored state ----
    float ActorScale = 1;
    engine::Vector3 PosOffset;
    engine::Vector3 m_mountOffset;
    engine::Vector3 m_mountRotation{0, 180, 0};
    std::string m_anim;
    std::int32_t m_layer = 0;
    engine::Vector3 m_Ratation{0, 180, 0};
    std::int32_t m_EffectID = 0, m_EffectInstanceID = 0;
    std::int32_t m_WeaponEffectID = 0, m_WeaponEffectInstanceID = 0;
    std::int32_t m_LeftWeaponEffectID = 0, m_LeftWeaponEffectInstanceID = 0;
    std::string m_lastAnimationName;
    std::int32_t m_wrapMode = 0;  // engine wrap mode: Default 0, Once 1, Loop 2
    std::string m_scenePath;
    std::vector<std::int32_t> m_MultiEffectInstanceIDs;
    std::int32_t multiEffectIndex = 0;
    bool autoRotate = false;
    float autoRotationSpeed = 0;
    bool hasMount = false;

    // ---- read-only properties ----
    bool IsActorLoaded() const { return m_actor != nullptr; }
    bool IsAllObjectLoaded() const;
    engine::GameObject* ActorObject() const;
    engine::GameObject* ActorMountObject() const;
    float ActorHeight() const;
    OVActorUI* actor() const { return m_actor.get(); }
    engine::Transform* leftWeaponPoint() const { return m_leftWeaponPoint.Get(); }
    engine::GameObject* sceneObject() const { return m_sceneObj.Get(); }
    // The switchable backdrop loaded for that path (null while loading or after a failure).
    engine::GameObject* multiSceneObject(const std::string& path) const;
    bool multiSceneWanted(const std::string& path) const;
    engine::GameObject* leftWeaponObject() const { return m_leftWeaponObj.Get(); }

    // ---- engine steps ----
    void Awake() override;
    void OnEnable() override;
    void Update() override;
    void OnDestroy() override;
    // The process is going down: the actor is released now, while the managers it hands its
    // model, clips and effects back to are still there (scene objects outlive them at exit).
    void OnApplicationQuit() override { OnDestroy(); }

    // ---- model and looks ----
    void SetActorModel(const std::string& modelfile);
    void SetActorBackupModel(const std::string& modelfile);
    void SetSceneModel(const std::string& modelPath);
    void SetMultiSceneModel(const std::string& modelPath, bool isShow);
    void SetLeftWeaponPoint(bool bHasPoint);
    void SetLeftWeaponModel(const std::string& modelPath);
    void ChangeAvatar(int type, const std::string& file);
    void SetAvatarBackupModel(int type, const std::string& file);
    void ChangeAvatarColor(int avatarType, int index, const std::string& color);
    void SetIdleEmotion(const std::string& emotion);
    void ChangeEmotion(const std::string& emotion, int prioriy, int mode);
    void ChangeTextureTile(int avatarType, const std::string& name);
    void ChangeDyeColor(int index, const std::string& color);

    // ---- clips ----
    void PlayActorAnimation(const std::string& anim, int layer, int wrapMode);
    void StopActorAnimation(const std::string& name);
    bool IsPlaying(const std::string& name) const;
    void PlayActorAnimationConsiderLastAnim(const std::string& name);
    void CleanLastAnimationWhenDialog() { m_lastAnimationName.clear(); }
    void PlayActorAnimationUntilLastAnimEnd(const std::string& name, int layer, int wrapMode);
    void PlayRootAnimaton(const std::string& name);
    void StopRootAnimation();

    // ---- effects: each answers 0 ----
    int PlayEffect(int id, bool isUseUIModelLayer);
    int PlayWeaponEffect(int id);
    int PlayLeftWeaponEffect(int id);
    void PlayMultiEffect(int id);
    void StopMultiEffect();

    // ---- pose ----
    void SetActorScale(float scale);
    float GetActorScale() const { return ActorScale; }
    void SetActorOffset(float x, float y, float z) { SetActorOffset(engine::Vector3{x, y, z}); }
    void SetActorOffset(const engine::Vector3& offset);
    void SetActorRotation(float x, float y, float z) { SetActorRotation(engine::Vector3{x, y, z}); }
    void SetActorRotation(const engine::Vector3& rotation);
    void ResetActorRotation();
    void SetActorPointRotation(float x, float y, float z);
    void SetMountOffset(float x, float y, float z);
    void SetMountRotation(float x, float y, float z);
    void ExchangeParent(UIActorModel* other);

    // ---- mount ----
    void Mount(MountCall call);
    void UnMount();

    // ---- the camera-rendered preview's operations: empty in this base ----
    virtual void OnSceneLoaded(engine::GameObject*) {}
    virtual void SetAutoRotationSpeed(float speed) {
        autoRotationSpeed = speed;
        autoRotate = true;
    }
    virtual void OnObjectLoadedEvent() {}
    virtual void SetRaycastTarget(bool) {}
    virtual void SetCameraParam(const engine::Vector3&, const engine::Vector3&, int) {}
    virtual void SetCameraParam(const engine::Vector3&, const engine::Vector3&, int, float, float) {}
    virtual void SetActorPointParam(const engine::Vector3&, const engine::Vector3&) {}
    virtual void PlayCameraAnim(const std::string&) {}
    virtual void SetPostProcess(bool, bool, bool) {}

    // Registers the type and its designer-set fields for bundles.
    static void RegisterType();
    // The designer-set fields of this type, for it and the types derived from it.
    template <class C>
    static engine::fieldjson::FieldTable<C> ModelFields() {
        auto path = [](engine::ObjectPathRef<engine::Transform> UIActorModel::*member) {
            return std::pair{[member](C& c, const std::string& p) { (c.*member).SetPath(p); },
                             [member](const C& c) { return (c.*member).ToJson(c); }};
        };
        const auto [setActor, getActor] = path(&UIActorModel::actorPoint);
        const auto [setEffect, getEffect] = path(&UIActorModel::effectPoint);
        const auto [setScene, getScene] = path(&UIActorModel::sceneNode);
        engine::fieldjson::FieldTable<C> t;
        t.Enabled()
            .Path("actorPoint", setActor, getActor)
            .Path("effectPoint", setEffect, getEffect)
            .Path("sceneNode", setScene, getScene)
            .Member("SceneWidthLengthRatio", &UIActorModel::SceneWidthLengthRatio)
            .Member("MultiEffectMaxCount", &UIActorModel::MultiEffectMaxCount);
        return t;
    }

private:
    void Create();
    void DetachLoads();
    void OnObjectLoaded(OVActor* actor);
    void OnObjectMount(OVActor* actor);
    void PlayFixed(const std::string& name, int priority, int wrapMode);
    bool HasAnimationComponent() const;
    engine::Transform* SceneNode();
    // Parents a loaded backdrop under the scene node with a unit local pose.
    void PlaceBackdrop(engine::GameObject* go);
    void TargetShadowProjector(engine::GameObject* backdrop);
    engine::GameObject* InstantiateModel(const AssetObject& obj, const std::string& name, AssetType type);
    void OnSceneLoadedAsset(const AssetObject& obj, const std::string& name, AssetType type);
    void OnMultiSceneLoaded(const AssetObject& obj, const std::string& name, AssetType type);
    void OnLeftWeaponLoaded(const AssetObject& obj, const std::string& name, AssetType type);
    engine::Routine UntilLastAnimEnd(std::string name, int layer, int wrapMode);

    std::unique_ptr<OVActorUI> m_actor;
    bool m_Created = false;
    engine::Ref<engine::Transform> m_leftWeaponPoint;
    std::uint32_t m_LoadSceneTaskId = 0;
    engine::Ref<engine::GameObject> m_sceneObj;
    std::map<std::string, engine::Ref<engine::GameObject>> m_dicSceneObj;
    std::map<std::string, bool> m_dicSceneState;
    std::map<std::string, std::uint32_t> m_dicSceneLoadInstance;
    engine::Ref<engine::GameObject> m_leftWeaponObj;
    std::uint32_t m_loadLeftWeaponTaskId = 0;
    LoadAction m_OnSceneLoaded;
    LoadAction m_OnMultiSceneLoaded;
    LoadAction m_OnLeftWeaponLoaded;
};

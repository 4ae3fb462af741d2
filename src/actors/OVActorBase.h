#pragma once
// The base of every character that shows a model: identity, logical position and facing, the
// model file with its backup, the asynchronous model load with one fallback to the backup, the
// model object, its materials and skinned mesh renderer, the avatar and the animation driver.
//
// Model flags:    m_NeedLoadModel  m_ModelInited  m_ModelReleased  Loading
//   new                false           false          true          false
//   armed              true            true           false         unchanged
//   requested          false           true           false         true
//   answered           false           true           false         false
//   released           false           false          true          unchanged

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "actors/OVActorAnimation.h"
#include "actors/OVAvatar.h"
#include "engine/assets/Material.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector3.h"
#include "engine/render/Renderer.h"
#include "engine/scene/GameObject.h"
#include "resources/AssetTypes.h"
#include "world/OVWorld.h"

enum class EActorType : std::int32_t {
    Main = 0,
    Player = 1,
    Monster = 2,
    NPC = 3,
    Pet = 4,
    Partner = 5,
    FarmAnimal = 6,
    ActorUI = 7,
    Pub = 8,
    CRPlayer = 9,
    RaceAthlete = 10,
};

// The member's name ("Monster"), or "" for a value outside the kinds.
const char* EActorTypeName(EActorType type);

// A sound played at an actor reports its id and starts at its position.
class OVActorBase : public OVSoundCaster {
public:
    static constexpr const char* HeadBone = "Bip01/Bip01 Pelvis/Bip01 Spine/Bip01 Spine1/Bip01 Neck/Bip01 Head";
    static constexpr std::uint32_t ModelLoadType = 134;  // CacheObject | InstantiateQueue | LoadAsync

    OVActorBase();
    virtual ~OVActorBase();
    OVActorBase(const OVActorBase&) = delete;
    OVActorBase& operator=(const OVActorBase&) = delete;

    std::uint32_t Id = 0;
    EActorType Type = EActorType::Main;
    float Height = 1;
    std::unique_ptr<OVAvatar> Avatar;
    engine::Ref<engine::GameObject> ActorObject;
    bool Loading = false;
    bool IsShield = false;
    float Scale = 1;
    float RenderScale = 1;
    std::uint32_t OwnerId = 0;
    bool IsBattleDrive = false;
    std::unique_ptr<OVActorAnimation> ActorAnimation;
    engine::Ref<engine::GameObject> ActorMountObject;
    bool QuickRun = false;
    bool NeedDynamicAnim = false;

protected:
    // Read by every frame's step, so kept with the fields above (the tints and the rim flash,
    // also read every frame, follow the declarations below).
    engine::Vector3 m_Pos;
    engine::Vector3 m_Dir;

public:

    bool IsRole() const { return Type == EActorType::Main; }
    bool IsPlayer() const { return Type == EActorType::Player; }
    bool IsMonster() const { return Type == EActorType::Monster; }
    bool IsNpc() const { return Type == EActorType::NPC; }
    bool IsPet() const { return Type == EActorType::Pet; }
    bool IsRobot() const { return Type == EActorType::Partner; }
    bool IsFarmAnimal() const { return Type == EActorType::FarmAnimal; }
    bool IsUIActor() const { return Type == EActorType::ActorUI; }
    bool IsPub() const { return Type == EActorType::Pub; }
    bool IsCRPlayer() const { return Type == EActorType::CRPlayer; }
    bool IsRaceAthlete() const { return Type == EActorType::RaceAthlete; }

    // The base name of the model file in use ("actor/x.bundle" gives "x").
    const std::string& ModelFileWithoutExtension() const {
        return m_UseBackupModel ? m_BackupModelFileWithoutExtension : m_ModelFileWithoutExtension;
    }
    // The second piece of the name split at every '.' and '/'; "" when there is none.
    static std::string BaseName(const std::string& file);

    void ChangeAvatar(OVAvatar::OVAvatarPartType type, const std::string& file, float scale) {
        if (Avatar) Avatar->ChangeAvatar(type, file, scale);
    }
    void SetAvatarBackupModel(OVAvatar::OVAvatarPartType type, const std::string& file) {
        if (Avatar) Avatar->SetAvatarBackupModel(type, file);
    }
    void InitAvatar() {
        if (Avatar) Avatar->Init();
    }
    void Load();

    virtual engine::Vector3 Pos() const { return m_Pos; }
    virtual void SetPos(const engine::Vector3& p) { m_Pos = p; }
    virtual engine::Vector3 Dir() const { return m_Dir; }
    virtual void SetDir(const engine::Vector3& d) { m_Dir = d; }
    virtual void LookAt(const engine::Vector3& point);
    virtual void SetScaleImmediate(float scale);
    virtual bool IsFighting() const { return m_IsFighting; }
    virtual void SetIsFighting(bool f) { m_IsFighting = f; }
    virtual bool IsHugging() const { return false; }
    virtual void FixMountPos() {}
    virtual engine::Transform* GetNearestHitPoint(const engine::Vector3&) { return nullptr; }
    virtual bool IsDead() const { return false; }
    virtual void Init();
    virtual void InitModel();
    virtual void Release();
    virtual void Reset();
    virtual void ResetManager();
    virtual void ResetModel();
    virtual void Update();
    virtual void UpdatePosAndFace(bool force);
    virtual void LateUpdate();
    virtual void LoadedAction(const AssetObject& obj, const std::string& name, AssetType assetType);
    virtual void LoadFailedAction(LoadFailedReason reason, const std::string& name, AssetType assetType);
    virtual void LoadBackupFailedAction(LoadFailedReason reason, const std::string& name, AssetType assetType);
    virtual void RefreshBaseObject();
    virtual void SetIdleAnim(const std::string& idleAnim);
    std::uint32_t SoundCasterId() const final { return Id; }
    engine::Vector3 SoundCasterPos() const final { return Pos(); }
    OVSoundCasterKind SoundCasterKind() const final;

    virtual engine::Vector3 GetNamePos() const { return Pos() + engine::Vector3{0, Height, 0}; }
    virtual engine::Vector3 GetHeadPos() const;
    virtual void SetWeaponVisible(bool visible);
    virtual std::int32_t GetLayer() const { return 10; }
    virtual void HideActorByLayer(bool hide);


    // ---- Colours, rim flash, material overrides, actor shader and outline ----------------------
    // (OVActorBaseColor.cpp.) Everything here writes shader properties of the model's skinned
    // mesh renderer and material list and of the avatar's attach parts (Weapon, Ornament, Back,
    // LWeapon, Face, in that order).
    using Color = engine::Material::Vector4;
    using Vector4 = engine::Material::Vector4;
    static constexpr Color BlackColor{0, 0, 0, 1};

    struct AddColorInfo {
        std::int32_t ID = 0;
        Color AddColor{0, 0, 0, 0};
        float StartTime = 0;
        float Duration = 0;   // 0 or less: until removed
        float TimeToTop = 0;  // fade-in from (0, 0, 0, 0)
    };
    // The tint stack, in push order; the newest entry is painted into "_AddColor".
    std::vector<AddColorInfo> AddColorInfos;
    // 0 for a dead actor; else the new entry's id (from 1).
    std::int32_t SetAddColor(const Color& color, float duration, float timeToTop);
    void ClearAddColor(std::int32_t id);
    // Empties the stack and paints black at once.
    void ClearAddColor();
    void UpdateAddColor();
    // Paints black, the stack untouched.
    void ClearAddColorForRefreshAvatar();
    const AddColorInfo& CurColorInfo() const { return m_CurColorInfo; }

    void StartRimColorFlash(const Color& color, float power, float intensity, float shadowCoef, float duration);
    void StopRimColorFlash();
    const Color& FlashRimColor() const { return m_FlashRimColor; }
    float FlashRimColorPower() const { return m_FlashRimColorPower; }
    float FlashRimColorIntensity() const { return m_FlashRimColorIntensity; }
    float FlashRimColorShadowCoef() const { return m_FlashRimColorShadowCoef; }
    float FlashRimColorDuration() const { return m_FlashRimColorDuration; }
    float FlashRimColorStartTime() const { return m_FlashRimColorStartTime; }
    bool FlashingRimColor() const { return m_FlashingRimColor; }
    void SetFlashRimColor(const Color& color, float power, float intensity, float shadowCoef, float duration,
                          float startTime, bool flashing);
    void InitRimColor();
    void _UpdateRimColor();
    void _SetRimColorParam(float colorParam, float powerParam, float intensityParam, float shadowCoefParam);
    static void _SetMaterialRimColor(engine::Material* mat, const Color& color, float power, float intensity,
                                     float shadowCoef);

    void SetMaterialColor(const std::string& name, const Color& color, bool bySetProperty = false);
    void SetMaterialFloat(const std::string& name, float value, bool bySetProperty = false);
    void SetMaterialVector(const std::string& name, const Vector4& value, bool bySetProperty = false);
    bool GetMaterialColor(const std::string& name, Color& color) const;
    bool GetMaterialFloat(const std::string& name, float& value) const;
    bool GetMaterialVector(const std::string& name, Vector4& value) const;
    void ClearMaterialColor(const std::string& name);
    void ClearMaterialFloat(const std::string& name);
    void ClearMaterialVector(const std::string& name);
    void ClearMaterialProperty();
    void SetMaterialProperty();
    void InitMaterialValues();
    void RestoreCombineRendererMaterialProperty();
    const std::map<std::string, Color>& MaterialColor() const { return m_MaterialColor; }
    const std::map<std::string, float>& MaterialFloat() const { return m_MaterialFloat; }
    const std::map<std::string, Vector4>& MaterialVector() const { return m_MaterialVector; }

    virtual std::shared_ptr<engine::Shader> ActorShader() const;
    virtual void SetActorShader();
    virtual bool RenderActorOutline() const;
    virtual void SetRenderActorOutline();
    // Re-reads the rim values and applies the overrides again (after a new model or avatar).
    virtual void RefreshAvatarObject();
    // Whether the avatar greys its parts ("_UseGray"); the full actor answers while it is dying.
    virtual bool RenderGray() const { return false; }

protected:
    // The tint ids start again from 1 (a dropped model's tints are gone with it).
    void ResetAddColorIds() { m_ColorInfoIDCounter = 0; }

private:
    // The value each skinned-renderer material had before the first override of a property,
    // one map per material index.
    template <class V>
    using PriorValues = std::vector<std::map<std::string, V>>;
    // The rim values of one material of the skinned renderer, each where the material has it.
    struct RimInit {
        std::optional<Color> color;
        std::optional<float> power, intensity, shadowCoef;
    };
    void PaintAddColor(const Color& color);
    template <class V, class Get, class Set>
    void ApplyOverride(PriorValues<V>& prior, const std::string& name, const V& value, Get get, Set set);
    template <class V, class Set>
    void RestoreOverride(const PriorValues<V>& prior, const std::string& name, Set set);

    std::int32_t m_ColorInfoIDCounter = 0;
    AddColorInfo m_CurColorInfo;
    // The painted entry is on at full strength (its fade-in was painted to the end).
    bool m_CurColorFull = false;
    std::vector<RimInit> m_InitRim;
    Color m_FlashRimColor = BlackColor;
    float m_FlashRimColorPower = 0;
    float m_FlashRimColorIntensity = 0;
    float m_FlashRimColorShadowCoef = 0;
    float m_FlashRimColorDuration = 0;
    float m_FlashRimColorStartTime = 0;
    bool m_FlashingRimColor = false;
    // ---- end of colours ------------------------------------------------------------------------

public:

    // Model-load state, for the owners and tests.
    bool NeedLoadModel() const { return m_NeedLoadModel; }
    bool ModelInited() const { return m_ModelInited; }
    bool ModelReleased() const { return m_ModelReleased; }
    bool UseBackupModel() const { return m_UseBackupModel; }
    std::uint32_t LoadTaskId() const { return m_LoadTaskId; }
    bool DirInited() const { return m_DirInited; }

public:
    // Read when a model loads or an action is chosen on a mount, not every frame.
    std::string MountAction;
    std::string MountRunAction;
    std::string IdleAnim;
    engine::Ref<engine::SkinnedMeshRenderer> SkinnedMeshRenderer;
    std::vector<std::shared_ptr<engine::Material>> MeshMaterials;
    std::vector<std::shared_ptr<engine::Material>> MountMeshMaterials;
    std::string ModelFile;
    std::string BackupModelFile;

protected:
    bool m_DirInited = false;
    bool m_UseBackupModel = false;
    std::uint32_t m_LoadTaskId = 0;
    bool m_NeedLoadModel = false;
    bool m_ModelInited = false;
    bool m_ModelReleased = true;
    bool m_IsFighting = false;
    std::string m_ModelFileWithoutExtension;
    std::string m_BackupModelFileWithoutExtension;

private:
    // Kept after the fields a frame's step reads (the tints, the rim flash, the position).
    PriorValues<Color> m_InitMaterialColor;
    PriorValues<float> m_InitMaterialFloat;
    PriorValues<Vector4> m_InitMaterialVector;
    std::map<std::string, Color> m_MaterialColor;
    std::map<std::string, float> m_MaterialFloat;
    std::map<std::string, Vector4> m_MaterialVector;

private:
    // Detaches this actor's callbacks from the outstanding load (the failure callback chosen by
    // whether the backup was being loaded).
    void DetachLoad(bool useBackup);

    // One identity per actor for each callback, so a load can be detached from exactly them.
    LoadAction m_LoadedAction;
    ::LoadFailedAction m_LoadFailedAction;
    ::LoadFailedAction m_LoadBackupFailedAction;
    // Counts answers, so a request answered inside the call keeps the id its answer stored.
    std::uint32_t m_AnswerCount = 0;
};

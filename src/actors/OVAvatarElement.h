#pragma once
// One exchangeable part of an actor's avatar: its model file with a backup, the part's instance
// (from the object pool or loaded), its renderer and dye material, the custom dye colours the
// scripts ask for, and the material values saved before the actor's overrides reached it, so
// they can be put back. Armour and hair only lend their meshes to the actor's combined mesh;
// the other parts are parented to bones of the model by the avatar.

#include <array>
#include <cstdint>
#include <map>
#include <string>

#include "engine/assets/Material.h"
#include "engine/core/Ref.h"
#include "engine/render/Renderer.h"
#include "engine/scene/GameObject.h"
#include "resources/AssetTypes.h"

class OVActorBase;

enum class OVAvatarPartType : std::int32_t {
    Weapon = 0,
    Armour = 1,
    Hair = 2,
    Face = 3,
    Ornament = 4,
    Back = 5,
    LWeapon = 6,
    Carry = 7,
    Max = 8,
};

// The member's name ("Weapon"), or "" outside the part types.
const char* OVAvatarPartTypeName(OVAvatarPartType type);

class OVAvatarElement {
public:
    using Color = engine::Material::Vector4;
    using Vector4 = engine::Material::Vector4;
    static constexpr Color ClearColor{0, 0, 0, 0};

    OVAvatarElement(OVActorBase* actor, OVAvatarPartType type);
    virtual ~OVAvatarElement();
    OVAvatarElement(const OVAvatarElement&) = delete;
    OVAvatarElement& operator=(const OVAvatarElement&) = delete;

    float Scale = 1;
    engine::Ref<engine::Renderer> Renderer;
    std::shared_ptr<engine::Material> ColorMaterial;
    bool NeedUpdate = false;
    engine::Ref<engine::GameObject> ElementObject;
    OVActorBase* Actor = nullptr;
    OVAvatarPartType AvatarType;

    // The backup while the backup is in use, else the model file.
    const std::string& ModelFile() const { return m_UseBackupModel ? m_BackupModelFile : m_ModelFile; }
    void SetModelFile(const std::string& file) { m_ModelFile = file; }
    const std::string& BackupModelFile() const { return m_BackupModelFile; }
    const std::string& ElementObjectName() const { return m_ElementObjectName; }
    bool UseBackupModel() const { return m_UseBackupModel; }
    std::uint32_t LoadTaskId() const { return m_LoadTaskId; }
    bool IsLoading() const { return m_Loading; }
    bool IsCombinePart() const;
    const std::array<Color, 3>& CustomColors() const { return m_CustomColor; }

    // Sets or clears the part: false when the file is the current one, without an owner or while
    // the owner is shielded (the file is then only remembered); true when a load was started.
    bool Add(const std::string& filename, float scale);
    void Load(bool bReload);
    // Cancels the load, gives the instance back and forgets the model and backup files.
    void Remove();
    void Release();
    virtual void ResetModel();
    // Runs at the end of every preparation of an instance.
    virtual void ExternalAction() {}
    void RemoveLoad();
    void SetBackupModel(const std::string& file) { m_BackupModelFile = file; }

    // Index 1 to 3; others are ignored.
    void ChangeAvatarColor(int index, const Color& color);

    void SetActorShader();
    void SetRenderOutline();
    void SetRenderGray();

    void SetMaterialProperty();
    void SetMaterialColor(const std::string& name, const Color& color);
    void SetMaterialFloat(const std::string& name, float value);
    void SetMaterialVector(const std::string& name, const Vector4& value);
    void ClearMaterialColor(const std::string& name);
    void ClearMaterialFloat(const std::string& name);
    void ClearMaterialVector(const std::string& name);
    void ClearMaterialProperty();
    void SetRimColorParam(float colorParam, float powerParam, float intensityParam, float shadowCoefParam);

    void LoadedAction(const AssetObject& obj, const std::string& name, AssetType assetType);
    void LoadFailedAction(LoadFailedReason reason, const std::string& name, AssetType assetType);
    void LoadBackupFailedAction(LoadFailedReason reason, const std::string& name, AssetType assetType);

    // The part's rim values read when its model was instantiated.
    const Color& InitRimColor() const { return m_InitRimColor; }
    float InitRimPower() const { return m_InitRimPower; }
    const std::map<std::string, Color>& InitMaterialColors() const { return m_InitMaterialColor; }
    const std::map<std::string, float>& InitMaterialFloats() const { return m_InitMaterialFloat; }

protected:
    // The material the element's operations work on, when it has an instance, a renderer with a
    // material and an owner; else null.
    engine::Material* WorkMaterial() const;

private:
    void PrepareInstance(bool pooled);
    void GiveBackInstance();
    void FindRenderer();

    std::string m_ModelFile;
    std::string m_BackupModelFile;
    bool m_UseBackupModel = false;
    std::uint32_t m_LoadTaskId = 0;
    std::array<Color, 3> m_CustomColor{ClearColor, ClearColor, ClearColor};
    bool m_Loading = false;
    std::string m_ElementObjectName;
    Color m_InitRimColor{0, 0, 0, 0};
    float m_InitRimPower = 0;
    float m_InitRimIntensity = 0;
    float m_InitRimShadowCoef = 0;
    std::map<std::string, Color> m_InitMaterialColor;
    std::map<std::string, float> m_InitMaterialFloat;
    std::map<std::string, Vector4> m_InitMaterialVector;

    LoadAction m_LoadedAction;
    ::LoadFailedAction m_LoadFailedAction;
    ::LoadFailedAction m_LoadBackupFailedAction;
    // Counts answers, so a request answered inside the call keeps the id its answer stored.
    std::uint32_t m_AnswerCount = 0;
};

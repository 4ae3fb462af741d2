#pragma once
// The set of exchangeable parts an actor wears: eight elements indexed by part type (the face
// and the ornament are their own kinds). Armour and hair are combined into the model's skinned
// mesh, bones matched by name; the attach parts are parented to fixed bones of the model. The
// avatar carries the actor's shader, outline, grey mode, material overrides and rim flash onto
// the parts, and is stepped once per frame by its actor.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "actors/OVAvatarElement.h"
#include "engine/animation/Animation.h"
#include "engine/render/Mesh.h"

class OVActorBase;
class OVAvatarFace;
class OVAvatarOrnament;

class OVAvatar {
public:
    using OVAvatarPartType = ::OVAvatarPartType;
    using Color = OVAvatarElement::Color;
    static constexpr int PartCount = 8;

    static constexpr std::array<OVAvatarPartType, 2> MeshParts{OVAvatarPartType::Armour, OVAvatarPartType::Hair};
    static constexpr std::array<OVAvatarPartType, 5> AttachParts{OVAvatarPartType::Weapon, OVAvatarPartType::Ornament,
                                                                 OVAvatarPartType::Back, OVAvatarPartType::LWeapon,
                                                                 OVAvatarPartType::Face};
    // The bone path below the model's root for a part type ("null" for Armour and types above 7).
    static const char* BonePath(OVAvatarPartType type);

    OVAvatar();
    ~OVAvatar();
    OVAvatar(const OVAvatar&) = delete;
    OVAvatar& operator=(const OVAvatar&) = delete;

    void SetPlayer(OVActorBase* actor);
    OVActorBase* Player() const { return m_Actor; }
    const std::vector<std::unique_ptr<OVAvatarElement>>& Elements() const { return m_Elements; }
    // The element of a type, or null outside 0..7.
    OVAvatarElement* Element(OVAvatarPartType type) const;
    OVAvatarFace* Face() const;
    OVAvatarOrnament* Ornament() const;

    bool IsLoading() const;
    bool IsLoadingMesh() const;
    bool IsLoadingAttach() const;
    static const std::array<OVAvatarPartType, 2>& ShowMeshs() { return MeshParts; }
    static const std::array<OVAvatarPartType, 5>& ShowAttachs() { return AttachParts; }
    static bool IsCombinedPart(OVAvatarPartType type);
    bool NeedChange() const { return m_NeedChange; }
    bool NeedAttach() const { return m_NeedAttach; }

    void Init() {}
    void Update();
    void ChangeAvatar(OVAvatarPartType type, const std::string& file, float scale);
    void SetAvatarBackupModel(OVAvatarPartType type, const std::string& file);
    // Armour, Hair and Ornament only; index 1 to 3.
    void ChangeAvatarColor(OVAvatarPartType type, int index, const Color& color);
    void ChangeTextureTile(OVAvatarPartType avatarType, const std::string& name);
    void ChangeEmoji(const std::string& name, int prioriy, int mode);
    void SetIdleEmotion(const std::string& name);

    void Reset();
    void ResetModel();
    void Reload();
    void Release();

    engine::Transform* GetAttachBone(OVAvatarPartType type) const;
    engine::Transform* GetAttachTransform(OVAvatarPartType type) const;
    void SetAvatarVisible(OVAvatarPartType part, bool visible);

    void SetActorShader();
    void SetRenderOutline();
    void SetRenderGray();
    void LogInfo() const;

    // Gives a part's instance back: false when the pool kept it (or an instance without a
    // resource name was destroyed), true when the pool refused it and it was destroyed.
    static bool Destroy(engine::GameObject* go, const std::string& modelFile);

    // The animation component an attach part registered when it was last attached.
    engine::Animation* PartAnimation(OVAvatarPartType type) const;

private:
    void CombineMeshElements();
    void AttachElements();
    void EnableSkinnedRenderers(bool enable);
    bool HairFailed() const;

    std::vector<std::unique_ptr<OVAvatarElement>> m_Elements;
    OVActorBase* m_Actor = nullptr;
    bool m_NeedChange = false;
    bool m_NeedAttach = false;
    std::vector<engine::CombineInstance> combineInstances;
    std::vector<std::shared_ptr<engine::Material>> materials;
    std::vector<engine::Transform*> bones;
    std::array<engine::Ref<engine::Animation>, PartCount> m_PartAnimations;
};

#pragma once
// One loot drop: thrown out from a point onto the ground near it, shown after a delay with a
// throw-out clip and a screen label, lying there a while, then flying into its owner, after
// which the scripts hear "OVDropManager.onItemPicked". The model is the drop's own file, or a
// box by quality with the item's picture on it.

#include <cstdint>
#include <string>

#include "engine/core/Ref.h"
#include "engine/math/Vector3.h"
#include "engine/scene/GameObject.h"
#include "resources/AssetTypes.h"

class OVDrop {
public:
    enum class EDropState : std::int32_t { Init = 0, Born = 1, Stay = 2, FlyToActor = 3, Picked = 4 };
    enum class EModelType : std::int32_t { OnlyModel = 1, AsTexture = 2 };

    static constexpr const char* StartSound = "audio/audio_common_itemdrop.bundle";
    static constexpr const char* EndSound = "audio/audio_common_itemre.bundle";
    static constexpr const char* FxObjectName = "common_fx";
    static constexpr const char* IconObjectName = "common_box_6face/item_bbrd";
    // Seconds of the throw-out, and of the flight into the owner before it is picked.
    static constexpr float BornTime = 0.85f;
    static constexpr float FlyLerpTime = 0.66f;
    static constexpr float FlyPickTime = 1.16f;

    OVDrop();
    ~OVDrop();
    OVDrop(const OVDrop&) = delete;
    OVDrop& operator=(const OVDrop&) = delete;

    std::int32_t ID = 0;
    std::uint32_t OwnerId = 0;
    std::int32_t ModelType = 0;
    std::string ModelFile;
    float ModelScale = 1;
    std::int32_t Quality = 1;
    engine::Vector3 CenterPos;
    engine::Vector3 BirthPos;
    float BornTimeStamp = 0;
    float Delay = 0;
    float Life = 0;
    std::string ShowNum;
    std::int32_t EffectId = 0;
    float EffectScale = 1;
    float HeightParam = 0;
    float FlyInDist = 0;
    std::string FlyInAnim;
    std::string FlyOutAnim;
    std::string FlySuperOutAnim;
    std::string StayAnim;
    engine::Ref<engine::GameObject> DropObject;

    // Lands the drop (on the throw point when the landing point is unsafe or far above or below
    // it on a loaded floor), starts its clock and asks for its model (and picture).
    void Create();
    void Update();
    // Ends the drop: with forcePickUp and not yet picked the scripts hear it was picked; the
    // object goes, loads are detached, the label stops tracing.
    void Release(bool forcePickUp);

    EDropState State() const { return m_State; }
    bool Picked() const { return m_State == EDropState::Picked; }
    bool EffectPlayed() const { return m_EffectPlayed; }
    // The object's world position, or the birth position while it has no object.
    engine::Vector3 Pos() const;
    // Whether the label has been laid out once (false for a new drop).
    bool CanFixUIPos() const { return m_UIPosFixed; }
    void UIPosFixed() { m_UIPosFixed = true; }
    // The model file asked for (the box by quality for a picture drop).
    const std::string& RequestedModel() const { return m_RequestedModel; }
    // The landing and pick-up sounds playing for the drop, 0 = none.
    std::int32_t StartSoundID() const { return m_StartSoundID; }
    std::int32_t EndSoundID() const { return m_EndSoundID; }

private:
    void OnModelLoaded(const AssetObject& obj, const std::string& name, AssetType assetType);
    void OnModelTextureLoaded(const AssetObject& obj, const std::string& name, AssetType assetType);
    void SetState(EDropState state);
    void PlayClip(const std::string& clip);
    void SetFxActive(bool active);
    void CallPicked();
    void PlaceSound(std::int32_t id) const;

    EDropState m_State = EDropState::Init;
    float m_StateStartTime = 0;
    bool m_EffectPlayed = false;
    bool m_UIPosFixed = false;
    std::uint32_t m_TaskId = 0, m_TaskTextureId = 0;
    std::int32_t m_StartSoundID = 0, m_EndSoundID = 0;
    std::string m_RequestedModel;
    LoadAction m_OnModel, m_OnTexture;
};

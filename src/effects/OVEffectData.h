#pragma once
// Effect configuration records: an effect (OVEffectData) with its sub-effects
// (OVSubEffectData) and at most one camera shake (OVCameraShakeData). Each record reads
// itself from an XML element or from the binary configuration file and writes itself in the
// binary layout (docs/effects.md). Records are read-only once loaded and shared by every live
// effect made from them.
//
// Enumerations in the binary file are single bytes read back 0..255 without a range check, so
// a field may hold a value outside its enumeration's members.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "effects/OVEffectTypes.h"
#include "resources/OVGameObjectPool.h"

namespace pugi {
class xml_node;
}
namespace engine {
class BinaryReader;
class BinaryWriter;
}  // namespace engine

struct OVEffectColor {
    float r = 0, g = 0, b = 0, a = 1;
    bool operator==(const OVEffectColor&) const = default;
};

class OVCameraShakeData {
public:
    OVEffectTypes::CameraShakeType Type = OVEffectTypes::CameraShakeType_NoShake;
    float Life = 0;
    float StartDelay = 0;
    float MaxRange = 0;
    float MinRange = 0;
    float MaxAmplitude = 0;
    float MinAmplitude = 0;
    float AmplitudeAttenuation = 0;
    float Frequency = 0;
    float FrequencyKeepDuration = 0;
    float FrequencyAttenuation = 0;

    bool Load(const pugi::xml_node& node);
    bool Load(engine::BinaryReader* reader);
    bool Save(engine::BinaryWriter* writer) const;
    bool operator==(const OVCameraShakeData&) const = default;
};

class OVSubEffectData {
public:
    static constexpr const char* LowEffectSuffix = "_low";
    static constexpr const char* BundleStr = ".bundle";

    OVEffectTypes::EffectInstanceType Type = OVEffectTypes::EffectInstanceType_Stand;
    OVEffectTypes::EffectInstanceBindType CasterBindType = OVEffectTypes::BindType_Body;
    OVEffectTypes::EffectInstanceBindType TargetBindType = OVEffectTypes::BindType_Body;
    std::string CasterBindName;
    std::string TargetBindName;
    OVEffectTypes::TraceType InstanceTraceType = OVEffectTypes::TraceType_Line;
    float Life = 0;
    std::string Path;
    std::string Sound;

private:
    // Sound split at spaces, made on the first GetSound.
    mutable std::optional<std::vector<std::string>> m_randomSounds;

public:
    float Scale = 1;
    float StartDelay = 0;
    OVEffectTypes::FollowDirectionType FollowDirection = OVEffectTypes::FollowDirectionType_Always;
    bool FollowTargetPos = false;
    float TraceTime = 0;
    float TraceSpeed = 0;
    float DisappearDistance = 0;
    OVEffectColor AddColor{0, 0, 0, 1};
    float AddColorLife = 0;
    float AddColorTimeToTop = 0;
    EUseFrequency UseFrequency = EUseFrequency::Default;
    std::string AttachedObject;
    bool NeedAttachBone = false;
    float AnimationTime = 1;
    bool HasLowEffect = false;
    bool FollowActorAnimation = false;
    bool NeedLight = false;

    bool Load(const pugi::xml_node& node);
    bool Load(engine::BinaryReader* reader);
    bool Save(engine::BinaryWriter* writer) const;

    // "" for no sound; the whole text when it has no space; else one of its space-separated
    // parts drawn with the engine's seeded generator (an empty part plays nothing).
    std::string GetSound() const;
    // The low-quality variant's path when there is one, else Path.
    std::string GetLowEffectPaht() const;
};

class OVEffectData {
public:
    std::vector<std::unique_ptr<OVSubEffectData>> SubEffectDatas;
    std::unique_ptr<OVCameraShakeData> CameraShakeData;
    std::int32_t Id = 0;
    float Life = 0;
    // Set by the readers, stored in neither file.
    bool IsLoop = false;
    bool StopByCaster = false;
    bool StopByTarget = false;
    bool StopOnDead = false;
    bool ForceToPlay = false;
    bool FollowActorHide = false;

    bool Load(const pugi::xml_node& node);
    bool Load(engine::BinaryReader* reader);
    // False without a writer, and for a record with more sub-effects than its count byte holds.
    bool Save(engine::BinaryWriter* writer) const;
};

#pragma once
// The configuration a cutscene bundle carries beside its timeline: what each top-level group
// of tracks stands for and the skip, music and shadow settings. Travels in bundles as the kind
// "TimelineData" (docs/bundle-format.md).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/Asset.h"
#include "engine/assets/Prefab.h"
#include "engine/math/Vector3.h"

enum class EBindingObjectType : std::int32_t {
    None = 0,
    Camera = 1,
    Effect = 2,
    Role = 3,
    Player = 4,
    Npc = 5,
    Monster = 6,
    Pet = 7,
    Partner = 8,
    UI = 9,
    Light = 10,
    Audio = 11,
    DefaultActor = 12,
    AvatarObject = 13,
};

enum class ESkipType : std::int32_t { JustSkip = 0, WithTip1 = 1, WithTip2 = 2 };

struct TimelineTrackData {
    std::string TrackName;
    std::string TrackType;
    std::string Assets;
};

struct TimelineBindingData {
    std::string TrackGroup;
    EBindingObjectType ObjectType = EBindingObjectType::None;
    std::int32_t CsvID = 0;
    std::uint32_t InstanceID = 0;
    std::string ObjectPath;
    engine::Vector3 ObjectPos;
    engine::Vector3 ObjectDir;
    std::string BindTrack;
    std::string BindTargetPath;
    std::int32_t BindAvatarPart = -1;
    std::vector<TimelineTrackData> TrackDatas;
};

class TimelineData final : public engine::Asset {
public:
    explicit TimelineData(std::string name = {}) : engine::Asset(std::move(name)) {}

    bool ShowSkip = true;
    bool ShowSkipFrame = true;
    ESkipType SkipType = ESkipType::JustSkip;
    std::shared_ptr<engine::Prefab> ShadowProjector;
    float TimeToPlayMusic = 0;  // milliseconds
    std::string MusicName;
    bool HideActor = false;
    std::vector<TimelineBindingData> BindingDatas;

protected:
    std::shared_ptr<engine::Asset> CloneAsset() const override;
};

// Registers the bundle kind "TimelineData", the cutscene track kinds and components (once;
// safe to call again).
void RegisterCutSceneTypes();

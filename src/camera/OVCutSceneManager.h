#pragma once
// Cutscenes played from timelines. A cutscene bundle ("timeline/<name>.bundle") holds a
// timeline and its TimelineData, which says what each top-level group of tracks stands for.
// Load makes a director for the timeline, sets up every group (asking the scripts for the
// actors it needs, requesting effects and default-actor objects), then the per-frame binding
// pass binds every child track to its object until nothing is missing, and playback starts.
// While it plays the world's actors are hidden and the main camera is off; the director's stop
// (its end, a skip, a scene change) tears the cutscene down and gives the world back.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "actors/OVActorMonster.h"
#include "actors/OVActorNPC.h"
#include "actors/OVActorPartner.h"
#include "actors/OVActorPet.h"
#include "actors/OVActorPlayer.h"
#include "camera/OVCutSceneData.h"
#include "core/OVObjectManager.h"
#include "engine/assets/AnimationClip.h"
#include "engine/assets/AudioClip.h"
#include "engine/core/Ref.h"
#include "engine/render/Camera.h"
#include "engine/scene/GameObject.h"
#include "engine/timeline/PlayableDirector.h"
#include "resources/AssetTypes.h"
#include "resources/OVAnimationClipManager.h"

class IOVDlgBase;
class OVActor;
class TimelineSkipFrameControler;

class OVCutSceneManager {
public:
    enum class ETimelineState : std::int32_t {
        None = 0,
        Loading = 1,
        Binding = 2,
        Playing = 3,
        Paused = 4,
        Stopped = 5
    };

    static constexpr float FadeOut_Time = 1.0f;

    // One asset of a cutscene: an effect or default-actor object, a sound or an animation clip.
    class CSAsset {
    public:
        enum class ECSAssetType : std::int32_t { None = 0, Effect = 1, Animation = 2, Audio = 3, Actor = 4 };

        CSAsset(ECSAssetType type, std::string fileName);
        ~CSAsset();
        CSAsset(const CSAsset&) = delete;
        CSAsset& operator=(const CSAsset&) = delete;

        ECSAssetType AssetType = ECSAssetType::None;
        std::string FileName;
        std::uint32_t m_LoadTaskId = 0;
        // The copy made from an effect or default-actor bundle.
        engine::Ref<engine::GameObject> AssetObject;
        // The clip of an Animation asset, the sound of an Audio asset.
        std::shared_ptr<engine::AnimationClip> Clip;
        std::shared_ptr<engine::AudioClip> Sound;
        std::string m_skeletonName;

        // "actor/{0}.bundle", "effect/{0}.bundle" or "audio/{0}.bundle"; nothing while a load is held.
        void Load();
        void LoadAnimation(const std::string& skeletonName);
        void Release();
        bool IsLoaded() const;
        // The bundle an Effect, Actor or Audio asset comes from.
        std::string BundleName() const;

    private:
        void OnLoad(const ::AssetObject& obj);
        void Failed();
        std::shared_ptr<bool> m_Alive = std::make_shared<bool>(true);
        LoadAction m_Action;
        OVAnimationClipManager::LoadAnimAction m_AnimAction;
        bool m_HoldsSoundRef = false;
        bool m_HoldsClipRef = false;
        // An answer brought nothing: the asset is not asked for again.
        bool m_LoadFailed = false;
    };

    struct TimelineTrackInfo {
        engine::TimelineTrack* Track = nullptr;
        TimelineBindingData BindingData;
        // What the group stands for, by kind.
        bool HasActorId = false;
        std::uint32_t ActorId = 0;
        std::shared_ptr<CSAsset> Asset;      // Effect, DefaultActor
        std::shared_ptr<IOVDlgBase> Dialog;  // UI
        engine::Ref<engine::GameObject> LightObject;
        std::map<std::string, std::vector<std::shared_ptr<CSAsset>>> AssetInfos;
    };

    static OVCutSceneManager& Instance();

    void Load(const std::string& cutSceneName);
    void Play();
    void Pause();
    void Resume();
    void Stop();
    void Reset();
    bool IsPlaying() const { return m_Director && m_TimelineState == ETimelineState::Playing; }

    OVActor* AddActor(std::uint32_t id, std::int32_t type);
    void RemoveActor(std::uint32_t id);
    OVActor* FindActor(std::uint32_t id) const;
    OVActor* FindActorByObject(const engine::GameObject* obj) const;
    // Only the Player kind is the cutscene's main actor.
    bool IsCSMainActor(std::uint32_t id) const;
    engine::GameObject* FindCamera(const std::string& name) const;
    engine::GameObject* AddCamera(const std::string& name);

    void SetPlayTimePoint(float timePoint);
    void OpenSkipFrameController(bool open);
    bool IsSkipFrameControllerOpen() const;
    void SetTrackMount(const std::string& trackName, const std::string& mountTrackName, const std::string& mountPath);
    void SetTrackUnMount(const std::string& trackName);

    void Update();
    void LateUpdate();

    // State for the scripts, the debug panel and tests.
    ETimelineState State() const { return m_TimelineState; }
    engine::PlayableDirector* Director() const { return m_Director.Get(); }
    engine::Camera* ActiveCamera() const { return m_ActiveCamera.Get(); }
    const std::map<std::string, TimelineTrackInfo>& TrackInfos() const { return m_TimelineTrackInfo; }
    const std::string& CurrentName() const { return m_curCutSceneName; }
    bool ShowSkip() const { return m_bShowSkip; }
    bool ShowSkipFrame() const { return m_bShowSkipFrame; }
    ESkipType SkipType() const { return m_SkipType; }
    float TimeToPlayMusic() const { return m_TimeToPlayMusic; }
    bool TurnOffSceneLight() const { return m_TurnOffSceneLight; }
    std::uint32_t LoadTaskId() const { return m_LoadTimelineTaskId; }
    const std::map<std::uint32_t, OVActor*>& Actors() const { return m_Actors; }
    const std::vector<engine::Ref<engine::GameObject>>& DefaultActors() const { return m_defaultActors; }
    TimelineSkipFrameControler* SkipFrameController() const;

private:
    OVCutSceneManager();

    void OnLoadTimeline(const AssetObjects& objs, const std::string& name);
    void FailLoad(const std::string& text);
    // A group's set-up when the timeline arrives: its track assets, then its object (a camera, an
    // effect, an actor the scripts add, a dialog, a light, a default actor). False when an error
    // or a script ended the cutscene.
    bool BindObject(const std::string& group, TimelineTrackInfo& info);
    void CollectTrackAssets(const std::string& group, TimelineTrackInfo& info);
    bool MakeGroupObject(const std::string& group, TimelineTrackInfo& info);
    bool AddGroupActor(TimelineTrackInfo& info);
    void UpdateBinding();
    // One group of the binding pass: its object, its place under the track it binds to, then its
    // child tracks. False when an error reset the manager.
    bool BindGroup(TimelineTrackInfo& info, bool& ready);
    // Found: go on with the group; Skip: nothing to bind for it (an actor the scripts did not add);
    // Wait: its object is not there yet.
    enum class GroupObjectStep { Found, Skip, Wait };
    GroupObjectStep FindGroupObject(TimelineTrackInfo& info, engine::GameObject*& groupObject, std::string& skeleton);
    engine::GameObject* AvatarPartObject(const TimelineBindingData& b) const;
    void SetUpDefaultActor(TimelineTrackInfo& info, engine::GameObject* groupObject);
    bool AttachToBindTrack(TimelineTrackInfo& info, engine::GameObject* groupObject, bool& ready);
    bool BindChildren(TimelineTrackInfo& info, engine::GameObject* groupObject, const std::string& skeleton,
                      bool& ready);
    bool BindLegacyAnimation(TimelineTrackInfo& info, engine::TimelineTrack& child, engine::GameObject* groupObject,
                             const std::string& skeleton, bool bound, bool& ready);
    bool BindAudio(TimelineTrackInfo& info, engine::TimelineTrack& child, bool& ready);
    bool BindAnimator(TimelineTrackInfo& info, engine::TimelineTrack& child, engine::GameObject* groupObject,
                      int counter);
    void RefreshActiveCamera();
    void UpdatePlaying();

    void OnPlayed(engine::PlayableDirector& d);
    void OnPaused(engine::PlayableDirector& d);
    void OnStopped(engine::PlayableDirector& d);
    std::string DirectorName() const;

    ETimelineState m_TimelineState = ETimelineState::None;
    engine::Ref<engine::PlayableDirector> m_Director;
    std::uint32_t m_LoadTimelineTaskId = 0;
    engine::Ref<TimelineSkipFrameControler> m_SkipFrameController;
    std::map<std::string, TimelineTrackInfo> m_TimelineTrackInfo;
    bool m_bShowSkip = true;
    bool m_bShowSkipFrame = true;
    ESkipType m_SkipType = ESkipType::JustSkip;
    engine::Ref<engine::GameObject> m_ShadowProjector;
    float m_TimeToPlayMusic = 0;
    std::string m_MusicName;
    bool m_hideActors = false;
    std::string m_curCutSceneName;
    bool m_IsBeenPlayedMusic = false;
    bool m_TurnOffSceneLight = false;
    std::map<std::uint32_t, OVActor*> m_Actors;
    std::map<std::uint32_t, std::unique_ptr<OVActor>> m_Owned;
    std::map<std::uint32_t, std::int32_t> m_ActorKinds;
    OVObjectManager<OVActorPlayer> m_PlayersManager{2, false};
    OVObjectManager<OVActorMonster> m_MonstersManager{32, false};
    OVObjectManager<OVActorNPC> m_NpcsManager{5, false};
    OVObjectManager<OVActorPet> m_PetsManager{10, false};
    OVObjectManager<OVActorPartner> m_RobotsManager{5, false};
    std::map<std::string, engine::Ref<engine::GameObject>> m_Cameras;
    std::vector<engine::Ref<engine::GameObject>> m_defaultActors;
    engine::Ref<engine::Camera> m_ActiveCamera;
    bool m_bFadingOut = false;
    LoadMultiAction m_LoadAction;
};

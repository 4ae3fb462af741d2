/*
 * Plays one cutscene at a time, from loading its bundle to handing the screen back to the game.
 * Load requests the bundle, OnLoadTimeline builds a director and starts making an object for each
 * track group, and Update then repeats the binding pass until nothing is awaited and calls Play.
 * The director's events and the state in m_TimelineState drive the rest, and Reset ends it. Script
 * calls and FailLoad can end the cutscene midway and clear m_TimelineTrackInfo, so code holding
 * references into it must check m_Director or the returned bool before going on.
 */
#include "camera/OVCutSceneManager.h"

#include <algorithm>
#include <exception>
#include <numeric>

#include "actors/OVActor.h"
#include "actors/OVActorMain.h"
#include "actors/OVActorManager.h"
#include "camera/OVCameraManager.h"
#include "camera/OVCutSceneComponents.h"
#include "camera/OVCutSceneTracks.h"
#include "core/OVLogManager.h"
#include "engine/animation/Animation.h"
#include "engine/animation/Animator.h"
#include "engine/audio/AudioListener.h"
#include "engine/render/Light.h"
#include "engine/render/PostProcessVolume.h"
#include "engine/scene/SceneManager.h"
#include "engine/text/Format.h"
#include "resources/OVAssetsManager.h"
#include "resources/OVObjectNameManager.h"
#include "scene/OVAudioManager.h"
#include "scene/OVPostProcessManager.h"
#include "scene/OVSceneManager.h"
#include "scene/ShadowProjector.h"
#include "script/OVLuaScripteManager.h"
#include "ui/IOVDlgBase.h"
#include "ui/OVMonoDlg.h"
#include "ui/OVUIManager.h"

using engine::GameObject;

namespace {

OVLogManager& Log() { return OVLogManager::Instance(); }

// The C# split on one character: empty pieces are kept, "" gives one empty piece.
std::vector<std::string> SplitBar(const std::string& text) {
    // The position of a piece matters to the callers, since piece i belongs to clip i of a track.
    // "walk||run" gives "walk", "" and "run", so the third clip still gets "run".
    std::vector<std::string> out;
    std::size_t from = 0;
    for (;;) {
        const std::size_t at = text.find('|', from);
        out.push_back(text.substr(from, at == std::string::npos ? std::string::npos : at - from));
        if (at == std::string::npos) break;
        from = at + 1;
    }
    return out;
}

// The first object of that name in every loaded scene, inactive ones included, depth first.
GameObject* FindInScenes(const std::string& name) {
    // A std::function is used because the lambda has to call itself. The object is tested before
    // its children, so a parent wins over a child of the same name.
    std::function<GameObject*(GameObject*)> walk = [&](GameObject* go) -> GameObject* {
        if (go->GetName() == name) return go;
        engine::Transform* t = go->GetTransform();
        for (int i = 0; i < t->childCount(); ++i)
            if (GameObject* hit = walk(t->GetChild(i)->GetGameObject())) return hit;
        return nullptr;
    };
    for (int s = 0; s < engine::SceneManager::sceneCount(); ++s)
        for (GameObject* root : engine::SceneManager::GetSceneAt(s).GetRootGameObjects())
            if (GameObject* hit = walk(root)) return hit;
    // Objects kept across scene changes live in a scene of their own, which is searched last; an
    // object of a loaded scene therefore wins over a kept one of the same name.
    if (engine::Scene* keep = engine::SceneManager::GetDontDestroyOnLoadScene())
        for (GameObject* root : keep->GetRootGameObjects())
            if (GameObject* hit = walk(root)) return hit;
    return nullptr;
}

// Null while the dialog is missing or its view has not been made yet, which lets the binding pass
// use it as the test for a dialog that is ready.
GameObject* ViewObject(const std::shared_ptr<IOVDlgBase>& dlg) {
    if (!dlg) return nullptr;
    OVMonoDlg* view = dlg->GetMonoDlg();
    return view ? view->GetGameObject() : nullptr;
}

void Place(GameObject* go, const engine::Vector3& pos, const engine::Vector3& euler) {
    go->GetTransform()->SetPosition(pos);
    go->GetTransform()->SetRotation(engine::Quaternion::Euler(euler));
}

// The parent is set first because the local values that follow are relative to it. Clearing them
// puts the object exactly on its parent at scale 1, whatever pose or scale it had before, so
// repeating the call gives the same result.
void Attach(GameObject* go, engine::Transform* parent) {
    go->GetTransform()->SetParent(parent, false);
    go->GetTransform()->SetLocalPosition({});
    go->GetTransform()->SetLocalEulerAngles({});
    go->GetTransform()->SetLocalScale({1, 1, 1});
}

// These kinds must match the cases of MakeGroupObject that go through AddGroupActor: for them
// FindGroupObject reads the actor id and looks at no asset.
bool IsActorKind(EBindingObjectType t) {
    return t == EBindingObjectType::Role || t == EBindingObjectType::Player || t == EBindingObjectType::Npc ||
           t == EBindingObjectType::Monster || t == EBindingObjectType::Pet || t == EBindingObjectType::Partner;
}

}  // namespace

// ---- CSAsset ----

OVCutSceneManager::CSAsset::CSAsset(ECSAssetType type, std::string fileName)
    : AssetType(type), FileName(std::move(fileName)) {}

// Load callbacks hold a raw pointer to this object and a weak one to the flag, so an answer that
// comes after destruction is ignored. The destructor gives back no reference and destroys no copy;
// Release has to run before the last owner lets go.
OVCutSceneManager::CSAsset::~CSAsset() { *m_Alive = false; }

// An effect named "hit" gives "effect/hit.bundle". Animations have no bundle name here, since they
// are requested by skeleton and clip name.
std::string OVCutSceneManager::CSAsset::BundleName() const {
    switch (AssetType) {
        case ECSAssetType::Actor:
            return engine::Format("actor/{0}.bundle", FileName);
        case ECSAssetType::Effect:
            return engine::Format("effect/{0}.bundle", FileName);
        case ECSAssetType::Audio:
            return FileName.empty() ? std::string() : engine::Format("audio/{0}.bundle", FileName);
        default:
            return {};
    }
}

bool OVCutSceneManager::CSAsset::IsLoaded() const {
    switch (AssetType) {
        case ECSAssetType::Animation:
            return Clip != nullptr;
        case ECSAssetType::Audio:
            return Sound != nullptr;
        default:
            return AssetObject.Get() != nullptr;
    }
}

void OVCutSceneManager::CSAsset::Load() {
    // The binding pass may call this each frame, so a request under way or a failed one is not
    // repeated.
    if (m_LoadTaskId != 0 || m_LoadFailed) return;
    std::weak_ptr<bool> alive = m_Alive;
    m_Action = LoadAction([this, alive](const ::AssetObject& obj, const std::string&, ::AssetType) {
        if (auto a = alive.lock(); a && *a) OnLoad(obj);
    });
    OVAssetsManager& am = OVAssetsManager::Instance();
    // An animation asset falls through both branches without a request, because it needs a
    // skeleton name and goes through LoadAnimation.
    if (AssetType == ECSAssetType::Actor || AssetType == ECSAssetType::Effect) {
        m_LoadTaskId = am.LoadEffect(BundleName(), m_Action, ::AssetType::Effect);
    } else if (AssetType == ECSAssetType::Audio) {
        m_LoadTaskId = am.LoadSound(BundleName(), m_Action, ::AssetType::Audio);
    }
}

void OVCutSceneManager::CSAsset::OnLoad(const ::AssetObject& obj) {
    // Cleared before anything else, so that a later Release does not try to cancel a request that
    // has been answered.
    m_LoadTaskId = 0;
    if (GameObject* old = AssetObject.Get()) OVObjectNameManager::Destroy(old);
    AssetObject = nullptr;
    if (!obj) return Failed();
    if (AssetType == ECSAssetType::Audio) {
        // The sound itself is the clip the audio tracks play.
        auto clip = std::dynamic_pointer_cast<engine::AudioClip>(obj);
        if (!clip) return Failed();
        // The flag ties one count to this asset: a second answer does not raise it again, and
        // Release lowers it once.
        if (!m_HoldsSoundRef) OVAssetsManager::Instance().IncAssetBundleRefCount(BundleName());
        m_HoldsSoundRef = true;
        Sound = clip;
        return;
    }
    auto* copy =
        dynamic_cast<GameObject*>(OVObjectNameManager::Instantiate(BundleName(), obj.get(), ::AssetType::Effect));
    if (!copy) return;
    // An effect stays hidden while other groups are still loading; UpdatePlaying switches it on
    // once the cutscene runs.
    if (AssetType == ECSAssetType::Effect) copy->SetActive(false);
    AssetObject = copy;
}

// An answer that brought nothing is final: the binding pass asks every frame, and asking again
// would only repeat the failure (a missing clip answers at once, inside every request).
void OVCutSceneManager::CSAsset::Failed() {
    m_LoadFailed = true;
    if (AssetType == ECSAssetType::Animation)
        Log().LogError("Timeline animation {0} of skeleton {1} cannot be loaded", FileName, m_skeletonName);
    else
        Log().LogError("Timeline asset {0} cannot be loaded", BundleName());
}

void OVCutSceneManager::CSAsset::LoadAnimation(const std::string& skeletonName) {
    m_skeletonName = skeletonName;
    if (AssetType != ECSAssetType::Animation || m_LoadTaskId != 0 || m_LoadFailed) return;
    // A mere mark that a request is pending, as the animation request gives no id that is kept
    // here. It is set before the request because the answer may come inside that call and must
    // find the mark there to clear it.
    m_LoadTaskId = 1;
    std::weak_ptr<bool> alive = m_Alive;
    m_AnimAction = OVAnimationClipManager::LoadAnimAction(
        [this, alive](const OVAnimationClipManager::Clip& clip, const std::string& skeleton, const std::string& anim) {
            auto a = alive.lock();
            if (!a || !*a) return;
            m_LoadTaskId = 0;
            if (!clip) return Failed();
            OVAssetsManager::Instance().IncAnimRefCount(skeleton, anim);
            m_HoldsClipRef = true;
            Clip = clip;
        });
    OVAssetsManager::Instance().LoadAnimation(skeletonName, FileName, m_AnimAction);
}

// Undoes whatever stage the asset has reached: a pending request is cancelled, held counts are
// lowered, the copy is destroyed. The failure mark is cleared too, so the asset could be loaded
// afresh afterwards. A second call finds nothing left to undo.
void OVCutSceneManager::CSAsset::Release() {
    OVAssetsManager& am = OVAssetsManager::Instance();
    if (m_LoadTaskId != 0) {
        if (AssetType == ECSAssetType::Animation)
            am.RemoveAnimation(m_skeletonName, FileName, m_AnimAction);
        else
            am.RemoveLoad(m_LoadTaskId, m_Action, {}, {});
        m_LoadTaskId = 0;
    }
    if (Clip) {
        // The count is lowered under the skeleton and file names, so it must happen while both are
        // still those of the loaded clip.
        if (m_HoldsClipRef) am.DecAnimRefCount(m_skeletonName, FileName);
        m_HoldsClipRef = false;
        Clip = nullptr;
    }
    if (Sound) {
        if (m_HoldsSoundRef) am.DecAssetBundleRefCount(BundleName());
        m_HoldsSoundRef = false;
        Sound = nullptr;
    }
    if (GameObject* go = AssetObject.Get()) OVObjectNameManager::Destroy(go);
    AssetObject = nullptr;
    m_LoadFailed = false;
}

// ---- the manager ----

OVCutSceneManager& OVCutSceneManager::Instance() {
    static OVCutSceneManager s_instance;
    return s_instance;
}

// Registering here means the TimelineData kind and the cutscene tracks are known before the first
// bundle can be requested through this manager.
OVCutSceneManager::OVCutSceneManager() { RegisterCutSceneTypes(); }

std::string OVCutSceneManager::DirectorName() const {
    // The fallback gives the log lines a name when the director is already gone. It follows the
    // pattern OnLoadTimeline uses for the object: cutscene "intro" gives "timeline_intro".
    if (engine::PlayableDirector* d = m_Director.Get()) return d->GetGameObject()->GetName();
    return engine::Format("timeline_{0}", m_curCutSceneName);
}

void OVCutSceneManager::Load(const std::string& cutSceneName) {
    // A bundle that failed to load leaves no task behind: it no longer blocks later cutscenes.
    if (m_LoadTimelineTaskId != 0 && !m_Director && !OVAssetsManager::Instance().IsLoading(m_LoadTimelineTaskId))
        m_LoadTimelineTaskId = 0;
    // A request made while another cutscene is loading or present is dropped, not queued. The
    // caller gets no sign of it except that the current name and state stay as they were.
    if (m_LoadTimelineTaskId != 0 || m_Director) return;
    m_curCutSceneName = cutSceneName;
    m_TimelineState = ETimelineState::Loading;
    // Kept in a member because Reset needs the same action to withdraw the request.
    m_LoadAction = LoadMultiAction(
        [this](const AssetObjects& objs, const std::string& name, ::AssetType) { OnLoadTimeline(objs, name); });
    const std::uint32_t id = OVAssetsManager::Instance().LoadTimeline(
        engine::Format("timeline/{0}.bundle", cutSceneName), m_LoadAction, ::AssetType::Scene);
    // An answer inside the request has run already; its task id is 0.
    if (id != 0) m_LoadTimelineTaskId = id;
}

// Reset clears the group infos, so a reference to one is dead after this call. Callers return
// false straight away, and that result must be passed up without touching the info again.
void OVCutSceneManager::FailLoad(const std::string& text) {
    Log().LogError(text);
    Reset();
}

void OVCutSceneManager::OnLoadTimeline(const AssetObjects& objs, const std::string& name) {
    m_LoadTimelineTaskId = 0;
    // A usable bundle holds at least the timeline and its TimelineData, so fewer than two assets
    // cannot be enough. Both are then picked by type, which makes their order in the bundle
    // irrelevant; with two of a type the later one is used.
    if (objs.size() < 2) return FailLoad(engine::Format("OnLoadTimeline error. {0}'s asset length <= 1 ", name));
    std::shared_ptr<engine::TimelineAsset> timeline;
    std::shared_ptr<TimelineData> data;
    for (const ::AssetObject& o : objs) {
        if (auto t = std::dynamic_pointer_cast<engine::TimelineAsset>(o)) timeline = t;
        if (auto d = std::dynamic_pointer_cast<TimelineData>(o)) data = d;
    }
    if (!timeline) return FailLoad(engine::Format("OnLoadTimeline error. {0} timelineAsset == null ", name));
    if (!data) return FailLoad(engine::Format("OnLoadTimeline error. {0} timelineData == null ", name));
    if (data->BindingDatas.empty())
        return FailLoad(engine::Format("OnLoadTimeline error. {0} timelineData.BindingData.Count <= 0 ", name));

    // Keyed by group name, so of two entries with the same TrackGroup the later one stays. The
    // binding is copied, which keeps the infos independent of the loaded asset.
    for (const TimelineBindingData& b : data->BindingDatas) m_TimelineTrackInfo[b.TrackGroup].BindingData = b;
    m_bShowSkip = data->ShowSkip;
    m_bShowSkipFrame = data->ShowSkipFrame;
    m_SkipType = data->SkipType;
    m_hideActors = data->HideActor;
    if (data->ShadowProjector)
        m_ShadowProjector = dynamic_cast<GameObject*>(OVObjectNameManager::Instantiate(
            data->ShadowProjector->GetName(), data->ShadowProjector.get(), ::AssetType::Scene));
    // Milliseconds become seconds, the unit of the director's time it is compared with in
    // UpdatePlaying: 2500 gives 2.5.
    m_TimeToPlayMusic = data->TimeToPlayMusic / 1000.0f;
    m_MusicName = data->MusicName;

    GameObject* go = GameObject::Create(engine::Format("timeline_{0}", m_curCutSceneName));
    auto* director = go->AddComponent<engine::PlayableDirector>();
    director->playableAsset = timeline;
    // Playback must wait for the binding passes; Play starts it by hand.
    director->playOnAwake = false;
    director->timeUpdateMode = engine::DirectorUpdateMode::GameTime;
    director->extrapolationMode = engine::DirectorWrapMode::None;
    director->initialTime = 0;
    director->time = 0;
    // The three handlers hold the bare manager pointer, which is fine because the manager is a
    // static that lives until the program ends.
    director->played += engine::MulticastDelegate<engine::PlayableDirector&>::Handler(
        [this](engine::PlayableDirector& d) { OnPlayed(d); });
    director->paused += engine::MulticastDelegate<engine::PlayableDirector&>::Handler(
        [this](engine::PlayableDirector& d) { OnPaused(d); });
    director->stopped += engine::MulticastDelegate<engine::PlayableDirector&>::Handler(
        [this](engine::PlayableDirector& d) { OnStopped(d); });
    // From here on a non-null m_Director means a cutscene exists. It is set before the groups are
    // bound, since BindObject and the script calls inside it use it to tell whether the cutscene
    // was ended meanwhile.
    m_Director = director;

    // Top-level tracks outside a group need no object and are passed over. The local timeline
    // pointer keeps the track list alive if a script resets the manager in the middle of the loop.
    for (const auto& track : timeline->tracks) {
        if (!track->IsGroup()) continue;
        auto it = m_TimelineTrackInfo.find(track->name);
        if (it == m_TimelineTrackInfo.end()) {
            Log().LogError("TrackGroup : {0}'s config missing", track->name);
            // The director is kept and the state set to Stopped, so the next Update calls Stop
            // instead of tearing things down inside the load callback.
            m_TimelineState = ETimelineState::Stopped;
            return;
        }
        // A binding entry whose group does not occur in the timeline keeps a null Track, which
        // later passes use to skip it.
        it->second.Track = track.get();
        if (!BindObject(track->name, it->second)) return;
        if (!m_Director) return;  // a script stopped the cutscene
    }
    // Reached just when each group has been started. The state hands over to Update, which now
    // runs UpdateBinding once per frame.
    m_TimelineState = ETimelineState::Binding;
}

bool OVCutSceneManager::BindObject(const std::string& group, TimelineTrackInfo& info) {
    OVLuaScripteManager::Instance().CallLuaFunctionGuarded("OVCutSceneManager.startBindObject", m_bShowSkip,
                                                           static_cast<int>(m_SkipType), m_bShowSkipFrame);
    // The script may have ended the cutscene, and with it the map that holds info, so the check
    // stands before the first use of info.
    if (!m_Director) return false;
    CollectTrackAssets(group, info);
    return MakeGroupObject(group, info);
}

// Creates the asset records of the child tracks without loading them; BindLegacyAnimation and
// BindAudio request them when they get to each clip. Assets of "walk|run" makes two records, the
// first for clip 0 and the second for clip 1.
void OVCutSceneManager::CollectTrackAssets(const std::string& group, TimelineTrackInfo& info) {
    const TimelineBindingData& b = info.BindingData;
    if (b.TrackDatas.empty()) return;
    for (const auto& child : info.Track->children) {
        auto entry = std::find_if(b.TrackDatas.begin(), b.TrackDatas.end(),
                                  [&](const TimelineTrackData& d) { return d.TrackName == child->name; });
        if (entry == b.TrackDatas.end()) {
            // Every child of a group with entries should have one; the child binds as far as its kind allows.
            Log().LogError("Timeline {0} error: {1} has no track data for {2}", m_curCutSceneName, group, child->name);
            continue;
        }
        CSAsset::ECSAssetType type = CSAsset::ECSAssetType::None;
        // The legacy kind is known from the configuration entry, the audio kind from the track
        // itself. Other tracks get no records.
        if (entry->TrackType == "LegacyAnimationTrack")
            type = CSAsset::ECSAssetType::Animation;
        else if (child->type == "Audio")
            type = CSAsset::ECSAssetType::Audio;
        if (type == CSAsset::ECSAssetType::None) continue;
        auto& list = info.AssetInfos[child->name];
        for (const std::string& file : SplitBar(entry->Assets)) list.push_back(std::make_shared<CSAsset>(type, file));
    }
}

// Creates or requests the one object a group stands for, according to its kind. Loads are merely
// started here, and FindGroupObject picks up the result on a later pass. False means that the
// group failed or a script ended the cutscene; info must not be used after that.
bool OVCutSceneManager::MakeGroupObject(const std::string& group, TimelineTrackInfo& info) {
    const TimelineBindingData& b = info.BindingData;
    switch (b.ObjectType) {
        case EBindingObjectType::Camera:
            AddCamera(b.ObjectPath);
            break;
        case EBindingObjectType::Effect:
            if (b.ObjectPath.empty()) {
                // The text is built before FailLoad runs. That order is needed because b points
                // into the map that the reset inside FailLoad clears.
                FailLoad(engine::Format("Timeline {0} error: Cannot find effect {1} for {2}", m_curCutSceneName,
                                        b.ObjectPath, group));
                return false;
            }
            info.Asset = std::make_shared<CSAsset>(CSAsset::ECSAssetType::Effect, b.ObjectPath);
            info.Asset->Load();
            break;
        case EBindingObjectType::Role:
        case EBindingObjectType::Player:
        case EBindingObjectType::Npc:
        case EBindingObjectType::Pet:
        case EBindingObjectType::Partner:
        case EBindingObjectType::Monster:
            if (!AddGroupActor(info)) return false;
            break;
        case EBindingObjectType::UI:
            // The script is asked to prepare the dialog first, as the lookup below treats a dialog
            // that does not exist yet as a failure. Its view may still come later; FindGroupObject
            // waits for that.
            OVLuaScripteManager::Instance().CallLuaFunctionGuarded("OVCutSceneManager.preloadUI", b.ObjectPath);
            if (!m_Director) return false;
            info.Dialog = OVUIManager::GetUIDlgByLuaName(b.ObjectPath);
            if (!info.Dialog) {
                FailLoad(engine::Format("cutscene error: Cannot find {0}", b.ObjectPath));
                return false;
            }
            break;
        case EBindingObjectType::Light:
            info.LightObject = FindInScenes(b.ObjectPath);
            if (!info.LightObject) {
                FailLoad(engine::Format("Timeline {0} error: Cannot find light {1} for {2}", m_curCutSceneName,
                                        b.ObjectPath, group));
                return false;
            }
            // OnPlayed reads this to switch the scene's lights off, and OnStopped to switch them
            // on again.
            m_TurnOffSceneLight = true;
            break;
        case EBindingObjectType::DefaultActor:
            if (b.ObjectPath.empty()) {
                FailLoad(engine::Format("Timeline {0} error: Cannot find default actor {1} for {2}", m_curCutSceneName,
                                        b.ObjectPath, group));
                return false;
            }
            info.Asset = std::make_shared<CSAsset>(CSAsset::ECSAssetType::Actor, b.ObjectPath);
            info.Asset->Load();
            break;
        // Nothing to create: sounds belong to the child tracks, and an avatar part is looked up on
        // the owner's model during binding.
        case EBindingObjectType::Audio:
        case EBindingObjectType::AvatarObject:
            break;
        default:
            FailLoad(engine::Format("Timeline {0} BindObject error : TrackGroup {1}, BindingObjectType {2}",
                                    m_curCutSceneName, group, static_cast<int>(b.ObjectType)));
            return false;
    }
    return m_Director.Get() != nullptr;
}

// The actor kinds: the scripts add the group's actor (or, for a player, name one already there).
// False when a script stopped the cutscene meanwhile.
bool OVCutSceneManager::AddGroupActor(TimelineTrackInfo& info) {
    const TimelineBindingData& b = info.BindingData;
    // The count of cutscene actors serves as the id of the next one: with two present, the scripts
    // are handed 2.
    const auto index = static_cast<std::uint32_t>(m_Actors.size());
    // A script that stopped the cutscene from its callback has taken the group infos with it.
    auto asActor = [&](bool made) {
        // Without a successful answer HasActorId stays false, and FindGroupObject then skips the
        // group, so a missing actor does not hold up the cutscene.
        if (made && m_Director) {
            info.HasActorId = true;
            info.ActorId = index;
        }
    };
    switch (b.ObjectType) {
        case EBindingObjectType::Role:
            asActor(OVLuaScripteManager::Instance().CallLuaBool("OVCutSceneManager.addPlayer",
                                                                static_cast<int>(OVActorMain::Instance().Id), index));
            break;
        case EBindingObjectType::Player: {
            const std::uint32_t id = OVLuaScripteManager::Instance().CallLuaUInt(
                "OVCutSceneManager.getPlayerIdByCutSceneIndex", b.InstanceID);
            // The scripts have just run, so b may be dead; it is read again below only when the
            // director still exists.
            if (!m_Director) return false;
            // An id other than 0 names an actor that is already there and is used as it is. With
            // 0, an npc is added from the CsvID to fill the place.
            if (id != 0) {
                info.HasActorId = true;
                info.ActorId = id;
            } else {
                asActor(OVLuaScripteManager::Instance().CallLuaBool("OVCutSceneManager.addNpc", b.CsvID, index));
            }
            break;
        }
        case EBindingObjectType::Npc:
            asActor(OVLuaScripteManager::Instance().CallLuaBool("OVCutSceneManager.addNpc", b.CsvID, index));
            break;
        case EBindingObjectType::Pet:
            asActor(OVLuaScripteManager::Instance().CallLuaBool("OVCutSceneManager.addPet", b.CsvID, index));
            break;
        case EBindingObjectType::Partner:
            asActor(OVLuaScripteManager::Instance().CallLuaBool("OVCutSceneManager.addPartner", b.CsvID, index));
            break;
        case EBindingObjectType::Monster:
            // This call also hands over the position and direction from the configuration; the
            // other add calls pass no placement.
            asActor(OVLuaScripteManager::Instance().CallLuaBool("OVCutSceneManager.addMonster", b.CsvID, index,
                                                                b.ObjectPos.x, b.ObjectPos.y, b.ObjectPos.z,
                                                                b.ObjectDir.x, b.ObjectDir.y, b.ObjectDir.z));
            break;
        default:
            break;
    }
    return m_Director.Get() != nullptr;
}

void OVCutSceneManager::UpdateBinding() {
    // With either skip option on, nothing is bound until the skip dialog has its view, so playback
    // cannot start before the player has that dialog.
    if (m_bShowSkip || m_bShowSkipFrame) {
        std::shared_ptr<IOVDlgBase> skip = OVUIManager::GetUIDlgByLuaName("uicsskip");
        if (!ViewObject(skip)) return;
    }
    // The flag starts true on each pass and a group that still waits clears it. The loop goes on
    // regardless, so the loads of the groups run side by side instead of one after the other.
    bool ready = true;
    for (auto& [name, info] : m_TimelineTrackInfo) {
        if (!info.Track) continue;
        // False means the infos may have been cleared, map included, so the loop must be left at
        // once without moving its iterator.
        if (!BindGroup(info, ready)) return;
    }
    if (!ready) return;
    try {
        Play();
    } catch (const std::exception& e) {
        Log().LogError("Timeline error: Failed to play timeline {0}, {1}", m_curCutSceneName, e.what());
        Reset();
    }
}

// One binding pass for one group: find its object, hang it on another group's object if
// configured, then bind the child tracks. It is repeated each frame until the cutscene is ready,
// so the steps below must bear being run again.
bool OVCutSceneManager::BindGroup(TimelineTrackInfo& info, bool& ready) {
    if (!m_Director) return false;
    GameObject* groupObject = nullptr;
    std::string skeleton;
    switch (FindGroupObject(info, groupObject, skeleton)) {
        case GroupObjectStep::Found:
            break;
        case GroupObjectStep::Skip:
            // Skip leaves ready untouched while Wait clears it. Mixing them up would either hang
            // the cutscene on an actor that never comes or start it without one that is still
            // loading.
            return true;
        case GroupObjectStep::Wait:
            ready = false;
            return true;
    }
    if (!AttachToBindTrack(info, groupObject, ready)) return false;
    return BindChildren(info, groupObject, skeleton, ready);
}

// Found can come with a null object, as for light and audio groups, so users of groupObject must
// test it. The skeleton name is filled for actor kinds alone and is needed later to load their
// animation clips.
OVCutSceneManager::GroupObjectStep OVCutSceneManager::FindGroupObject(TimelineTrackInfo& info, GameObject*& groupObject,
                                                                      std::string& skeleton) {
    engine::PlayableDirector* director = m_Director.Get();
    const TimelineBindingData& b = info.BindingData;
    engine::Object* binding = director->GetGenericBinding(info.Track);
    const EBindingObjectType kind = b.ObjectType;
    if (IsActorKind(kind)) {
        if (!info.HasActorId) return GroupObjectStep::Skip;
        OVActor* actor = FindActor(info.ActorId);
        // The actor may exist before its model does; both are needed, as the model is what gets
        // bound.
        if (!actor || !actor->ActorObject) return GroupObjectStep::Wait;
        groupObject = actor->ActorObject.Get();
        if (!binding) director->SetGenericBinding(info.Track, groupObject);
        skeleton = actor->ModelFileWithoutExtension();
    } else if (kind == EBindingObjectType::Camera) {
        groupObject = FindCamera(b.ObjectPath);
    } else if (kind == EBindingObjectType::Effect) {
        groupObject = info.Asset ? info.Asset->AssetObject.Get() : nullptr;
        if (!groupObject) return GroupObjectStep::Wait;
        // Runs on each pass, before AttachToBindTrack, so an effect with a bind track ends up on
        // its mount and not at this world position.
        Place(groupObject, b.ObjectPos, b.ObjectDir);
    } else if (kind == EBindingObjectType::UI) {
        groupObject = ViewObject(info.Dialog);
        if (!groupObject) return GroupObjectStep::Wait;
    } else if (kind == EBindingObjectType::DefaultActor) {
        // An existing binding shows that SetUpDefaultActor has run, which keeps the set-up to one
        // time per group.
        if (binding) {
            groupObject = dynamic_cast<GameObject*>(binding);
        } else {
            groupObject = info.Asset ? info.Asset->AssetObject.Get() : nullptr;
            if (!groupObject) return GroupObjectStep::Wait;
            SetUpDefaultActor(info, groupObject);
        }
    } else if (kind == EBindingObjectType::AvatarObject && b.BindAvatarPart >= 0) {
        groupObject = AvatarPartObject(b);
        if (!groupObject) return GroupObjectStep::Wait;
        // Bound to the group track so that other groups and the mount methods can find the part
        // through the director.
        director->SetGenericBinding(info.Track, groupObject);
    }
    return GroupObjectStep::Found;
}

// The part object of an avatar-part group: the object bound to the owning group, the cutscene
// actor whose model that is, the part of its avatar. The parts load after the model, so any of
// these may still be missing.
GameObject* OVCutSceneManager::AvatarPartObject(const TimelineBindingData& b) const {
    // The owner is reached through its binding, so the owner's group must have been bound first.
    // As long as it is not, null makes the caller wait and try again on the next frame.
    auto owner = m_TimelineTrackInfo.find(b.BindTrack);
    if (owner == m_TimelineTrackInfo.end() || !owner->second.Track) return nullptr;
    auto* ownerObject = dynamic_cast<GameObject*>(m_Director->GetGenericBinding(owner->second.Track));
    OVActor* actor = FindActorByObject(ownerObject);
    if (!actor || !actor->Avatar) return nullptr;
    const auto& parts = actor->Avatar->Elements();
    // The caller has checked that the part number is not negative, so the cast cannot wrap.
    // Numbers past the end of the list count as not loaded yet.
    const auto index = static_cast<std::size_t>(b.BindAvatarPart);
    if (index >= parts.size() || !parts[index]) return nullptr;
    return parts[index]->ElementObject.Get();
}

void OVCutSceneManager::SetUpDefaultActor(TimelineTrackInfo& info, GameObject* groupObject) {
    engine::PlayableDirector* director = m_Director.Get();
    const TimelineBindingData& b = info.BindingData;
    Place(groupObject, b.ObjectPos, b.ObjectDir);
    director->SetGenericBinding(info.Track, groupObject);
    // Hidden until Play, so that it does not show up while other groups are still being loaded;
    // m_defaultActors remembers it for that moment.
    groupObject->SetActive(false);
    m_defaultActors.emplace_back(groupObject);
    // The searches include inactive objects: the object was just made inactive. A camera that
    // renders a shadow projector's view is no scene camera and gets no post-processing.
    if (auto* cam = groupObject->GetComponentInChildren<engine::Camera>(true))
        if (!groupObject->GetComponentInChildren<ShadowProjector>(true))
            OVPostProcessManager::Instance().ApplySceneCamera(cam);
    if (groupObject->GetComponentInChildren<engine::Light>(true)) m_TurnOffSceneLight = true;
    if (auto* skip = groupObject->GetComponentInChildren<TimelineSkipFrameControler>(true)) {
        m_SkipFrameController = skip;
        // Frame jumps stay shut until OpenSkipFrameController opens them during playback, even
        // though the component's own default is open.
        skip->Open(false);
        skip->SetDirector(director);
    }
}

// Mounts the group's object on the canvas or on a transform below another group's object. A
// missing partner object clears ready and returns true, to be tried again; a wrong name or path
// ends the cutscene and returns false.
bool OVCutSceneManager::AttachToBindTrack(TimelineTrackInfo& info, GameObject* groupObject, bool& ready) {
    const TimelineBindingData& b = info.BindingData;
    if (b.BindTrack.empty()) return true;
    const std::string& group = b.TrackGroup;
    if (b.BindTrack == "Canvas" && b.BindTargetPath == "Canvas") {
        GameObject* canvas = OVUIManager::Instance().GetCanvas(static_cast<int>(OVUIManager::CanvasType::CutScene));
        if (!canvas) {
            FailLoad(engine::Format("Timeline {0} error: {1} Cannot find Canvas_CutScene", m_curCutSceneName, group));
            return false;
        }
        if (groupObject) {
            Attach(groupObject, canvas->GetTransform());
            groupObject->SetLayer(5);
        }
        return true;
    }
    // For an avatar part, BindTrack names the owner of the part and not a mount, so there is
    // nothing to attach.
    if (b.BindAvatarPart >= 0) return true;
    engine::PlayableDirector* director = m_Director.Get();
    auto other = m_TimelineTrackInfo.find(b.BindTrack);
    if (other == m_TimelineTrackInfo.end()) {
        FailLoad(
            engine::Format("Timeline {0} error: {1} Cannot find BindTrack {2}", m_curCutSceneName, group, b.BindTrack));
        return false;
    }
    auto* otherObject =
        other->second.Track ? dynamic_cast<GameObject*>(director->GetGenericBinding(other->second.Track)) : nullptr;
    // Falls back to what is bound to the group track, for kinds where FindGroupObject gave no
    // object.
    GameObject* self = groupObject ? groupObject : dynamic_cast<GameObject*>(director->GetGenericBinding(info.Track));
    if (!otherObject || !self) {
        ready = false;
        return true;
    }
    // The path is relative to the other group's object. With BindTrack "Hero" and a path
    // "Root/Hand", it is looked up below the object bound to group "Hero".
    engine::Transform* at = otherObject->GetTransform()->Find(b.BindTargetPath);
    if (!at) {
        FailLoad(engine::Format("Timeline {0} error: {1} Cannot find transform Path {2} of {3}", m_curCutSceneName,
                                group, b.BindTargetPath, b.BindTrack));
        return false;
    }
    Attach(self, at);
    return true;
}

bool OVCutSceneManager::BindChildren(TimelineTrackInfo& info, GameObject* groupObject, const std::string& skeleton,
                                     bool& ready) {
    const TimelineBindingData& b = info.BindingData;
    if (b.TrackDatas.empty()) return true;
    engine::PlayableDirector* director = m_Director.Get();
    const std::string& group = b.TrackGroup;
    int counter = 0;  // the child tracks bound so far; a camera's first animation track is its own
    for (const auto& childPtr : info.Track->children) {
        engine::TimelineTrack& child = *childPtr;
        auto entry = std::find_if(b.TrackDatas.begin(), b.TrackDatas.end(),
                                  [&](const TimelineTrackData& d) { return d.TrackName == child.name; });
        // The configuration entry decides for the legacy, light, UI and post-process kinds, the
        // track's own type for the others. A child without an entry gets an empty type and can
        // still be bound by its own type.
        const std::string type = entry == b.TrackDatas.end() ? std::string() : entry->TrackType;
        // Passes repeat while something is loading, so bindings made earlier are left as they are.
        const bool bound = director->GetGenericBinding(&child) != nullptr;
        if (type == "LegacyAnimationTrack") {
            if (!BindLegacyAnimation(info, child, groupObject, skeleton, bound, ready)) return false;
        } else if (child.type == "Audio") {
            if (!OVAudioManager::Instance().SoundOn) {
                // With sound off the track is muted and its clips are not loaded, so it cannot
                // delay the start. The continue also keeps it out of the counter.
                child.muted = true;
                continue;
            }
            if (!BindAudio(info, child, ready)) return false;
        } else if (child.type == "Animation") {
            if (!bound && !BindAnimator(info, child, groupObject, counter)) return false;
        } else if (child.type == "Activation") {
            if (!bound && groupObject) director->SetGenericBinding(&child, groupObject);
        } else if (child.type == "Control") {
            // A control clip finds its object through a reference held by the director, so the
            // group's object is stored under the key of each clip, and not as a binding of the
            // track.
            for (const auto& clip : child.clips) director->SetReferenceValue(clip.sourceGameObject, groupObject);
        } else if (type == "LightControlTrack") {
            if (!bound) {
                GameObject* lightObject = b.ObjectType == EBindingObjectType::Light ? info.LightObject.Get() : nullptr;
                auto* light = lightObject ? lightObject->GetComponent<engine::Light>() : nullptr;
                if (!light) {
                    FailLoad(engine::Format("Timeline {0} error: {1} light is missing", m_curCutSceneName, group));
                    return false;
                }
                director->SetGenericBinding(&child, light);
            }
        } else if (type == "GameUITrack") {
            if (!bound && groupObject) director->SetGenericBinding(&child, groupObject);
        } else if (type == "PostProcessTrack") {
            if (!bound && groupObject)
                if (auto* volume = groupObject->GetComponent<engine::PostProcessVolume>())
                    director->SetGenericBinding(&child, volume);
        }
        ++counter;
    }
    return true;
}

// The group's legacy animation plays the track's clips: each clip takes the model's own clip of
// the asset's name, the asset's loaded clip, or starts loading it by skeleton (not ready yet).
bool OVCutSceneManager::BindLegacyAnimation(TimelineTrackInfo& info, engine::TimelineTrack& child,
                                            GameObject* groupObject, const std::string& skeleton, bool bound,
                                            bool& ready) {
    const TimelineBindingData& b = info.BindingData;
    engine::PlayableDirector* director = m_Director.Get();
    const std::string& group = b.TrackGroup;
    auto* anim = groupObject ? groupObject->GetComponent<engine::Animation>() : nullptr;
    if (!anim) {
        FailLoad(engine::Format("Timeline {0} error: {1} Cannot find Animation Component", m_curCutSceneName, group));
        return false;
    }
    if (!bound) director->SetGenericBinding(&child, anim);
    std::vector<engine::TimelineClip*> clips;
    for (auto& c : child.clips) clips.push_back(&c);
    // Names are matched to clips in order of time, whatever order the track stores them in. With
    // clips starting at 2.0 and 0.5 and Assets "walk|run", the one at 0.5 gets "walk". The sort is
    // stable, so clips with equal starts keep their stored order.
    std::stable_sort(clips.begin(), clips.end(), [](auto* x, auto* y) { return x->start < y->start; });
    const auto& assets = info.AssetInfos[child.name];
    for (std::size_t i = 0; i < clips.size(); ++i) {
        auto behaviour = std::dynamic_pointer_cast<LegacyAnimationBehaviour>(clips[i]->behaviour);
        if (!behaviour) {
            behaviour = std::make_shared<LegacyAnimationBehaviour>();
            clips[i]->behaviour = behaviour;
        }
        // The local player's clips always come from its own skeleton.
        if (behaviour->animationClip && b.ObjectType != EBindingObjectType::Role) continue;
        // There must be a name for each clip: three clips with "walk|run" fail at index 2. Spare
        // names are ignored.
        if (i >= assets.size()) {
            FailLoad(engine::Format("Timeline {0} error: {1} lack animation clip, {2} for {3}", m_curCutSceneName,
                                    group, static_cast<int>(i), static_cast<int>(assets.size())));
            return false;
        }
        const std::shared_ptr<CSAsset>& a = assets[i];
        if (!a) {
            FailLoad(engine::Format("Timeline {0} error: {1}'s {2} animation asset is null", m_curCutSceneName, group,
                                    static_cast<int>(i)));
            return false;
        }
        // A clip the model carries itself is preferred and costs no load.
        if (auto named = anim->GetClip(a->FileName)) {
            behaviour->animationClip = named;
        } else if (a->Clip) {
            behaviour->animationClip = a->Clip;
        } else {
            // Called again on later passes, where it returns at once while the request is pending.
            // After a failed load it does not ask again, and the clip keeps the cutscene in the
            // binding state.
            a->LoadAnimation(skeleton);
            if (a->Clip)
                behaviour->animationClip = a->Clip;  // answered inside the request
            else
                ready = false;
        }
    }
    return true;
}

// The track's sound clips, loaded on demand (not ready until each has arrived).
bool OVCutSceneManager::BindAudio(TimelineTrackInfo& info, engine::TimelineTrack& child, bool& ready) {
    const std::string& group = info.BindingData.TrackGroup;
    const auto& assets = info.AssetInfos[child.name];
    // Sounds are matched in the stored order of the clips, unlike legacy animations, which are
    // sorted by start first.
    for (std::size_t i = 0; i < child.clips.size(); ++i) {
        engine::TimelineClip& clip = child.clips[i];
        if (clip.audioClip) continue;
        if (i >= assets.size()) {
            FailLoad(engine::Format("Timeline {0} error: {1} lack audio clip, {2} for {3}", m_curCutSceneName, group,
                                    static_cast<int>(i), static_cast<int>(assets.size())));
            return false;
        }
        const std::shared_ptr<CSAsset>& a = assets[i];
        if (!a) {
            FailLoad(engine::Format("Timeline {0} error: {1}'s {2} audio asset is null", m_curCutSceneName, group,
                                    static_cast<int>(i)));
            return false;
        }
        // Loading is tested twice because the sound may arrive inside the Load call, in which case
        // the clip is usable on this very pass.
        if (!a->IsLoaded()) {
            a->Load();
            if (!a->IsLoaded()) {
                ready = false;
                continue;
            }
        }
        clip.audioClip = a->Sound;
    }
    return true;
}

// An animation track drives an animator: a camera group's first track the camera's own (left
// unbound when the camera object has an animator already), any other the group object's.
bool OVCutSceneManager::BindAnimator(TimelineTrackInfo& info, engine::TimelineTrack& child, GameObject* groupObject,
                                     int counter) {
    const TimelineBindingData& b = info.BindingData;
    engine::PlayableDirector* director = m_Director.Get();
    const std::string& group = b.TrackGroup;
    // counter holds how many children went through the loop body before this one: 0 for the first
    // child, which drives the animator on the group object, and 1 for the second, which is aimed
    // at the object carrying the camera.
    if (counter == 1 && b.ObjectType == EBindingObjectType::Camera) {
        auto* cam = groupObject ? groupObject->GetComponentInChildren<engine::Camera>(true) : nullptr;
        if (!cam) {
            FailLoad(engine::Format("Timeline {0} error: {1} Cannot find Camera Component", m_curCutSceneName, group));
            return false;
        }
        GameObject* camObject = cam->GetGameObject();
        // A camera object that already has an animator is left to it: the track stays unbound.
        if (!camObject->GetComponent<engine::Animator>())
            director->SetGenericBinding(&child, camObject->AddComponent<engine::Animator>());
    } else if (groupObject) {
        auto* animator = groupObject->GetComponent<engine::Animator>();
        // Added on demand, so a model without an animator can still be driven by the track.
        if (!animator) animator = groupObject->AddComponent<engine::Animator>();
        director->SetGenericBinding(&child, animator);
    }
    return true;
}

engine::GameObject* OVCutSceneManager::AddCamera(const std::string& name) {
    // Two groups with the same ObjectPath share one camera rig, because the name is the key in
    // m_Cameras.
    if (GameObject* existing = FindCamera(name)) return existing;
    GameObject* rig = GameObject::Create(name);
    // The rig and the camera are separate objects so that one track can move the rig while another
    // moves the camera inside it.
    rig->AddComponent<engine::Animator>();
    engine::Camera* main = OVCameraManager::Instance().mainCamera();
    if (main) {
        // Starts from where the game's camera stands, in case no track moves the rig at once.
        rig->GetTransform()->SetPosition(main->GetGameObject()->GetTransform()->position());
        rig->GetTransform()->SetRotation(main->GetGameObject()->GetTransform()->rotation());
    }
    GameObject* child = GameObject::Create("Camera", rig);
    auto* cam = child->AddComponent<engine::Camera>();
    if (main) {
        cam->nearClipPlane = main->nearClipPlane;
        cam->farClipPlane = main->farClipPlane;
        cam->SetAspect(main->aspect());
    }
    cam->fieldOfView = 23;
    cam->depth = 0;
    child->GetTransform()->SetLocalPosition({});
    // Turned half round the y axis, so the camera looks along the rig's backward direction.
    child->GetTransform()->SetLocalEulerAngles({0, 180, 0});
    OVPostProcessManager::Instance().ApplySceneCamera(cam);
    // The rig's ears stay the world's: the cutscene camera carries a listener switched off.
    child->AddComponent<engine::AudioListener>()->SetEnabled(false);
    m_Cameras[name] = rig;
    // Rigs stay inactive until UpdatePlaying activates them, so they draw nothing during loading
    // and binding.
    rig->SetActive(false);
    return rig;
}

engine::GameObject* OVCutSceneManager::FindCamera(const std::string& name) const {
    auto it = m_Cameras.find(name);
    return it == m_Cameras.end() ? nullptr : it->second.Get();
}

TimelineSkipFrameControler* OVCutSceneManager::SkipFrameController() const { return m_SkipFrameController.Get(); }

// ---- playback ----

void OVCutSceneManager::Play() {
    engine::PlayableDirector* director = m_Director.Get();
    if (!director) return;
    try {
        for (auto& a : m_defaultActors)
            if (GameObject* go = a.Get()) go->SetActive(true);
        RefreshActiveCamera();
        // Must change before the director starts: OnPlayed treats a start in state Paused as a
        // resume and any other as a fresh start.
        m_TimelineState = ETimelineState::Playing;
        director->Play();
    } catch (const std::exception& e) {
        Log().LogError("Timeline error: Cannot play {0}, Exception: {1}", DirectorName(), e.what());
    }
}

void OVCutSceneManager::Pause() {
    if (engine::PlayableDirector* director = m_Director.Get()) {
        m_TimelineState = ETimelineState::Paused;
        director->Pause();
    }
}

void OVCutSceneManager::Resume() {
    // The state is left at Paused on purpose of OnPlayed, which needs it to report a resume to the
    // scripts and then sets Playing itself.
    if (engine::PlayableDirector* director = m_Director.Get()) director->Play();
}

void OVCutSceneManager::Stop() {
    if (engine::PlayableDirector* director = m_Director.Get()) {
        // The final state after a stop is set in OnStopped, which runs on the director's event and
        // also does the clean-up.
        m_TimelineState = ETimelineState::Stopped;
        director->Stop();
    }
}

void OVCutSceneManager::OnPlayed(engine::PlayableDirector&) {
    // The old state tells a resume from a first start. The game's audio listener is switched off
    // on a first start, and Reset switches it on again.
    if (m_TimelineState == ETimelineState::Paused) {
        Log().LogInfo("Timeline Resume : {0}", DirectorName());
        OVLuaScripteManager::Instance().CallLuaFunctionGuarded("OVCutSceneManager.onTimelineResumed",
                                                               m_curCutSceneName);
    } else {
        Log().LogInfo("Timeline Play : {0}", DirectorName());
        OVLuaScripteManager::Instance().CallLuaFunctionGuarded("OVCutSceneManager.onTimelinePlayed", m_curCutSceneName);
        if (engine::AudioListener* ears = OVCameraManager::Instance().audioListener()) ears->SetEnabled(false);
    }
    // The script told about the start may have ended the cutscene. Going on would then hide the
    // game's camera, shadow and actors with nothing left to show them again.
    if (!m_Director) return;
    m_TimelineState = ETimelineState::Playing;
    if (engine::Camera* main = OVCameraManager::Instance().mainCamera(); main && main->IsEnabled())
        main->SetEnabled(false);
    if (GameObject* shadow = OVSceneManager::Instance().ShadowPro.Get()) shadow->SetActive(false);
    OVActorManager::Instance().HideActorForCs(true);
    if (m_TurnOffSceneLight) OVSceneManager::Instance().TurnLight(false);
}

void OVCutSceneManager::OnPaused(engine::PlayableDirector&) {
    Log().LogInfo("Timeline Pause : {0}", DirectorName());
    OVLuaScripteManager::Instance().CallLuaFunctionGuarded("OVCutSceneManager.onTimelinePaused", m_curCutSceneName);
    m_TimelineState = ETimelineState::Paused;
}

void OVCutSceneManager::OnStopped(engine::PlayableDirector&) {
    Log().LogInfo("Timeline Stop : {0}", DirectorName());
    std::shared_ptr<IOVDlgBase> black = OVUIManager::GetUIDlgByLuaName("uicutsceneblack");
    // The black dialog goes up before anything is torn down, so it covers the change from cutscene
    // objects to the game's view.
    if (ViewObject(black)) black->SetShow(true);
    OVLuaScripteManager::Instance().CallLuaFunctionGuarded("OVCutSceneManager.onTimelineStopped");
    // Destroyed here because Reset drops the pointer without destroying the object.
    if (GameObject* projector = m_ShadowProjector.Get()) OVObjectNameManager::Destroy(projector);
    m_ShadowProjector = nullptr;
    // Has to come before Reset, which clears the flag that is tested here.
    if (m_TurnOffSceneLight) OVSceneManager::Instance().TurnLight(true);
    Reset();
    // The driver stops the model's clips and its avatar parts'; a model given by hand has no
    // driver bound to it, so its own clip player is stopped as well.
    OVActorMain& player = OVActorMain::Instance();
    if (player.ActorAnimation) player.ActorAnimation->StopAnimation();
    if (GameObject* model = player.ActorObject.Get())
        if (auto* anim = model->GetComponent<engine::Animation>()) anim->Stop();
    // Set after Reset, which leaves the state at None. With no director left, Update does nothing
    // in either state.
    m_TimelineState = ETimelineState::Stopped;
    if (engine::Camera* main = OVCameraManager::Instance().mainCamera(); main && !main->IsEnabled())
        main->SetEnabled(true);
    if (GameObject* shadow = OVSceneManager::Instance().ShadowPro.Get()) shadow->SetActive(true);
    // Last of the steps that undo OnPlayed: camera, shadow and actors are shown again.
    OVActorManager::Instance().HideActorForCs(false);
}

void OVCutSceneManager::Reset() {
    // The block frees what belongs to a running cutscene and is skipped without a director. The
    // assignments after it put each field back to its start value and also run when loading failed
    // before a director was made.
    if (engine::PlayableDirector* director = m_Director.Get()) {
        if (m_LoadTimelineTaskId != 0)
            OVAssetsManager::Instance().RemoveLoad(m_LoadTimelineTaskId, {}, m_LoadAction, {});
        OVObjectNameManager::Destroy(director->GetGameObject());
        for (auto& [name, rig] : m_Cameras)
            if (GameObject* go = rig.Get()) OVObjectNameManager::Destroy(go);
        for (auto& [name, info] : m_TimelineTrackInfo) {
            // Assets are released before the map is cleared further down, since destroying a
            // record does not give back its counts.
            if (info.Asset) info.Asset->Release();
            for (auto& [track, list] : info.AssetInfos)
                for (auto& a : list)
                    if (a) a->Release();
        }
        // Cleared before the script call, so a Stop or Pause made from inside the script finds no
        // director and does nothing. The actor maps are not touched here; RemoveActor takes
        // entries out of them by id.
        m_Director = nullptr;
        OVLuaScripteManager::Instance().CallLuaFunctionGuarded("OVCutSceneManager.removeAll");
    }
    m_Director = nullptr;
    m_LoadTimelineTaskId = 0;
    m_TimelineState = ETimelineState::None;
    m_ActiveCamera = nullptr;
    m_curCutSceneName.clear();
    m_Cameras.clear();
    m_TimelineTrackInfo.clear();
    m_defaultActors.clear();
    m_SkipFrameController = nullptr;
    m_bShowSkip = true;
    m_bShowSkipFrame = true;
    m_SkipType = ESkipType::JustSkip;
    m_ShadowProjector = nullptr;
    m_TimeToPlayMusic = 0;
    m_MusicName.clear();
    m_IsBeenPlayedMusic = false;
    m_bFadingOut = false;
    m_hideActors = false;
    OVActorMain::Instance().IsCSActor = false;
    // The game's listener and cameras are switched on in each case, as this path also serves
    // failures where OnStopped does not run.
    if (engine::AudioListener* ears = OVCameraManager::Instance().audioListener()) ears->SetEnabled(true);
    if (engine::Camera* ui = OVCameraManager::Instance().uiCamera()) ui->SetEnabled(true);
    OVCameraManager::Instance().SetMainCameraEnabled(true);
    m_TurnOffSceneLight = false;
}

void OVCutSceneManager::RefreshActiveCamera() {
    // The current camera is kept as long as it is enabled, so the choice does not flicker between
    // several enabled ones.
    if (engine::Camera* cam = m_ActiveCamera.Get(); cam && cam->IsEnabled()) return;
    auto firstEnabled = [](GameObject* go) -> engine::Camera* {
        if (!go) return nullptr;
        for (engine::Camera* c : go->GetComponentsInChildren<engine::Camera>(true))
            if (c->IsEnabled()) return c;
        return nullptr;
    };
    // Cameras of default actors come before the rigs in m_Cameras. When none is enabled the former
    // choice stays in m_ActiveCamera.
    for (auto& a : m_defaultActors)
        if (engine::Camera* c = firstEnabled(a.Get())) {
            m_ActiveCamera = c;
            return;
        }
    for (auto& [name, rig] : m_Cameras)
        if (engine::Camera* c = firstEnabled(rig.Get())) {
            m_ActiveCamera = c;
            return;
        }
}

void OVCutSceneManager::Update() {
    if (!m_Director) return;
    if (m_TimelineState == ETimelineState::Binding || m_TimelineState == ETimelineState::Playing) {
        // The ids are copied first because an actor's Update may add or remove actors, which would
        // upset a loop over the map. Each id is looked up again, so one removed meanwhile is
        // passed over.
        std::vector<std::uint32_t> ids;
        for (auto& [id, a] : m_Actors) ids.push_back(id);
        for (std::uint32_t id : ids)
            if (OVActor* a = FindActor(id)) a->Update();
    }
    switch (m_TimelineState) {
        // A stop decided elsewhere, such as at the end of UpdatePlaying, is carried out here on
        // the next frame, outside the code that was still using the director.
        case ETimelineState::Stopped:
            Stop();
            break;
        case ETimelineState::Binding:
            UpdateBinding();
            break;
        case ETimelineState::Playing:
            UpdatePlaying();
            break;
        default:
            break;
    }
}

void OVCutSceneManager::UpdatePlaying() {
    if (engine::Camera* ui = OVCameraManager::Instance().uiCamera()) ui->SetEnabled(true);
    for (auto& [name, rig] : m_Cameras)
        if (GameObject* go = rig.Get()) go->SetActive(true);
    RefreshActiveCamera();
    engine::PlayableDirector* director = m_Director.Get();
    if (!director) return;
    // The music starts once, on the first frame at or past its time: with 2.5 it may start at
    // 2.51. The flag is set before the script runs.
    if (!m_IsBeenPlayedMusic && !m_MusicName.empty() && director->time >= m_TimeToPlayMusic) {
        m_IsBeenPlayedMusic = true;
        OVLuaScripteManager::Instance().CallLuaFunctionGuarded("OVSceneManager.playMusic", m_MusicName, 1, 3);
        // Fetched again because the script may have ended the cutscene and destroyed the director.
        director = m_Director.Get();
        if (!director) return;
    }
    for (auto& [name, info] : m_TimelineTrackInfo)
        if (info.Asset && info.Asset->AssetType == CSAsset::ECSAssetType::Effect)
            if (GameObject* go = info.Asset->AssetObject.Get()) go->SetActive(true);
    if (director->state() != engine::PlayState::Playing) {
        // The end is recognised by a director that no longer plays and whose time is back at 0.
        // One that does not play but stands at a later time is left alone.
        if (director->time <= 0) m_TimelineState = ETimelineState::Stopped;
    } else if (!m_bFadingOut && director->duration() - director->time <= FadeOut_Time) {
        m_bFadingOut = true;
        OVLuaScripteManager::Instance().CallLuaFunctionGuarded("OVCutSceneManager.onTimelineFadingOut");
    }
    // The copy's projector casts the local player's shadow, and only while the player is shown.
    GameObject* copy = m_ShadowProjector.Get();
    GameObject* model = OVActorMain::Instance().ActorObject.Get();
    // The state is tested again since the lines above may have set it to Stopped or a script may
    // have reset the cutscene. No director is needed from here on.
    if (m_TimelineState != ETimelineState::Playing || !copy || !model) return;
    if (auto* projector = copy->GetComponent<ShadowProjector>();
        projector && projector->Target.Get() != model->GetTransform())
        projector->Target = model->GetTransform();
    copy->SetActive(model->ActiveSelf());
}

void OVCutSceneManager::LateUpdate() {
    if (!m_Director) return;
    if (m_TimelineState != ETimelineState::Binding && m_TimelineState != ETimelineState::Playing) return;
    // Copies the ids for the same reason as Update: LateUpdate of an actor may change the map.
    std::vector<std::uint32_t> ids;
    for (auto& [id, a] : m_Actors) ids.push_back(id);
    for (std::uint32_t id : ids)
        if (OVActor* a = FindActor(id)) a->LateUpdate();
}

void OVCutSceneManager::SetPlayTimePoint(float timePoint) {
    // Outside playback the request is dropped. During binding a set time would move the start, and
    // in a pause the picture would jump.
    if (m_TimelineState != ETimelineState::Playing) return;
    if (engine::PlayableDirector* director = m_Director.Get()) director->time = timePoint;
}

void OVCutSceneManager::OpenSkipFrameController(bool open) {
    if (m_TimelineState != ETimelineState::Playing) return;
    if (TimelineSkipFrameControler* c = m_SkipFrameController.Get()) c->Open(open);
}

bool OVCutSceneManager::IsSkipFrameControllerOpen() const {
    TimelineSkipFrameControler* c = m_SkipFrameController.Get();
    return c && c->IsOpen();
}

void OVCutSceneManager::SetTrackMount(const std::string& trackName, const std::string& mountTrackName,
                                      const std::string& mountPath) {
    engine::PlayableDirector* director = m_Director.Get();
    // Takes effect during playback alone, and gives up silently when a group, its binding or the
    // path is missing. That leaves the object where it was, so a script may name tracks this
    // cutscene does not have.
    if (m_TimelineState != ETimelineState::Playing || !director) return;
    auto a = m_TimelineTrackInfo.find(trackName);
    auto b = m_TimelineTrackInfo.find(mountTrackName);
    if (a == m_TimelineTrackInfo.end() || b == m_TimelineTrackInfo.end() || !a->second.Track || !b->second.Track)
        return;
    auto* self = dynamic_cast<GameObject*>(director->GetGenericBinding(a->second.Track));
    auto* mount = dynamic_cast<GameObject*>(director->GetGenericBinding(b->second.Track));
    if (!self || !mount) return;
    engine::Transform* at = mount->GetTransform()->Find(mountPath);
    if (!at) return;
    Attach(self, at);
}

void OVCutSceneManager::SetTrackUnMount(const std::string& trackName) {
    engine::PlayableDirector* director = m_Director.Get();
    if (m_TimelineState != ETimelineState::Playing || !director) return;
    auto a = m_TimelineTrackInfo.find(trackName);
    if (a == m_TimelineTrackInfo.end() || !a->second.Track) return;
    // The object leaves its mount for the top level. Unlike Attach, no local pose is written
    // afterwards.
    if (auto* self = dynamic_cast<GameObject*>(director->GetGenericBinding(a->second.Track)))
        self->GetTransform()->SetParent(nullptr, true);
}

// ---- cutscene actors ----

OVActor* OVCutSceneManager::AddActor(std::uint32_t id, std::int32_t type) {
    // An id already in use returns its present actor, even when type asks for another kind.
    if (auto it = m_Actors.find(id); it != m_Actors.end()) return it->second;
    std::unique_ptr<OVActor> actor;
    switch (type) {
        case 1:
            actor = m_PlayersManager.GetObject();
            break;
        case 2:
            actor = m_MonstersManager.GetObject();
            break;
        case 3:
            actor = m_NpcsManager.GetObject();
            break;
        case 4:
            actor = m_PetsManager.GetObject();
            break;
        case 5:
            actor = m_RobotsManager.GetObject();
            break;
        default:
            // An unknown type leaves before the maps are touched, so no half-entered actor
            // remains.
            return nullptr;
    }
    if (!actor) return nullptr;
    OVActor* raw = actor.get();
    // m_Owned keeps the actor alive while m_Actors holds a plain pointer to it for lookups. The
    // three maps share their keys and must be changed together, here and in RemoveActor.
    m_Owned[id] = std::move(actor);
    m_Actors[id] = raw;
    m_ActorKinds[id] = type;
    raw->Id = id;
    raw->InitModel();
    raw->IsCSActor = true;
    // Type 1, the actors from the player pool, counts as a main actor; IsCSMainActor gives the
    // same answer from the kinds map.
    raw->IsCSMainActor = type == 1;
    return raw;
}

namespace {
// With room in the pool the actor is reset and its ownership passes to the pool; otherwise it is
// released and destroyed when the function returns. A pool with a maximum of 4 takes one back at a
// count of 3 and not at 4. The cast is unchecked, so the caller must pick the pool the actor came
// from.
template <class T>
void BackToPool(OVObjectManager<T>& pool, std::unique_ptr<OVActor> actor) {
    if (pool.Count() < pool.MaxNum()) {
        actor->Reset();
        pool.PutObject(std::unique_ptr<T>(static_cast<T*>(actor.release())));
    } else {
        actor->Release();
    }
}
}  // namespace

void OVCutSceneManager::RemoveActor(std::uint32_t id) {
    auto it = m_Actors.find(id);
    if (it == m_Actors.end()) return;
    // Ownership is taken out before the entries are erased, so the actor survives the clean-up of
    // the maps. While it is reset or released, a lookup by its id already finds nothing.
    std::unique_ptr<OVActor> actor = std::move(m_Owned[id]);
    const std::int32_t kind = m_ActorKinds[id];
    m_Actors.erase(it);
    m_Owned.erase(id);
    m_ActorKinds.erase(id);
    if (!actor) return;
    // Its script handles follow the actor's own rule: a pooled actor keeps its key, a released
    // one frees it.
    switch (kind) {
        // The numbers must match those in AddActor, as they choose the type BackToPool casts to.
        case 1:
            BackToPool(m_PlayersManager, std::move(actor));
            break;
        case 2:
            BackToPool(m_MonstersManager, std::move(actor));
            break;
        case 3:
            BackToPool(m_NpcsManager, std::move(actor));
            break;
        case 4:
            BackToPool(m_PetsManager, std::move(actor));
            break;
        case 5:
            BackToPool(m_RobotsManager, std::move(actor));
            break;
        default:
            actor->Release();
            break;
    }
}

OVActor* OVCutSceneManager::FindActor(std::uint32_t id) const {
    auto it = m_Actors.find(id);
    return it == m_Actors.end() ? nullptr : it->second;
}

OVActor* OVCutSceneManager::FindActorByObject(const GameObject* obj) const {
    if (!obj) return nullptr;
    // Compares by model object, which is how a part group gets from the owner's binding to the
    // actor. An actor whose model is not loaded cannot match, since a null obj has been turned
    // away above.
    for (auto& [id, a] : m_Actors)
        if (a->ActorObject.Get() == obj) return a;
    return nullptr;
}

bool OVCutSceneManager::IsCSMainActor(std::uint32_t id) const {
    // Asks the kinds map by id, so an unknown id gives false and no actor is touched.
    auto it = m_ActorKinds.find(id);
    return it != m_ActorKinds.end() && it->second == 1;
}

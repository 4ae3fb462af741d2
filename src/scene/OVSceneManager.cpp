/*
 * Runs scene changes and the per-frame work around them, and answers ground queries on the loaded
 * map. ChangeScene only cleans up and marks the load as ready; the next Update starts it, and
 * LoadRoutine then goes through an empty scene to the wanted one. The routine publishes its bundle
 * requests and scene operations in members, from which Update takes the progress and the moment to
 * run the finish step. Bundles and the shader reference that the routine holds are recorded as
 * well, so that a stopped load can be cleaned up from outside.
 */
#include "scene/OVSceneManager.h"

#include <cmath>

#include "core/GameInterface.h"
#include "core/OVEventManager.h"
#include "core/OVLogManager.h"
#include "core/OVMemoryManager.h"
#include "core/OVInternalConfig.h"
#include "engine/assets/AssetBundle.h"
#include "engine/assets/Shader.h"
#include "engine/assets/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/Resources.h"
#include "engine/core/Tick.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/scene/SceneManager.h"
#include "resources/OVArchiveManager.h"
#include "resources/OVAssetsManager.h"
#include "resources/OVAssetsRecord.h"
#include "resources/OVShaderManager.h"
#include "scene/OVAutoHideObject.h"
#include "scene/OVGrassManager.h"
#include "scene/OVSceneColorManager.h"
#include "scene/ShadowProjector.h"
#include "script/OVLuaScripteManager.h"
#include "ui/OVUIManager.h"
#include "voxel/OVVoxelManager.h"
#include "world/OVWorld.h"

float OVSceneManager::s_loadingProgress = 0;

namespace {

constexpr float WalkLineHeightLimit = 0.49f;
constexpr float WalkLineSameHeightLimit = 0.75f;
// Paths may cross these two navigation areas only.
constexpr int WalkablePathMask = OVSceneManager::NAVMESH_WALKABLE_AREA | OVSceneManager::NAVMESH_ROAD;
// Allowed distance on x and on z, each taken alone, between a path's last corner and the wanted
// target.
constexpr float PathEndTolerance = 0.25f;

// The same string names the bundle file and the scene's shader set, so both sides must build it
// here: "Town" gives "scene/Town.bundle".
std::string SceneRes(const std::string& name) { return "scene/" + name + ".bundle"; }

double SecondsSince(std::int64_t startMs) { return static_cast<double>(engine::TickCountMs() - startMs) / 1000.0; }

// The order matters: the asset cache lets go first, then the collector drops dead references, and
// only then can the unused assets be found and unloaded.
void FullClean() {
    OVAssetsManager::Instance().AutoReleaseCachedAssets();
    engine::GC::Collect();
    engine::Resources::UnloadUnusedAssets();
    OVMemoryManager::Instance().ResetCleanTime();
}

}  // namespace

OVSceneManager& OVSceneManager::Instance() {
    static OVSceneManager s_instance;
    return s_instance;
}

void OVSceneManager::Init() {
    // The scene already open counts as the current one, so a later ChangeScene to it does nothing.
    m_strCurSceneName = engine::SceneManager::GetActiveScene().name;
    SceneGaphicsLevel = ESceneGraphicLevel::Level_Medium;
    m_curWeatherType = EWeatherType::Sunshine;
    WeatherSceneColor = PlayerLightColor = WeatherFogColor = engine::Color::White();
}

// --- Weather --------------------------------------------------------------------------------

void OVSceneManager::ChangeWeather(std::int32_t weatherType, float changeDuration, const engine::Color& weatherColor,
                                   const engine::Color& fogColor, float startDist, float endDist,
                                   const engine::Color& playerLightColor, const engine::Color& rimLightColor) {
    m_curWeatherType = static_cast<EWeatherType>(weatherType);
    m_fWeatherChangeDuration = changeDuration;
    WeatherSceneColor = weatherColor;
    WeatherFogColor = fogColor;
    WeatherFogStartDist = startDist;
    WeatherFogEndDist = endDist;
    PlayerLightColor = playerLightColor;
    RimLightColor = rimLightColor;
    // The previous rain is stopped even when the new weather is rain again, so two rain effects do
    // not overlap.
    if (m_rainEffectInstId > 0) OVWorld::Effects().StopEffect(m_rainEffectInstId);
    if (m_curWeatherType == EWeatherType::LightRain || m_curWeatherType == EWeatherType::HeavyRain)
        m_rainEffectInstId = OVWorld::Effects().PlayEffect(RainEffectID, 0, 0);
    // Posted last, so that handlers find the new weather values and the rain effect already in
    // place.
    OVEventManager::Instance().PostEvent(GameEventType::WeatherChange);
}

// --- Dark mode ------------------------------------------------------------------------------

namespace {
constexpr const char* SceneGray = "_SceneGray";
constexpr const char* UseForceSceneColor = "_UseForceSceneColor";
constexpr const char* ForceSceneColor = "_ForceSceneColor";

void SetForceColor(const engine::Color& c) { engine::Shader::SetGlobalColor(ForceSceneColor, {c.r, c.g, c.b, c.a}); }
}  // namespace

// Leaves dark mode at once, without a fade. The three values are global to the shaders and do not
// go away with a scene, so they must be reset here explicitly.
void OVSceneManager::ClearDarkMode() {
    m_CurDarkState = DarkState::None;
    m_CurGray = 0;
    m_CurAmbientColor = engine::Color::White();
    engine::Shader::SetGlobalFloat(SceneGray, 0);
    engine::Shader::SetGlobalFloat(UseForceSceneColor, 0);
    SetForceColor(engine::Color::White());
}

void OVSceneManager::UpdateDarkMode() {
    // None and Keep are resting states: nothing is written to the shaders until a fade begins.
    if (m_CurDarkState != DarkState::Enter && m_CurDarkState != DarkState::Exit) return;
    const OVInternalConfig& config = OVInternalConfig::Instance();
    const float T = config.SceneDarkChangeTime;
    const engine::Color D{config.SceneDarkAmbientColor.r, config.SceneDarkAmbientColor.g,
                          config.SceneDarkAmbientColor.b, 1};
    // Without a positive change time the grey moves 1 a second, and a positive dark channel
    // (1 - D) a second so that it arrives with the grey.
    const float span = T > 0 ? T : 1.0f;
    const float g = 1.0f / span;
    // A channel travels from 1 to its dark value d within the span. With a change time of 2 and d
    // = 0.4 it moves 0.3 a second, while the grey moves 0.5 a second; after 2 seconds the grey has
    // changed by 1 and the channel has reached 0.4. A channel whose dark value is 0 or less moves
    // at a fixed 0.5 a second, whatever the span.
    auto rate = [span](float d) { return d > 0 ? (1.0f - d) / span : 0.5f; };
    // Exit runs the same rates backwards from the present values, so a fade can be turned round
    // halfway without a jump.
    const float s = m_CurDarkState == DarkState::Enter ? 1.0f : -1.0f;
    const float dt = engine::Time::deltaTime();
    m_CurGray += s * g * dt;
    m_CurAmbientColor.r -= s * rate(D.r) * dt;
    m_CurAmbientColor.g -= s * rate(D.g) * dt;
    m_CurAmbientColor.b -= s * rate(D.b) * dt;
    // Must come before the end test, because the last step of an exit switches the forced colour
    // off again.
    engine::Shader::SetGlobalFloat(UseForceSceneColor, 1);
    // The grey alone decides when a fade ends; the colour is then set to its exact end value,
    // whatever small error the frame steps have left.
    if (m_CurDarkState == DarkState::Enter && m_CurGray >= MaxGray) {
        m_CurGray = MaxGray;
        m_CurAmbientColor = D;
        m_CurDarkState = DarkState::Keep;
    } else if (m_CurDarkState == DarkState::Exit && m_CurGray <= 0) {
        m_CurGray = 0;
        m_CurAmbientColor = engine::Color::White();
        m_CurDarkState = DarkState::None;
        engine::Shader::SetGlobalFloat(UseForceSceneColor, 0);
    }
    // Written after the end test, so that a step past the limit does not reach the shaders.
    engine::Shader::SetGlobalFloat(SceneGray, m_CurGray);
    SetForceColor(m_CurAmbientColor);
}

std::string OVSceneManager::CurFloorName() const {
    const OVVoxelFloorMap* floor = OVVoxelManager::Instance().curFloor();
    return floor && floor->gameObject ? floor->gameObject->GetName() : std::string();
}

// Prepares the change but loads nothing itself. The current name is already the new scene's from
// here on, so asking again for the same scene during its load is ignored.
void OVSceneManager::ChangeScene(const std::string& sceneName) {
    if (sceneName.empty() || sceneName == m_strCurSceneName) return;
    const std::int64_t start = engine::TickCountMs();
    m_strOldSceneName = m_strCurSceneName;
    m_strCurSceneName = m_strLoadSceneName = sceneName;
    // Without these resets Update would go on showing the progress of an earlier load, or run the
    // finish step for it.
    m_AsyncRate.reset();
    m_EmptyAsyncOp.reset();
    m_EmptySceneBundleRequest.reset();
    m_SceneBundleRequest.reset();
    OVGrassManager::Instance().OnSceneChange();
    OVUIManager::Instance().GC();
    // References to the old scene and its pending music are given up before the clean-up, so that
    // they do not keep assets in use.
    Release();
    FullClean();
    // Update sees this state and starts the load.
    m_eState = STATE::READY_LOAD;
    OVLogManager::Instance().LogInfo(sceneName + "LoadPrepareCostTime: " + std::to_string(SecondsSince(start)));
}

void OVSceneManager::Release() {
    // A task number of 0 means that no request is pending; the stored action is passed back to
    // identify the request.
    if (m_MusicLoadTask != 0) OVAssetsManager::Instance().RemoveLoad(m_MusicLoadTask, m_MusicLoaded, {}, {});
    m_MusicLoadTask = 0;
    m_Lights.clear();
    ClearDarkMode();
}

namespace {
engine::AudioSource* MainCameraAudio() {
    engine::Camera* camera = engine::Camera::main();
    return camera ? camera->GetGameObject()->GetComponent<engine::AudioSource>() : nullptr;
}
}  // namespace

void OVSceneManager::StartBgMusic() {
    engine::AudioSource* source = MainCameraAudio();
    if (!source) return;
    source->Stop();
    source->clip.clear();
    // A request still pending from an earlier start answers nobody.
    if (m_MusicLoadTask != 0) OVAssetsManager::Instance().RemoveLoad(m_MusicLoadTask, m_MusicLoaded, {}, {});
    // The action is kept in a member because withdrawing the request needs it again.
    m_MusicLoaded = LoadAction([this](const AssetObject& obj, const std::string&, AssetType) {
        // Cleared before the checks, so that a request that brought no usable clip also counts as
        // finished.
        m_MusicLoadTask = 0;
        auto clip = std::dynamic_pointer_cast<engine::AudioClip>(obj);
        if (!clip) return;
        // Looked up again, since the main camera may have changed while the clip was loading.
        engine::AudioSource* audio = MainCameraAudio();
        if (!audio) return;
        audio->SetClip(clip);
        audio->volume = 0.8f;
        audio->loop = true;
        audio->Play();
    });
    m_MusicLoadTask = OVAssetsManager::Instance().LoadAssets(MusicResource, m_MusicLoaded, AssetType::Audio);
}

void OVSceneManager::StopBgMusic() {
    if (engine::AudioSource* source = MainCameraAudio()) source->Stop();
}

// Switches the whole tagged objects, not just their light components; entries whose object is gone
// are skipped.
void OVSceneManager::TurnLight(bool on) {
    m_LightOn = on;
    for (const auto& light : m_Lights)
        if (light) light->SetActive(on);
}

void OVSceneManager::Update() {
    // Bundles of stopped loads are unloaded here once they arrive. The index moves on only past a
    // request that stays, because erasing shifts the next one into the same place.
    for (std::size_t i = 0; i < m_OrphanBundles.size();) {
        const auto& request = m_OrphanBundles[i];
        if (!request->IsDone()) {
            ++i;
            continue;
        }
        if (request->assetBundle()) request->assetBundle()->Unload(false);
        m_OrphanBundles.erase(m_OrphanBundles.begin() + static_cast<std::ptrdiff_t>(i));
    }
    // In this state everything below is skipped, including the fades and the shadow target; only
    // the orphaned bundles above are still handled.
    if (m_eState == STATE::FLAG_LOAD) return;
    if (m_eState == STATE::READY_LOAD) {
        // Moves the state on to LOADING, so this block runs once for each ChangeScene.
        DoSceneLoadStart();
        m_LoadStartTime = static_cast<std::int32_t>(engine::TickCountMs());
        Load();
    }
    // Each stage owns a band of the progress: 0 to 0.1 and 0.1 to 0.2 for the empty scene's bundle
    // and scene, 0.3 to 0.65 and 0.65 to 1 for the real ones. A scene bundle that is half loaded
    // gives 0.3 + 0.5 * 0.35 = 0.475. Between 0.2 and 0.3 the routine cleans up and waits for
    // shaders, with no handle to read.
    if (m_EmptySceneBundleRequest) {
        s_loadingProgress = m_EmptySceneBundleRequest->GetProgress() * 0.1f;
        if (m_EmptySceneBundleRequest->IsDone()) m_EmptySceneBundleRequest.reset();
    }
    if (m_EmptyAsyncOp) {
        s_loadingProgress = 0.1f + m_EmptyAsyncOp->GetProgress() * 0.1f;
        if (m_EmptyAsyncOp->IsDone()) m_EmptyAsyncOp.reset();
    }
    if (m_SceneBundleRequest) {
        s_loadingProgress = 0.3f + m_SceneBundleRequest->GetProgress() * 0.35f;
        if (m_SceneBundleRequest->IsDone()) m_SceneBundleRequest.reset();
    }
    if (m_AsyncRate) {
        s_loadingProgress = 0.65f + m_AsyncRate->GetProgress() * 0.35f;
        if (m_AsyncRate->IsDone()) {
            // Dropped before the finish step, so that the step runs once for a load.
            m_AsyncRate.reset();
            OVLogManager::Instance().LogInfo(m_strCurSceneName +
                                             "LoadingTime: " + std::to_string(SecondsSince(m_LoadStartTime)));
            DoSceneLoadFinish();
        }
    }
    UpdateShadowTarget();
    OVGrassManager::Instance().Update();
    OVSceneColorManager::Instance().Update();
    OVAutoHideObject::CollectHits();
    UpdateDarkMode();
}

// Does nothing until both the projector and the local player's target exist; the target is
// assigned only when it differs from the present one.
void OVSceneManager::UpdateShadowTarget() {
    engine::GameObject* holder = ShadowPro.Get();
    ShadowProjector* projector = holder ? holder->GetComponent<ShadowProjector>() : nullptr;
    if (!projector) return;
    engine::Transform* target = OVWorld::Actors().LocalPlayerShadowTarget();
    if (!target) return;
    if (projector->Target.Get() != target) projector->Target = target;
}

void OVSceneManager::DoSceneLoadStart() {
    const std::int64_t start = engine::TickCountMs();
    // The projector belongs to the scene being left; DoSceneLoadFinish looks for the new one.
    ShadowPro = nullptr;
    s_loadingProgress = 0;
    OVEventManager::Instance().PostEvent(GameEventType::Scene_LoadStart);
    m_eState = STATE::LOADING;
    OVWorld::Actors().StopLocalPlayerActions();
    OVLuaScripteManager::Instance().CallLuaFunction("OVSceneManager.onSceneLoadStart");
    OVWorld::Camera().StopCutScene();
    OVLogManager::Instance().LogInfo(m_strCurSceneName + "LoadStartCostTime: " + std::to_string(SecondsSince(start)));
}

// Collects what the new scene brings and then tells the other systems. The floor map is
// initialised before the script callback, so that ground queries made by the script come after it.
void OVSceneManager::DoSceneLoadFinish() {
    const std::int64_t start = engine::TickCountMs();
    m_Lights.clear();
    for (engine::GameObject* go : engine::GameObject::FindGameObjectsWithTag("Light")) {
        m_Lights.emplace_back(go);
        // The tag may sit on an object without a light component; such an object still joins the
        // list that TurnLight switches.
        if (auto* light = go->GetComponent<engine::Light>()) light->shadows = engine::Light::Shadows::None;
    }
    if (engine::GameObject* projector = engine::GameObject::Find("ShadowProjector")) ShadowPro = projector;
    s_loadingProgress = 1;
    OVEventManager::Instance().PostEvent(GameEventType::Scene_LoadFinish);
    OVWorld::Camera().OnSceneLoadFinish();
    m_eState = STATE::FINISH;
    OVVoxelManager::Instance().InitMap();
    OVLuaScripteManager::Instance().CallLuaFunction("OVSceneManager.onSceneLoadFinish");
    OVGrassManager::Instance().OnSceneLoaded();
    OVSceneColorManager::Instance().OnSceneLoaded();
    OVLogManager::Instance().LogInfo(m_strCurSceneName + "LoadFinishCostTime: " + std::to_string(SecondsSince(start)));
}

// Ends a running load and gives back what it held. Calling it with no load running is harmless,
// since the empty handle, list and name are each skipped.
void OVSceneManager::StopLoadRoutine() {
    if (m_LoadRoutine) {
        // A routine must be stopped by the runner that started it, which Load has noted in this
        // flag.
        if (m_LoadOnEngine)
            engine::Engine::Instance().StopRoutine(m_LoadRoutine);
        else if (m_LoadHost)
            m_LoadHost->StopCoroutine(m_LoadRoutine);
    }
    m_LoadRoutine = {};
    m_LoadHost = nullptr;
    // What the stopped routine held: its bundles (loaded or arriving) and its shader reference.
    for (const auto& request : m_HeldBundles) {
        if (!request) continue;
        // A request still loading has no bundle to unload yet, so Update takes it over.
        if (!request->IsDone())
            m_OrphanBundles.push_back(request);  // unloaded once it arrives
        else if (request->assetBundle())
            request->assetBundle()->Unload(false);
    }
    m_HeldBundles.clear();
    // An empty name means that no reference is held; clearing it afterwards keeps the reference
    // from being given back twice.
    if (!m_HeldShaderRes.empty()) OVShaderManager::Instance().RemoveShaderByRes(m_HeldShaderRes);
    m_HeldShaderRes.clear();
}

void OVSceneManager::Load() {
    s_loadingProgress = 0;
    StartBgMusic();
    // Must come before the new routine starts, because both use the same held bundles and shader
    // name.
    StopLoadRoutine();
    // Each load gets its own number, by which a routine can tell that a newer load has taken its
    // place.
    const std::uint64_t generation = ++m_LoadGeneration;
    if (GameInterface* host = GameInterface::Instance()) {
        m_LoadOnEngine = false;
        m_LoadHost = host;
        m_LoadRoutine = host->StartCoroutine(LoadRoutine(generation));
    } else {
        m_LoadOnEngine = true;
        m_LoadRoutine = engine::Engine::Instance().StartRoutine(LoadRoutine(generation));
    }
}

// Loads the empty scene first, so that the old scene's assets are free to go before the new ones
// come in. Whatever it acquires is entered in the held members before the next wait, because a
// stopped routine cannot clean up after itself. On a failure it gives everything back and returns
// without setting m_AsyncRate, so the finish step does not run.
engine::Routine OVSceneManager::LoadRoutine(std::uint64_t generation) {
    OVLogManager& log = OVLogManager::Instance();
    // Read before the empty scene becomes active; the name is needed later to give back the old
    // scene's shader reference.
    const std::string leftScene = engine::SceneManager::GetActiveScene().name;
    OVAssetsRecord::Instance().Log(EmptyScene);
    const std::string emptyPath = OVArchiveManager::GetBundlePath(EmptyScene);
    auto emptyRequest = engine::AssetBundle::LoadFromFileAsync(emptyPath);
    m_EmptySceneBundleRequest = emptyRequest;
    m_HeldBundles.push_back(emptyRequest);
    co_await emptyRequest;
    // Returns without clearing the held bundles, since by now they belong to the newer load.
    if (generation != m_LoadGeneration) co_return;
    engine::AssetBundle* emptyBundle = emptyRequest->assetBundle();
    if (!emptyBundle) {
        log.LogError("LoadAsync Load File: {0}", emptyPath);
        m_HeldBundles.clear();
        co_return;
    }
    auto emptyOp = engine::SceneManager::LoadSceneAsync(EmptySceneName);
    if (!emptyOp) {
        // The bundle holds no such scene (the engine logged it): end as for a missing bundle.
        emptyBundle->Unload(false);
        m_HeldBundles.clear();
        co_return;
    }
    m_EmptyAsyncOp = emptyOp;
    co_await emptyOp;
    // Asked for again after the wait, rather than trusting a pointer taken before it.
    emptyBundle = emptyRequest->assetBundle();
    if (emptyBundle) emptyBundle->Unload(false);
    m_HeldBundles.clear();
    // Only now, with the empty scene in place, is the old scene done with its shaders.
    if (!leftScene.empty()) OVShaderManager::Instance().RemoveShaderByRes(SceneRes(leftScene));
    FullClean();

    const std::string res = SceneRes(m_strLoadSceneName);
    OVShaderManager& shaders = OVShaderManager::Instance();
    if (!shaders.IsShaderReady(res)) {
        shaders.LoadShaderByRes(res);
        // Noted at once, so that stopping the load during the wait below gives the reference back.
        m_HeldShaderRes = res;
    }
    while (!shaders.IsShaderReady(res)) {
        if (shaders.IsShaderLoadFailed(res)) {
            // Failed shaders do not come back by waiting: the line once, the reference given
            // back, and the load ends as for a missing bundle.
            log.LogError("LoadAssetsAsync LoadFromFileAsync File {0} Failed! Error: Cant load refrence shaders!", res);
            shaders.RemoveShaderByRes(res);
            m_HeldShaderRes.clear();
            co_return;
        }
        // Gives the frame back between checks; a plain loop would block the shader loading it
        // waits for.
        co_await engine::WaitForEndOfFrame{};
    }
    shaders.IncShaderRef(res);
    // Also covers shaders that were ready from the start, for which the branch above was skipped.
    m_HeldShaderRes = res;
    OVAssetsRecord::Instance().Log(res);
    const std::string scenePath = OVArchiveManager::GetBundlePath(res);
    auto sceneRequest = engine::AssetBundle::LoadFromFileAsync(scenePath);
    m_SceneBundleRequest = sceneRequest;
    m_HeldBundles.push_back(sceneRequest);
    co_await sceneRequest;
    engine::AssetBundle* sceneBundle = sceneRequest->assetBundle();
    if (!sceneBundle) {
        log.LogError("LoadAsync Load File: {0}", scenePath);
        shaders.RemoveShaderByRes(res);
        m_HeldShaderRes.clear();
        m_HeldBundles.clear();
        co_return;
    }
    auto sceneOp = engine::SceneManager::LoadSceneAsync(m_strLoadSceneName);
    if (!sceneOp) {
        sceneBundle->Unload(false);
        shaders.RemoveShaderByRes(res);
        m_HeldShaderRes.clear();
        m_HeldBundles.clear();
        co_return;
    }
    // From here Update follows the operation and runs DoSceneLoadFinish when it is done.
    m_AsyncRate = sceneOp;
    co_await sceneOp;
    sceneBundle = sceneRequest->assetBundle();
    // Unloading with false frees the bundle but keeps the objects already loaded from it, which
    // the scene is using.
    if (sceneBundle) sceneBundle->Unload(false);
    m_HeldBundles.clear();
    // The scene keeps its shader reference from here on.
    m_HeldShaderRes.clear();
    // The routine is about to end, so StopLoadRoutine must find no handle to stop.
    m_LoadRoutine = {};
}

// --- Ground queries -----------------------------------------------------------------------

bool OVSceneManager::IsFloorLoaded() const { return !IsSceneLoading() && OVVoxelManager::Instance().HasFloorMap(); }

// Needs a finished load with a floor map; otherwise, or when the reading fails, the caller gets
// NoHeight and must test for it.
float OVSceneManager::GetTerrainY(float x, float z) const {
    float h = 0;
    if (!IsFloorLoaded() || !OVVoxelManager::Instance().GetHeightByPos(x, z, h)) return NoHeight;
    return h;
}

// Asks the current floor directly, past the manager's own height lookup and without the check for
// a finished load.
float OVSceneManager::GetOnlyTerrainHeight(float x, float z) const {
    const OVVoxelFloorMap* floor = OVVoxelManager::Instance().curFloor();
    float h = 0;
    if (!floor || !floor->GetHeightByPos(x, z, h)) return NoHeight;
    return h;
}

std::int32_t OVSceneManager::GetMapMaskByMapPos(float x, float z) const {
    return IsFloorLoaded() ? OVVoxelManager::Instance().GetMapMaskByPos(x, z) : 0;
}

bool OVSceneManager::IsWalkablePosition(float x, float z) const {
    if (!IsFloorLoaded()) return false;
    const OVVoxelManager& voxel = OVVoxelManager::Instance();
    // A carrier makes a position walkable whatever the floor beneath it says, so it is asked
    // first.
    if (voxel.IsCarrierPosition(x, z)) return true;
    const OVVoxelFloorMap* floor = voxel.curFloor();
    return floor && floor->GetMapWalkableByPos(x, z);
}

bool OVSceneManager::IsValidJumpEndPos(const engine::Vector3& pos) const {
    // A spot below a moving carrier is refused even if its floor is walkable.
    if (OVVoxelManager::Instance().IsUnderMoveCarrier(pos)) return false;
    return IsWalkablePosition(pos.x, pos.z);
}

// Also before the floor is loaded: without a terrain or a current floor every point is inside,
// with a floor still waiting for its map none is.
bool OVSceneManager::IsInsideMap(float x, float z) const { return OVVoxelManager::Instance().IsInsideMap(x, z); }

bool OVSceneManager::TryGetWalkablePos(float srcX, float srcZ, float& dstX, float& dstZ) const {
    if (!IsFloorLoaded()) return false;
    // The negative limit turns the height check off, leaving only the walkable test.
    return WalkLine(srcX, srcZ, dstX, dstZ, -1);
}

bool OVSceneManager::TryGetWalkableLine(float srcX, float srcZ, float& dstX, float& dstZ) const {
    if (!IsFloorLoaded()) return false;
    // The target is both input and output: on success it may have been pulled back to the last
    // cell that could be reached.
    return WalkLine(srcX, srcZ, dstX, dstZ, WalkLineHeightLimit);
}

bool OVSceneManager::CS_TryGetWalkableLineSameHeight(float srcX, float srcZ, float& dstX, float& dstZ) const {
    if (!IsFloorLoaded()) return false;
    return WalkLine(srcX, srcZ, dstX, dstZ, WalkLineSameHeightLimit);
}

// Walks the crossed cells from the source's; a cell stops the walk when the floor map calls it
// unwalkable, or (heightLimit >= 0) when its centre's height differs from the source's by the
// limit or more (a failed height reading counting as 0).
bool OVSceneManager::WalkLine(float srcX, float srcZ, float& dstX, float& dstZ, float heightLimit) const {
    const OVVoxelManager& voxel = OVVoxelManager::Instance();
    const OVVoxelFloorMap* floor = voxel.curFloor();
    if (!floor) return false;
    // A segment the line walk refuses (not finite, too far out, too long) has no cells to check;
    // its empty list must not read as a free way.
    if (!OVVoxelManager::IsLineInRange(srcX, srcZ, dstX, dstZ)) return false;
    const float h0 = heightLimit >= 0 ? GetTerrainY(srcX, srcZ) : 0;
    const std::vector<engine::Vector2>& cells = OVVoxelManager::GetPosByLine(srcX, srcZ, dstX, dstZ);
    for (std::size_t i = 0; i < cells.size(); ++i) {
        // Cells are given by their lower corner, and 0.25 on each axis leads to the centre.
        const float cx = cells[i].x + 0.25f, cz = cells[i].y + 0.25f;
        bool stop = !floor->GetMapWalkableByPos(cx, cz);
        if (!stop && heightLimit >= 0) {
            float h = 0;
            if (!voxel.GetHeightByPos(cx, cz, h)) h = 0;
            // Compared with the start, not with the cell before, so a gentle slope adds up: from
            // height 2.0 with limit 0.49, cells at 2.3 and 2.48 pass and one at 2.5 stops the
            // walk.
            stop = std::fabs(h - h0) >= heightLimit;
        }
        if (!stop) continue;
        // The source's own cell is blocked and there is none before it to fall back on, so the
        // target stays unchanged.
        if (i == 0) return false;
        // If cell (1.5, 2.0) stops the walk after (1.0, 2.0), the target becomes (1.25, 2.25).
        dstX = cells[i - 1].x + 0.25f;
        dstZ = cells[i - 1].y + 0.25f;
        return true;
    }
    // Nothing was in the way, so the target keeps its exact position instead of moving to a cell
    // centre.
    return true;
}

bool OVSceneManager::IsWalkablePath(float srcX, float srcZ, float dstX, float dstZ) {
    return IsWalkablePath(engine::Vector3{srcX, GetTerrainY(srcX, srcZ), srcZ}, dstX, dstZ);
}

// Reuses the member target and path as working storage, so each call overwrites the result of the
// one before.
bool OVSceneManager::IsWalkablePath(const engine::Vector3& srcPos, float dstX, float dstZ) {
    if (!IsFloorLoaded()) return false;
    m_navMeshVec = {dstX, GetTerrainY(dstX, dstZ), dstZ};
    if (!engine::NavMesh::CalculatePath(srcPos, m_navMeshVec, WalkablePathMask, m_navMeshPath)) return false;
    const auto& corners = m_navMeshPath.corners();
    if (corners.empty()) return false;
    // A path that was found may still stop short of the target, so its end is compared too,
    // leaving height out: for a target at x 10, an end at 10.2 passes and one at 10.3 does not.
    const engine::Vector3& last = corners.back();
    return std::fabs(last.x - m_navMeshVec.x) <= PathEndTolerance &&
           std::fabs(last.z - m_navMeshVec.z) <= PathEndTolerance;
}

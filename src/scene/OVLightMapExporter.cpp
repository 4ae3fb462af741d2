/*
 * Loads the lightmap bundle that belongs to its game object and sorts the textures into numbered
 * slots by their names. LoadSettings first releases the previous state, applies the settings
 * components of the scenes, then starts LoadRoutine, which waits for the bundle and its assets and
 * passes them to OnLightmapLoaded. Release can come at any stage: it stops the routine, deals with
 * a request still under way and unloads a bundle that has arrived.
 */
#include "scene/OVLightMapExporter.h"

#include <cstring>

#include "core/GameInterface.h"
#include "core/OVLogManager.h"
#include "engine/assets/AssetBundleRequest.h"
#include "engine/assets/Texture.h"
#include "engine/core/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/FieldJson.h"
#include "resources/OVArchiveManager.h"
#include "resources/OVAssetsRecord.h"
#include "scene/OVRendererLightmapSettings.h"

namespace {
// The comma expression runs the registration while the program's static objects are initialised;
// the bool exists only to carry that call.
const bool s_registered = (OVLightMapExporter::RegisterComponentType(), true);

void ApplySceneSettings(engine::Scene& scene) {
    for (engine::GameObject* root : scene.GetRootGameObjects()) {
        if (!root || !root->IsAlive()) continue;
        for (OVRendererLightmapSettings* s : root->GetComponentsInChildren<OVRendererLightmapSettings>(false))
            s->LoadSettings();
    }
}

// A bundle request given up while still loading: its bundle is unloaded (objects and all) on
// arrival, so a later load of the same file finds it free.
engine::Routine UnloadOnArrival(std::shared_ptr<engine::AssetBundleCreateRequest> request) {
    // The routine's own copy of the pointer keeps the request alive after the exporter has dropped
    // its reference.
    co_await request;
    if (engine::AssetBundle* bundle = request->assetBundle()) bundle->Unload(true);
}
}  // namespace

void OVLightMapExporter::RegisterComponentType() {
    engine::fieldjson::FieldTable<OVLightMapExporter>()
        .Enabled()
        .Member("mode", &OVLightMapExporter::mode)
        .Register("OVLightMapExporter");
}

std::string OVLightMapExporter::BundleName() const {
    std::string name = GetGameObject() ? GetGameObject()->GetName() : std::string();
    const std::size_t cut = std::strlen(CloneString);
    // One trailing CloneString is cut, so an instantiated copy of "City" finds the same bundle as
    // "City" itself.
    if (name.size() >= cut && name.compare(name.size() - cut, cut, CloneString) == 0) name.resize(name.size() - cut);
    return std::string(LightmapDir) + name + LightmapBundleSuffix;
}

void OVLightMapExporter::LoadSettings() {
    // Must come first: it stops an earlier routine, so two loads never write the same members.
    Release();
    for (int i = 0; i < engine::SceneManager::sceneCount(); ++i)
        ApplySceneSettings(engine::SceneManager::GetSceneAt(i));
    // Objects kept across scene loads live in a scene of their own, which the loop above does not
    // count.
    if (engine::Scene* kept = engine::SceneManager::GetDontDestroyOnLoadScene()) ApplySceneSettings(*kept);
    const std::string name = BundleName();
    m_Loading = true;
    if (GameInterface* host = GameInterface::Instance()) {
        // Remembers who runs the routine, since Release has to stop it at the same place.
        m_LoadingHost = host;
        m_LoadingOnEngine = false;
        m_LoadingCoroutine = host->StartCoroutine(LoadRoutine(name));
    } else {
        m_LoadingHost.Reset();
        m_LoadingOnEngine = true;
        m_LoadingCoroutine = engine::Engine::Instance().StartRoutine(LoadRoutine(name));
    }
}

// The name is taken by value because the routine outlives the caller's string once it suspends.
engine::Routine OVLightMapExporter::LoadRoutine(std::string name) {
    OVAssetsRecord::Instance().Log(name);
    const std::string path = OVArchiveManager::GetBundlePath(name);
    auto request = engine::AssetBundle::LoadFromFileAsync(path);
    // Set only while the file is loading, so Release can tell a pending request from a bundle that
    // has arrived.
    m_BundleRequest = request;
    co_await request;
    m_BundleRequest.reset();
    m_LightmapBundle = request->assetBundle();
    engine::AssetBundle* bundle = m_LightmapBundle.Get();
    if (!bundle) {
        OVLogManager::Instance().LogError("_LoadTextureAsync Load File: {0}", path);
        co_return;
    }
    auto all = bundle->LoadAllAssetsAsync();
    co_await all;
    if (all->IsDone()) OnLightmapLoaded(all->allAssets());
}

void OVLightMapExporter::OnLightmapLoaded(const std::vector<std::shared_ptr<engine::Asset>>& objects) {
    // Every slot exists from the start, so the index in a name can be used directly; slots without
    // a texture stay empty.
    m_listLightMapData.assign(MaxLightMap, engine::LightmapData{});
    const std::size_t prefix = std::strlen(DefaultLightmapNamePrefix);
    const std::size_t format = std::strlen(DefaultLightmapNameFormat);
    for (const auto& obj : objects) {
        auto texture = std::dynamic_pointer_cast<engine::Texture>(obj);
        if (!texture) continue;
        const std::string& name = texture->GetName();
        // Shorter names have no kind after the pattern's 16 characters.
        if (name.size() <= format) continue;
        int index = 0;
        const char digit = name[prefix];
        // One character is read, so a name gives an index from 0 to 9: the digit '3' right after
        // the prefix means slot 3.
        if (digit >= '0' && digit <= '9') {
            index = digit - '0';
        } else {
            OVLogManager::Instance().LogError(
                "OVLightMapExporter.OnLightmapLoaded Cant get index from texture named: {0}", name);
        }
        if (index >= MaxLightMap) continue;
        // The rest of the name decides which half of the slot is filled; other kinds are ignored.
        const std::string kind = name.substr(format);
        if (kind == DefaultLightmapTypeDirName)
            m_listLightMapData[static_cast<std::size_t>(index)].lightmapDir = texture;
        else if (kind == DefaultLightmapTypeLightName)
            m_listLightMapData[static_cast<std::size_t>(index)].lightmapColor = texture;
    }
    m_Loading = false;
}

void OVLightMapExporter::Release() {
    // The routine is stopped before the request is examined, so it cannot resume and take over a
    // bundle that UnloadOnArrival is going to unload.
    if (m_LoadingCoroutine) {
        if (m_LoadingOnEngine)
            engine::Engine::Instance().StopRoutine(m_LoadingCoroutine);
        else if (engine::Behaviour* host = m_LoadingHost.Get())
            host->StopCoroutine(m_LoadingCoroutine);  // a host gone took its routines with it
    }
    m_LoadingCoroutine = {};
    m_LoadingHost.Reset();
    // A request still loading is handed to the engine rather than to the host, so the cleanup does
    // not depend on the host's life.
    if (m_BundleRequest && !m_BundleRequest->IsDone())
        engine::Engine::Instance().StartRoutine(UnloadOnArrival(m_BundleRequest));
    m_BundleRequest.reset();
    // The texture references go before Unload(true), which destroys the loaded textures along with
    // the bundle.
    m_listLightMapData.clear();
    if (engine::AssetBundle* bundle = m_LightmapBundle.Get()) bundle->Unload(true);
    m_LightmapBundle.Reset();
    m_Loading = false;
}

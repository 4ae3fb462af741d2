#pragma once
// A loaded bundle file (docs/bundle-format.md). Loading reads and checks the whole file; the
// objects are made on the first LoadAllAssets / LoadAsset and are the same objects on every later
// call while the bundle stays loaded. Unload(false) forgets the file and leaves the loaded
// objects alive (a later load of the same file makes new ones); Unload(true) destroys them too.
//
// A file is loaded at most once at a time: loading a file whose bundle is still loaded fails
// with a log line, as the engine does. Bad files (not a zip, no manifest, a malformed manifest,
// a missing payload) load as none with a log line naming the file and the fault.
//
// Asynchronous loads finish at the start of a later frame (one frame by default); test hooks can
// delay, fail or refuse the load of a given path.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/Asset.h"
#include "engine/assets/AssetBundleCreateRequest.h"
#include "engine/assets/AssetBundleRequest.h"
#include "engine/assets/BundleData.h"
#include "engine/assets/BundleReader.h"

namespace engine {

struct Scene;
void BuildSceneFromBundles(Scene& scene);

class AssetBundle final : public Object {
public:
    ~AssetBundle() override;

    // Null (logged) when the file cannot be loaded.
    static AssetBundle* LoadFromFile(const std::string& path);
    // Done on a later frame. Throws std::runtime_error when the load cannot even start (the
    // fail-at-start hook), as the engine's asynchronous load may.
    static std::shared_ptr<AssetBundleCreateRequest> LoadFromFileAsync(const std::string& path);

    // Every object in manifest order.
    std::vector<std::shared_ptr<Asset>> LoadAllAssets();
    // Done on a later frame with the same objects LoadAllAssets gives.
    std::shared_ptr<AssetBundleRequest> LoadAllAssetsAsync();
    // The object of that name (the first of several), or null.
    std::shared_ptr<Asset> LoadAsset(std::string_view name);
    // An object of that name already made from this bundle, or null; makes nothing.
    std::shared_ptr<Asset> FindLoadedAsset(std::string_view name) const;

    bool Contains(std::string_view name) const;
    std::vector<std::string> GetAllAssetNames() const;
    std::vector<std::string> GetAllScenePaths() const;
    bool isStreamedSceneAssetBundle() const { return !m_Data.scenes.empty(); }
    const std::string& GetPath() const { return m_Path; }
    // The manifest's name, else the file name.
    const std::string& GetBundleName() const;

    void Unload(bool unloadAllLoadedObjects);

    static std::vector<AssetBundle*> GetAllLoadedAssetBundles();
    static void UnloadAllAssetBundles(bool unloadAllObjects);
    // Bundles loaded and not unloaded.
    static std::size_t LoadedCount();

    // The file's size.
    std::int64_t GetRuntimeMemorySize() const override;

    // Test hooks for one path (as passed to the loads).
    struct LoadHook {
        int delayFrames = 1;      // asynchronous loads finish this many frame starts later (at least 1)
        bool fail = false;        // the load gives none, logged
        bool failAtStart = false; // LoadFromFileAsync throws
        bool hold = false;        // asynchronous loads of the path stay pending while the hook holds them
    };
    static void SetLoadHook(const std::string& path, LoadHook hook);
    static void ClearLoadHooks();
    // Frames an asynchronous object load takes (1 by default, at least 1).
    static void SetObjectLoadFrames(int frames);

private:
    AssetBundle(std::string path, std::string key, BundleData data);
    static AssetBundle* Open(const std::string& path, const char* what);
    static void EnsurePump();
    static void Pump();
    void MakeObjects();
    friend void BuildSceneFromBundles(Scene& scene);

    std::string m_Path;
    std::string m_Key;  // the file's canonical path, for the one-load-per-file rule
    std::string m_Name;
    BundleData m_Data;
    bool m_Made = false;
    std::vector<std::shared_ptr<Asset>> m_Loaded;
};

}  // namespace engine

#pragma once
// Every live asset of the process, whether a bundle loaded it or code made it. The store shares
// ownership of each one, so an asset that nothing else holds stays until UnloadUnusedAssets, as
// the engine's asset memory does; destroyed assets are dropped at the next frame's start.

#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/assets/Asset.h"

namespace engine {

class AssetStore {
public:
    // Makes an asset of type T and registers it.
    template <class T, class... A>
    static std::shared_ptr<T> Create(A&&... args) {
        auto asset = std::make_shared<T>(std::forward<A>(args)...);
        Add(asset);
        return asset;
    }
    static void Add(std::shared_ptr<Asset> asset);

    // Live assets (destroyed ones excluded).
    static std::size_t Count();
    // The live asset with that instance id, or null.
    static std::shared_ptr<Asset> FindById(int instanceId);
    // The first live asset of that name, in registration order, or null.
    static std::shared_ptr<Asset> FindByName(std::string_view name);
    static std::vector<std::shared_ptr<Asset>> All();

    // Destroys and forgets every asset that only the store holds (no loaded bundle, component or
    // holder keeps it); answers how many went. Destroyed assets are forgotten too.
    static std::size_t UnloadUnusedAssets();
    // Forgets destroyed assets (their memory goes once the last holder lets go).
    static void Sweep();

    // Hooks the store into the engine once: Resources::UnloadUnusedAssets runs UnloadUnusedAssets,
    // and the profiler reports each object's GetRuntimeMemorySize. Done by the first asset made
    // or bundle loaded; callable early by hosts that want the sizes before that.
    static void InstallEngineHooks();

private:
    AssetStore() = delete;
};

}  // namespace engine

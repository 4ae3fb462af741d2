// The cost of a request answered from the asset cache, and of an instantiate/destroy pair through
// the object-name registry, against the engine's bare Instantiate and DestroyImmediate.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "engine/assets/BundleWriter.h"
#include "engine/assets/Instantiate.h"
#include "engine/core/Engine.h"
#include "resources/OVAssetsManager.h"
#include "resources/OVObjectNameManager.h"
#include "tests/support/FolderBridge.h"

namespace {

// The bundle is written, bridged and loaded inside the static's initialiser, so this happens on
// the first call only. Later calls, including repeat runs of a benchmark function, get the same
// asset back, and the static keeps it held until the process exits.
AssetObject& Model() {
    static AssetObject s_model = [] {
        const std::string root = (std::filesystem::temp_directory_path() / "ovassets-bench").string();
        std::filesystem::create_directories(root + "/actor");
        engine::BundleWriter w("actor/hero.bundle");
        engine::PrefabNode node;
        node.name = "hero";
        for (int i = 0; i < 4; ++i) {
            engine::PrefabNode part;
            part.name = "part" + std::to_string(i);
            node.children.push_back(part);
        }
        w.AddPrefab("hero", node);
        std::string error;
        w.Write(root + "/actor/hero.bundle", error);
        ovtest::UseFolderBridge(root);
        AssetObject model;
        // The callback writes to a local that is returned right after this call, so it has to run
        // before LoadAssets returns; LoadSync asks for that. CacheObject keeps the asset for the
        // cache-hit benchmark.
        OVAssetsManager::Instance().LoadAssets(
            "actor/hero.bundle", LoadAction([&](const AssetObject& o, const std::string&, AssetType) { model = o; }), {},
            OVAssetsManager::CacheObject | OVAssetsManager::LoadSync, AssetType::Actor);
        return model;
    }();
    return s_model;
}

void BM_CacheHitLoadAssets(benchmark::State& state) {
    // Called for its side effect: the cache must be filled before timing starts.
    Model();
    std::size_t hits = 0;
    LoadAction action([&](const AssetObject&, const std::string&, AssetType) { ++hits; });
    for (auto _ : state) {
        // The path differs from the loaded "actor/hero.bundle" in case and separator, so a hit
        // depends on both spellings reaching the same cache entry.
        benchmark::DoNotOptimize(OVAssetsManager::Instance().LoadModel("Actor\\Hero.bundle", action, AssetType::Actor, {}));
    }
    state.counters["hits"] = static_cast<double>(hits);
}
BENCHMARK(BM_CacheHitLoadAssets);

void BM_RegistryInstantiateDestroy(benchmark::State& state) {
    // Fetched outside the loop so that the static's guard check is not timed.
    engine::Object* model = Model().get();
    for (auto _ : state) {
        engine::Object* go = OVObjectNameManager::Instantiate("actor/hero.bundle", model, AssetType::Actor);
        // Destroying within the iteration keeps the number of live objects constant, however many
        // iterations run.
        OVObjectNameManager::DestroyImmediate(go);
    }
}
BENCHMARK(BM_RegistryInstantiateDestroy);

// The same pair without the registry, so the gap between the two results is the registry's own
// cost.
void BM_EngineInstantiateDestroy(benchmark::State& state) {
    engine::Object* model = Model().get();
    for (auto _ : state) {
        engine::Object* go = engine::Instantiate(model);
        engine::Object::DestroyImmediate(go);
    }
}
BENCHMARK(BM_EngineInstantiateDestroy);

}  // namespace

BENCHMARK_MAIN();

/*
 * Holds one process-wide list of shared pointers in registration order, on which the lookups, the
 * count and both clean-ups work. An asset may be destroyed while its pointer is still listed, so
 * every query skips entries that are no longer alive. UnloadUnusedAssets judges by reference
 * count, which works only because the list holds exactly one share per registration; Sweep merely
 * drops the dead.
 */
#include "engine/assets/AssetStore.h"

#include <algorithm>

#include "engine/core/Profiler.h"
#include "engine/core/Resources.h"

namespace engine {

namespace {
std::vector<std::shared_ptr<Asset>>& Assets() {
    static std::vector<std::shared_ptr<Asset>> s_assets;
    return s_assets;
}
}  // namespace

void AssetStore::Add(std::shared_ptr<Asset> asset) {
    if (!asset) return;
    InstallEngineHooks();
    Assets().push_back(std::move(asset));
}

void AssetStore::InstallEngineHooks() {
    static bool s_installed = false;
    if (s_installed) return;
    s_installed = true;
    Resources::AddUnloadUnusedAssetsHook([] { UnloadUnusedAssets(); });
    Profiler::SetMemorySizeProvider([](const Object* obj) { return obj ? obj->GetRuntimeMemorySize() : 0; });
}

std::size_t AssetStore::Count() {
    std::size_t n = 0;
    for (auto& a : Assets())
        if (a->IsAlive()) ++n;
    return n;
}

std::shared_ptr<Asset> AssetStore::FindById(int instanceId) {
    for (auto& a : Assets())
        if (a->IsAlive() && a->GetInstanceID() == instanceId) return a;
    return nullptr;
}

std::shared_ptr<Asset> AssetStore::FindByName(std::string_view name) {
    for (auto& a : Assets())
        if (a->IsAlive() && a->GetName() == name) return a;
    return nullptr;
}

std::vector<std::shared_ptr<Asset>> AssetStore::All() {
    std::vector<std::shared_ptr<Asset>> out;
    for (auto& a : Assets())
        if (a->IsAlive()) out.push_back(a);
    return out;
}

std::size_t AssetStore::UnloadUnusedAssets() {
    // Moved out first: releasing an asset may release others it held (a sprite its texture), which
    // then become unused themselves; go round until nothing more goes.
    std::size_t released = 0;
    for (bool again = true; again;) {
        again = false;
        auto all = std::move(Assets());
        Assets().clear();
        std::vector<std::shared_ptr<Asset>> keep;
        keep.reserve(all.size());
        for (auto& a : all) {
            // Already destroyed assets are dropped here without counting towards the result.
            if (!a->IsAlive()) continue;
            if (a.use_count() == 1) {
                Object::DestroyImmediate(a.get(), true);
                ++released;
                again = true;
                continue;
            }
            // Moved, not copied: a second share would make the asset look used in the next round.
            keep.push_back(std::move(a));
        }
        all.clear();  // releases the unused ones
        for (auto& a : Assets()) keep.push_back(std::move(a));  // made while releasing
        Assets() = std::move(keep);
    }
    return released;
}

void AssetStore::Sweep() {
    auto& all = Assets();
    // The dead are moved aside so that their destructors run after the list is whole again; one
    // that calls back into the store finds no half-erased entries. The stable partition keeps the
    // registration order FindByName relies on.
    std::vector<std::shared_ptr<Asset>> dead;
    auto it = std::stable_partition(all.begin(), all.end(), [](const std::shared_ptr<Asset>& a) { return a->IsAlive(); });
    dead.assign(std::make_move_iterator(it), std::make_move_iterator(all.end()));
    all.erase(it, all.end());
    dead.clear();
}

}  // namespace engine

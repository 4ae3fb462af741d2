/*
 * Keeps two separate hook lists with their counters, one for asset unloading and one for
 * collections. An unload request starts a routine that waits a frame, runs the hooks and completes
 * the operation the caller holds; a collection runs its hooks before it returns.
 */
#include "engine/core/Resources.h"

#include <utility>
#include <vector>

#include "engine/core/Engine.h"

namespace engine {

namespace {

struct HookList {
    std::vector<std::pair<int, std::function<void()>>> hooks;
    int nextId = 0;

    int Add(std::function<void()> hook) {
        if (!hook) return 0;
        // Ids start at 1, which leaves 0 free to mean refused.
        hooks.emplace_back(++nextId, std::move(hook));
        return nextId;
    }
    void Remove(int id) {
        for (auto it = hooks.begin(); it != hooks.end(); ++it) {
            if (it->first == id) {
                hooks.erase(it);
                return;
            }
        }
    }
    void RunAll(const char* what) const {
        // Iterating a copy lets a hook add or remove hooks without upsetting the loop; one removed
        // during the run is still called in it.
        const auto snapshot = hooks;
        for (const auto& entry : snapshot) Engine::Guard(what, [&] { entry.second(); });
    }
};

struct ResourcesState {
    HookList unloadHooks;
    int unloadRequests = 0;
    int unloadPasses = 0;
};

struct GCState {
    HookList collectHooks;
    int collections = 0;
};

ResourcesState& RState() {
    static ResourcesState s_state;
    return s_state;
}

GCState& GState() {
    static GCState s_state;
    return s_state;
}

// op is held by value in the coroutine frame, so it outlives the wait even if the caller drops its
// copy. Completing last means listeners find the hooks already run.
Routine UnloadPass(std::shared_ptr<AsyncOperation> op) {
    co_await NextFrame{};
    ++RState().unloadPasses;
    RState().unloadHooks.RunAll("UnloadUnusedAssets hook");
    op->Complete();
}

}  // namespace

std::shared_ptr<AsyncOperation> Resources::UnloadUnusedAssets() {
    ++RState().unloadRequests;
    auto op = std::make_shared<AsyncOperation>();
    Engine::Instance().StartRoutine(UnloadPass(op));
    return op;
}

int Resources::AddUnloadUnusedAssetsHook(Hook hook) { return RState().unloadHooks.Add(std::move(hook)); }
void Resources::RemoveUnloadUnusedAssetsHook(int id) { RState().unloadHooks.Remove(id); }
int Resources::UnloadRequestCount() { return RState().unloadRequests; }
int Resources::UnloadPassCount() { return RState().unloadPasses; }
// Hook numbering restarts too, so ids from before a reset must not be used after it.
void Resources::ResetForTests() { RState() = ResourcesState{}; }

void GC::Collect() {
    // Counted first, so a hook that reads CollectionCount sees the current collection included.
    ++GState().collections;
    GState().collectHooks.RunAll("GC collect hook");
}

int GC::CollectionCount() { return GState().collections; }
int GC::AddCollectHook(Hook hook) { return GState().collectHooks.Add(std::move(hook)); }
void GC::RemoveCollectHook(int id) { GState().collectHooks.Remove(id); }
void GC::ResetForTests() { GState() = GCState{}; }

}  // namespace engine

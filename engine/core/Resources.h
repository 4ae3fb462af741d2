#pragma once
// Asset-store operations that concern every kind of asset at once, and the
// garbage collector of the scripting runtime.
//
// UnloadUnusedAssets asks every asset owner to drop what nothing references any
// more. The work happens on a later frame, as the engine does it: the request
// answers an operation that completes once the owners' hooks have run. Hooks
// run in the order they were added, each guarded, with the set fixed when the
// pass starts.
//
// GC::Collect runs a full collection: its hooks (the scripting host installs
// one that collects its heap) run at once, in order, and the count goes up.

#include <cstdint>
#include <functional>
#include <memory>

#include "engine/core/Routine.h"

namespace engine {

class Resources {
public:
    using Hook = std::function<void()>;

    // Starts an unload pass that runs at the next frame. Each request gets its own
    // operation and its own pass.
    static std::shared_ptr<AsyncOperation> UnloadUnusedAssets();

    // Answers an id for RemoveUnloadUnusedAssetsHook; an empty hook is refused (0).
    static int AddUnloadUnusedAssetsHook(Hook hook);
    static void RemoveUnloadUnusedAssetsHook(int id);

    // Requests made and passes run since start.
    static int UnloadRequestCount();
    static int UnloadPassCount();

    // Forgets hooks and counts. Passes already started still complete their operations.
    static void ResetForTests();
};

class GC {
public:
    using Hook = std::function<void()>;

    static void Collect();
    static int CollectionCount();

    // Answers an id for RemoveCollectHook; an empty hook is refused (0).
    static int AddCollectHook(Hook hook);
    static void RemoveCollectHook(int id);

    static void ResetForTests();
};

}  // namespace engine

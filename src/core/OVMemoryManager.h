#pragma once
// Memory clean-ups on native memory warnings and scene loads.
// Holds the entry points the boot and the native messages call; each does
// nothing until the memory manager's own work is built.

class OVMemoryManager {
public:
    static OVMemoryManager& Instance();
    void OnLowMemory();
    void OnTrimMemory();
    // The scene-loaded check: a clean-up unless one ran recently.
    void OnSceneLoaded();
};

#pragma once
// Canvases, dialogs and the UI's per-frame work.
// Holds the entry points the boot and the main loop call; each does
// nothing until the manager's own work is built.

class OVUIManager {
public:
    static OVUIManager& Instance();
    // Base UI bundle, dependency manifest and UI materials are loaded and no load runs.
    bool ResourcePrepared = true;
    void PreInit();
    void Init();
    void Update();
    void LateUpdate();
    void BeginEventSystem();
    void InitAllUIDlgs();
    void ReleaseUIDlg();
    void OnSceneLoaded();
};

#pragma once
// HTTP downloads handed to their callbacks on the main thread.
// Holds the entry points the boot and the main loop call; each does
// nothing until the manager's own work is built.

class OVDownloadManager {
public:
    static OVDownloadManager& Instance();
    void Update();
};

#pragma once
// The player's language.
// Holds the entry points the boot and the main loop call; each does
// nothing until the manager's own work is built.

class OVUILanguage {
public:
    static OVUILanguage& Instance();
    void PreInit();
    bool GetFinishCheckLanguage();
};

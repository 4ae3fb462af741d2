#pragma once
// The system logic behind the scripts' system API.
// Holds the entry points the boot and the main loop call; each does
// nothing until the manager's own work is built.

class OVSimpleLogic {
public:
    static OVSimpleLogic& Instance();
    void Init();
};

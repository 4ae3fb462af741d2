#pragma once
// The local player's actor: one object for the whole process, registered under whatever id
// the scripts add it with.

#include "actors/OVActorPlayer.h"

class OVActorMain : public OVActorPlayer {
public:
    static OVActorMain& Instance() {
        static OVActorMain s_instance;
        return s_instance;
    }
    std::int32_t GetLayer() const override { return 22; }

private:
    OVActorMain() { Type = EActorType::Main; }
};

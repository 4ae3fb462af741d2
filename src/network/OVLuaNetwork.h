#pragma once
// The network script API.
// Holds the entry points the boot and the main loop call; each does
// nothing until the manager's own work is built.

#include "network/OVNetwork.h"

class OVLuaNetwork {
public:
    static OVLuaNetwork& Instance();
private:
    OVNetwork::ENetworkHandleType m_eHandleType = OVNetwork::ENetworkHandleType::Disconnect;
public:
    void Update();
    void SetNetworkHandleType(OVNetwork::ENetworkHandleType type);
    OVNetwork::ENetworkHandleType GetNetworkHandleType() const;
};

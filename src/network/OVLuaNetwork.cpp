#include "network/OVLuaNetwork.h"

OVLuaNetwork& OVLuaNetwork::Instance() {
    static OVLuaNetwork s_instance;
    return s_instance;
}

void OVLuaNetwork::Update() { }
void OVLuaNetwork::SetNetworkHandleType(OVNetwork::ENetworkHandleType type) { m_eHandleType = type; }
OVNetwork::ENetworkHandleType OVLuaNetwork::GetNetworkHandleType() const { return m_eHandleType; }

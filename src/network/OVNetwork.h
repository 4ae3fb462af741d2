#pragma once
// The game-server connection.
// Holds the entry points the boot and the main loop call; each does
// nothing until the manager's own work is built.

class OVNetwork {
public:
    static OVNetwork& Instance();
    enum class ENetworkHandleType : int { Connected = 1, Connecting = 2, ConnectFail = 3, Disconnect = 4 };
    void ProcessMsg();
    void CloseSocket();
};

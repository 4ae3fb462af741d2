#pragma once
// The scripts' side of the game-server connection: holds the connection state
// that the socket thread reports, tells the scripts the latest state once per
// main-loop frame ("OVLuaNetwork.processHandle") and hands every received
// message to "OVLuaNetwork.receive" with its type and its payload as a byte
// string.
//
// Both calls into the scripts go through replaceable functions, by default the
// Lua host's gateway; a script error raised by either surfaces as an exception
// in the caller (OVNetwork::ProcessMsg logs it and goes on with the next message).

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "network/OVNetwork.h"

class OVMessageBuffer;

class OVLuaNetwork {
public:
    // (message type, payload bytes); the view is valid for the call only.
    using ReceiveFunc = std::function<void(int type, std::string_view payload)>;
    using ProcessHandleFunc = std::function<void(int state)>;

    static constexpr std::size_t InitialBytesBufSize = 4096;

    static OVLuaNetwork& Instance();

    // Any thread: the state becomes `type` and is marked new; Disconnect also
    // logs "Set Network Disconnected! " with the current call stack.
    void SetNetworkHandleType(OVNetwork::ENetworkHandleType type);
    OVNetwork::ENetworkHandleType GetNetworkHandleType() const { return m_eHandleType.load(std::memory_order_acquire); }
    bool HasNewHandleType() const { return m_bNewHandleType.load(std::memory_order_acquire); }

    // Main thread, every main-loop frame before OVNetwork::ProcessMsg: reports
    // the latest state when one was set since the last report.
    void Update();
    // Main thread: delivers one received message (nothing for null).
    void ProcessMsg(const OVMessageBuffer* msg);

    // Main thread. Replace the calls into the scripts; an empty function
    // restores the Lua host's gateway.
    void SetReceiveFunc(ReceiveFunc func) { m_ReceiveFunc = std::move(func); }
    void SetProcessHandleFunc(ProcessHandleFunc func) { m_ProcessHandleFunc = std::move(func); }

    // The scratch space of outgoing payloads (main thread); it only grows, by doubling.
    static std::vector<std::uint8_t>& BytesBuf(std::size_t atLeast);

private:
    OVLuaNetwork() = default;

    std::atomic<OVNetwork::ENetworkHandleType> m_eHandleType{OVNetwork::ENetworkHandleType::Disconnect};
    std::atomic<bool> m_bNewHandleType{false};
    ReceiveFunc m_ReceiveFunc;
    ProcessHandleFunc m_ProcessHandleFunc;
};

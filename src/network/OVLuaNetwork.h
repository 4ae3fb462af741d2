#pragma once
// The scripts' side of the game-server connection: holds the connection state
// that the socket thread reports, tells the scripts the latest state once per
// main-loop frame ("OVLuaNetwork.processHandle") and hands every received
// message to "OVLuaNetwork.receive" with its type and its payload as a byte
// string.
//
// Both calls into the scripts go through replaceable functions, by default the
// Lua host. The state report uses the host's typed call by name. Delivery looks
// "OVLuaNetwork.receive" up in the interpreter once and keeps it; when the
// scripts lack it, that message fails (there is no print fallback here), and the
// look-up is tried again with the next one. A script error or a missing receive
// function surfaces as LuaScriptError in the caller (OVNetwork::ProcessMsg logs
// it as "Client ProcessMsg Exception: {0}" and goes on with the next message).
// Before the host has started, and after quit, messages are not delivered.
//
// RegisterLua publishes the network script API (OVLuaNetworkApi) to the
// scripts as globals, in the API's order.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "network/OVNetwork.h"
#include "script/OVLuaGateway.h"
#include "script/OVLuaScripteManager.h"
#include "script/OVScriptElapsedTimer.h"

class OVMessageBuffer;

class OVLuaNetwork {
public:
    // (message type, payload bytes); the view is valid for the call only.
    using ReceiveFunc = std::function<void(int type, std::string_view payload)>;
    using ProcessHandleFunc = std::function<void(int state)>;

    static constexpr std::size_t InitialBytesBufSize = 4096;
    static constexpr const char* kReceiveFunctionName = "OVLuaNetwork.receive";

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
    // Main thread: delivers one received message given by its type and its
    // payload bytes, which need to stay valid for the call only.
    void ProcessMsg(int type, std::string_view payload);

    // Main thread: a run of deliveries, such as the messages of one main-loop
    // frame. Each Deliver behaves as ProcessMsg(type, payload): the same
    // function, arguments and order, one sample and one error per message. What
    // the scripts' side needs is set up once for the run instead of per message:
    // the protected calls share one message handler, and the receive function is
    // looked up once (while it is missing, each message tries again). Both are
    // pushed when the first message goes to the scripts and removed when the run
    // ends or a message goes to a replacement function instead; in between they
    // lie above the stack top the run began with.
    class Delivery {
    public:
        explicit Delivery(OVLuaNetwork& owner);
        ~Delivery() { End(); }
        Delivery(const Delivery&) = delete;
        Delivery& operator=(const Delivery&) = delete;

        // Throws as ProcessMsg does; the run goes on with the next message.
        void Deliver(int type, std::string_view payload);

    private:
        // Whether the next message goes straight to the receive function already on the
        // stack: no sampling run, no replacement function, the same interpreter, still up.
        bool Ready() const;
        // A message sampled, sent to a replacement, or the first of a run into the scripts.
        void DeliverFirst(int type, std::string_view payload);
        void DeliverUnsampled(int type, std::string_view payload);
        void DeliverToScripts(int type, std::string_view payload);
        void End();

        OVLuaNetwork& m_Owner;
        // Looked up once for the run: a run delivers hundreds of messages a frame.
        OVLuaScripteManager& m_Host;
        OVScriptElapsedTimer& m_Timer;
        lua_State* m_L = nullptr;
        std::optional<OVLuaGateway::Batch> m_Batch;
        // The stack top when the batch began; the handler lies just above it.
        int m_Base = 0;
        // Where the receive function lies, 0 while the scripts lack it.
        int m_Receive = 0;
    };

    // Main thread. Replace the calls into the scripts; an empty function
    // restores the Lua host's gateway.
    void SetReceiveFunc(ReceiveFunc func) { m_ReceiveFunc = std::move(func); }
    void SetProcessHandleFunc(ProcessHandleFunc func) { m_ProcessHandleFunc = std::move(func); }

    // Registers the CS_ globals below on the host's interpreter.
    static void RegisterLua(lua_State* L);

    // The registered functions: arguments read by position with the host's conversions
    // (numbers as doubles, texts as counted byte strings, booleans by script truth).
    static int CS_SendMessage(lua_State* L);
    static int CS_ConnectServer(lua_State* L);
    static int CS_CloseSocket(lua_State* L);
    static int CS_PackMessageBegin(lua_State* L);
    static int CS_PackMessageEnd(lua_State* L);
    static int CS_PackMessageType(lua_State* L);
    static int CS_PackMessageBool(lua_State* L);
    static int CS_PackMessageInt8(lua_State* L);
    static int CS_PackMessageUInt8(lua_State* L);
    static int CS_PackMessageInt16(lua_State* L);
    static int CS_PackMessageUInt16(lua_State* L);
    static int CS_PackMessageInt32(lua_State* L);
    static int CS_PackMessageUInt32(lua_State* L);
    static int CS_PackMessageInt64(lua_State* L);
    static int CS_PackMessageUInt64(lua_State* L);
    static int CS_PackMessageFloat(lua_State* L);
    static int CS_PackMessageString(lua_State* L);
    static int CS_CheckConnection(lua_State* L);

    // The scratch space of outgoing payloads (main thread); it only grows, by doubling.
    static std::vector<std::uint8_t>& BytesBuf(std::size_t atLeast);

private:
    OVLuaNetwork() = default;

    std::atomic<OVNetwork::ENetworkHandleType> m_eHandleType{OVNetwork::ENetworkHandleType::Disconnect};
    std::atomic<bool> m_bNewHandleType{false};
    ReceiveFunc m_ReceiveFunc;
    ProcessHandleFunc m_ProcessHandleFunc;
};

inline bool OVLuaNetwork::Delivery::Ready() const {
    return m_Receive != 0 && !m_Timer.IsRuning() && !m_Owner.m_ReceiveFunc && m_Host.State() == m_L &&
           m_Host.IsInit();
}

// Inline, for the messages after a run's first: the receive function and the handler lie on
// the stack, so a message costs its pushes and its protected call.
inline void OVLuaNetwork::Delivery::Deliver(int type, std::string_view payload) {
    if (!Ready()) {
        DeliverFirst(type, payload);
        return;
    }
    lua_pushvalue(m_L, m_Receive);
    lua_pushnumber(m_L, static_cast<lua_Number>(type));
    // Counted, not terminated: payloads hold zero bytes. Straight from where the message lies,
    // the ring slot's memory for received ones.
    lua_pushlstring(m_L, payload.data(), payload.size());
    // Its results are dropped; a failed call leaves the stack at the receive function.
    m_Batch->Call(kReceiveFunctionName, 2, 0);
}

#include "network/OVLuaNetwork.h"

#include <string>

#include "core/OVLogManager.h"
#include "engine/core/StackTrace.h"
#include "lualib/LuaApi.h"
#include "network/OVMessageBuffer.h"
#include "script/LuaScriptError.h"
#include "script/OVLuaGateway.h"
#include "script/OVLuaScripteManager.h"
#include "script/OVScriptElapsedTimer.h"

namespace {

constexpr const char* kReceiveFunction = OVLuaNetwork::kReceiveFunctionName;

// The kept receive function lives in the interpreter's registry under the address of this
// byte, so it goes with the interpreter that found it and a new interpreter looks it up anew.
char s_ReceiveCacheKey = 0;

// Pushes the receive function, looking it up on first use; pushes nothing and answers
// false when the scripts do not define it.
bool PushReceiveFunction(lua_State* L) {
    lua_pushlightuserdata(L, &s_ReceiveCacheKey);
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (lua_isfunction(L, -1)) return true;
    lua_pop(L, 1);
    if (!OVLuaGateway::PushFunction(L, kReceiveFunction)) return false;
    lua_pushlightuserdata(L, &s_ReceiveCacheKey);
    lua_pushvalue(L, -2);
    lua_rawset(L, LUA_REGISTRYINDEX);
    return true;
}

// Stops the sample however the delivery ends.
class SampleScope {
public:
    SampleScope() { OVScriptElapsedTimer::Instance().Start("Total", LuaElapsedSampleType::LuaMsg); }
    ~SampleScope() { OVScriptElapsedTimer::Instance().Stop("Total", LuaElapsedSampleType::LuaMsg); }
    SampleScope(const SampleScope&) = delete;
    SampleScope& operator=(const SampleScope&) = delete;
};

}  // namespace

OVLuaNetwork& OVLuaNetwork::Instance() {
    static OVLuaNetwork s_instance;
    return s_instance;
}

void OVLuaNetwork::SetNetworkHandleType(OVNetwork::ENetworkHandleType type) {
    // The line is written before the state is published, so whoever sees the
    // state also finds the line.
    if (type == OVNetwork::ENetworkHandleType::Disconnect) {
        OVLogManager::Instance().LogError(std::string("Set Network Disconnected! ") + engine::StackTraceText());
    }
    m_eHandleType.store(type, std::memory_order_release);
    m_bNewHandleType.store(true, std::memory_order_release);
}

void OVLuaNetwork::Update() {
    if (!m_bNewHandleType.exchange(false, std::memory_order_acq_rel)) return;
    const int state = static_cast<int>(m_eHandleType.load(std::memory_order_acquire));
    if (m_ProcessHandleFunc) {
        m_ProcessHandleFunc(state);
    } else {
        OVLuaScripteManager::Instance().CallLuaFunction("OVLuaNetwork.processHandle", state);
    }
}

void OVLuaNetwork::ProcessMsg(const OVMessageBuffer* msg) {
    if (!msg) return;
    ProcessMsg(msg->Type(), msg->PayloadView());
}

void OVLuaNetwork::ProcessMsg(int type, std::string_view payload) {
    Delivery run(*this);
    run.Deliver(type, payload);
}

OVLuaNetwork::Delivery::Delivery(OVLuaNetwork& owner)
    : m_Owner(owner), m_Host(OVLuaScripteManager::Instance()), m_Timer(OVScriptElapsedTimer::Instance()) {}

void OVLuaNetwork::Delivery::DeliverFirst(int type, std::string_view payload) {
    // A message's sample starts only while a sampling run is on; one that is off at the start
    // has nothing to stop at the end either (a run begun meanwhile starts with its stopwatches
    // stopped).
    if (!m_Timer.IsRuning()) {
        DeliverUnsampled(type, payload);
        return;
    }
    SampleScope sample;
    DeliverUnsampled(type, payload);
}

void OVLuaNetwork::Delivery::DeliverUnsampled(int type, std::string_view payload) {
    if (m_Owner.m_ReceiveFunc) {
        // Whatever the replacement does, no batch is kept across it.
        End();
        m_Owner.m_ReceiveFunc(type, payload);
    } else {
        DeliverToScripts(type, payload);
    }
}

// "OVLuaNetwork.receive"(type, payload) in a protected call under the run's handler; the
// stack is back at the batch's own values however it ends.
void OVLuaNetwork::Delivery::DeliverToScripts(int type, std::string_view payload) {
    OVLuaScripteManager& host = m_Host;
    lua_State* L = host.State();
    if (!host.IsInit() || L == nullptr) {
        End();
        return;
    }
    if (L != m_L) {
        // An interpreter closes only between main-loop steps, never inside a
        // script call; a run therefore never meets a new one with a batch open.
        End();
        // The handler, the receive function, and the copy of it with two arguments.
        if (!lua_checkstack(L, 5)) throw LuaScriptError(std::string(kReceiveFunction) + ": Lua stack overflow");
        m_Base = lua_gettop(L);
        m_Batch.emplace(L);
        m_L = L;
        m_Receive = 0;
    }
    if (m_Receive == 0) {
        if (!PushReceiveFunction(L))
            throw LuaScriptError(std::string("Lua function ") + kReceiveFunction + " not found");
        m_Receive = lua_gettop(L);
    }
    try {
        lua_pushvalue(L, m_Receive);
        lua_pushnumber(L, static_cast<lua_Number>(type));
        // Counted, not terminated: payloads hold zero bytes. Straight from where
        // the message lies, the ring slot's memory for received ones.
        lua_pushlstring(L, payload.data(), payload.size());
        // Its results are dropped.
        m_Batch->Call(kReceiveFunction, 2, 0);
    } catch (...) {
        lua_settop(L, m_Receive);
        throw;
    }
}

void OVLuaNetwork::Delivery::End() {
    if (!m_Batch) return;
    // Down to the handler, which the batch removes.
    lua_settop(m_L, m_Base + 1);
    m_Batch.reset();
    m_L = nullptr;
    m_Receive = 0;
}

std::vector<std::uint8_t>& OVLuaNetwork::BytesBuf(std::size_t atLeast) {
    static std::vector<std::uint8_t> s_BytesBuf(InitialBytesBufSize);
    std::size_t size = s_BytesBuf.size();
    while (size < atLeast) size *= 2;
    if (size != s_BytesBuf.size()) s_BytesBuf.resize(size);
    return s_BytesBuf;
}

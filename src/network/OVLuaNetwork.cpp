#include "network/OVLuaNetwork.h"

#include <execinfo.h>

#include <cstdlib>
#include <string>

#include "core/OVLogManager.h"
#include "network/OVMessageBuffer.h"
#include "script/OVLuaScripteManager.h"
#include "script/OVScriptElapsedTimer.h"

namespace {

// The sampler's category of network delivery.
constexpr auto kLuaMsgSample = static_cast<LuaElapsedSampleType>(4);

std::string CallStackText() {
    void* frames[64];
    const int n = ::backtrace(frames, 64);
    std::string text;
    char** symbols = ::backtrace_symbols(frames, n);
    // Frame 0 is this function.
    for (int i = 1; i < n; ++i) {
        text += "\n  at ";
        text += symbols ? symbols[i] : "?";
    }
    std::free(symbols);
    return text;
}

// Stops the sample however the delivery ends.
class SampleScope {
public:
    SampleScope() { OVScriptElapsedTimer::Instance().Start("Total", kLuaMsgSample); }
    ~SampleScope() { OVScriptElapsedTimer::Instance().Stop("Total", kLuaMsgSample); }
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
        OVLogManager::Instance().LogError(std::string("Set Network Disconnected! ") + CallStackText());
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
    SampleScope sample;
    const int type = msg->Type();
    if (m_ReceiveFunc) {
        m_ReceiveFunc(type, msg->PayloadView());
    } else {
        // A string_view goes to the scripts as a counted string: payloads hold zero bytes.
        OVLuaScripteManager::Instance().CallLuaFunction("OVLuaNetwork.receive", type, msg->PayloadView());
    }
}

std::vector<std::uint8_t>& OVLuaNetwork::BytesBuf(std::size_t atLeast) {
    static std::vector<std::uint8_t> s_BytesBuf(InitialBytesBufSize);
    std::size_t size = s_BytesBuf.size();
    while (size < atLeast) size *= 2;
    if (size != s_BytesBuf.size()) s_BytesBuf.resize(size);
    return s_BytesBuf;
}

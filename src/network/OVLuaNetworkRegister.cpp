// The network script API as the scripts see it: each global reads its arguments
// by position and forwards to OVLuaNetworkApi.

#include "lualib/LuaApi.h"
#include "network/OVLuaNetwork.h"
#include "network/OVLuaNetworkApi.h"
#include "script/OVLuaRegister.h"
#include "script/OVLuaScripteManager.h"
#include "script/OVLuaStack.h"

namespace {

using S = OVLuaStack;

// The table RegisterLua hands over to make the globals; a wrapper defined below also needs its row
// here. The rows keep the order in which OVLuaNetworkApi declares its functions, as that header
// asks.
const OVLuaRegister::Entry kGlobals[] = {
    OV_LUA_ENTRY(OVLuaNetwork, CS_SendMessage),
    OV_LUA_ENTRY(OVLuaNetwork, CS_ConnectServer),
    OV_LUA_ENTRY(OVLuaNetwork, CS_CloseSocket),
    OV_LUA_ENTRY(OVLuaNetwork, CS_PackMessageBegin),
    OV_LUA_ENTRY(OVLuaNetwork, CS_PackMessageEnd),
    OV_LUA_ENTRY(OVLuaNetwork, CS_PackMessageType),
    OV_LUA_ENTRY(OVLuaNetwork, CS_PackMessageBool),
    OV_LUA_ENTRY(OVLuaNetwork, CS_PackMessageInt8),
    OV_LUA_ENTRY(OVLuaNetwork, CS_PackMessageUInt8),
    OV_LUA_ENTRY(OVLuaNetwork, CS_PackMessageInt16),
    OV_LUA_ENTRY(OVLuaNetwork, CS_PackMessageUInt16),
    OV_LUA_ENTRY(OVLuaNetwork, CS_PackMessageInt32),
    OV_LUA_ENTRY(OVLuaNetwork, CS_PackMessageUInt32),
    OV_LUA_ENTRY(OVLuaNetwork, CS_PackMessageInt64),
    OV_LUA_ENTRY(OVLuaNetwork, CS_PackMessageUInt64),
    OV_LUA_ENTRY(OVLuaNetwork, CS_PackMessageFloat),
    OV_LUA_ENTRY(OVLuaNetwork, CS_PackMessageString),
    OV_LUA_ENTRY(OVLuaNetwork, CS_CheckConnection),
};

}  // namespace

void OVLuaNetwork::RegisterLua(lua_State* L) { OVLuaRegister::Globals(L, kGlobals); }

// As with every wrapper here, the returned int tells Lua how many results were pushed, so 0 means
// the script gets nothing back.
int OVLuaNetwork::CS_SendMessage(lua_State* L) {
    OVLuaNetworkApi::CS_SendMessage(S::ToDouble(L, 1), S::ToBytes(L, 2));
    return 0;
}

int OVLuaNetwork::CS_ConnectServer(lua_State* L) {
    // The host is argument 1 and the port argument 2, so the bytes come first here, unlike in
    // CS_SendMessage.
    OVLuaNetworkApi::CS_ConnectServer(S::ToBytes(L, 1), S::ToDouble(L, 2));
    return 0;
}

// The state is unnamed because no argument is read and no result pushed.
int OVLuaNetwork::CS_CloseSocket(lua_State*) {
    OVLuaNetworkApi::CS_CloseSocket();
    return 0;
}

int OVLuaNetwork::CS_PackMessageBegin(lua_State* L) {
    // A double holds every int exactly, so the position comes back to CS_PackMessageEnd unchanged.
    // The return value of 1 must match this single push.
    S::PushNumber(L, OVLuaNetworkApi::CS_PackMessageBegin());
    return 1;
}

int OVLuaNetwork::CS_PackMessageEnd(lua_State* L) {
    // Expects the number CS_PackMessageBegin returned for the same block, with the pack not
    // restarted in between.
    OVLuaNetworkApi::CS_PackMessageEnd(S::ToDouble(L, 1));
    return 0;
}

int OVLuaNetwork::CS_PackMessageType(lua_State* L) {
    OVLuaNetworkApi::CS_PackMessageType(S::ToDouble(L, 1));
    return 0;
}

int OVLuaNetwork::CS_PackMessageBool(lua_State* L) {
    // Truth follows Lua's rule, so 0 and an empty string count as true.
    OVLuaNetworkApi::CS_PackMessageBool(S::ToBool(L, 1));
    return 0;
}

int OVLuaNetwork::CS_PackMessageInt8(lua_State* L) {
    // All the numeric wrappers read a double and leave the narrowing to OVLuaNetworkApi, so the
    // wrap and saturation rules stay in one place.
    OVLuaNetworkApi::CS_PackMessageInt8(S::ToDouble(L, 1));
    return 0;
}

int OVLuaNetwork::CS_PackMessageUInt8(lua_State* L) {
    OVLuaNetworkApi::CS_PackMessageUInt8(S::ToDouble(L, 1));
    return 0;
}

int OVLuaNetwork::CS_PackMessageInt16(lua_State* L) {
    OVLuaNetworkApi::CS_PackMessageInt16(S::ToDouble(L, 1));
    return 0;
}

int OVLuaNetwork::CS_PackMessageUInt16(lua_State* L) {
    OVLuaNetworkApi::CS_PackMessageUInt16(S::ToDouble(L, 1));
    return 0;
}

int OVLuaNetwork::CS_PackMessageInt32(lua_State* L) {
    OVLuaNetworkApi::CS_PackMessageInt32(S::ToDouble(L, 1));
    return 0;
}

int OVLuaNetwork::CS_PackMessageUInt32(lua_State* L) {
    OVLuaNetworkApi::CS_PackMessageUInt32(S::ToDouble(L, 1));
    return 0;
}

int OVLuaNetwork::CS_PackMessageInt64(lua_State* L) {
    OVLuaNetworkApi::CS_PackMessageInt64(S::ToDouble(L, 1));
    return 0;
}

int OVLuaNetwork::CS_PackMessageUInt64(lua_State* L) {
    // Read as a double too, so the script can pass values from 2^63 upwards, which a signed 64-bit
    // read could not hold.
    OVLuaNetworkApi::CS_PackMessageUInt64(S::ToDouble(L, 1));
    return 0;
}

int OVLuaNetwork::CS_PackMessageFloat(lua_State* L) {
    OVLuaNetworkApi::CS_PackMessageFloat(S::ToDouble(L, 1));
    return 0;
}

int OVLuaNetwork::CS_PackMessageString(lua_State* L) {
    // Read as bytes with a length, not as a C string, because Lua strings may contain zero bytes.
    OVLuaNetworkApi::CS_PackMessageString(S::ToBytes(L, 1));
    return 0;
}

int OVLuaNetwork::CS_CheckConnection(lua_State*) {
    OVLuaNetworkApi::CS_CheckConnection();
    return 0;
}

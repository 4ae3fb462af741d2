#pragma once
// The network functions of the script API, as plain functions for the Lua
// host to register (in this order). Numbers arrive as the script's numbers;
// each writer truncates toward zero and keeps the low bits of the field's
// width (two's complement). Every multi-byte value is big-endian. The
// CS_PackMessage* functions write into OVMessageSendPack; CS_SendMessage
// begins its own frame there, discarding what the pack held.
//
// Out-of-range numbers: a value beyond the 64-bit range saturates to it, NaN
// is 0; then the low bits are kept. So CS_PackMessageInt32(4294967295) and
// CS_PackMessageUInt32(-1) both write FF FF FF FF; CS_PackMessageUInt64 takes
// 0 to 2^64 - 1.

#include <string_view>

class OVLuaNetworkApi {
public:
    // Sends (type, payload) as one frame, through the send limit.
    static void CS_SendMessage(double type, std::string_view payload);
    static void CS_ConnectServer(std::string_view host, double port);
    static void CS_CloseSocket();
    // Answers the pack's length and appends a u16 placeholder.
    static int CS_PackMessageBegin();
    // Writes at `position` the number of bytes appended after its placeholder.
    static void CS_PackMessageEnd(double position);
    static void CS_PackMessageType(double type);
    // `value` is the script value's truth (neither nil nor false).
    static void CS_PackMessageBool(bool value);
    static void CS_PackMessageInt8(double value);
    static void CS_PackMessageUInt8(double value);
    static void CS_PackMessageInt16(double value);
    static void CS_PackMessageUInt16(double value);
    static void CS_PackMessageInt32(double value);
    static void CS_PackMessageUInt32(double value);
    static void CS_PackMessageInt64(double value);
    static void CS_PackMessageUInt64(double value);
    static void CS_PackMessageFloat(double value);
    // u16 count of the string's bytes, then the bytes.
    static void CS_PackMessageString(std::string_view value);
    static void CS_CheckConnection();

    // The truncation the writers apply: toward zero, saturating at the 64-bit range.
    static long long ToInteger(double value);
    static unsigned long long ToUnsigned64(double value);
};

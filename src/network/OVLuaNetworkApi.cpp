/*
 * Carries script calls to the network: numbers are narrowed to field widths and appended to the
 * one shared OVMessageSendPack, while connection calls go on to OVNetwork. A hand-built message
 * starts with CS_PackMessageType, because that empties the pack; the field writers then append in
 * call order. A length-prefixed block is opened by CS_PackMessageBegin and closed by
 * CS_PackMessageEnd with the position the first one gave. No connection or send call returns an
 * outcome to its caller.
 */
#include "network/OVLuaNetworkApi.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

#include "core/OVLogManager.h"
#include "network/OVLuaNetwork.h"
#include "network/OVMessageSendPack.h"
#include "network/OVNetwork.h"

long long OVLuaNetworkApi::ToInteger(double value) {
    // NaN must go first: each comparison below is false for it, so it would reach the cast, which
    // is undefined for NaN.
    if (std::isnan(value)) return 0;
    // 2^63 is exactly representable; anything at or above it saturates.
    constexpr double kTwo63 = 9223372036854775808.0;
    if (value >= kTwo63) return std::numeric_limits<long long>::max();
    // Strictly less, since -2^63 itself fits a long long.
    if (value < -kTwo63) return std::numeric_limits<long long>::min();
    return static_cast<long long>(std::trunc(value));
}

unsigned long long OVLuaNetworkApi::ToUnsigned64(double value) {
    constexpr double kTwo63 = 9223372036854775808.0;
    constexpr double kTwo64 = 18446744073709551616.0;
    if (std::isnan(value)) return 0;
    if (value >= kTwo64) return std::numeric_limits<unsigned long long>::max();
    // ToInteger would cap this upper half at 2^63 - 1, so it is cast directly.
    if (value >= kTwo63) return static_cast<unsigned long long>(std::trunc(value));
    // Going through the signed value makes negatives wrap: -1 becomes 2^64 - 1.
    return static_cast<unsigned long long>(ToInteger(value));
}

void OVLuaNetworkApi::CS_SendMessage(double type, std::string_view payload) {
    const std::size_t n = payload.size();
    std::vector<std::uint8_t>& buf = OVLuaNetwork::BytesBuf(n);
    if (n) std::memcpy(buf.data(), payload.data(), n);
    OVMessageSendPack& pack = OVMessageSendPack::Instance();
    // The length counts the 4 header bytes, so a 10-byte payload gives 14.
    pack.Init(static_cast<std::uint16_t>((n + 4) & 0xFFFF), static_cast<std::uint16_t>(ToInteger(type)));
    pack.Pack(std::span<const std::uint8_t>(buf.data(), n), static_cast<int>(std::min<std::size_t>(n, INT32_MAX)));
    // SendByLua may log and drop the frame, for its length or the send limit.
    OVNetwork::Instance().SendByLua();
}

void OVLuaNetworkApi::CS_ConnectServer(std::string_view host, double port) {
    const long long p = ToInteger(port);
    // Clamping keeps a huge port invalid: plain narrowing would turn 4294967376 into port 80,
    // whereas 2147483647 fails Connect's range check.
    const int clamped = p > INT32_MAX ? INT32_MAX : (p < INT32_MIN ? INT32_MIN : static_cast<int>(p));
    OVNetwork::Instance().Connect(std::string(host), clamped);
}

void OVLuaNetworkApi::CS_CloseSocket() { OVNetwork::Instance().CloseSocket(); }

int OVLuaNetworkApi::CS_PackMessageBegin() {
    OVMessageSendPack& pack = OVMessageSendPack::Instance();
    // Read before the placeholder is appended, so it is the placeholder's own offset. Blocks can
    // nest, as each caller keeps its own position.
    const int pos = static_cast<int>(pack.Length());
    pack.Pack(static_cast<std::uint16_t>(0));
    return pos;
}

void OVLuaNetworkApi::CS_PackMessageEnd(double position) {
    OVMessageSendPack& pack = OVMessageSendPack::Instance();
    const long long pos = ToInteger(position);
    if (pos < 0 || pos + 2 > pack.Length()) {
        OVLogManager::Instance().LogError("CS_PackMessageEnd: position {0} is outside the message (length {1})", pos,
                                          pack.Length());
        return;
    }
    // With the placeholder at 4 and a pack of 16 bytes, 16 - 4 - 2 leaves 10 bytes of block.
    const long long length = pack.Length() - pos - 2;
    pack.WriteDataLength(pos, static_cast<std::uint16_t>(length & 0xFFFF));
}

void OVLuaNetworkApi::CS_PackMessageType(double type) {
    OVMessageSendPack::Instance().Init(static_cast<std::uint16_t>(ToInteger(type)));
}

void OVLuaNetworkApi::CS_PackMessageBool(bool value) { OVMessageSendPack::Instance().Pack(value); }
void OVLuaNetworkApi::CS_PackMessageInt8(double value) {
    // The cast's type selects the field width. Going through unsigned keeps the low bits: 200
    // becomes C8, which is -56 as signed.
    OVMessageSendPack::Instance().Pack(static_cast<std::int8_t>(static_cast<std::uint8_t>(ToInteger(value))));
}
void OVLuaNetworkApi::CS_PackMessageUInt8(double value) {
    OVMessageSendPack::Instance().Pack(static_cast<std::uint8_t>(ToInteger(value)));
}
void OVLuaNetworkApi::CS_PackMessageInt16(double value) {
    OVMessageSendPack::Instance().Pack(static_cast<std::int16_t>(static_cast<std::uint16_t>(ToInteger(value))));
}
void OVLuaNetworkApi::CS_PackMessageUInt16(double value) {
    OVMessageSendPack::Instance().Pack(static_cast<std::uint16_t>(ToInteger(value)));
}
void OVLuaNetworkApi::CS_PackMessageInt32(double value) {
    OVMessageSendPack::Instance().Pack(static_cast<std::int32_t>(static_cast<std::uint32_t>(ToInteger(value))));
}
void OVLuaNetworkApi::CS_PackMessageUInt32(double value) {
    OVMessageSendPack::Instance().Pack(static_cast<std::uint32_t>(ToInteger(value)));
}
void OVLuaNetworkApi::CS_PackMessageInt64(double value) {
    // Doubles above 2^53 cannot hold every integer, so large ids may already be rounded on
    // arrival.
    OVMessageSendPack::Instance().Pack(static_cast<std::int64_t>(ToInteger(value)));
}
void OVLuaNetworkApi::CS_PackMessageUInt64(double value) {
    OVMessageSendPack::Instance().Pack(static_cast<std::uint64_t>(ToUnsigned64(value)));
}
void OVLuaNetworkApi::CS_PackMessageFloat(double value) {
    // Beyond the single range the value becomes an infinity, as IEEE rounding gives.
    float f;
    // Casting a finite double beyond float's range is undefined, so the infinity is built by hand;
    // NaN and infinities take the plain cast.
    if (std::isfinite(value) && std::fabs(value) > std::numeric_limits<float>::max()) {
        f = std::copysign(std::numeric_limits<float>::infinity(), static_cast<float>(value > 0 ? 1 : -1));
    } else {
        f = static_cast<float>(value);
    }
    OVMessageSendPack::Instance().Pack(f);
}
void OVLuaNetworkApi::CS_PackMessageString(std::string_view value) { OVMessageSendPack::Instance().Pack(value); }
// The check runs later on the socket thread; a lost connection shows up as a Disconnect report.
void OVLuaNetworkApi::CS_CheckConnection() { OVNetwork::Instance().CheckConnection(); }

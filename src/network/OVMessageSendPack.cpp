/*
 * Builds outgoing frames in one shared stream; the length is settled last, by ToArray.
 */
#include "network/OVMessageSendPack.h"

OVMessageSendPack& OVMessageSendPack::Instance() {
    static OVMessageSendPack s_instance;
    return s_instance;
}

// The zero is a placeholder that ToArray overwrites.
void OVMessageSendPack::Init(std::uint16_t msgType) { Init(0, msgType); }

void OVMessageSendPack::Init(std::uint16_t len, std::uint16_t type) {
    Clear();
    Pack(len);
    Pack(type);
}

void OVMessageSendPack::WriteDataLength(std::int64_t pos, std::uint16_t length) {
    Seek(pos, SeekOrigin::Begin);
    Pack(length);
    // Back to the end, or the next Pack would overwrite the bytes after the length.
    Seek(0, SeekOrigin::End);
}

std::vector<std::uint8_t> OVMessageSendPack::ToArray() {
    const std::int64_t end = Length();
    if (end >= 2) {
        const std::int64_t pos = Position();
        Seek(0, SeekOrigin::Begin);
        Pack(static_cast<std::uint16_t>(end & 0xFFFF));
        // Restores the position, so packing can continue.
        Seek(pos, SeekOrigin::Begin);
    }
    return OVBinaryFomatter::ToArray();
}

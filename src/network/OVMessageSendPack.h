#pragma once
// The big-endian formatter in which outgoing frames are built: a u16 length
// placeholder, the u16 type, then the payload. ToArray writes the stream's
// length into the first two bytes before handing the frame out.

#include <cstdint>
#include <vector>

#include "network/OVBinaryFomatter.h"

class OVMessageSendPack : public OVBinaryFomatter {
public:
    static OVMessageSendPack& Instance();

    OVMessageSendPack() { SetBigEndian(true); }

    // Empties the stream and writes a zero length and the type.
    void Init(std::uint16_t msgType);
    // Empties the stream and writes the length and the type.
    void Init(std::uint16_t len, std::uint16_t type);
    // Writes the u16 at byte `pos`, then moves to the end of the stream.
    void WriteDataLength(std::int64_t pos, std::uint16_t length);
    // The frame: bytes 0-1 rewritten as the stream's length (low 16 bits),
    // then every byte of the stream.
    std::vector<std::uint8_t> ToArray() override;
};

#pragma once
// A game-server message: the 4-byte frame header and, in typed messages that
// derive from it, a payload that writes and reads itself.

#include <cstdint>

#include "network/OVIBinaryStream.h"

struct OVMessageHeader {
    static constexpr std::uint16_t HeaderLength = 4;
    // Total frame length in bytes, header included.
    std::uint16_t length = 0;
    std::uint16_t type = 0;
};

class OVMessage : public OVIBinaryStream {
public:
    OVMessageHeader header;

    std::uint16_t Length() const { return header.length; }
    void SetLength(std::uint16_t length) { header.length = length; }
    std::uint16_t Type() const { return header.type; }
    void SetType(std::uint16_t type) { header.type = type; }
    int DataLength() const { return static_cast<int>(header.length) - OVMessageHeader::HeaderLength; }

    // A plain message has no payload; typed messages override these.
    void Pack(OVBinaryFomatter& packet) const override { (void)packet; }
    void Unpack(OVBinaryFomatter& packet) override { (void)packet; }
};

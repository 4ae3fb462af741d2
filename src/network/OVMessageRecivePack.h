#pragma once
// The big-endian formatter from which a received payload is read.

#include "network/OVBinaryFomatter.h"

class OVMessageBuffer;

class OVMessageRecivePack : public OVBinaryFomatter {
public:
    static OVMessageRecivePack& Instance();

    OVMessageRecivePack() { SetBigEndian(true); }

    // Empties the stream, writes the message's payload and stands at the start.
    void Init(const OVMessageBuffer& msg);
};

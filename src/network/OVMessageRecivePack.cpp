/*
 * Copies a received payload into the shared reading stream.
 */
#include "network/OVMessageRecivePack.h"

#include "network/OVMessageBuffer.h"

OVMessageRecivePack& OVMessageRecivePack::Instance() {
    static OVMessageRecivePack s_instance;
    return s_instance;
}

void OVMessageRecivePack::Init(const OVMessageBuffer& msg) {
    Clear();
    const auto payload = msg.Payload();
    if (!payload.empty()) WriteRaw(payload.data(), payload.size());
    // Writing left the position at the end, where reads would find nothing.
    Seek(0, SeekOrigin::Begin);
}

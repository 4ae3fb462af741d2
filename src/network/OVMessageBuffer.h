#pragma once
// A received message. It owns its payload buffer until it is disposed, which
// gives the buffer back to the pool: a pooled 1024-byte buffer when the
// payload is at most 1024 bytes, an array of exactly the payload's size when
// it is longer, none when the payload is empty.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "network/OVBufferManager.h"
#include "network/OVMessage.h"

class OVMessageBuffer : public OVMessage {
public:
    OVMessageBuffer() = default;
    ~OVMessageBuffer() override { Dispose(); }
    OVMessageBuffer(const OVMessageBuffer&) = delete;
    OVMessageBuffer& operator=(const OVMessageBuffer&) = delete;

    // Takes a buffer for a payload of `size` bytes and copies the bytes in.
    void SetPayload(const std::uint8_t* data, std::size_t size);
    // Takes `buffer` as the payload's buffer (its first DataLength bytes are the
    // payload), disposing the one held before.
    void SetBuffer(OVByteBuffer buffer);

    const OVByteBuffer& Buffer() const { return m_DataBuffer; }
    // Exactly the payload's bytes (DataLength of them); empty without a buffer.
    std::span<const std::uint8_t> Payload() const;
    std::string_view PayloadView() const;

    void Dispose();

private:
    OVByteBuffer m_DataBuffer;
};

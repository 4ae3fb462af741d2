/*
 * Holds one received payload in a pooled or exactly sized buffer, while the header's length
 * decides how much of it readers see.
 */
#include "network/OVMessageBuffer.h"

#include <algorithm>
#include <cstring>
#include <utility>

void OVMessageBuffer::SetPayload(const std::uint8_t* data, std::size_t size) {
    // The old buffer goes first, so `data` must not point into it.
    Dispose();
    if (size == 0) return;
    if (size <= OVBufferManager::DefaultBufferSize) {
        m_DataBuffer = OVBufferManager::Instance().CreateBuffer();
    } else {
        m_DataBuffer = std::make_unique<std::vector<std::uint8_t>>(size);
    }
    std::memcpy(m_DataBuffer->data(), data, size);
}

void OVMessageBuffer::SetBuffer(OVByteBuffer buffer) {
    Dispose();
    m_DataBuffer = std::move(buffer);
}

std::span<const std::uint8_t> OVMessageBuffer::Payload() const {
    if (!m_DataBuffer || DataLength() <= 0) return {};
    // A pooled buffer is usually larger than its payload: a header length of 14 exposes 10 bytes.
    const std::size_t n = std::min(static_cast<std::size_t>(DataLength()), m_DataBuffer->size());
    return {m_DataBuffer->data(), n};
}

std::string_view OVMessageBuffer::PayloadView() const {
    const auto p = Payload();
    return {reinterpret_cast<const char*>(p.data()), p.size()};
}

void OVMessageBuffer::Dispose() { OVBufferManager::Instance().ReleaseBuffer(m_DataBuffer); }

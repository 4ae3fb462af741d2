#include "network/OVBufferManager.h"

OVBufferManager& OVBufferManager::Instance() {
    static OVBufferManager s_instance;
    return s_instance;
}

OVBufferManager::~OVBufferManager() {
    for (auto& slot : m_BufferList) delete slot.exchange(nullptr, std::memory_order_acquire);
}

OVByteBuffer OVBufferManager::CreateBuffer() {
    for (auto& slot : m_BufferList) {
        if (slot.load(std::memory_order_relaxed) == nullptr) continue;
        if (auto* buf = slot.exchange(nullptr, std::memory_order_acq_rel)) return OVByteBuffer(buf);
    }
    return std::make_unique<std::vector<std::uint8_t>>(DefaultBufferSize);
}

void OVBufferManager::ReleaseBuffer(OVByteBuffer& oldBuf) {
    if (!oldBuf) return;
    if (oldBuf->size() == DefaultBufferSize) {
        std::vector<std::uint8_t>* raw = oldBuf.get();
        for (auto& slot : m_BufferList) {
            std::vector<std::uint8_t>* expected = nullptr;
            if (slot.compare_exchange_strong(expected, raw, std::memory_order_acq_rel, std::memory_order_relaxed)) {
                (void)oldBuf.release();
                return;
            }
        }
    }
    oldBuf.reset();
}

std::size_t OVBufferManager::PooledCount() const {
    std::size_t n = 0;
    for (const auto& slot : m_BufferList) n += slot.load(std::memory_order_relaxed) != nullptr ? 1 : 0;
    return n;
}

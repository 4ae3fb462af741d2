#include "network/OVBufferManager.h"

namespace {

constexpr std::uint64_t kIndexMask = 0xFFFFFFFFu;

std::uint64_t NextHead(std::uint64_t head, std::uint32_t index) { return ((head >> 32) + 1) << 32 | index; }

}  // namespace

OVBufferManager& OVBufferManager::Instance() {
    static OVBufferManager s_instance;
    return s_instance;
}

OVBufferManager::OVBufferManager() {
    // Every slot starts on the empty stack, slot 0 on top.
    for (std::size_t i = SlotCount; i-- > 0;) Push(m_EmptyHead, static_cast<std::uint32_t>(i));
}

OVBufferManager::~OVBufferManager() {
    for (auto& slot : m_BufferList) delete slot.buffer.exchange(nullptr, std::memory_order_acquire);
}

std::uint32_t OVBufferManager::Pop(std::atomic<std::uint64_t>& head) {
    std::uint64_t h = head.load(std::memory_order_acquire);
    for (;;) {
        const auto index = static_cast<std::uint32_t>(h & kIndexMask);
        if (index == NoSlot) return NoSlot;
        // A stale `next` (the slot was taken and pushed back since `h` was
        // read) comes with a changed count, so the exchange below fails.
        const std::uint32_t next = m_BufferList[index].next.load(std::memory_order_relaxed);
        if (head.compare_exchange_weak(h, NextHead(h, next), std::memory_order_acq_rel, std::memory_order_acquire))
            return index;
    }
}

void OVBufferManager::Push(std::atomic<std::uint64_t>& head, std::uint32_t index) {
    std::uint64_t h = head.load(std::memory_order_relaxed);
    do {
        m_BufferList[index].next.store(static_cast<std::uint32_t>(h & kIndexMask), std::memory_order_relaxed);
    } while (!head.compare_exchange_weak(h, NextHead(h, index), std::memory_order_release, std::memory_order_relaxed));
}

OVByteBuffer OVBufferManager::CreateBuffer() {
    const std::uint32_t index = Pop(m_FullHead);
    if (index == NoSlot) return std::make_unique<std::vector<std::uint8_t>>(DefaultBufferSize);
    OVByteBuffer buf(m_BufferList[index].buffer.exchange(nullptr, std::memory_order_relaxed));
    Push(m_EmptyHead, index);
    return buf;
}

bool OVBufferManager::TryReleaseBuffer(OVByteBuffer& oldBuf) {
    if (!oldBuf || oldBuf->size() != DefaultBufferSize) return false;
    const std::uint32_t index = Pop(m_EmptyHead);
    if (index == NoSlot) return false;
    m_BufferList[index].buffer.store(oldBuf.release(), std::memory_order_relaxed);
    Push(m_FullHead, index);
    return true;
}

void OVBufferManager::ReleaseBuffer(OVByteBuffer& oldBuf) {
    if (!TryReleaseBuffer(oldBuf)) oldBuf.reset();
}

std::size_t OVBufferManager::PooledCount() const {
    std::size_t n = 0;
    for (const auto& slot : m_BufferList) n += slot.buffer.load(std::memory_order_relaxed) != nullptr ? 1 : 0;
    return n;
}

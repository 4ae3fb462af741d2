/*
 * Moves buffers between callers and a fixed array used as a stack. A pooled buffer is owned by its
 * raw pointer: giving back releases the unique_ptr, and taking wraps the pointer again. Every
 * give-back reaches the array through TryReleaseBuffers, while allocating and freeing stay outside
 * the lock.
 */
#include "network/OVBufferManager.h"

#include <thread>

namespace {

inline void CpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
}

// Spins before the waiter gives its time slice away: the lock is held for a
// few instructions, unless its holder was preempted.
constexpr int kSpinsBeforeYield = 64;

}  // namespace

OVBufferManager& OVBufferManager::Instance() {
    static OVBufferManager s_instance;
    return s_instance;
}

OVBufferManager::~OVBufferManager() {
    // Takes no lock, so no other thread may still be using the pool.
    const std::uint32_t n = m_Count.load(std::memory_order_acquire);
    for (std::uint32_t i = 0; i < n; ++i) delete m_Buffers[i];
}

void OVBufferManager::Lock() {
    // The spin count survives a lost exchange, so a waiter past the limit yields on each further
    // pass.
    for (int spins = 0;;) {
        if (!m_Locked.exchange(true, std::memory_order_acquire)) return;
        // Waiting only reads, which avoids pulling the cache line away from the holder.
        while (m_Locked.load(std::memory_order_relaxed)) {
            if (++spins < kSpinsBeforeYield) {
                CpuRelax();
            } else {
                std::this_thread::yield();
            }
        }
    }
}

OVByteBuffer OVBufferManager::CreateBuffer() {
    std::vector<std::uint8_t>* buf = nullptr;
    Lock();
    const std::uint32_t n = m_Count.load(std::memory_order_relaxed);
    if (n > 0) {
        buf = m_Buffers[n - 1];
        // The old pointer stays in its slot but is out of range.
        m_Count.store(n - 1, std::memory_order_relaxed);
    }
    Unlock();
    // New buffers are zero-filled; pooled ones keep their old bytes.
    if (buf == nullptr) return std::make_unique<std::vector<std::uint8_t>>(DefaultBufferSize);
    return OVByteBuffer(buf);
}

bool OVBufferManager::TryReleaseBuffer(OVByteBuffer& oldBuf) {
    if (!Keeps(oldBuf)) return false;
    return TryReleaseBuffers(std::span<OVByteBuffer>(&oldBuf, 1)) == 1;
}

std::size_t OVBufferManager::TryReleaseBuffers(std::span<OVByteBuffer> bufs) {
    std::size_t taken = 0;
    Lock();
    std::uint32_t n = m_Count.load(std::memory_order_relaxed);
    for (OVByteBuffer& buf : bufs) {
        // With 98 pooled and four fitting buffers, two are taken.
        if (n == SlotCount) break;
        if (!Keeps(buf)) continue;
        m_Buffers[n++] = buf.release();
        ++taken;
    }
    m_Count.store(n, std::memory_order_relaxed);
    Unlock();
    return taken;
}

void OVBufferManager::ReleaseBuffer(OVByteBuffer& oldBuf) {
    if (!TryReleaseBuffer(oldBuf)) oldBuf.reset();
}

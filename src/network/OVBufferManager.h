#pragma once
// A pool of 1024-byte payload buffers. Buffers are taken on the socket thread
// and given back on the main thread (tests take and give on several threads at
// once). Slots start empty: buffers are made on demand and kept when they come
// back, up to 100 of them; a buffer given back while all 100 slots are full is
// freed.
//
// The buffers waiting in the pool form a stack in one array, the one given
// back last on top, guarded by a spin lock: taking or giving back costs one
// atomic exchange and one store, and a whole run of buffers goes back under
// one acquisition (TryReleaseBuffers). The lock, the count and the top of the
// array share a few cache lines that stay with the thread that takes, as long
// as the other one gives back in runs.

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

using OVByteBuffer = std::unique_ptr<std::vector<std::uint8_t>>;

class OVBufferManager {
public:
    static constexpr std::size_t DefaultBufferSize = 1024;
    static constexpr std::size_t SlotCount = 100;

    static OVBufferManager& Instance();

    OVBufferManager() = default;
    ~OVBufferManager();
    OVBufferManager(const OVBufferManager&) = delete;
    OVBufferManager& operator=(const OVBufferManager&) = delete;

    // A pooled buffer (the one given back last), else a new one.
    OVByteBuffer CreateBuffer();
    // A 1024-byte buffer goes into an empty slot and is freed when all are
    // full; a buffer of any other size is freed. `oldBuf` is cleared.
    void ReleaseBuffer(OVByteBuffer& oldBuf);
    // Like ReleaseBuffer, but a buffer the pool does not keep stays with the
    // caller: answers true when the pool took it (`oldBuf` cleared), false
    // when it is not a 1024-byte buffer or all slots are full (`oldBuf` kept).
    bool TryReleaseBuffer(OVByteBuffer& oldBuf);
    // TryReleaseBuffer for each buffer in order, at once: answers how many the
    // pool took. Those are cleared; the rest stay as they are.
    std::size_t TryReleaseBuffers(std::span<OVByteBuffer> bufs);

    // Buffers now waiting in the pool (a snapshot).
    std::size_t PooledCount() const { return m_Count.load(std::memory_order_acquire); }
    // Slots now empty (a snapshot).
    std::size_t FreeSlots() const { return SlotCount - PooledCount(); }

private:
    void Lock();
    void Unlock() { m_Locked.store(false, std::memory_order_release); }
    bool Keeps(const OVByteBuffer& buf) const { return buf && buf->size() == DefaultBufferSize; }

    alignas(64) std::atomic<bool> m_Locked{false};
    // Written under the lock only, so that PooledCount can read it without.
    std::atomic<std::uint32_t> m_Count{0};
    // m_Buffers[0, m_Count) hold buffers; guarded by the lock.
    std::array<std::vector<std::uint8_t>*, SlotCount> m_Buffers{};
};

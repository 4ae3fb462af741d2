#pragma once
// A lock-free pool of 1024-byte payload buffers. Buffers are taken on the
// socket thread and given back on the main thread; each of the 100 slots is
// changed only by an atomic exchange or compare-and-exchange. Slots start
// empty: buffers are made on demand and kept when they come back.

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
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

    // The first pooled buffer (slots visited 0 to 99), else a new one.
    OVByteBuffer CreateBuffer();
    // A 1024-byte buffer goes into the first empty slot and is freed when all
    // are full; a buffer of any other size is freed. `oldBuf` is cleared.
    void ReleaseBuffer(OVByteBuffer& oldBuf);

    // Buffers now waiting in the pool (a snapshot).
    std::size_t PooledCount() const;

private:
    std::array<std::atomic<std::vector<std::uint8_t>*>, SlotCount> m_BufferList{};
};

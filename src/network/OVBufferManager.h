#pragma once
// A lock-free pool of 1024-byte payload buffers. Buffers are taken on the
// socket thread and given back on the main thread (tests take and give on
// several threads at once). Slots start empty: buffers are made on demand and
// kept when they come back, up to 100 of them; a buffer given back while all
// 100 slots are full is freed.
//
// Taking and giving back are O(1): the slots are linked into two lock-free
// stacks, one of the slots that hold a buffer and one of the empty slots.
// Taking pops a full slot and pushes it onto the empty stack; giving back pops
// an empty slot and pushes it onto the full stack. Each stack head carries a
// change count beside the slot index, so a head that was popped and pushed back
// meanwhile fails the compare-and-exchange instead of linking a stale slot.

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

    OVBufferManager();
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

    // Buffers now waiting in the pool (a snapshot; walks the slots).
    std::size_t PooledCount() const;

private:
    static constexpr std::uint32_t NoSlot = 0xFFFFFFFFu;

    struct Slot {
        std::atomic<std::vector<std::uint8_t>*> buffer{nullptr};
        // The slot below this one on its stack.
        std::atomic<std::uint32_t> next{NoSlot};
    };

    // A stack head: the change count in the high half, the top slot's index
    // (NoSlot when the stack is empty) in the low half.
    std::uint32_t Pop(std::atomic<std::uint64_t>& head);
    void Push(std::atomic<std::uint64_t>& head, std::uint32_t index);

    std::array<Slot, SlotCount> m_BufferList{};
    alignas(64) std::atomic<std::uint64_t> m_FullHead{NoSlot};
    alignas(64) std::atomic<std::uint64_t> m_EmptyHead{NoSlot};
};

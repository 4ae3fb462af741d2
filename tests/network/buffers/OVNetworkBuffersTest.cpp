/*
 * Follows received bytes from socket reads to delivered messages. A receive buffer cuts
 * length-prefixed frames out of reads of any size, a ring of 1000 slots passes them from one
 * producer to one consumer, and a pool of 1024-byte blocks provides the payload storage. The
 * consumer either takes a message out with Dequeue, reads it in place with Peek and then Pop, or
 * uses Peek and PopInRun for a series that EndRun must close. The ring draws on the process-wide
 * pool, so its tests set or measure the pool's fill before they judge it, while most pool tests
 * build a pool of their own.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "core/OVLogManager.h"
#include "network/OVBufferManager.h"
#include "network/OVMessageBuffer.h"
#include "network/OVNetwork.h"
#include "ui/OVUILog.h"

// Counts the allocations of this program, so a test can tell that a path makes none.
std::atomic<long> g_News{0};

// Replaces the global operator for the whole program, the standard library and GoogleTest
// included. malloc(0) may return null, which would look like a failure here, so at least one byte
// is requested.
void* operator new(std::size_t size) {
    // Relaxed order is enough, since only the total matters and no other data is published through
    // it.
    g_News.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
// Memory from the operator above comes from malloc, so both the plain and the sized delete have to
// hand it to free. The default array forms forward to these.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

using Bytes = std::vector<std::uint8_t>;
using RecvBuffer = OVNetwork::OVRecvBuffer;
using Ring = OVNetwork::OVReciveMsg;

// Builds the wire form: total length, then type, each two bytes with the high byte first. The
// total includes the four header bytes, so the largest payload is 65531, which gives 65535 (FF
// FF).
Bytes Frame(std::uint16_t type, const Bytes& payload) {
    const std::size_t total = payload.size() + 4;
    Bytes out = {std::uint8_t(total >> 8), std::uint8_t(total), std::uint8_t(type >> 8), std::uint8_t(type)};
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

// A frame as the cutting callback saw it; length includes the header, so it is payload.size() + 4.
struct Cut {
    std::uint16_t length;
    std::uint16_t type;
    Bytes payload;
};

// Feeds `stream` into the buffer in reads of the given sizes (cycled), the way
// the socket thread does, and collects the frames cut.
RecvBuffer::CutResult Feed(RecvBuffer& buf, const Bytes& stream, const std::vector<std::size_t>& reads,
                           std::vector<Cut>& out) {
    std::size_t pos = 0;
    std::size_t r = 0;
    while (pos < stream.size()) {
        // Asked for anew before every read, because the free space moves as bytes arrive and the
        // buffer may shift its contents first.
        const auto space = buf.PrepareRead();
        // The read size is limited by the free space and by what is left of the stream. Sizes {5,
        // 1} give reads of 5, 1, 5, 1 and so on.
        const std::size_t n = std::min({reads[r++ % reads.size()], space.size(), stream.size() - pos});
        std::memcpy(space.data(), stream.data() + pos, n);
        pos += n;
        const auto result =
            buf.Cut(static_cast<int>(n), [&](std::uint16_t len, std::uint16_t type, const std::uint8_t* p) {
                // The payload is copied because the pointer leads into the receive buffer, whose
                // bytes are moved and overwritten by later reads.
                out.push_back({len, type, Bytes(p, p + (len - 4))});
            });
        // A bad length ends the feed at once. The frames cut before it are already in out.
        if (result != RecvBuffer::CutResult::Ok) return result;
    }
    return RecvBuffer::CutResult::Ok;
}

class RecvBufferTest : public ::testing::Test {
protected:
    // The receive buffer reports bad lengths and moves through the UI log. A log set up for each
    // test also lets a test count its lines exactly.
    void SetUp() override { OVLogManager::Instance().InitUILog(); }
    void TearDown() override { OVLogManager::Instance().Release(); }
    static std::vector<std::string> Lines() { return OVLogManager::Instance().GetUILog()->GetLines(); }
    std::unique_ptr<RecvBuffer> buf = std::make_unique<RecvBuffer>();
};

TEST_F(RecvBufferTest, FramesAreCutOnlyWhenCompleteWhateverTheReadSizes) {
    Bytes stream;
    std::vector<Cut> expected;
    for (int i = 0; i < 20; ++i) {
        // The sizes run 0, 7, 14, 21, 5 and so on, so the very first frame has no payload at all.
        Bytes payload(static_cast<std::size_t>(i * 7 % 23), std::uint8_t(i));
        if (!payload.empty()) payload[0] = 0;  // zero bytes travel like any other
        const Bytes f = Frame(static_cast<std::uint16_t>(100 + i), payload);
        stream.insert(stream.end(), f.begin(), f.end());
        expected.push_back({static_cast<std::uint16_t>(f.size()), static_cast<std::uint16_t>(100 + i), payload});
    }
    // One-byte reads split every header and payload, while the last entry brings all twenty frames
    // in a single read, so that one Cut has to find them all.
    for (const auto& reads : std::vector<std::vector<std::size_t>>{{1}, {2}, {3}, {5, 1}, {4}, {stream.size()}}) {
        RecvBuffer b;
        std::vector<Cut> got;
        ASSERT_EQ(Feed(b, stream, reads, got), RecvBuffer::CutResult::Ok);
        ASSERT_EQ(got.size(), expected.size()) << reads[0];
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].length, expected[i].length);
            EXPECT_EQ(got[i].type, expected[i].type);
            EXPECT_EQ(got[i].payload, expected[i].payload);
        }
        // Once the last frame is cut nothing is left over, and the start position is back at 0.
        EXPECT_EQ(b.RecvBytes(), 0);
        EXPECT_EQ(b.StartPos(), 0);
    }
}

TEST_F(RecvBufferTest, LeftoverHeaderBytesWaitForTheNextRead) {
    Bytes stream = Frame(1, {9});
    stream.push_back(0x00);
    stream.push_back(0x05);  // two bytes of the next header
    std::vector<Cut> got;
    ASSERT_EQ(Feed(*buf, stream, {stream.size()}, got), RecvBuffer::CutResult::Ok);
    EXPECT_EQ(got.size(), 1u);
    // Both length bytes are already here, yet the message length stays 0: it is read only when the
    // whole four-byte header has arrived.
    EXPECT_EQ(buf->RecvBytes(), 2);
    EXPECT_EQ(buf->MsgLength(), 0);
    // 00 07 completes the header as type 7, and 42 is the one payload byte of the 5-byte frame.
    ASSERT_EQ(Feed(*buf, Bytes{0x00, 0x07, 0x42}, {3}, got), RecvBuffer::CutResult::Ok);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[1].type, 7);
    EXPECT_EQ(got[1].payload, Bytes{0x42});
}

TEST_F(RecvBufferTest, LengthBelowFourStopsAfterTheFramesBeforeIt) {
    // A length counts its own header, so none of these values can be true. Such a stream has lost
    // its frame borders, and cutting stops.
    for (std::uint8_t bad : {0, 1, 2, 3}) {
        RecvBuffer b;
        Bytes stream = Frame(1, {1});
        const Bytes second = Frame(2, {});
        stream.insert(stream.end(), second.begin(), second.end());
        stream.insert(stream.end(), {0x00, bad, 0x00, 0x03});
        std::vector<Cut> got;
        EXPECT_EQ(Feed(b, stream, {stream.size()}, got), RecvBuffer::CutResult::InvalidLength);
        // Only the two good frames in front are delivered; the type bytes after the bad length are
        // not taken for anything.
        EXPECT_EQ(got.size(), 2u);
    }
    const auto lines = Lines();
    // One line for each of the four bad lengths, in loop order, so lines[2] belongs to length 2.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_NE(lines[2].find("ReceiveCallback: Invalid message, MsgLength = 2"), std::string::npos) << lines[2];
}

TEST_F(RecvBufferTest, LongStreamsCompactTheBuffer) {
    // 64 KiB frames fill the buffer up to MaxStartPos; the next read first
    // moves the unframed bytes to offset 0.
    const Bytes payload(65531, 0x5A);
    const Bytes frame = Frame(3, payload);
    Bytes stream;
    // 40 frames of 65535 bytes are 2,621,400 bytes, more than twice the buffer's 1,049,600, so the
    // stream passes only if space is won back on the way.
    for (int i = 0; i < 40; ++i) stream.insert(stream.end(), frame.begin(), frame.end());
    std::vector<Cut> got;
    // Reads that always end inside a frame, so unframed bytes stay behind StartPos.
    ASSERT_EQ(Feed(*buf, stream, {100000}, got), RecvBuffer::CutResult::Ok);
    EXPECT_EQ(got.size(), 40u);
    for (const auto& c : got) EXPECT_EQ(c.payload, payload);
}

TEST_F(RecvBufferTest, IncompleteFrameThatWouldNotFitIsMovedToTheStart) {
    // Push StartPos just below MaxStartPos with small complete frames, then
    // begin a 65,535-byte frame that cannot fit behind it.
    const Bytes small = Frame(1, Bytes(996, 1));  // 1000 bytes
    Bytes stream;
    // 1048 frames of 1000 bytes put the start position at 1,048,000, leaving 1,600 bytes behind
    // it, far too few for the 65,535-byte frame.
    for (int i = 0; i < 1048; ++i) stream.insert(stream.end(), small.begin(), small.end());
    const Bytes big = Frame(2, Bytes(65531, 2));
    // One read holds all the small frames and the big frame's first 10 bytes.
    stream.insert(stream.end(), big.begin(), big.begin() + 10);
    std::vector<Cut> got;
    ASSERT_EQ(Feed(*buf, stream, {stream.size()}, got), RecvBuffer::CutResult::Ok);
    EXPECT_EQ(got.size(), 1048u);
    // The ten bytes of the big frame now stand at the front, where the whole frame has room.
    EXPECT_EQ(buf->StartPos(), 0);
    EXPECT_EQ(buf->RecvBytes(), 10);
    bool logged = false;
    for (const auto& l : Lines()) {
        logged |= l.find(
                      "Debug Info: ReceiveCallback: Not enough buffer size: MsgLength 65535 > (buffer total size "
                      "1049600 - buffer StartPos 1048000)") != std::string::npos;
    }
    EXPECT_TRUE(logged);
    // The missing 65,525 bytes. They join the ten that were moved, and the payload check would
    // show any byte lost or doubled by the move.
    const Bytes rest(big.begin() + 10, big.end());
    ASSERT_EQ(Feed(*buf, rest, {rest.size()}, got), RecvBuffer::CutResult::Ok);
    ASSERT_EQ(got.size(), 1049u);
    EXPECT_EQ(got.back().payload, Bytes(65531, 2));
}

// ---------------------------------------------------------------- ring

std::unique_ptr<OVMessageBuffer> Msg(std::uint16_t type) {
    // A message of length 4 is a header alone; the type serves as its serial number.
    auto m = std::make_unique<OVMessageBuffer>();
    m->SetLength(4);
    m->SetType(type);
    return m;
}

TEST(ReciveMsgTest, HoldsNineHundredNinetyNineAndKeepsOrderAcrossTheWrap) {
    auto ring = std::make_unique<Ring>();
    // A round passes 999 + 500 = 1499 messages through 1000 slots, so each round starts 499 slots
    // further on and the wrap falls at a different message.
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < 999; ++i) {
            auto m = Msg(static_cast<std::uint16_t>(i));
            ASSERT_TRUE(ring->Enqueue(m));
            // Enqueue empties the caller's pointer only when it takes the message. That is why the
            // producers can simply call it again with the same pointer when the ring is full.
            EXPECT_EQ(m, nullptr);
        }
        auto extra = Msg(5000);
        EXPECT_FALSE(ring->Enqueue(extra));
        EXPECT_NE(extra, nullptr);  // a refused message stays with the caller
        EXPECT_EQ(ring->Count(), 999);
        // Take some, add some: the indices wrap around the 1000 slots.
        for (int i = 0; i < 500; ++i) ASSERT_EQ(ring->Dequeue()->Type(), i);
        for (int i = 0; i < 500; ++i) {
            auto m = Msg(static_cast<std::uint16_t>(999 + i));
            ASSERT_TRUE(ring->Enqueue(m));
        }
        // First the 499 messages left from the first fill, then the 500 added after them, in one
        // unbroken order.
        for (int i = 500; i < 1499; ++i) ASSERT_EQ(ring->Dequeue()->Type(), i);
        EXPECT_EQ(ring->Dequeue(), nullptr);
        EXPECT_EQ(ring->Count(), 0);
    }
}

TEST(ReciveMsgTest, OneProducerOneConsumerStress) {
    auto ring = std::make_unique<Ring>();
    // More messages than a 16-bit type can number, so both sides compare the low 16 bits.
    constexpr int kCount = 200000;
    std::thread producer([&] {
        for (int i = 0; i < kCount; ++i) {
            auto m = Msg(static_cast<std::uint16_t>(i & 0xFFFF));
            // The byte is derived from the index as well, so a payload paired with the wrong
            // header would be noticed.
            const std::uint8_t byte = static_cast<std::uint8_t>(i * 31);
            m->SetLength(5);
            m->SetPayload(&byte, 1);
            while (!ring->Enqueue(m)) std::this_thread::yield();
        }
    });
    int next = 0;
    while (next < kCount) {
        auto m = ring->Dequeue();
        // Null only means that the ring is empty at this moment. The loop ends by count, not by an
        // empty ring.
        if (!m) {
            std::this_thread::yield();
            continue;
        }
        ASSERT_EQ(m->Type(), next & 0xFFFF);
        ASSERT_EQ(m->Payload().size(), 1u);
        ASSERT_EQ(m->Payload()[0], static_cast<std::uint8_t>(next * 31));
        ++next;
    }
    producer.join();
    EXPECT_EQ(ring->Count(), 0);
}

// Frames queued in place, as the socket thread queues them: the payload is
// copied into the slot once and read there until the slot is popped.
TEST(ReciveMsgTest, FramesQueuedInPlaceKeepTheirBytesAndTakeTheRightBuffer) {
    struct Case {
        std::size_t payload;
        std::size_t bufferSize;  // of the message Dequeue hands out; 0: no buffer
    };
    // Payloads of 1 to 1024 bytes get a 1024-byte block, larger ones a buffer of exactly their
    // size, and an empty one none. 65531 is the largest payload, as 65531 + 4 fills the 16-bit
    // length.
    const Case cases[] = {{0, 0}, {1, 1024}, {1024, 1024}, {1025, 1025}, {65531, 65531}};
    auto ring = std::make_unique<Ring>();
    for (const auto& c : cases) {
        Bytes payload(c.payload);
        // The pattern changes from byte to byte, so a shifted or partly copied payload does not
        // compare equal.
        for (std::size_t i = 0; i < payload.size(); ++i) payload[i] = static_cast<std::uint8_t>(i * 13 + 1);
        if (!payload.empty()) payload[0] = 0;
        const auto length = static_cast<std::uint16_t>(c.payload + 4);
        // Peeked and popped...
        ASSERT_TRUE(ring->Enqueue(length, 7, payload.data()));
        // The same frame twice: type 7 is read in place and popped, type 8 is taken out with
        // Dequeue.
        ASSERT_TRUE(ring->Enqueue(length, 8, payload.data()));
        const auto* slot = ring->Peek();
        ASSERT_NE(slot, nullptr);
        EXPECT_EQ(slot->Length(), length);
        EXPECT_EQ(slot->Type(), 7);
        EXPECT_EQ(Bytes(slot->Payload().begin(), slot->Payload().end()), payload) << c.payload;
        EXPECT_EQ(slot->PayloadView().size(), c.payload);
        EXPECT_EQ(ring->Peek(), slot);  // still the oldest until popped
        // After this the slot may be filled again by the producer, so slot and the views taken
        // from it must not be used any more.
        ring->Pop();
        // ...or taken out as a message that owns the payload's buffer.
        auto msg = ring->Dequeue();
        ASSERT_NE(msg, nullptr);
        EXPECT_EQ(msg->Type(), 8);
        EXPECT_EQ(msg->Length(), length);
        EXPECT_EQ(Bytes(msg->Payload().begin(), msg->Payload().end()), payload) << c.payload;
        if (c.bufferSize == 0) {
            EXPECT_EQ(msg->Buffer(), nullptr);
        } else {
            ASSERT_NE(msg->Buffer(), nullptr);
            EXPECT_EQ(msg->Buffer()->size(), c.bufferSize) << c.payload;
        }
        EXPECT_EQ(ring->Peek(), nullptr);
        EXPECT_EQ(ring->Count(), 0);
        ring->Pop();  // nothing to pop: nothing happens
        EXPECT_EQ(ring->Count(), 0);
    }
    // No message is no entry: a queued null would read as an empty ring while
    // Count() says otherwise, and delivery would stop short of what follows it.
    std::unique_ptr<OVMessageBuffer> none;
    // The in-place form always has a header to queue; only this form can be given a null, and it
    // refuses it.
    EXPECT_FALSE(ring->Enqueue(none));
    EXPECT_EQ(ring->Count(), 0);
    EXPECT_EQ(ring->Peek(), nullptr);
}

// Every short size is copied whole and in order, into a slot's first block and into the block a
// slot kept from its last lap (the pool is full after the first lap, so the blocks stay).
TEST(ReciveMsgTest, ShortPayloadsOfEverySizeKeepTheirBytes) {
    auto ring = std::make_unique<Ring>();
    constexpr std::size_t kSizes = 70;
    for (int lap = 0; lap < 3; ++lap) {
        std::vector<Bytes> sent;
        // 999 messages pass through 1000 slots, so each lap starts one slot earlier and a kept
        // block meets a different size than before.
        for (std::size_t i = 0; i < 999; ++i) {
            Bytes payload(i % kSizes);
            for (std::size_t k = 0; k < payload.size(); ++k)
                payload[k] = static_cast<std::uint8_t>(k * 7 + i + static_cast<std::size_t>(lap) * 31 + 1);
            ASSERT_TRUE(ring->Enqueue(static_cast<std::uint16_t>(payload.size() + 4), 3, payload.data()));
            sent.push_back(std::move(payload));
        }
        // Compared only after the ring is full, so a copy that ran over into another slot's bytes
        // would show here.
        for (const Bytes& want : sent) {
            const auto* slot = ring->Peek();
            ASSERT_NE(slot, nullptr);
            ASSERT_EQ(Bytes(slot->Payload().begin(), slot->Payload().end()), want) << "lap " << lap << ", size " << want.size();
            ring->PopInRun();
        }
        // Closes the run; the blocks set aside by PopInRun are offered to the pool here in one go.
        ring->EndRun();
        EXPECT_EQ(ring->Count(), 0);
    }
}

// Steady traffic allocates nothing: once every slot has met a small payload,
// the blocks move between the slots and the pool and none is made or freed.
TEST(ReciveMsgTest, AWarmRingAllocatesNothing) {
    auto ring = std::make_unique<Ring>();
    const Bytes payload(1024, 0x11);
    // A burst that fills the ring and a trickle that keeps it nearly empty.
    auto lap = [&] {
        for (int i = 0; i < 999; ++i) {
            // With i below 1000 the payloads have 0 to 999 bytes, so none needs a buffer larger
            // than a pooled block.
            if (!ring->Enqueue(static_cast<std::uint16_t>(4 + i % 1025), 1, payload.data())) return false;
        }
        while (ring->Peek()) ring->Pop();
        for (int i = 0; i < 1000; ++i) {
            // One in, one out, a thousand times: every slot is visited once while the ring stays
            // almost empty.
            if (!ring->Enqueue(static_cast<std::uint16_t>(4 + i % 1025), 1, payload.data())) return false;
            ring->Pop();
        }
        return true;
    };
    // The first laps may allocate, as slots and pool gather their blocks. Only what happens after
    // them is counted.
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(lap());
    const long before = g_News.load();
    bool ok = true;
    // lap() stands on the left so that it runs even after a failure. The results are collected in
    // ok, and the assertions come after the second reading, where their own allocations do not
    // count.
    for (int i = 0; i < 4; ++i) ok = lap() && ok;
    const long made = g_News.load() - before;
    EXPECT_TRUE(ok);
    EXPECT_EQ(made, 0);
}

TEST(ReciveMsgTest, OneProducerOneConsumerInPlaceStress) {
    auto ring = std::make_unique<Ring>();
    constexpr int kCount = 100000;
    // Sizes on both sides of the pooled block's 1024 bytes.
    auto sizeOf = [](int i) { return static_cast<std::size_t>((i * 37) % 1100); };
    std::thread producer([&] {
        // One array is reused for every message, so the next round overwrites it at once. That
        // works only because Enqueue has copied the bytes by the time it returns.
        Bytes payload(1100);
        for (int i = 0; i < kCount; ++i) {
            // 37 and 1100 share no factor, so every size from 0 to 1099 occurs, pooled blocks and
            // larger buffers in turn.
            const std::size_t n = sizeOf(i);
            for (std::size_t k = 0; k < n; ++k) payload[k] = static_cast<std::uint8_t>(i + k);
            while (!ring->Enqueue(static_cast<std::uint16_t>(n + 4), static_cast<std::uint16_t>(i & 0xFFFF),
                                  payload.data()))
                std::this_thread::yield();
        }
    });
    int next = 0;
    while (next < kCount) {
        const auto* slot = ring->Peek();
        if (!slot) {
            std::this_thread::yield();
            continue;
        }
        ASSERT_EQ(slot->Type(), next & 0xFFFF);
        // A view into the slot, to be read completely before Pop gives the slot back to the
        // producer.
        const auto p = slot->Payload();
        ASSERT_EQ(p.size(), sizeOf(next));
        for (std::size_t k = 0; k < p.size(); ++k) ASSERT_EQ(p[k], static_cast<std::uint8_t>(next + k)) << next;
        ring->Pop();
        ++next;
    }
    producer.join();
    EXPECT_EQ(ring->Count(), 0);
}

// A delivery run gives its blocks back when it ends: then the pool holds what
// it held once the messages were queued (a new ring's slots take their blocks
// from it) plus one block per pooled payload delivered, up to its 100 slots,
// whatever the sizes in between.
TEST(ReciveMsgTest, ADeliveryRunGivesItsBlocksBackWhenItEnds) {
    struct Case {
        std::size_t pooledBefore;
        std::vector<std::size_t> payloads;
        std::size_t pooledAfter;
    };
    // In the first case the payloads of 1, 1024 and 32 bytes bring three blocks, while 0 and 1025
    // bring none. In the second, queueing takes four blocks from 98, leaving 94, and the run
    // returns them. 999 small payloads fill the pool to its 100 slots and no further.
    const Case cases[] = {
        {0, {1, 1024, 0, 1025, 32}, 3}, {98, {10, 20, 30, 40}, 98},
        {100, {10, 20}, 100},           {0, std::vector<std::size_t>(999, 32), 100},
        {50, {1025, 0, 65531}, 50},
    };
    OVBufferManager& pool = OVBufferManager::Instance();
    const Bytes bytes(65531, 0x5A);
    for (const auto& c : cases) {
        // A new ring for every case, because the slots of a used one may still hold blocks and
        // would not ask the pool.
        auto ring = std::make_unique<Ring>();
        std::vector<OVByteBuffer> held;
        while (pool.PooledCount() > 0) held.push_back(pool.CreateBuffer());
        while (held.size() < c.pooledBefore) held.push_back(pool.CreateBuffer());
        // The pool was drained by taking everything out of it, so giving back exactly this many
        // sets its fill whatever earlier tests left. Surplus buffers stay in held and are freed
        // with it.
        for (std::size_t i = 0; i < c.pooledBefore; ++i) ASSERT_TRUE(pool.TryReleaseBuffer(held[i]));
        ASSERT_EQ(pool.PooledCount(), c.pooledBefore);
        for (std::size_t n : c.payloads) ASSERT_TRUE(ring->Enqueue(static_cast<std::uint16_t>(n + 4), 1, bytes.data()));
        // Measured after queueing, since the slots have just drawn their blocks from the pool.
        const std::size_t pooledQueued = pool.PooledCount();
        std::size_t delivered = 0;
        while (const auto* slot = ring->Peek()) {
            EXPECT_EQ(slot->Payload().size(), c.payloads[delivered]);
            EXPECT_TRUE(std::all_of(slot->Payload().begin(), slot->Payload().end(), [](auto b) { return b == 0x5A; }));
            ring->PopInRun();
            ++delivered;
        }
        ring->EndRun();
        EXPECT_EQ(delivered, c.payloads.size());
        EXPECT_EQ(ring->Count(), 0);
        const auto pooledPayloads = static_cast<std::size_t>(
            std::count_if(c.payloads.begin(), c.payloads.end(), [](std::size_t n) { return n >= 1 && n <= 1024; }));
        // The general rule against the measured fill; the next check compares with the fixed
        // number of the table, so a wrong rule cannot hide behind itself.
        EXPECT_EQ(pool.PooledCount(), std::min<std::size_t>(pooledQueued + pooledPayloads, 100)) << c.pooledBefore;
        EXPECT_EQ(pool.PooledCount(), c.pooledAfter) << c.pooledBefore;
    }
}

// Runs over a warm ring allocate nothing either: a block the pool has no room
// for stays with its slot.
TEST(ReciveMsgTest, AWarmRingDeliveredInRunsAllocatesNothing) {
    auto ring = std::make_unique<Ring>();
    const Bytes payload(1024, 0x22);
    auto lap = [&] {
        for (int i = 0; i < 999; ++i) {
            if (!ring->Enqueue(static_cast<std::uint16_t>(4 + i % 1025), 1, payload.data())) return false;
        }
        while (ring->Peek()) ring->PopInRun();
        ring->EndRun();
        // Short runs, each with room in the pool again.
        for (int i = 0; i < 1000; ++i) {
            for (int k = 0; k < 3; ++k) {
                // Three messages for each run, with sizes that move on by one, so that blocks
                // travel between slots and pool in small groups.
                if (!ring->Enqueue(static_cast<std::uint16_t>(4 + (i + k) % 1025), 1, payload.data())) return false;
            }
            while (ring->Peek()) ring->PopInRun();
            ring->EndRun();
        }
        return true;
    };
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(lap());
    const long before = g_News.load();
    bool ok = true;
    for (int i = 0; i < 4; ++i) ok = lap() && ok;
    const long made = g_News.load() - before;
    EXPECT_TRUE(ok);
    EXPECT_EQ(made, 0);
    // The pool ends up full: a run hands over what fits, and the rest stays in the slots.
    EXPECT_EQ(OVBufferManager::Instance().PooledCount(), 100u);
}

// The socket thread's side and the main loop's delivery runs at once, with a
// third thread taking and giving back blocks of the same pool meanwhile, so
// that a run's blocks sometimes find the pool full when the run ends.
TEST(ReciveMsgTest, DeliveryRunsBesideAProducerAndAnotherPoolUser) {
    auto ring = std::make_unique<Ring>();
    OVBufferManager& pool = OVBufferManager::Instance();
    constexpr int kCount = 100000;
    auto sizeOf = [](int i) { return static_cast<std::size_t>((i * 37) % 1100); };
    // done stops the other pool user; shared records that a block was found changed while its
    // holder still had it.
    std::atomic<bool> done{false};
    std::atomic<bool> shared{false};
    std::thread producer([&] {
        Bytes payload(1100);
        for (int i = 0; i < kCount; ++i) {
            const std::size_t n = sizeOf(i);
            for (std::size_t k = 0; k < n; ++k) payload[k] = static_cast<std::uint8_t>(i + k);
            while (!ring->Enqueue(static_cast<std::uint16_t>(n + 4), static_cast<std::uint16_t>(i & 0xFFFF),
                                  payload.data()))
                std::this_thread::yield();
        }
    });
    std::thread other([&] {
        // A relaxed read is enough, because the flag carries no other data and join provides the
        // order for what is read afterwards.
        for (int i = 0; !done.load(std::memory_order_relaxed); ++i) {
            std::vector<OVByteBuffer> bufs;
            // Between 1 and 40 blocks are held at a time, so the pool's fill keeps changing under
            // the delivery runs.
            for (int k = 0; k < 1 + i % 40; ++k) bufs.push_back(pool.CreateBuffer());
            const std::uint8_t mark = static_cast<std::uint8_t>(i);
            // All blocks are filled before the first is checked, which leaves time for a wrong
            // second owner to write into one.
            for (auto& b : bufs) std::memset(b->data(), mark, b->size());
            for (auto& b : bufs) {
                if ((*b)[0] != mark || (*b)[1023] != mark) shared = true;
            }
            for (auto& b : bufs) pool.ReleaseBuffer(b);
        }
    });
    int next = 0;
    int run = 0;
    while (next < kCount) {
        // Runs of 1 to 64 messages, or fewer when fewer are queued.
        const int runLength = 1 + (run++ * 7) % 64;
        for (int k = 0; k < runLength && next < kCount;) {
            const auto* slot = ring->Peek();
            if (!slot) {
                std::this_thread::yield();
                // Leaves the inner loop only, so EndRun below still closes a run cut short, or one
                // that delivered nothing.
                break;
            }
            ASSERT_EQ(slot->Type(), next & 0xFFFF);
            const auto p = slot->Payload();
            ASSERT_EQ(p.size(), sizeOf(next));
            for (std::size_t b = 0; b < p.size(); ++b) ASSERT_EQ(p[b], static_cast<std::uint8_t>(next + b)) << next;
            ring->PopInRun();
            ++next;
            ++k;
        }
        ring->EndRun();
    }
    // Set once everything is consumed, so the other thread competes for the pool during the whole
    // delivery.
    done = true;
    producer.join();
    other.join();
    EXPECT_FALSE(shared.load());
    EXPECT_EQ(ring->Count(), 0);
    EXPECT_LE(pool.PooledCount(), 100u);
}

// ---------------------------------------------------------------- pool

TEST(BufferManagerTest, TakesTheFirstFullSlotAndKeepsOnlyDefaultSizedBuffers) {
    OVBufferManager pool;
    OVByteBuffer a = pool.CreateBuffer();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->size(), 1024u);
    // Kept only to compare addresses later; ownership goes to the pool with the release.
    std::vector<std::uint8_t>* raw = a.get();
    pool.ReleaseBuffer(a);
    EXPECT_EQ(a, nullptr);
    EXPECT_EQ(pool.PooledCount(), 1u);
    OVByteBuffer again = pool.CreateBuffer();
    EXPECT_EQ(again.get(), raw);  // reused, not made anew
    EXPECT_EQ(pool.PooledCount(), 0u);

    // One byte more than the default size. ReleaseBuffer frees such a buffer and still clears the
    // caller's pointer, unlike TryReleaseBuffer.
    OVByteBuffer odd = std::make_unique<std::vector<std::uint8_t>>(1025);
    pool.ReleaseBuffer(odd);
    EXPECT_EQ(odd, nullptr);
    EXPECT_EQ(pool.PooledCount(), 0u);
    OVByteBuffer none;
    // Releasing an empty pointer is allowed and does nothing.
    pool.ReleaseBuffer(none);

    std::vector<OVByteBuffer> many;
    // All 101 are held at the same time, so they are distinct buffers. Taking and returning them
    // one by one would pass the same buffer round.
    for (int i = 0; i < 101; ++i) many.push_back(pool.CreateBuffer());
    for (auto& b : many) pool.ReleaseBuffer(b);
    EXPECT_EQ(pool.PooledCount(), 100u);  // the 101st was freed
}

TEST(BufferManagerTest, TryReleaseLeavesWhatThePoolDoesNotKeepWithTheCaller) {
    struct Case {
        const char* what;
        std::size_t size;  // 0: no buffer
        bool fillPoolFirst;
        bool taken;
    };
    const Case cases[] = {
        {"a 1024-byte buffer with room", 1024, false, true},
        {"a 1024-byte buffer into a full pool", 1024, true, false},
        {"a buffer of another size", 1025, false, false},
        {"no buffer", 0, false, false},
    };
    for (const auto& c : cases) {
        OVBufferManager pool;
        if (c.fillPoolFirst) {
            std::vector<OVByteBuffer> fill;
            // Taken first and returned in a second loop, because a buffer given back at once would
            // come out again on the next call and the fill would stay at one.
            for (std::size_t i = 0; i < OVBufferManager::SlotCount; ++i) fill.push_back(pool.CreateBuffer());
            for (auto& b : fill) ASSERT_TRUE(pool.TryReleaseBuffer(b));
        }
        const std::size_t before = pool.PooledCount();
        OVByteBuffer buf = c.size ? std::make_unique<std::vector<std::uint8_t>>(c.size) : nullptr;
        std::vector<std::uint8_t>* raw = buf.get();
        EXPECT_EQ(pool.TryReleaseBuffer(buf), c.taken) << c.what;
        // A refused buffer remains in the caller's hands unchanged, which is how a ring slot can
        // keep its block when the pool is full.
        EXPECT_EQ(buf.get(), c.taken ? nullptr : raw) << c.what;
        EXPECT_EQ(pool.PooledCount(), before + (c.taken ? 1 : 0)) << c.what;
    }
}

TEST(BufferManagerTest, ARunGivenBackAtOnceIsTakenAsOneByOne) {
    struct Case {
        const char* what;
        std::size_t pooledBefore;
        std::vector<std::size_t> sizes;  // 0: no buffer
        std::size_t taken;
    };
    // The fill plus the accepted buffers never passes 100: from 98, two of four fit. Buffers of
    // another size and null entries are stepped over and do not end the run, so the second case
    // still takes its fourth entry.
    const Case cases[] = {
        {"all fit", 0, {1024, 1024, 1024}, 3},
        {"other sizes and no buffer are left", 10, {1024, 1025, 0, 1024, 16}, 2},
        {"the slots run out", 98, {1024, 1024, 1024, 1024}, 2},
        {"a full pool takes none", 100, {1024}, 0},
        {"nothing to give", 5, {}, 0},
    };
    for (const auto& c : cases) {
        OVBufferManager pool;
        std::vector<OVByteBuffer> fill;
        for (std::size_t i = 0; i < c.pooledBefore; ++i) fill.push_back(pool.CreateBuffer());
        for (auto& b : fill) ASSERT_TRUE(pool.TryReleaseBuffer(b));
        std::vector<OVByteBuffer> bufs;
        std::vector<std::vector<std::uint8_t>*> raw;
        for (std::size_t n : c.sizes) {
            bufs.push_back(n ? std::make_unique<std::vector<std::uint8_t>>(n) : nullptr);
            raw.push_back(bufs.back().get());
        }
        EXPECT_EQ(pool.TryReleaseBuffers(bufs), c.taken) << c.what;
        EXPECT_EQ(pool.PooledCount(), c.pooledBefore + c.taken) << c.what;
        // The ones taken are cleared, in order; the rest stay with the caller.
        std::size_t seen = 0;
        std::vector<std::vector<std::uint8_t>*> takenRaw;
        for (std::size_t i = 0; i < bufs.size(); ++i) {
            // Works out which entries should have gone: those of the default size, counted from
            // the front, until the expected number is reached.
            const bool keepable = c.sizes[i] == 1024;
            if (keepable && seen < c.taken) {
                EXPECT_EQ(bufs[i], nullptr) << c.what << " #" << i;
                takenRaw.push_back(raw[i]);
                ++seen;
            } else {
                EXPECT_EQ(bufs[i].get(), raw[i]) << c.what << " #" << i;
            }
        }
        // The one given back last comes out first.
        for (auto it = takenRaw.rbegin(); it != takenRaw.rend(); ++it) {
            // The buffer is destroyed at the end of each pass and not given back, so the next call
            // reaches the one stored before it.
            OVByteBuffer again = pool.CreateBuffer();
            EXPECT_EQ(again.get(), *it) << c.what;
        }
    }
}

TEST(BufferManagerTest, ConcurrentTakersAndGiversNeverShareABuffer) {
    OVBufferManager pool;
    constexpr int kThreads = 4;
    constexpr int kRounds = 20000;
    std::atomic<bool> shared{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kRounds; ++i) {
                OVByteBuffer a = pool.CreateBuffer();
                OVByteBuffer b = pool.CreateBuffer();
                // Stamp both, then check no other thread stamped them meanwhile.
                const std::uint8_t mark = static_cast<std::uint8_t>(t * 50 + (i & 31));
                std::memset(a->data(), mark, a->size());
                std::memset(b->data(), mark + 1, b->size());
                if ((*a)[0] != mark || (*a)[1023] != mark || (*b)[512] != std::uint8_t(mark + 1)) shared = true;
                pool.ReleaseBuffer(a);
                pool.ReleaseBuffer(b);
            }
        });
    }
    for (auto& th : threads) th.join();
    EXPECT_FALSE(shared.load());
    EXPECT_LE(pool.PooledCount(), 100u);
    // Every thread holds two buffers at once and returns both, so at least two are in the pool at
    // the end.
    EXPECT_GE(pool.PooledCount(), 2u);
}

TEST(MessageBufferTest, PayloadBuffersComeFromThePoolUpTo1024Bytes) {
    struct Case {
        std::size_t payload;
        std::size_t bufferSize;  // 0: no buffer
    };
    // The same limits as for the ring's slots, here for a message that gets its own buffer through
    // SetPayload.
    const Case cases[] = {{0, 0}, {1, 1024}, {1024, 1024}, {1025, 1025}, {65531, 65531}};
    for (const auto& c : cases) {
        const Bytes data(c.payload, 0xAB);
        OVMessageBuffer m;
        m.SetLength(static_cast<std::uint16_t>(c.payload + 4));
        m.SetPayload(data.data(), data.size());
        if (c.bufferSize == 0) {
            EXPECT_EQ(m.Buffer(), nullptr);
        } else {
            ASSERT_NE(m.Buffer(), nullptr);
            EXPECT_EQ(m.Buffer()->size(), c.bufferSize) << c.payload;
        }
        EXPECT_EQ(Bytes(m.Payload().begin(), m.Payload().end()), data);
        // Read after SetPayload, which may itself have taken a block. If the pool was full before,
        // that block left a free slot, so the one given back by Dispose fits and the count rises
        // by one.
        const std::size_t before = OVBufferManager::Instance().PooledCount();
        m.Dispose();
        EXPECT_EQ(m.Buffer(), nullptr);
        // Only a 1024-byte block returns to the pool; larger buffers are let go, and a message
        // without a buffer changes nothing.
        EXPECT_EQ(OVBufferManager::Instance().PooledCount(), before + (c.bufferSize == 1024 ? 1 : 0)) << c.payload;
    }
}

}  // namespace

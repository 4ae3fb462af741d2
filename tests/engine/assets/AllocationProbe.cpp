/*
 * Records the size of the largest heap request in one atomic that Reset clears and Largest reads.
 * Sizes arrive through Note, called either from replaced global operator new or, in sanitizer
 * builds, from the sanitizer's malloc hook. The hook also sees plain malloc calls, which the
 * replaced operators do not.
 */
#include "tests/engine/assets/AllocationProbe.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

// Constant-initialised, so it is ready for allocations made by other static constructors.
std::atomic<std::size_t> g_largest{0};

// Raises the maximum without a lock. A failed exchange reloads seen, so the loop ends once another
// thread has stored something as large.
void Note(std::size_t size) {
    std::size_t seen = g_largest.load(std::memory_order_relaxed);
    while (size > seen && !g_largest.compare_exchange_weak(seen, size, std::memory_order_relaxed)) {
    }
}

}  // namespace

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define OV_PROBE_BY_SANITIZER_HOOKS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define OV_PROBE_BY_SANITIZER_HOOKS 1
#endif
#endif

#ifdef OV_PROBE_BY_SANITIZER_HOOKS
// The sanitizer's allocator reports every allocation to hooks; replacing operator new would
// confuse its checks of matching allocation and release.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, std::size_t),
                                                         void (*free_hook)(const volatile void*));

namespace {
void OnMalloc(const volatile void*, std::size_t size) { Note(size); }
void OnFree(const volatile void*) {}
const int g_installed = __sanitizer_install_malloc_and_free_hooks(OnMalloc, OnFree);
}  // namespace
#else
void* operator new(std::size_t size) {
    Note(size);
    // malloc(0) may return null, which would look like exhausted memory, so zero becomes one byte.
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    Note(size);
    return std::malloc(size ? size : 1);
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
#endif

namespace allocprobe {

void Reset() { g_largest.store(0); }
std::size_t Largest() { return g_largest.load(); }

}  // namespace allocprobe

#pragma once
// Replaces the global allocation functions with ones that count, for a test
// or benchmark that asserts or reports how many allocations a piece of work
// makes. Replacement functions may not be inline, so this header defines
// them: include it in exactly one source file of an executable, and only in
// an executable of its own (every suite linked with it would count too).
#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace limber_support {

// Allocations since the program started; take the difference around the work.
inline std::atomic<long> g_allocationCount{0};

inline long AllocationCount() {
    return g_allocationCount.load(std::memory_order_relaxed);
}

}  // namespace limber_support

// Out of line: inlined into a caller, the replaced pair reads to the
// compiler as malloc memory handed to a mismatched free.
[[gnu::noinline]] void* operator new(std::size_t size) {
    limber_support::g_allocationCount.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
[[gnu::noinline]] void* operator new[](std::size_t size) {
    return operator new(size);
}
[[gnu::noinline]] void operator delete(void* p) noexcept {
    std::free(p);
}
[[gnu::noinline]] void operator delete[](void* p) noexcept {
    std::free(p);
}
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
[[gnu::noinline]] void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}

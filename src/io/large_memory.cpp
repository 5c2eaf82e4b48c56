#include "io/large_memory.hpp"

#include <cstdint>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <new>
#include <sys/mman.h>
#include <unistd.h>

namespace {

// Smaller allocations use small pages, so that a small instance stays small.
constexpr std::size_t huge_page_bytes = std::size_t(2) << 20;
constexpr std::size_t huge_allocation_bytes = 2 * huge_page_bytes;

#ifdef __GLIBC__
// What the heap's top may hold freed before it is given back, and the step
// it grows by; and the size from which an allocation is a mapping of its
// own, which setting the first would otherwise bring down to 128 KiB, so
// that the LP's arrays (up to a few MiB on large instances) would each be
// mapped and faulted in afresh. From huge_allocation_bytes on, arrays are
// mapped as before.
constexpr int kept_top_bytes = 64 << 20;
constexpr int heap_step_bytes = 1 << 20;
constexpr int own_mapping_bytes = static_cast<int>(huge_allocation_bytes);
#endif

} // namespace

void* allocate_large(std::size_t bytes) {
    void* memory = nullptr;
    if (bytes < huge_allocation_bytes) {
        memory = std::malloc(bytes);
    } else if (posix_memalign(&memory, huge_page_bytes, bytes) != 0) {
        memory = nullptr;
    }
    if (!memory) throw std::bad_alloc();
#ifdef MADV_HUGEPAGE
    if (bytes >= huge_allocation_bytes) madvise(memory, bytes, MADV_HUGEPAGE); // advice only
#endif
    return memory;
}

void bring_in(void* memory, std::size_t bytes) {
#ifdef MADV_POPULATE_WRITE
    if (bytes == 0) return;
    const std::uintptr_t page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const std::uintptr_t from = reinterpret_cast<std::uintptr_t>(memory) & ~(page - 1);
    const std::uintptr_t to = reinterpret_cast<std::uintptr_t>(memory) + bytes;
    madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE); // advice only
#else
    (void)memory;
    (void)bytes;
#endif
}

void keep_heap_top() {
#ifdef __GLIBC__
    mallopt(M_TRIM_THRESHOLD, kept_top_bytes);
    mallopt(M_TOP_PAD, heap_step_bytes);
    mallopt(M_MMAP_THRESHOLD, own_mapping_bytes);
#endif
}

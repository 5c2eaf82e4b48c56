#include "large_memory.hpp"

#include <cstdint>
#include <new>
#include <sys/mman.h>

namespace {

// From 1 MiB on, an allocation is made of whole 2 MiB pages: the system
// then clears one page where it would take 512 faults of 4 KiB, and a fault
// is dear, most of all in a virtual machine. Below that, small pages, so
// that a small instance stays small.
constexpr std::size_t huge_page_bytes = std::size_t(2) << 20;
constexpr std::size_t huge_allocation_bytes = std::size_t(1) << 20;

} // namespace

void* allocate_large(std::size_t bytes) {
    void* memory = nullptr;
    if (bytes < huge_allocation_bytes) {
        memory = std::malloc(bytes);
    } else {
        const std::size_t pages = bytes / huge_page_bytes + (bytes % huge_page_bytes != 0);
        if (pages > SIZE_MAX / huge_page_bytes) throw std::bad_alloc();
        bytes = pages * huge_page_bytes;
        if (posix_memalign(&memory, huge_page_bytes, bytes) != 0) memory = nullptr;
    }
    if (!memory) throw std::bad_alloc();
#ifdef MADV_HUGEPAGE
    if (bytes >= huge_allocation_bytes) madvise(memory, bytes, MADV_HUGEPAGE); // advice only
#endif
    return memory;
}

#include "large_memory.hpp"

#include <new>
#include <sys/mman.h>

namespace {

// Smaller allocations use small pages, so that a small instance stays small.
constexpr std::size_t huge_page_bytes = std::size_t(2) << 20;
constexpr std::size_t huge_allocation_bytes = 2 * huge_page_bytes;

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

// Memory for large arrays: handed out untouched, so that pages never written
// are never resident, and where the system offers them, backed by 2 MiB
// pages once large, since first touches of fresh memory are dear and one
// fault then brings in 512 times as much.
#pragma once

#include <cstddef>
#include <cstdlib>

// bytes of memory, to be released with std::free; throws std::bad_alloc
// when there is none.
void* allocate_large(std::size_t bytes);

struct free_release {
    void operator()(void* memory) const { std::free(memory); }
};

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

// Brings in the pages that hold the bytes from memory on, where the system
// can (Linux's MADV_POPULATE_WRITE), in one call: a write to them then
// faults no more. On some machines each fault of a fresh page costs as much
// as reading tens of kilobytes of text, while bringing in many pages at once
// costs little more than one. Advice only: where it cannot, the first writes
// bring the pages in as usual.
void bring_in(void* memory, std::size_t bytes);

// Keeps what the heap's top frees for the process's later use instead of
// giving it back to the system at once (glibc's trimming), and grows the
// heap a step at a time: a program that allocates and frees the same
// arrays again and again, as an LP solver's factorisation does at every
// solve, would otherwise fault in fresh pages each time. The heap never
// holds more than the largest it has been, plus the step. Where the C
// library has no such setting, nothing changes.
void keep_heap_top();

struct free_release {
    void operator()(void* memory) const { std::free(memory); }
};

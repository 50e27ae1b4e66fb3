#pragma once

namespace frame_driver {

// Limits the address space to a little more than is in use and allocates
// every block the heap can still provide, down to the smallest.
void Exhaust_Heap();

// The first page of the heap, where the C library's allocator keeps its
// cache of free blocks: every allocation and release from now on faults,
// as in a heap whose bookkeeping has been overwritten.
void Make_The_Heap_Unreadable();

}  // namespace frame_driver

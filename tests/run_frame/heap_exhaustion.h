#pragma once

namespace frame_driver {

// Limits the address space to a little more than is in use and takes every
// block the heap can still give, down to the smallest.
void Exhaust_Heap();

}  // namespace frame_driver

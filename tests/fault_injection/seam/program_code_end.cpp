// Linked right after the program's own libraries and before the C++ and C
// runtimes, so that its code comes after all of the program's code and
// before the runtimes' (seam/windows_calls.cpp).
extern "C" void fault_injection_program_code_end() {}

/* Added to the default script of the Windows fault-injection link
   (windows.cmake): the code of the program's own objects, in a section of
   its own between two symbols, so that the seam (seam/windows_calls.cpp)
   tells the program's calls from those of the runtimes linked in with it.
   Link order alone does not do it: the program's inline functions and
   templates that an unoptimised build keeps out of line, and the C++
   runtime's functions, are each in a .text$ section of their own, which
   the default script sorts by name after all of .text, mixing the two.
   Inserted after .text: ld 2.40 crashes on one inserted before it. */
SECTIONS
{
  .ptext BLOCK(__section_alignment__) :
  {
    fault_injection_program_code_start = .;
    *main.cpp.obj(.text .text$* .text.*)
    *process_entry.cpp.obj(.text .text$* .text.*)
    *librun_frame.a:*(.text .text$* .text.*)
    *libtext_files.a:*(.text .text$* .text.*)
    *libfailures.a:*(.text .text$* .text.*)
    *libplatform.a:*(.text .text$* .text.*)
    fault_injection_program_code_stop = .;
  }
}
INSERT AFTER .text;

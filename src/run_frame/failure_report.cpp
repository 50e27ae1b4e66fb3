// The end of every failure that nothing handled: the open files are completed
// and closed, a two-line report goes to standard error, and the process exits
// with status 1. Nothing here allocates from the heap.
#include <cstdio>
#include <cstdlib>

#include "run_frame/run_frame.h"

namespace run_frame {

namespace {

constexpr char Carriage_Return = '\r';
constexpr char Line_Feed = '\n';

// Set for good once the report has begun.
bool report_under_way = false;

void Put_Char_Stderr(char byte) {
  // A report that cannot be written is lost; the exit status still reports the
  // failure.
  std::fputc(static_cast<unsigned char>(byte), stderr);
}

void Write_Report(const failures::Exception_Occurrence& failure) {
  report_under_way = true;
  To_Stderr(Line_Feed);
  To_Stderr("raised ");
  To_Stderr(std::string_view(failure.Id->Full_Name, failure.Id->Name_Length - 1));
  if (failure.Msg.Length() != 0) {
    To_Stderr(" : ");
    To_Stderr(failure.Msg.View());
  }
  To_Stderr(Line_Feed);
}

}  // namespace

void Unhandled_Except_Handler(const failures::Exception_Occurrence& failure) {
  const failures::Exception_Occurrence copy = failure;
  Last_Chance_Handler(copy);
}

void Last_Chance_Handler(const failures::Exception_Occurrence& failure) {
  try {
    standard_library_final();
  } catch (const failures::Exception_Occurrence& replacement) {
    // A close that failed at the end replaces the failure being reported;
    // on this second pass the finalization has already run.
    Unhandled_Except_Handler(replacement);
  }
  Write_Report(failure);
  Unhandled_Terminate();
}

bool Report_Under_Way() {
  return report_under_way;
}

void To_Stderr(std::string_view text) {
  for (char byte : text) To_Stderr(byte);
}

// A CR in a message would move a terminal's cursor back to the start of the
// line, so that what follows overwrites the report, and on Windows it would
// stand before the CR LF that text mode makes of each line feed: the
// report's lines end only in the line feeds written here.
void To_Stderr(char byte) {
  if (byte != Carriage_Return) Put_Char_Stderr(byte);
}

void Unhandled_Terminate() {
  OS_Exit(1);
}

void OS_Exit(int status) {
  std::exit(status);
}

}  // namespace run_frame

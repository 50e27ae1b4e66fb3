/*
 * Turns a bad copy into an exception. Check_Copy goes from cheap to costly: the size of
 * output.txt, then the bytes counted from the pipe, then, on request, both files block by block.
 * It examines what a run left in the directory, so it must come before the next run replaces
 * output.txt.
 */
#include "copy_check.h"

#include <sys/stat.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <stdexcept>

namespace bench {

namespace {

std::uint64_t File_Size(const std::string& path) {
  struct stat status;
  if (stat(path.c_str(), &status) != 0) throw std::runtime_error(path + " is missing");
  return static_cast<std::uint64_t>(status.st_size);
}

bool Output_Equals_Input(const std::string& directory) {
  std::ifstream first(directory + "/output.txt", std::ios::binary);
  std::ifstream second(directory + "/input.txt", std::ios::binary);
  static char first_block[1 << 20];
  static char second_block[1 << 20];
  while (first && second) {
    // A short read ends the loop, but only after its bytes are compared; a file of exactly 1 MiB
    // takes a second read, of 0 bytes.
    first.read(first_block, sizeof first_block);
    second.read(second_block, sizeof second_block);
    if (first.gcount() != second.gcount() ||
        std::memcmp(first_block, second_block, static_cast<std::size_t>(first.gcount())) != 0) {
      return false;
    }
  }
  // A file that could not be opened never reaches its end, so it counts as different.
  return first.eof() && second.eof();
}

}  // namespace

void Check_Copy(const Contender& contender, const Measured& measured, Sink sink,
                const std::string& directory, const Made_Input& input, bool compare_bytes) {
  const std::string output = directory + "/output.txt";
  const std::string failed = contender.name + " on " + Sink_Name(sink) + ": ";
  if (File_Size(output) != input.bytes)
    throw std::runtime_error(failed + "output.txt size differs");
  if (sink == Sink::Pipe && measured.piped_bytes != input.bytes) {
    throw std::runtime_error(failed + "standard output size differs");
  }
  if (compare_bytes && !Output_Equals_Input(directory)) {
    throw std::runtime_error(failed + "output.txt differs from input.txt");
  }
}

}  // namespace bench

#include "counts.h"

#include <unistd.h>

#include <fstream>
#include <stdexcept>

#include "copy_check.h"

namespace bench {

namespace {

Contender Under(const Contender& contender, std::vector<std::string> tool) {
  Contender wrapped = contender;
  wrapped.name += " under " + tool.front();
  wrapped.command.insert(wrapped.command.begin(), tool.begin(), tool.end());
  return wrapped;
}

void Run_Checked(const Contender& contender, const std::string& directory,
                 const Made_Input& input) {
  unlink((directory + "/output.txt").c_str());
  const Measured measured = Run(contender, Sink::Pipe, directory);
  Check_Copy(contender, measured, Sink::Pipe, directory, input, false);
}

// callgrind's report ends with the total of every event it counted; the
// only event here is Ir, the instructions executed.
std::uint64_t Instructions(const std::string& report) {
  std::ifstream file(report);
  for (std::string line; std::getline(file, line);) {
    if (line.starts_with("totals: ")) return std::stoull(line.substr(8));
  }
  throw std::runtime_error(report + " holds no totals");
}

// strace -y prints the file behind each descriptor, as in
// "write(1<pipe:[42]>, ...) = 80" or "read(3</dir/input.txt>, ...) = 4096".
void Add_Calls(const std::string& report, Counts& counts) {
  std::ifstream file(report);
  bool any = false;
  for (std::string call; std::getline(file, call);) {
    any = true;
    if (call.starts_with("write(1<")) {
      ++counts.standard_output_writes;
    } else if (call.starts_with("write(") && call.find("/output.txt>,") != std::string::npos) {
      ++counts.output_writes;
    } else if (call.starts_with("read(") && call.find("/input.txt>,") != std::string::npos) {
      ++counts.input_reads;
    } else {
      ++counts.other_calls;
    }
  }
  if (!any) throw std::runtime_error(report + " holds no system calls");
}

}  // namespace

Counts Count(const Contender& contender, const std::string& directory, const Made_Input& input) {
  Counts counts;
  // The tools write their reports beside the copy, and print nothing else
  // unless they fail.
  const std::string instructions = directory + "/callgrind.out";
  Run_Checked(Under(contender, {"valgrind", "--tool=callgrind", "--quiet",
                                "--callgrind-out-file=" + instructions}),
              directory, input);
  counts.instructions = Instructions(instructions);
  unlink(instructions.c_str());

  const std::string calls = directory + "/strace.out";
  Run_Checked(
      Under(contender, {"strace", "-qq", "-e", "signal=none", "-y", "-s", "0", "-o", calls}),
      directory, input);
  Add_Calls(calls, counts);
  unlink(calls.c_str());
  return counts;
}

}  // namespace bench

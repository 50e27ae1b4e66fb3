/*
 * Runs linecopy.exe on one generated line, checks the size of each copy and keeps the greatest
 * memory peak. Measure_Under_Wine produces the result that the two printers then read; only the
 * second compares it with a limit and returns a verdict. A copy of the wrong size ends the
 * measurement with an exception, so a returned result stands for rounds that all passed.
 */
#include "under_wine.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <stdexcept>

#include "contender.h"
#include "targets.h"
#include "units.h"

namespace bench {

Wine_Result Measure_Under_Wine(const std::vector<std::string>& command,
                               const std::string& directory, bool smoke) {
  const Workload workload = smoke ? Workload{"one line", Shape::One_Line, 2 * MiB, 1}
                                  : Workload{"one line", Shape::One_Line, 256 * MiB, 3};
  const std::string input = directory + "/input.txt";
  const std::string output = directory + "/output.txt";
  Wine_Result result{workload, Make_Input(workload, input), 0};
  const Contender contender{"linecopy.exe", command, false};
  for (int round = 0; round < workload.repetitions; ++round) {
    // A copy left by an earlier round must not pass for this one's; when there is none, the failed
    // call does not matter.
    unlink(output.c_str());
    const Measured measured = Run(contender, Sink::Null_Device, directory);
    // Every line end is written as CR LF.
    struct stat status;
    // Each line end adds one byte: a line of 2 MiB, 2097152 bytes, must give 2097153. Only the
    // size is compared.
    if (stat(output.c_str(), &status) != 0 ||
        static_cast<std::uint64_t>(status.st_size) != result.input.bytes + result.input.lines) {
      throw std::runtime_error("linecopy.exe under wine: output.txt size differs");
    }
    result.peak_resident_kib = std::max(result.peak_resident_kib, measured.peak_resident_kib);
  }
  unlink(input.c_str());
  unlink(output.c_str());
  return result;
}

void Print_Under_Wine(const Wine_Result& result, std::FILE* to) {
  std::fprintf(
      to, "under wine: linecopy.exe, %s of %.0f MiB, %d rounds, stdout /dev/null: peak %.1f MiB\n",
      result.workload.name.c_str(), In_MiB(result.input.bytes), result.workload.repetitions,
      static_cast<double>(result.peak_resident_kib) / KiB);
}

bool Print_Target_Under_Wine(const Wine_Result& result, std::FILE* to) {
  const double peak = static_cast<double>(result.peak_resident_kib) / KiB;
  // The limit of the Linux build's row for one line.
  const double limit = 1.25 * In_MiB(result.input.bytes) + 8;
  Target_Printer target(to);
  target.Check("linecopy.exe peak MiB under wine, one line " + Size_Text(result.input.bytes), peak,
               "<=", limit, peak <= limit);
  return target.All_Met();
}

}  // namespace bench

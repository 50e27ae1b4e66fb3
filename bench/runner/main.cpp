// The benchmark runner. It counts the instructions and system calls of
// linecopy and the two floor programs on inputs of a few MiB, and judges
// linecopy by them: on a shared machine only counts stay stable. It then
// times the four contenders (tee too) on larger inputs, standard output to
// /dev/null and to a pipe, alternating them within each round, and judges
// their peak memory; the wall times are printed for information. Every copy
// is checked.
//
//   bench_runner LINECOPY GETLINE_FLOOR CHUNK_FLOOR WORK_DIRECTORY [--smoke]
//                [--under-wine WINE LINECOPY_EXE]
//
// --smoke runs tiny inputs and judges only the system calls, whose targets
// are valid at any size: it shows that the benchmark still works.
// --under-wine also measures the Windows program's memory on one long line,
// run by the command WINE (scripts/wine). Exit status 1 when something
// failed or a target was missed.
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "contender.h"
#include "copy_check.h"
#include "count_report.h"
#include "counts.h"
#include "report.h"
#include "under_wine.h"
#include "workloads.h"

namespace bench {

namespace {

// Reads the whole file, so that each contender finds it in the page cache:
// a machine may evict from the page cache a file that has not been read for
// a few seconds.
void Read_Through(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  static char block[1 << 20];
  while (file.read(block, sizeof block)) {
  }
  if (!file.eof()) throw std::runtime_error("cannot read " + path);
}

Result Measure(const Workload& workload, const Made_Input& input, Sink sink,
               const std::array<Contender, Contender_Count>& contenders,
               const std::string& directory) {
  Result result{workload, input, sink, {}};
  for (int round = 0; round < workload.repetitions; ++round) {
    Round measured;
    // Each round starts with the next contender, so none always goes first.
    for (int turn = 0; turn < Contender_Count; ++turn) {
      const int who = (round + turn) % Contender_Count;
      const std::string output = directory + "/output.txt";
      unlink(output.c_str());  // emptying a large file is no part of any copy
      Read_Through(directory + "/input.txt");
      measured[who] = Run(contenders[who], sink, directory);
      Check_Copy(contenders[who], measured[who], sink, directory, input, round == 0);
    }
    result.rounds.push_back(measured);
  }
  return result;
}

void Print_Machine(std::FILE* to) {
  std::string model = "unknown";
  std::ifstream cpuinfo("/proc/cpuinfo");
  for (std::string line; std::getline(cpuinfo, line);) {
    if (line.rfind("model name", 0) == 0) {
      model = line.substr(line.find(':') + 2);
      break;
    }
  }
  struct utsname system;
  uname(&system);
  std::fprintf(to, "machine: %ld cores online, %s, %s %s\n", sysconf(_SC_NPROCESSORS_ONLN),
               model.c_str(), system.sysname, system.release);
}

// On tmpfs the copies measure the programs; on a disk file system, its
// writeback of output.txt runs partly in the copy's own time and dilutes
// what the programs differ by.
void Print_Work_Directory(const std::string& directory, std::FILE* to) {
  struct statfs system;
  const bool in_memory = statfs(directory.c_str(), &system) == 0 && system.f_type == TMPFS_MAGIC;
  std::fprintf(to, "work directory: %s, %s\n", directory.c_str(),
               in_memory ? "tmpfs" : "not tmpfs: the disk's writeback weighs on every figure");
}

// The contenders run in the work directory, so their paths must not be
// relative to this one.
std::string Absolute(const char* path) {
  char* resolved = realpath(path, nullptr);
  if (resolved == nullptr) throw std::runtime_error(std::string(path) + " is missing");
  std::string absolute(resolved);
  std::free(resolved);
  return absolute;
}

std::vector<Counted> Count_Workloads(const std::array<Contender, Contender_Count>& contenders,
                                     const std::string& directory, bool smoke) {
  const std::string input_path = directory + "/input.txt";
  std::vector<Counted> results;
  for (const Workload& workload : Counted_Workloads(smoke)) {
    std::fprintf(stderr, "making %s, %llu bytes, to count\n", workload.name.c_str(),
                 static_cast<unsigned long long>(workload.size));
    Counted result{workload, Make_Input(workload, input_path), {}};
    for (int who = 0; who < Counted_Contenders; ++who) {
      result.counts[who] = Count(contenders[who], directory, result.input);
    }
    results.push_back(result);
  }
  return results;
}

std::vector<Result> Time_Workloads(const std::array<Contender, Contender_Count>& contenders,
                                   const std::string& directory, bool smoke) {
  const std::string input_path = directory + "/input.txt";
  std::vector<Result> results;
  for (const Workload& workload : Workloads(smoke)) {
    std::fprintf(stderr, "making %s, %llu bytes, to time\n", workload.name.c_str(),
                 static_cast<unsigned long long>(workload.size));
    const Made_Input input = Make_Input(workload, input_path);
    for (Sink sink : {Sink::Null_Device, Sink::Pipe}) {
      std::fprintf(stderr, "  %d rounds, standard output to %s\n", workload.repetitions,
                   Sink_Name(sink));
      results.push_back(Measure(workload, input, sink, contenders, directory));
    }
  }
  return results;
}

int Run_Benchmark(const std::array<Contender, Contender_Count>& contenders,
                  const std::string& work_directory, bool smoke,
                  const std::optional<std::vector<std::string>>& under_wine_command) {
  const std::string directory = work_directory + "/run";
  mkdir(work_directory.c_str(), 0777);
  mkdir(directory.c_str(), 0777);

  const std::vector<Counted> counted = Count_Workloads(contenders, directory, smoke);
  const std::vector<Result> timed = Time_Workloads(contenders, directory, smoke);
  unlink((directory + "/input.txt").c_str());
  unlink((directory + "/output.txt").c_str());
  std::optional<Wine_Result> under_wine;
  if (under_wine_command) {
    std::fprintf(stderr, "one line under wine\n");
    under_wine = Measure_Under_Wine(*under_wine_command, directory, smoke);
  }

  Print_Machine(stdout);
  Print_Work_Directory(work_directory, stdout);
  Print_Table(timed, stdout);
  if (under_wine) Print_Under_Wine(*under_wine, stdout);
  Print_Counts(counted, stdout);
  // Every target is printed, whichever are missed.
  const bool counts_met = Print_Count_Targets(counted, !smoke, stdout);
  if (smoke) {
    std::printf("smoke run: sizes too small to judge instructions or memory\n");
    return counts_met ? 0 : 1;
  }
  const bool memory_met = Print_Memory_Targets(timed, stdout);
  const bool wine_met = !under_wine || Print_Target_Under_Wine(*under_wine, stdout);
  return counts_met && memory_met && wine_met ? 0 : 1;
}

}  // namespace

}  // namespace bench

int main(int argc, char** argv) {
  bool smoke = false;
  std::optional<std::vector<std::string>> under_wine_command;
  bool usage = argc < 5;
  for (int index = 5; index < argc && !usage; ++index) {
    if (std::strcmp(argv[index], "--smoke") == 0) {
      smoke = true;
    } else if (std::strcmp(argv[index], "--under-wine") == 0 && index + 2 < argc) {
      under_wine_command = {argv[index + 1], argv[index + 2]};
      index += 2;
    } else {
      usage = true;
    }
  }
  if (usage) {
    std::fprintf(stderr,
                 "usage: %s LINECOPY GETLINE_FLOOR CHUNK_FLOOR WORK_DIRECTORY [--smoke] "
                 "[--under-wine WINE LINECOPY_EXE]\n",
                 argv[0]);
    return 2;
  }
  try {
    const std::array<bench::Contender, bench::Contender_Count> contenders = {{
        {"linecopy", {bench::Absolute(argv[1])}, false},
        {"getline floor", {bench::Absolute(argv[2])}, false},
        {"chunk floor", {bench::Absolute(argv[3])}, false},
        {"tee", {"tee", "output.txt"}, true},
    }};
    if (under_wine_command) {
      for (std::string& word : *under_wine_command) word = bench::Absolute(word.c_str());
    }
    return bench::Run_Benchmark(contenders, argv[4], smoke, under_wine_command);
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "benchmark failed: %s\n", failure.what());
    return 1;
  }
}

// Get_Line on in-memory streams: the line reader's own cost, without the
// file system or the writes, in bytes per second for several line lengths.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "text_files/text_file.h"

namespace {

// Enough lines that a read has to refill the stream's buffer now and then.
constexpr std::size_t Least_Input = 1 << 20;

void Get_Line_In_Memory(benchmark::State& state) {
  const auto length = static_cast<std::size_t>(state.range(0));
  const std::size_t lines = std::max<std::size_t>(2, Least_Input / (length + 1));
  std::string input;
  for (std::size_t line = 0; line < lines; ++line) {
    input.append(length, 'x');
    input.push_back('\n');
  }
  std::FILE* stream = fmemopen(input.data(), input.size(), "r");
  if (stream == nullptr) {
    state.SkipWithError("fmemopen failed");
    return;
  }
  text_files::Text_File_Record record;
  record.stream = stream;
  record.mode = text_files::File_Mode::In_File;
  // As for input.txt, so that each line end is followed by the look-ahead
  // for a page mark.
  record.is_regular_file = true;

  std::size_t left = lines;
  // As the copy reads: every line into the buffer of the one before.
  text_files::Line line;
  while (state.KeepRunning()) {
    if (left == 0) {
      std::rewind(stream);
      left = lines;
    }
    text_files::Get_Line(&record, line);
    if (line.View().size() != length) {
      state.SkipWithError("a line came back with the wrong length");
      break;
    }
    benchmark::DoNotOptimize(line.View().data());
    --left;
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * (length + 1)));
  std::fclose(stream);
}

}  // namespace

BENCHMARK(Get_Line_In_Memory)->Arg(10)->Arg(100)->Arg(1000)->Arg(100000);

BENCHMARK_MAIN();

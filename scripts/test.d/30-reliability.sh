#!/usr/bin/env bash
# Reliability: the fault-injection sweep and the whole test suite under
# AddressSanitizer and UndefinedBehaviorSanitizer, the end-to-end suite
# under valgrind's memcheck, and a bounded run of the line reader's fuzzer.
# The first two are workflows of CMakePresets.json (sanitize, whose test
# steps run the sanitize and sanitize-sweep presets whole, and memcheck);
# the fuzz preset builds the fuzzer, which this stage runs. The sanitizer
# flags and the cases that each run leaves out are written in the presets,
# how memcheck runs the program in tests/valgrind.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../lib/common.sh"
cd "$root"

ensure_packages "${build_packages[@]}" libgtest-dev libgmock-dev valgrind clang-16 \
  libclang-rt-16-dev

fuzz_seconds=60

sanitizers() {
  echo "--- AddressSanitizer and UndefinedBehaviorSanitizer, the fault sweep among them"
  run_workflow sanitize
}

memcheck() {
  echo "--- valgrind memcheck over the end-to-end suite"
  run_workflow memcheck
}

fuzz() {
  echo "--- fuzzing the line reader for ${fuzz_seconds} s"
  cmake --workflow --preset fuzz
  local build="$root/build-fuzz"

  # The corpus grows across local runs and starts from the seeds in CI. A
  # lasting stack of fake frames per thrown failure only slows this down.
  local corpus="$build/corpus/reader"
  mkdir -p "$corpus"
  local log="$build/reader_fuzzer.log"
  # It stops itself after its time, and an input that hangs it after 10 s;
  # the outer limit is for a fuzzer that hangs outside an input.
  if ! within $((fuzz_seconds + 120)) "the reader's fuzzer" \
    env ASAN_OPTIONS=detect_stack_use_after_return=0 \
    "$build/fuzz/reader_fuzzer" -max_total_time="$fuzz_seconds" \
    -max_len=20000 -timeout=10 -dict="$root/fuzz/reader.dict" \
    -artifact_prefix="$build/" "$corpus" "$root/fuzz/corpus/reader" \
    >"$log" 2>&1; then
    tail -n 60 "$log" >&2
    echo "fuzzer: failed, as the lines above say (log: $log)" >&2
    return 1
  fi
  grep -E '^Done [0-9]+ runs' "$log" | sed 's/^/fuzzer: /'
}

sanitizers
memcheck
fuzz

#!/usr/bin/env bash
# Reliability: the fault-injection sweep and the whole test suite under
# AddressSanitizer and UndefinedBehaviorSanitizer, the end-to-end suite
# under valgrind's memcheck, and a bounded run of the line reader's fuzzer.
# Each is built by its preset in CMakePresets.json (sanitize, memcheck,
# fuzz); the sanitizer flags and the cases the sanitized run leaves out are
# written there.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../lib/common.sh"
cd "$root"

ensure_packages "${build_packages[@]}" libgtest-dev libgmock-dev valgrind clang-16 \
  libclang-rt-16-dev

fuzz_seconds=60

sanitizers() {
  echo "--- AddressSanitizer and UndefinedBehaviorSanitizer"
  run_workflow sanitize

  # The sweep is run whole, so that it prints its figures; the leak
  # checker of the sanitized program adds a check of its own to every run.
  echo "--- fault-injection sweep (sanitized)"
  local results="$test_results_dir/sanitize-fault-sweep.xml"
  LINECOPY_PROGRAM="$root/build-sanitize/tests/fault_injection/linecopy_faults" \
    "$root/build-sanitize/tests/fault_injection/fault_sweep_test" "--gtest_output=xml:$results"
  count_test_results "$results"
}

# Cases that measure what valgrind changes rather than what the program
# does: the peak memory of a copy (valgrind's own memory counts there), and
# a copy in an address space too small for valgrind itself to start in.
memcheck_left_out='-*Line_Of_Fifty_Million_Bytes_In_Under_70_MB*:*Line_Too_Long_For_The_Memory_Left*'

memcheck() {
  echo "--- valgrind memcheck over the end-to-end suite"
  cmake --workflow --preset memcheck
  local build="$root/build-memcheck"

  # The suite starts a script in the program's place, so that it runs every
  # case it runs against the native program. valgrind writes to a
  # descriptor of its own, never to the program's standard streams, which
  # some cases close.
  local logs="$build/memcheck"
  rm -rf "$logs"
  mkdir -p "$logs/by-process"
  cat >"$logs/linecopy" <<EOF
#!/bin/sh
exec 9>>"$logs/by-process/\$\$.log"
exec valgrind --quiet --error-exitcode=99 --leak-check=full \\
  --errors-for-leak-kinds=definite,indirect,possible --show-leak-kinds=definite,indirect,possible \\
  --suppressions="$root/tests/valgrind/failure_exit.supp" --log-fd=9 \\
  "$build/linecopy" "\$@"
EOF
  chmod 755 "$logs/linecopy"

  local suite results
  for suite in copy_cases_test failure_cases_test names_in_reports_test; do
    results="$test_results_dir/memcheck-$suite.xml"
    LINECOPY_PROGRAM="$logs/linecopy" "$build/tests/e2e/$suite" --gtest_brief=1 \
      "--gtest_filter=$memcheck_left_out" "--gtest_output=xml:$results"
    count_test_results "$results"
  done
  local findings
  findings=$(find "$logs/by-process" -name '*.log' -size +0)
  if [ -n "$findings" ]; then
    echo "memcheck reported:" >&2
    for log in $findings; do cat "$log" >&2; done
    return 1
  fi
  echo "memcheck: $(find "$logs/by-process" -name '*.log' | wc -l) runs of the program, no findings"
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
  if ! ASAN_OPTIONS=detect_stack_use_after_return=0 \
    "$build/fuzz/reader_fuzzer" -max_total_time="$fuzz_seconds" \
    -max_len=20000 -timeout=10 -dict="$root/fuzz/reader.dict" \
    -artifact_prefix="$build/" "$corpus" "$root/fuzz/corpus/reader" \
    >"$log" 2>&1; then
    tail -n 60 "$log" >&2
    echo "fuzzer: the reader differs from the model (log: $log)" >&2
    return 1
  fi
  grep -E '^Done [0-9]+ runs' "$log" | sed 's/^/fuzzer: /'
}

sanitizers
memcheck
fuzz

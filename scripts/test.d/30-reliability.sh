# Reliability: the fault-injection sweep and the whole test suite under
# AddressSanitizer and UndefinedBehaviorSanitizer, the end-to-end suite
# under valgrind's memcheck, and a bounded run of the line reader's fuzzer.
#
# The fuzzer needs clang 16: older clang cannot compile the standard
# library's <source_location>.
ensure_packages "${build_packages[@]}" libgtest-dev libgmock-dev valgrind clang-16 \
  libclang-rt-16-dev

reliability_asan_dir="$root/build-asan"
reliability_memcheck_dir="$root/build-faults"
reliability_fuzz_dir="$root/build-fuzz"
reliability_fuzz_seconds=60

# Cases that measure what a tool changes rather than what the program does:
# the peak memory of a copy (the sanitizers' and valgrind's own memory
# counts there), and a copy in an address space too small for valgrind
# itself to start in.
reliability_measuring_cases='Line_Of_Fifty_Million_Bytes_In_Under_70_MB'
reliability_small_address_space_cases='Line_Too_Long_For_The_Memory_Left'
# A processor fault is thrown from the signal stack into the driver's stack.
# From there the address sanitizer clears the marks of the frames it leaves
# only on the stack that the C library reports for the thread, which the
# driver's stack of its own is not: after a stack overflow it then reports
# the frames that the overflow left behind, and under an unlimited stack
# size it warns that it cannot clear them at all.
reliability_sanitizer_blind_cases='Frame\.EndsAsExpected/(Stack_Overflow|Stack_Overflow_After_A_Caught_One|Stack_Of_33_MiB_Without_A_Stack_Limit)( |$)'

reliability_sanitizers() {
  echo "--- AddressSanitizer and UndefinedBehaviorSanitizer"
  # GCC's maybe-uninitialized warning raises false alarms in <regex> once
  # the code is instrumented.
  cmake -S "$root" -B "$reliability_asan_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    "-DCMAKE_CXX_FLAGS=-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer -Wno-maybe-uninitialized" \
    -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=address,undefined >/dev/null
  cmake --build "$reliability_asan_dir" -j "$(nproc)"

  # The sweep is run whole, so that it prints its figures; the leak
  # checker of the sanitized program adds a check of its own to every run.
  echo "--- fault-injection sweep (sanitized)"
  LINECOPY_PROGRAM="$reliability_asan_dir/tests/fault_injection/linecopy_faults" \
    "$reliability_asan_dir/tests/fault_injection/fault_sweep_test"

  echo "--- every other suite (sanitized)"
  ctest --test-dir "$reliability_asan_dir" --output-on-failure -j "$(nproc)" \
    -E "^faults\.|$reliability_measuring_cases|$reliability_sanitizer_blind_cases"
}

reliability_memcheck() {
  echo "--- valgrind memcheck over the end-to-end suite"
  cmake -S "$root" -B "$reliability_memcheck_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$reliability_memcheck_dir" -j "$(nproc)" \
    --target linecopy copy_cases_test failure_cases_test

  # The suite starts a script in the program's place, so that it runs every
  # case it runs against the native program. valgrind writes to a
  # descriptor of its own, never to the program's standard streams, which
  # some cases close.
  local logs="$reliability_memcheck_dir/memcheck"
  rm -rf "$logs"
  mkdir -p "$logs/by-process"
  cat >"$logs/linecopy" <<EOF
#!/bin/sh
exec 9>>"$logs/by-process/\$\$.log"
exec valgrind --quiet --error-exitcode=99 --leak-check=full \\
  --errors-for-leak-kinds=definite,indirect,possible --show-leak-kinds=definite,indirect,possible \\
  --suppressions="$root/tests/valgrind/failure_exit.supp" --log-fd=9 \\
  "$reliability_memcheck_dir/linecopy" "\$@"
EOF
  chmod 755 "$logs/linecopy"

  local suite
  for suite in copy_cases_test failure_cases_test; do
    LINECOPY_PROGRAM="$logs/linecopy" "$reliability_memcheck_dir/tests/e2e/$suite" \
      --gtest_brief=1 \
      "--gtest_filter=-*$reliability_measuring_cases*:*$reliability_small_address_space_cases*"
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

reliability_fuzz() {
  echo "--- fuzzing the line reader for ${reliability_fuzz_seconds} s"
  CC=clang-16 CXX=clang++-16 cmake -S "$root" -B "$reliability_fuzz_dir" \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF -DLINECOPY_FUZZ=ON >/dev/null
  cmake --build "$reliability_fuzz_dir" -j "$(nproc)" --target reader_fuzzer

  # The corpus grows across local runs and starts from the seeds in CI. A
  # lasting stack of fake frames per thrown failure only slows this down.
  local corpus="$reliability_fuzz_dir/corpus/reader"
  mkdir -p "$corpus"
  local log="$reliability_fuzz_dir/reader_fuzzer.log"
  if ! ASAN_OPTIONS=detect_stack_use_after_return=0 \
    "$reliability_fuzz_dir/fuzz/reader_fuzzer" -max_total_time="$reliability_fuzz_seconds" \
    -max_len=20000 -timeout=10 -dict="$root/fuzz/reader.dict" \
    -artifact_prefix="$reliability_fuzz_dir/" "$corpus" "$root/fuzz/corpus/reader" \
    >"$log" 2>&1; then
    tail -n 60 "$log" >&2
    echo "fuzzer: the reader differs from the model (log: $log)" >&2
    return 1
  fi
  grep -E '^Done [0-9]+ runs' "$log" | sed 's/^/fuzzer: /'
}

reliability_sanitizers
reliability_memcheck
reliability_fuzz

# The results of the test runs, read from their JUnit XML by
# test_results.py (python3, which a minimal Debian lacks, is installed when
# first needed). A stage prints the reason of every test that skipped
# itself, which ctest does not show; scripts/test counts the tests and shows
# the output of each failed one.
test_results_dir="$root/build-test-results"

test_results() {
  ensure_packages python3
  python3 "$root/scripts/lib/test_results.py" "$@"
}

# Runs the workflow preset; then, whether it passed or not, prints each
# skipped test of its test steps with its reason, and counts them. The
# workflow's output goes straight to the terminal, so that ctest's progress
# stays on one line there.
run_workflow() {
  local preset=$1 started status=0
  mkdir -p "$test_results_dir"
  started=$(mktemp "$test_results_dir/.started.XXXXXX")
  cmake --workflow --preset "$preset" || status=$?
  test_results workflow "$preset" "$started" || status=$?
  rm -f "$started"
  return "$status"
}

# Counts the tests of a GoogleTest program run directly through
# --gtest_output=xml:<file>.
count_test_results() { test_results count "$1"; }

# Prints the name and the whole output of each failed test of one result
# file.
print_failed_tests() { test_results failures "$1"; }

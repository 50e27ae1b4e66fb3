# The results of the test runs, from the JUnit XML that each run writes:
# ctest through the test presets (build-test-results/<preset>.xml), a
# GoogleTest program run directly through --gtest_output=xml:<file>.
#
# A stage prints the reason of every test that skipped itself, which ctest
# does not show. When scripts/test runs the stage, it names a file in
# LINECOPY_TEST_COUNTS, to which every run appends "<tests> <skipped>", and
# makes its summary of the stages from these.
test_results_dir="$root/build-test-results"

# Appends the counts of one result file.
count_test_results() {
  local results=$1 tests skipped
  tests=$(awk '{ count += gsub(/<testcase /, "") } END { print count + 0 }' "$results")
  skipped=$(awk '{ count += gsub(/<skipped[ \/>]/, "") } END { print count + 0 }' "$results")
  [ -z "${LINECOPY_TEST_COUNTS:-}" ] || echo "$tests $skipped" >>"$LINECOPY_TEST_COUNTS"
}

# Runs the workflow preset; for each of its test steps, prints each skipped
# test with its reason and counts them. Each test step writes a file of its
# own: those that the workflow wrote are the ones newer than its start.
run_workflow() {
  local preset=$1 started results
  mkdir -p "$test_results_dir"
  started=$(mktemp "$test_results_dir/.started.XXXXXX")
  cmake --workflow --preset "$preset" || { rm -f "$started"; return 1; }
  while read -r results; do
    report_test_results "$results"
  done < <(find "$test_results_dir" -maxdepth 1 -name '*.xml' -newer "$started" | sort)
  rm -f "$started"
}

# Prints each skipped test of one result file with its reason, and counts
# its tests.
report_test_results() {
  local results=$1
  # ctest keeps each test's output: a GoogleTest skip prints
  # "<file>:<line>: Skipped", its reason and then "[  SKIPPED ] <test>".
  awk '
    /<testcase / {
      name = $0
      sub(/.*<testcase name="/, "", name)
      sub(/".*/, "", name)
      sub(/ +# GetParam\(\) = .*/, "", name)
      skipped = $0 ~ /status="notrun"/
      reason = ""
      in_reason = 0
    }
    skipped && /<skipped message="/ {
      fallback = $0
      sub(/.*<skipped message="/, "", fallback)
      sub(/".*/, "", fallback)
    }
    skipped && /: Skipped$/ { in_reason = 1; next }
    in_reason && /^\[  SKIPPED \]/ {
      print "skipped " name ": " (reason == "" ? fallback : reason)
      skipped = 0
      in_reason = 0
      next
    }
    in_reason { reason = reason (reason == "" ? "" : " ") $0 }
    skipped && /<\/testcase>/ { print "skipped " name ": " fallback; skipped = 0 }
  ' "$results" |
    sed 's/&lt;/</g; s/&gt;/>/g; s/&quot;/"/g; s/&apos;/'"'"'/g; s/&amp;/\&/g'
  count_test_results "$results"
}

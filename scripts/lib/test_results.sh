# The results of the test runs, from the JUnit XML that each run writes:
# ctest through the test presets (build-test-results/<preset>.xml), a
# GoogleTest program run directly through --gtest_output=xml:<file>.
#
# A stage prints the reason of every test that skipped itself, which ctest
# does not show. When scripts/test runs the stage, it names a file in
# LINECOPY_TEST_COUNTS, to which every run appends
# "<tests> <skipped> <failed> <result file>": scripts/test makes its summary
# of the stages from these, and shows the output of each failed test.
test_results_dir="$root/build-test-results"

# Appends the counts of one result file.
count_test_results() {
  local results=$1 tests skipped failed
  tests=$(awk '{ count += gsub(/<testcase /, "") } END { print count + 0 }' "$results")
  skipped=$(awk '{ count += gsub(/<skipped[ \/>]/, "") } END { print count + 0 }' "$results")
  failed=$(failed_tests "$results" | wc -l)
  [ -z "${LINECOPY_TEST_COUNTS:-}" ] ||
    echo "$tests $skipped $failed $results" >>"$LINECOPY_TEST_COUNTS"
}

# Runs the workflow preset; for each of its test steps, prints each skipped
# test with its reason and counts them, whether the workflow passed or not.
# cmake names each step as it starts it; a step's result file counts only if
# this run wrote it, since a step that could not start leaves the one of an
# earlier run.
run_workflow() {
  local preset=$1 started steps status=0 test_preset results
  mkdir -p "$test_results_dir"
  started=$(mktemp "$test_results_dir/.started.XXXXXX")
  steps=$(mktemp)
  cmake --workflow --preset "$preset" | tee "$steps" || status=$?
  while read -r test_preset; do
    results="$test_results_dir/$test_preset.xml"
    if [ "$results" -nt "$started" ]; then report_test_results "$results"; fi
  done < <(sed -n 's/^Executing workflow step [0-9]* of [0-9]*: test preset "\(.*\)"$/\1/p' "$steps")
  rm -f "$started" "$steps"
  return "$status"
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
  ' "$results" | unescape_xml
  count_test_results "$results"
}

# The names of the failed tests of one result file, one a line: ctest marks
# a failed test by its status, GoogleTest by the failures inside it.
failed_tests() {
  awk '
    /<testcase / {
      name = $0
      sub(/.*<testcase name="/, "", name)
      sub(/".*/, "", name)
      failed = $0 ~ /status="fail"/
    }
    /<failure[ \/>]/ { failed = 1 }
    failed && /<\/testcase>|<testcase [^>]*\/>/ { print name; failed = 0 }
  ' "$1" | unescape_xml
}

# Prints the name and the whole output of each failed test of one result
# file.
print_failed_tests() {
  awk '
    /<testcase / {
      name = $0
      sub(/.*<testcase name="/, "", name)
      sub(/".*/, "", name)
      failed = $0 ~ /status="fail"/
      output = ""
      in_output = 0
    }
    /<failure[ \/>]/ { failed = 1 }
    /<system-out>/ { in_output = 1; sub(/.*<system-out>/, "") }
    in_output && /<\/system-out>/ {
      sub(/[ \t]*<\/system-out>.*/, "")
      if ($0 != "") output = output $0 "\n"
      in_output = 0
    }
    in_output { output = output $0 "\n" }
    failed && /<\/testcase>|<testcase [^>]*\/>/ {
      printf "--- failed: %s\n%s", name, output
      failed = 0
    }
  ' "$1" | unescape_xml
}

unescape_xml() {
  sed 's/&lt;/</g; s/&gt;/>/g; s/&quot;/"/g; s/&apos;/'"'"'/g; s/&amp;/\&/g'
}

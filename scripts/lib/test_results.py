#!/usr/bin/env python3
"""The results of the test runs, from the JUnit XML that each run writes:
ctest through the test presets (build-test-results/<preset>.xml for a
workflow's whole run, build-test-results/partial/ for any other), a
GoogleTest program run directly through --gtest_output=xml:<file>.

  test_results.py workflow <preset> <marker>
      for each test step of the workflow preset whose results file is newer
      than the marker: each skipped test with its reason, a line of counts
  test_results.py count <file>
      the counts of one results file
  test_results.py failures <file>
      the name and the whole output of each failed test

Hand-written because ctest shows no reason for a skip and leaves its JUnit
files to be read by others; xml.etree does the reading.

When LINECOPY_TEST_COUNTS names a file, every results file read for its
counts adds "<tests> <skipped> <failed> <file>" to it: scripts/test makes
its summary of the stages from these.
"""
import json
import os
import re
import sys
import xml.etree.ElementTree as ElementTree
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]

# A GoogleTest skip prints "<file>:<line>: Skipped", its reason and then
# "[  SKIPPED ] <test>"; ctest keeps that output with the test.
GTEST_SKIP_REASON = re.compile(r": Skipped\n(.*?)\n\[  SKIPPED \]", re.DOTALL)


def test_cases(results):
    try:
        return ElementTree.parse(results).getroot().iter("testcase")
    except ElementTree.ParseError as error:
        sys.exit(f"test_results: {results}: {error}")


# ctest marks a test by its status, GoogleTest by what the test case holds.
# A test that failed before it skipped itself counts as failed.
def failed(case):
    return case.get("status") == "fail" or case.find("failure") is not None


def skipped(case):
    return not failed(case) and (
        case.get("status") == "notrun" or case.find("skipped") is not None)


def output(case):
    return case.findtext("system-out") or ""


# The reason that the test printed, or else the one that the runner gives.
def skip_reason(case):
    printed = GTEST_SKIP_REASON.search(output(case))
    given = [skip.get("message", "") for skip in case.iter("skipped")]
    return " ".join((printed.group(1) if printed else " ".join(given)).split())


def count(results):
    cases = list(test_cases(results))
    counts = (len(cases), sum(map(skipped, cases)), sum(map(failed, cases)))
    counts_file = os.environ.get("LINECOPY_TEST_COUNTS")
    if counts_file:
        with open(counts_file, "a", encoding="utf-8") as counts_out:
            print(*counts, results, file=counts_out)
    return counts


def presets():
    return json.loads((ROOT / "CMakePresets.json").read_text(encoding="utf-8"))


def workflow_test_presets(preset):
    (workflow,) = [w for w in presets()["workflowPresets"] if w["name"] == preset]
    return [step["name"] for step in workflow["steps"] if step["type"] == "test"]


# The file that a test preset's run writes: its own outputJUnitFile, or the
# one it inherits, the earlier of two parents first as cmake takes it.
def results_file(test_preset):
    by_name = {preset["name"]: preset for preset in presets()["testPresets"]}

    def named_by(name):
        preset = by_name[name]
        file = preset.get("output", {}).get("outputJUnitFile")
        parents = preset.get("inherits", [])
        for parent in [parents] if isinstance(parents, str) else parents:
            file = file or named_by(parent)
        return file

    file = named_by(test_preset)
    return Path(file.replace("${sourceDir}", str(ROOT)).replace("${presetName}", test_preset))


# A step's results count only if this run wrote them: a step that could not
# start leaves those of an earlier run.
def report_workflow(preset, marker):
    since = Path(marker).stat().st_mtime
    for test_preset in workflow_test_presets(preset):
        results = results_file(test_preset)
        if not results.exists() or results.stat().st_mtime <= since:
            continue
        for case in test_cases(results):
            if skipped(case):
                print(f"skipped {case.get('name')}: {skip_reason(case)}")
        tests, skips, failures = count(results)
        print(f"{results.stem}: {tests} tests, {tests - skips - failures} passed, "
              f"{failures} failed, {skips} skipped")


def print_failures(results):
    for case in test_cases(results):
        if failed(case):
            print(f"--- failed: {case.get('name')}")
            # A test program that printed nothing cannot say why itself:
            # it did not start, or it ended before its output was flushed.
            print(output(case).rstrip("\n") or f"(no output in {case.get('time')} s)")


def main(arguments):
    match arguments:
        case ["workflow", preset, marker]:
            report_workflow(preset, marker)
        case ["count", results]:
            count(results)
        case ["failures", results]:
            print_failures(results)
        case _:
            sys.exit(__doc__)


if __name__ == "__main__":
    main(sys.argv[1:])

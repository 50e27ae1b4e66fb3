#!/usr/bin/env bash
# The lines of src/ that the native suites run, the fault sweep and the
# runs that end by a signal included: the coverage workflow of
# CMakePresets.json, which prints each line that no test ran and fails
# when fewer than 99.5 % of them run (tests/coverage/). About a minute on
# two cores.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../lib/common.sh"
cd "$root"

ensure_packages "${build_packages[@]}" libgtest-dev libgmock-dev gcovr
run_workflow coverage

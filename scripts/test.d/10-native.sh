#!/usr/bin/env bash
# The native release build and its whole test suite: the default workflow
# of CMakePresets.json.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../lib/common.sh"
cd "$root"

ensure_packages "${build_packages[@]}" libgtest-dev libgmock-dev
run_workflow default

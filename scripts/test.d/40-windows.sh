#!/usr/bin/env bash
# The Windows build: cross-built with MinGW-w64 (the windows workflow, which
# also makes the .zip), its tests run under wine (the windows-tests
# workflow). groff renders the manual that goes beside linecopy.exe.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../lib/common.sh"
cd "$root"

ensure_packages "${build_packages[@]}" libgtest-dev libgmock-dev g++-mingw-w64-x86-64-posix \
  wine wine64 groff-base
cmake --workflow --preset windows

# The suites are native programs: a host build of them runs each case
# against linecopy.exe under wine (scripts/wine, whose prefix the first test
# makes and the last sees ended).
run_workflow windows-tests

#!/usr/bin/env bash
# The Windows build: cross-built with MinGW-w64 (the windows workflow, which
# also makes the .zip), its suites Windows programs in the same build tree,
# run under wine (the windows-tests workflow). groff renders the manual that
# goes beside linecopy.exe; googletest's sources are built for the cross
# compiler.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../lib/common.sh"
cd "$root"

ensure_packages "${build_packages[@]}" googletest g++-mingw-w64-x86-64-posix wine wine64 groff-base
cmake --workflow --preset windows

# ctest starts each test program under scripts/wine, the build's emulator,
# whose prefix the first test creates and whose wine session the last ends.
run_workflow windows-tests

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

# wine keeps its state in a prefix inside the cross build's tree, made
# before the tests start wine side by side. A program that ends by an
# unhandled fault ends there as on a machine without a debugger, rather
# than handing its console to one.
wine_environment=(WINEDEBUG=-all "WINEPREFIX=$root/build-windows/wineprefix")
[ -d "$root/build-windows/wineprefix" ] || env "${wine_environment[@]}" wineboot --init
env "${wine_environment[@]}" wine reg add \
  'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' /v Debugger /d '' /f >/dev/null

# The suites are native programs: a host build of them runs each case
# against linecopy.exe under wine.
run_workflow windows-tests
# Nothing of wine outlives the stage.
env "${wine_environment[@]}" wineserver --wait

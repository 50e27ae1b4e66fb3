#!/usr/bin/env bash
# The Linux build on the rest of Debian's processors, cross-built and run
# under qemu's user-mode emulator: mips64el with the end-to-end suites and
# the run frame's, armhf and ppc64el with the end-to-end suites. Each
# preset says how long it took.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../lib/common.sh"
cd "$root"

ensure_packages "${build_packages[@]}" libgtest-dev libgmock-dev qemu-user \
  g++-arm-linux-gnueabihf g++-powerpc64le-linux-gnu g++-mips64el-linux-gnuabi64
for preset in mips64el armhf ppc64el; do
  started=$SECONDS
  run_workflow "$preset"
  echo "--- $preset took $((SECONDS - started)) s"
done

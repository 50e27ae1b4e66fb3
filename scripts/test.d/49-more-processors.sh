#!/usr/bin/env bash
# The Linux build on the rest of Debian's processors, cross-built and run
# under qemu's user-mode emulator: mips64el with the end-to-end suites and
# the run frame's, armhf and ppc64el with the end-to-end suites and the
# import check. Each preset says how long it took.
#
# armhf and ppc64el have no run-frame suite: under qemu an exception thrown
# from a signal handler is never caught there, however the program is
# linked. Walked from the handler, armhf's unwinder fails at the C library's
# signal return code, and ppc64el's stops at qemu's own (`li r0,172; sc` on
# a page of its own), so their fault rows would show only that. The rest of
# their suites would cost two more builds and the sweep under qemu, and
# show what the other processors show.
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

#!/usr/bin/env bash
# The Linux build on the other processors of Debian's list, cross-built:
# i386, s390x (big-endian) and riscv64 with every native suite, mips64el
# with the end-to-end suites and the run frame's, armhf and ppc64el with
# the end-to-end suites. i386 runs them natively on
# the x86-64 kernel, the others under qemu's user-mode emulator. Each
# preset says how long it took.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../lib/common.sh"
cd "$root"

ensure_packages "${build_packages[@]}" libgtest-dev libgmock-dev qemu-user \
  g++-i686-linux-gnu g++-s390x-linux-gnu g++-riscv64-linux-gnu \
  g++-arm-linux-gnueabihf g++-powerpc64le-linux-gnu g++-mips64el-linux-gnuabi64
for preset in i386 s390x riscv64 armhf ppc64el mips64el; do
  started=$SECONDS
  run_workflow "$preset"
  echo "--- $preset took $((SECONDS - started)) s"
done

#!/usr/bin/env bash
# The aarch64 Linux build: cross-built with Debian's aarch64-linux-gnu
# compiler, and every native suite (unit, end-to-end, run frame, fault
# sweep) run against its programs under qemu's user-mode emulator, the
# suites themselves aarch64 programs too. The preset's test step runs them.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../lib/common.sh"
cd "$root"

ensure_packages "${build_packages[@]}" libgtest-dev libgmock-dev g++-aarch64-linux-gnu qemu-user
run_workflow aarch64

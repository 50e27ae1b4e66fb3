#!/usr/bin/env bash
# The riscv64 Linux build: cross-built with Debian's riscv64-linux-gnu
# compiler, and every native suite run under qemu-riscv64.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../lib/common.sh"
cd "$root"

ensure_packages "${build_packages[@]}" libgtest-dev libgmock-dev g++-riscv64-linux-gnu qemu-user
run_workflow riscv64

#!/usr/bin/env bash
# The 32-bit x86 Linux build: cross-built with Debian's i686-linux-gnu
# compiler, and every native suite run natively on the x86-64 kernel, its
# programs through the cross compiler's own loader.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../lib/common.sh"
cd "$root"

ensure_packages "${build_packages[@]}" libgtest-dev libgmock-dev g++-i686-linux-gnu
run_workflow i386

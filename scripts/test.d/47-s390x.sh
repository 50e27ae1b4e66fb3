#!/usr/bin/env bash
# The s390x Linux build, the big-endian one: cross-built with Debian's
# s390x-linux-gnu compiler, and every native suite run under qemu-s390x.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../lib/common.sh"
cd "$root"

ensure_packages "${build_packages[@]}" libgtest-dev libgmock-dev g++-s390x-linux-gnu qemu-user
run_workflow s390x

#!/usr/bin/env bash
# Some seconds of the benchmark on tiny inputs, so that it cannot rot: it
# fails when a contender fails or outputs something other than its input,
# or when linecopy's system calls are not those the design fixes.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../lib/common.sh"

# Its runs, linecopy.exe's under wine among them, take seconds, and the
# builds before them minutes where nothing has built them yet.
within 900 "bench/run --smoke" bash "$root/bench/run" --smoke

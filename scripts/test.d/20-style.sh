#!/usr/bin/env bash
# Style: every C++ source is formatted as .clang-format says, and clang-tidy
# (with .clang-tidy) finds nothing in the project's own sources.
#
# clang-tidy 16 is used because the older default one cannot parse the
# standard library's <source_location>, which the failure module relies on.
# The Windows sources are only compiled by the cross build, the sources of
# another Linux processor only by its cross build, and the fuzz targets
# only by a clang build with LINECOPY_FUZZ on, so each of those is checked
# through the compile database of that build.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../lib/common.sh"
cd "$root"

# git lists the sources; a build compiles the micro-benchmark only where its
# library is installed; python3 reads the compile databases.
ensure_packages "${build_packages[@]}" git libgtest-dev libgmock-dev libbenchmark-dev \
  clang-format clang-tidy-16 g++-mingw-w64-x86-64-posix groff-base clang-16 \
  g++-aarch64-linux-gnu g++-i686-linux-gnu g++-s390x-linux-gnu g++-riscv64-linux-gnu \
  g++-arm-linux-gnueabihf g++-mips64el-linux-gnuabi64 python3

# The slowest unit takes some 15 s on a busy machine; one that takes two
# minutes has hung clang-tidy. clang-tidy 16's check of optional accesses
# (bugprone-unchecked-optional-access) now and then spins in its solver,
# for 21 CPU-minutes once: on 1 to 3 runs in 24 of bench/runner/main.cpp,
# by the folder it is in. The solver's work follows the addresses of its
# objects, which differ from run to run, so a unit stopped at the limit is
# checked again, three runs at most.
tidy_seconds=120
tidy_runs=3

# The compile databases, in the order in which they claim a unit: each
# unit is checked once, with the flags of the first build that compiles
# it. The native sources are in the native build (default), the Windows
# sources and the Windows test programs in the cross build (windows), the
# fuzz target in the clang build (fuzz), the sources
# of the other processors in their cross builds: aarch64's, the 32-bit
# side of x86 (i386), the generic side and the run-frame cases of s390x
# and riscv64, the generic side's reading of no fault context (armhf), and
# the run-frame cases of mips64el.
cross_presets=(aarch64 i386 s390x riscv64 armhf mips64el)
presets=(default windows fuzz "${cross_presets[@]}")
trees="$root/build-style"

# "<build tree><tab><unit>" for each translation unit of the project (outside
# the build trees), with the first of the given build trees whose compile
# database lists it.
units_by_tree() {
  python3 - "$root" "$@" <<'PYTHON'
import json, os, sys
root, trees = sys.argv[1], sys.argv[2:]
claimed = set()
for tree in trees:
    with open(os.path.join(tree, "compile_commands.json")) as database:
        entries = json.load(database)
    for entry in entries:
        unit = os.path.normpath(os.path.join(entry["directory"], entry["file"]))
        inside = os.path.relpath(unit, root)
        if inside.startswith("..") or inside.split(os.sep)[0].startswith("build"):
            continue
        if unit not in claimed:
            claimed.add(unit)
            print(tree, unit, sep="\t")
PYTHON
}

# The extra arguments that clang-tidy needs for the units of a build tree,
# one a line.
declare -A tidy_extra
set_tidy_extra() {
  local preset
  # clang takes the target from the cross compiler's name in the database
  # and finds Debian's cross GCC beside it. GCC probes the stack against
  # stack clashes on aarch64 and riscv64 too; clang has no such probes there
  # and would call the hardened build's flag unused.
  for preset in "${cross_presets[@]}"; do
    tidy_extra[$trees/$preset]=-extra-arg=-Wno-unused-command-line-argument
  done
  # clang does not find the C++ library of Debian's MinGW-w64 by itself (its
  # folder is named 12-posix, not by a bare version), so it is given the
  # folders that the cross compiler searches.
  tidy_extra[$trees/windows]=$(
    printf '%s\n' -extra-arg=--target=x86_64-w64-mingw32 -extra-arg=-nostdinc++
    x86_64-w64-mingw32-g++-posix -E -x c++ -v - </dev/null 2>&1 |
      sed -n '/search starts here:/,/End of search list./p' |
      sed -n 's|^ \(.*/c++.*\)$|-extra-arg=-isystem\1|p'
  )
}

# clang-tidy on one unit, within its time limit; its findings go to
# standard error, and a failed unit leaves its log as <log>.failed.
tidy_unit() {
  local tree=$1 unit=$2 log=$3 extra=() attempt status
  [ -z "${tidy_extra[$tree]:-}" ] || mapfile -t extra <<<"${tidy_extra[$tree]}"
  for attempt in $(seq "$tidy_runs"); do
    status=0
    within "$tidy_seconds" "clang-tidy-16 on ${unit#"$root/"} (run $attempt of $tidy_runs)" \
      clang-tidy-16 -p "$tree" --quiet "${extra[@]}" "$unit" >"$log" 2>&1 || status=$?
    [ "$status" -ne 0 ] || return 0
    [ "$status" -eq 124 ] || break
    [ "$attempt" -eq "$tidy_runs" ] || grep "^time limit: " "$log" >&2
  done
  grep -E -A4 'error:|warning:' "$log" >&2 || cat "$log" >&2
  echo "style: clang-tidy failed on ${unit#"$root/"} (log: $log.failed)" >&2
  mv "$log" "$log.failed"
}

# clang-tidy on every unit of "<build tree><tab><unit>" lines, as many at a
# time as there are cores.
tidy_all() {
  local at_once line tree unit number=0 logs="$trees/clang-tidy"
  at_once=$(nproc)
  rm -rf "$logs"
  mkdir -p "$logs"
  echo "clang-tidy: $# translation units, $at_once at a time"
  for line in "$@"; do
    while [ "$(jobs -pr | wc -l)" -ge "$at_once" ]; do wait -n || true; done
    IFS=$'\t' read -r tree unit <<<"$line"
    number=$((number + 1))
    tidy_unit "$tree" "$unit" "$logs/$number-$(basename "$unit").log" &
  done
  wait
  ! compgen -G "$logs/*.failed" >/dev/null
}

check() {
  local sources=()
  mapfile -t sources < <(git ls-files --cached --others --exclude-standard -- '*.cpp' '*.h' |
    while read -r file; do [ -f "$file" ] && echo "$root/$file"; done)
  if [ ${#sources[@]} -eq 0 ]; then
    echo "style: no C++ sources found under $root" >&2
    return 1
  fi

  echo "clang-format: ${#sources[@]} files"
  clang-format --dry-run --Werror "${sources[@]}"

  # Configuring is enough: a compile database names every translation unit
  # of its build with its flags. Each is configured in a tree of this
  # stage's own, so that the stage need not wait for the stages that build
  # those presets.
  local preset preset_trees=()
  for preset in "${presets[@]}"; do
    cmake --preset "$preset" -B "$trees/$preset" >/dev/null
    preset_trees+=("$trees/$preset")
  done
  local listed units=()
  listed=$(units_by_tree "${preset_trees[@]}")
  mapfile -t units <<<"$listed"

  # A source that no build compiles would escape the check unseen.
  local unchecked
  unchecked=$(printf '%s\n' "${sources[@]}" | grep -E '\.cpp$' |
    grep -vxF -f <(printf '%s\n' "${units[@]}" | cut -f2) || true)
  if [ -n "$unchecked" ]; then
    echo "style: no build compiles these, so clang-tidy cannot check them:" >&2
    echo "$unchecked" >&2
    return 1
  fi

  set_tidy_extra
  tidy_all "${units[@]}"
}
check

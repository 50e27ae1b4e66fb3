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
# library is installed.
ensure_packages "${build_packages[@]}" git libgtest-dev libgmock-dev libbenchmark-dev \
  clang-format clang-tidy-16 g++-mingw-w64-x86-64-posix groff-base clang-16 \
  g++-aarch64-linux-gnu g++-i686-linux-gnu g++-s390x-linux-gnu g++-riscv64-linux-gnu \
  g++-arm-linux-gnueabihf g++-mips64el-linux-gnuabi64

# The translation units of the project (outside the build trees) that a
# compile database lists, one absolute path a line.
units_of() {
  grep -o '"file": "[^"]*"' "$1" | cut -d'"' -f4 | sort -u | grep -E "^$root/" |
    grep -vE "^$root/build" || true
}

# Runs clang-tidy on the given units, six at a time; prints the findings
# and fails when there are any. run-clang-tidy takes the units as patterns
# of the database's names, so each is matched whole and as it is written.
tidy() {
  local database_dir=$1 log=$2
  shift 2
  [ $# -gt 0 ] || return 0
  echo "clang-tidy: $# translation units ($(basename "$database_dir"))"
  local patterns=()
  mapfile -t patterns < <(printf '%s\n' "$@" | sed 's/[][\.*^$+?(){}|]/\\&/g; s/^/^/; s/$/$/')
  if ! run-clang-tidy-16 -clang-tidy-binary clang-tidy-16 -p "$database_dir" -j 6 -quiet \
    "${tidy_extra[@]}" "${patterns[@]}" >"$log" 2>&1; then
    grep -E -A4 'error:|warning:' "$log" >&2 || cat "$log" >&2
    echo "style: clang-tidy found problems (full log: $log)" >&2
    return 1
  fi
}

# The cross builds whose sources no other build compiles; armhf's generic
# side is the one processor without a folder of its own, and mips64el's
# run-frame cases no other build has.
cross_presets=(aarch64 i386 s390x riscv64 armhf mips64el)

check() {
  local sources=()
  mapfile -t sources < <(cd "$root" && git ls-files --cached --others --exclude-standard \
    -- '*.cpp' '*.h' | while read -r file; do [ -f "$file" ] && echo "$root/$file"; done)
  if [ ${#sources[@]} -eq 0 ]; then
    echo "style: no C++ sources found under $root" >&2
    return 1
  fi

  echo "clang-format: ${#sources[@]} files"
  clang-format --dry-run --Werror "${sources[@]}"

  # Configuring is enough: a compile database names every translation unit
  # of its build with its flags. The builds are those of the presets: the
  # native sources in the native build (default), the Windows sources and
  # the Windows test programs in the cross build (windows), the fuzz target in the clang build (fuzz), the sources of
  # the other processors in their cross builds: aarch64's, the 32-bit side
  # of x86 (i386), the generic side and the run-frame cases of s390x and
  # riscv64, the generic side's reading of no fault context (armhf), and
  # the run-frame cases of mips64el.
  # Each is configured in a tree of this stage's own, so that the stage
  # need not wait for the stages that build those presets.
  local preset trees="$root/build-style"
  for preset in default windows fuzz "${cross_presets[@]}"; do
    cmake --preset "$preset" -B "$trees/$preset" >/dev/null
  done
  local native_db="$trees/default" windows_db="$trees/windows"
  local fuzz_db="$trees/fuzz"
  local native_units=() windows_units=() fuzz_units=()
  mapfile -t native_units < <(units_of "$native_db/compile_commands.json")
  mapfile -t windows_units < <(units_of "$windows_db/compile_commands.json" |
    grep -vxF -f <(printf '%s\n' "${native_units[@]}"))
  mapfile -t fuzz_units < <(units_of "$fuzz_db/compile_commands.json" |
    grep -vxF -f <(printf '%s\n' "${native_units[@]}" "${windows_units[@]}"))
  local checked=("${native_units[@]}" "${windows_units[@]}" "${fuzz_units[@]}")
  declare -A cross_units
  for preset in "${cross_presets[@]}"; do
    local units=()
    mapfile -t units < <(units_of "$trees/$preset/compile_commands.json" |
      grep -vxF -f <(printf '%s\n' "${checked[@]}"))
    cross_units[$preset]=$(printf '%s\n' "${units[@]}")
    checked+=("${units[@]}")
  done

  # A source that no build compiles would escape the check unseen.
  local unchecked
  unchecked=$(printf '%s\n' "${sources[@]}" | grep -E '\.cpp$' |
    grep -vxF -f <(printf '%s\n' "${checked[@]}") || true)
  if [ -n "$unchecked" ]; then
    echo "style: no build compiles these, so clang-tidy cannot check them:" >&2
    echo "$unchecked" >&2
    return 1
  fi

  local tidy_extra=()
  tidy "$native_db" "$native_db/clang-tidy.log" "${native_units[@]}"
  tidy "$fuzz_db" "$fuzz_db/clang-tidy.log" "${fuzz_units[@]}"
  # clang takes the target from the cross compiler's name in the database
  # and finds Debian's cross GCC beside it. GCC probes the stack against
  # stack clashes on aarch64 and riscv64 too; clang has no such probes there
  # and would call the hardened build's flag unused.
  tidy_extra=(-extra-arg=-Wno-unused-command-line-argument)
  for preset in "${cross_presets[@]}"; do
    local units=()
    [ -n "${cross_units[$preset]}" ] && mapfile -t units <<<"${cross_units[$preset]}"
    tidy "$trees/$preset" "$trees/$preset/clang-tidy.log" "${units[@]}"
  done
  # clang does not find the C++ library of Debian's MinGW-w64 by itself (its
  # folder is named 12-posix, not by a bare version), so it is given the
  # folders that the cross compiler searches.
  tidy_extra=(-extra-arg=--target=x86_64-w64-mingw32 -extra-arg=-nostdinc++)
  local folder
  while read -r folder; do
    tidy_extra+=("-extra-arg=-isystem$folder")
  done < <(x86_64-w64-mingw32-g++-posix -E -x c++ -v - </dev/null 2>&1 |
    sed -n '/search starts here:/,/End of search list./p' | sed -n 's|^ \(.*/c++.*\)$|\1|p')
  tidy "$windows_db" "$windows_db/clang-tidy.log" "${windows_units[@]}"
}
check

#!/usr/bin/env bash
# Style: every C++ source is formatted as .clang-format says, clang-tidy
# (with .clang-tidy) finds nothing in the project's own sources, and every
# one-test command of CONTRIBUTING.md and README.md finds a test.
#
# clang-tidy 16 is used because the older default one cannot parse the
# standard library's <source_location>, which the failure module relies on.
# The Windows sources are only compiled by the cross build, the sources of
# another Linux processor only by its cross build, and the fuzz targets
# only by a clang build with LINECOPY_FUZZ on, so each of those is checked
# through the compile database of that build.
#
# The guide's commands list the tests of the build trees that they name,
# default's, windows-tests' and aarch64's, whose test programs must be
# built: scripts/test runs this stage after the stages that build them, and
# when run alone in a fresh clone the check builds them itself.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../lib/common.sh"
cd "$root"

# The Linux cross builds: one for each row of cmake/processors.cmake that
# does not run natively, by the configure preset that names the row's
# processor, with Debian's cross compiler for the row's triplet.
cross_rows() {
  local script="$trees/processor_rows.cmake"
  mkdir -p "$trees"
  cat >"$script" <<'CMAKE'
include(${ROWS})
foreach(processor IN LISTS linecopy_processors)
  if(NOT linecopy_${processor}_runs STREQUAL "native")
    message(NOTICE "${processor} ${linecopy_${processor}_triplet}")
  endif()
endforeach()
CMAKE
  cmake -DROWS="$root/cmake/processors.cmake" -P "$script" 2>&1
}

# The configure preset of each of the given "<processor> <triplet>" lines,
# one a line; a row without one fails, naming it.
presets_of_rows() {
  python3 - "$root/CMakePresets.json" "$1" <<'PYTHON'
import json, sys
with open(sys.argv[1]) as presets_file:
    presets = json.load(presets_file)["configurePresets"]
by_processor = {}
for preset in presets:
    processor = preset.get("cacheVariables", {}).get("LINECOPY_PROCESSOR")
    if processor and not preset.get("hidden"):
        by_processor.setdefault(processor, []).append(preset["name"])
failed = False
for line in sys.argv[2].split("\n"):
    if not line:
        continue
    processor, _ = line.split()
    names = by_processor.get(processor, [])
    if len(names) != 1:
        print(f"style: the row of {processor} needs one configure preset that sets "
              f"LINECOPY_PROCESSOR to {processor}, not {len(names)}", file=sys.stderr)
        failed = True
    else:
        print(names[0])
sys.exit(1 if failed else 0)
PYTHON
}

trees="$root/build-style"
# python3 reads the presets, the compile databases and the guides.
ensure_packages "${build_packages[@]}" python3
rows=$(cross_rows)
listed=$(presets_of_rows "$rows")
cross_presets=() cross_compilers=()
mapfile -t cross_presets <<<"$listed"
mapfile -t cross_compilers < <(awk '{ print "g++-" $2 }' <<<"$rows")

# git lists the sources; a build compiles the micro-benchmark only where its
# library is installed; the guide's commands list the Windows test programs'
# cases under wine (from googletest's sources) and aarch64's under qemu;
# the coverage build is configured only where gcovr is found.
ensure_packages git libgtest-dev libgmock-dev libbenchmark-dev clang-format clang-tidy-16 \
  g++-mingw-w64-x86-64-posix groff-base clang-16 "${cross_compilers[@]}" \
  googletest wine wine64 qemu-user gcovr

# A unit that hangs clang-tidy fails its build's run at this limit: the
# native build's run takes some two minutes on two busy cores.
tidy_seconds=900

# The native sources are in the native build (default), the Windows sources
# and the Windows test programs in the cross build (windows), the fuzz
# target in the clang build (fuzz), what the coverage build adds to the
# programs under test in that build (coverage), and each processor's
# sources and run-frame cases in its cross build.
presets=(default windows fuzz coverage "${cross_presets[@]}")

# "<build tree><tab><unit>" for each translation unit of the project (outside
# the build trees) that clang-tidy checks with the flags of that tree. The
# program's own sources (src/), and any other unit whose text chooses by
# the preprocessor (the x86 run-frame cases, for 32 and 64 bits), are
# checked once for each system and processor that a build compiles them
# for, so that every branch of a chain by processor, and every size of a
# type, is seen by the compiler that compiles it; builds for the same
# system and processor (the native, fuzz and coverage builds) give them the
# same code. The rest, the same code in every build, is checked with the
# first build that compiles it.
units_by_tree() {
  python3 - "$root" "$@" <<'PYTHON'
import glob, json, os, re, sys
root, trees = sys.argv[1], sys.argv[2:]
chooses = re.compile(r"^\s*#\s*(if|elif)", re.MULTILINE)
system_line = re.compile(r'^set\(CMAKE_SYSTEM_(NAME|PROCESSOR) "([^"]*)"\)$', re.MULTILINE)

def target_of(tree):
    found = {}
    for path in glob.glob(os.path.join(tree, "CMakeFiles", "*", "CMakeSystem.cmake")):
        with open(path) as system:
            found.update(system_line.findall(system.read()))
    if len(found) != 2:
        sys.exit(f"style: {tree} names no system and processor in CMakeFiles/*/CMakeSystem.cmake")
    return found["NAME"], found["PROCESSOR"]

per_target = {}
checked = set()
for tree in trees:
    target = target_of(tree)
    with open(os.path.join(tree, "compile_commands.json")) as database:
        entries = json.load(database)
    for entry in entries:
        unit = os.path.normpath(os.path.join(entry["directory"], entry["file"]))
        inside = os.path.relpath(unit, root)
        top = inside.split(os.sep)[0]
        if inside.startswith("..") or top.startswith("build"):
            continue
        if unit not in per_target:
            with open(unit) as source:
                per_target[unit] = top == "src" or bool(chooses.search(source.read()))
        key = (target, unit) if per_target[unit] else unit
        if key in checked:
            continue
        checked.add(key)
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
  # and would report the hardened build's flag as unused.
  for preset in "${cross_presets[@]}"; do
    tidy_extra[$trees/$preset]=-extra-arg=-Wno-unused-command-line-argument
  done
  # clang does not find the C++ library of Debian's MinGW-w64 by itself (its
  # folder is named 12-posix, not by a bare version), so it is passed the
  # C++ include directories that the cross compiler searches.
  tidy_extra[$trees/windows]=$(
    printf '%s\n' -extra-arg=--target=x86_64-w64-mingw32 -extra-arg=-nostdinc++
    x86_64-w64-mingw32-g++-posix -E -x c++ -v - </dev/null 2>&1 |
      sed -n '/search starts here:/,/End of search list./p' |
      sed -n 's|^ \(.*/c++.*\)$|-extra-arg=-isystem\1|p'
  )
}

# run-clang-tidy-16 (the bare run-clang-tidy is clang-tidy 14's) on the given
# units of one build tree, as many at a time as there are cores; its
# findings go to standard error, and the whole output to <log>.
tidy_tree() {
  local tree=$1 log=$2 extra=() patterns=() status=0
  shift 2
  [ -z "${tidy_extra[$tree]:-}" ] || mapfile -t extra <<<"${tidy_extra[$tree]}"
  # Its arguments are patterns of the units' paths.
  mapfile -t patterns < <(printf '%s\n' "$@" | sed 's/[][\.*^$+?(){}|]/\\&/g; s/.*/^&$/')
  within "$tidy_seconds" "run-clang-tidy-16 on ${tree#"$root/"}" \
    run-clang-tidy-16 -p "$tree" -quiet "${extra[@]}" "${patterns[@]}" >"$log" 2>&1 || status=$?
  if [ "$status" -ne 0 ]; then
    grep -E -A4 'error:|warning:|time limit:' "$log" >&2 || cat "$log" >&2
    echo "style: clang-tidy failed in ${tree#"$root/"} (log: $log)" >&2
    return 1
  fi
  echo "clang-tidy: $# translation units of ${tree#"$root/"}"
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

  python3 "$root/scripts/lib/guide_tests.py" "$root" "$root/CONTRIBUTING.md" "$root/README.md"

  # Configuring is enough for clang-tidy: a compile database names every
  # translation unit of its build with its flags. Each is configured in a
  # build directory of this stage's own, apart from those that other stages
  # build.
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
  local tree tree_units failed=0 logs="$trees/clang-tidy"
  rm -rf "$logs"
  mkdir -p "$logs"
  for tree in "${preset_trees[@]}"; do
    mapfile -t tree_units < <(printf '%s\n' "${units[@]}" | awk -F '\t' -v tree="$tree" \
      '$1 == tree { print $2 }')
    tidy_tree "$tree" "$logs/$(basename "$tree").log" "${tree_units[@]}" || failed=1
  done
  return "$failed"
}
check

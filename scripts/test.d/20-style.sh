# Style: every C++ source is formatted as .clang-format says, and clang-tidy
# (with .clang-tidy) finds nothing in the project's own sources.
#
# clang-tidy 16 is used because the older default one cannot parse the
# standard library's <source_location>, which the failure module relies on.
ensure_packages "${build_packages[@]}" libgtest-dev libgmock-dev clang-format clang-tidy-16

style_check() {
  local style_dir="$root/build-style"
  local sources=()
  mapfile -t sources < <(cd "$root" && git ls-files --cached --others --exclude-standard \
    -- '*.cpp' '*.h' | while read -r file; do [ -f "$file" ] && echo "$root/$file"; done)
  if [ ${#sources[@]} -eq 0 ]; then
    echo "style: no C++ sources found under $root" >&2
    return 1
  fi

  echo "clang-format: ${#sources[@]} files"
  clang-format --dry-run --Werror "${sources[@]}"

  # Configuring is enough: the compile database names every translation unit
  # of the native build with its flags.
  cmake -S "$root" -B "$style_dir" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >/dev/null
  local units=()
  mapfile -t units < <(grep -o '"file": "[^"]*"' "$style_dir/compile_commands.json" |
    cut -d'"' -f4 | sort -u | grep -E "^$root/" | grep -vE "^$root/build")
  if [ ${#units[@]} -eq 0 ]; then
    echo "style: the compile database lists no project sources" >&2
    return 1
  fi

  echo "clang-tidy: ${#units[@]} translation units"
  local report="$style_dir/clang-tidy.log"
  if ! printf '%s\n' "${units[@]}" |
    xargs -P "$(nproc)" -n 1 clang-tidy-16 -p "$style_dir" --quiet >"$report" 2>&1; then
    grep -E -A4 'error:|warning:' "$report" >&2 || cat "$report" >&2
    echo "style: clang-tidy found problems (full log: $report)" >&2
    return 1
  fi
}
style_check

#!/usr/bin/env bash
# The packages as a user gets them. The Debian package of the release build is
# unpacked into a scratch root, and the program found there copies the
# example; the .zip of the Windows build (made by the Windows stage) is
# unpacked and its program copies the example under wine.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../lib/common.sh"
cd "$root"

ensure_packages "${build_packages[@]}" dpkg-dev groff-base

package_fail() {
  echo "package: $*" >&2
  return 1
}

# What a correct copy of the example holds: the same lines, the last one
# terminated too. (The example has no page marks, which would be dropped.)
package_expected_copy() {
  local example=$1 into=$2
  cp "$example" "$into"
  [ -z "$(tail -c 1 "$into")" ] || printf '\n' >>"$into"
}

# Runs a program in a fresh directory that holds only input.txt and checks
# that standard output and output.txt are the expected copy, standard error
# is empty and the exit status is 0.
package_check_copy() {
  local work=$1 expected=$2
  shift 2
  local status=0
  (cd "$work" && "$@" >stdout 2>stderr) || status=$?
  [ "$status" -eq 0 ] || package_fail "$* ended with status $status: $(cat "$work/stderr")"
  [ ! -s "$work/stderr" ] || package_fail "$* wrote to standard error: $(cat "$work/stderr")"
  cmp "$expected" "$work/stdout" || package_fail "$*: standard output is not the copy"
  cmp "$expected" "$work/output.txt" || package_fail "$*: output.txt is not the copy"
}

package_check_deb() {
  # The native stage's release build, by the same presets, so that after it
  # there is nothing left to build.
  local release_dir="$root/build-release" scratch=$1
  cmake --preset default >/dev/null
  cmake --build --preset default >/dev/null
  rm -rf "$release_dir/packages"
  cpack --preset default -B "$release_dir/packages" >/dev/null

  local version
  version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$release_dir/CMakeCache.txt")
  local deb="$release_dir/packages/linecopy_${version}_$(dpkg --print-architecture).deb"
  [ -f "$deb" ] || package_fail "no $deb"
  dpkg-deb -I "$deb"

  [ "$(dpkg-deb -f "$deb" Package)" = linecopy ] || package_fail "wrong package name"
  [ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || package_fail "wrong version"
  [ -n "$(dpkg-deb -f "$deb" Description)" ] || package_fail "no description"

  local installed="$scratch/root"
  dpkg -x "$deb" "$installed"
  local program="$installed/usr/bin/linecopy" page="$installed/usr/share/man/man1/linecopy.1"
  [ -x "$program" ] || package_fail "the package holds no usr/bin/linecopy"
  [ -f "$page" ] || package_fail "the package holds no usr/share/man/man1/linecopy.1"

  # Every shared library the program loads must come from a package that
  # the package depends on.
  local depends depended library package
  depends=$(dpkg-deb -f "$deb" Depends)
  depended=" $(tr ',|' '\n\n' <<<"$depends" | awk '{ print $1 }' | tr '\n' ' ')"
  while read -r library; do
    # With /lib merged into /usr/lib, dpkg may know a library under either.
    package=$(dpkg -S "$library" "/usr$library" 2>/dev/null | head -n 1 | cut -d: -f1) || true
    [ -n "$package" ] || package_fail "no installed package holds $library"
    [[ "$depended" == *" $package "* ]] ||
      package_fail "$library comes from $package, which is not in Depends: $depends"
  done < <(ldd "$program" | awk '$2 == "=>" && $3 ~ /^\// { print $3 }')

  local complaints
  complaints=$(groff -ww -z -man "$page" 2>&1)
  [ -z "$complaints" ] || package_fail "the manual page does not render cleanly: $complaints"
  grep -q "^\.TH LINECOPY 1 [^ ]* \"linecopy $version\"" "$page" ||
    package_fail "the manual page does not name version $version"

  mkdir "$scratch/deb-run"
  cp "$root/examples/input.txt" "$scratch/deb-run/"
  package_check_copy "$scratch/deb-run" "$scratch/expected" "$program"
  echo "package: $(basename "$deb") installs and copies the example"
}

package_check_zip() {
  local windows_dir="$root/build-windows" scratch=$1
  if [ ! -f "$windows_dir/CMakeCache.txt" ]; then
    echo "package: no Windows build in $windows_dir, so no .zip to check"
    return 0
  fi
  # Configured again, so that a build made before the packaging rules has them.
  cmake --preset windows >/dev/null
  rm -rf "$windows_dir/packages"
  cpack --preset windows -B "$windows_dir/packages" >/dev/null
  local version
  version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$windows_dir/CMakeCache.txt")
  local zip="$windows_dir/packages/linecopy-$version-win64.zip"
  [ -f "$zip" ] || package_fail "no $zip"

  mkdir "$scratch/zip"
  (cd "$scratch/zip" && cmake -E tar xf "$zip")
  local folder="$scratch/zip/linecopy-$version-win64"
  local contents
  contents=$(cd "$folder" && find . -type f | sort | tr '\n' ' ')
  [ "$contents" = "./linecopy.exe ./linecopy.txt " ] ||
    package_fail "the .zip should hold linecopy.exe and linecopy.txt, not: $contents"
  if grep -q $'[^\r]$' "$folder/linecopy.txt" || grep -q $'^$' "$folder/linecopy.txt"; then
    package_fail "linecopy.txt has lines that do not end in CR LF"
  fi
  grep -q 'raised FAILURES.IO_FAILURES.NAME_ERROR' "$folder/linecopy.txt" ||
    package_fail "linecopy.txt is not the manual"

  # The console and the files are in text mode there: every line ends in
  # CR LF.
  sed 's/$/\r/' "$scratch/expected" >"$scratch/expected-windows"
  mkdir "$scratch/zip-run"
  cp "$root/examples/input.txt" "$scratch/zip-run/"
  local wine_environment=(WINEDEBUG=-all "WINEPREFIX=$windows_dir/wineprefix")
  # wine tells on standard error when it makes its prefix; the Windows stage
  # has made it already.
  [ -d "$windows_dir/wineprefix" ] || env "${wine_environment[@]}" wineboot --init
  package_check_copy "$scratch/zip-run" "$scratch/expected-windows" \
    env "${wine_environment[@]}" wine "$folder/linecopy.exe"
  env "${wine_environment[@]}" wineserver --wait
  echo "package: $(basename "$zip") unpacks and its program copies the example under wine"
}

package_stage() {
  local scratch
  scratch=$(mktemp -d)
  package_expected_copy "$root/examples/input.txt" "$scratch/expected"
  package_check_deb "$scratch"
  package_check_zip "$scratch"
  rm -rf "$scratch"
}
package_stage

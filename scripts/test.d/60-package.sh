#!/usr/bin/env bash
# The packages as a user gets them, made by scripts/package into dist/. The
# Debian package passes lintian and hardening-check, says in its description
# what cmake/packaging.cmake says, is unpacked into a scratch root, and the
# program found there copies the example; the .zip of the Windows build is
# unpacked and its program copies the example under wine; SHA256SUMS checks
# every package.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../lib/common.sh"
cd "$root"

ensure_packages "${build_packages[@]}" dpkg-dev groff-base lintian devscripts binutils qemu-user \
  binutils-aarch64-linux-gnu wine wine64

package_fail() {
  echo "package: $*" >&2
  return 1
}

# What a correct copy of the example contains: the same lines, the last one
# terminated too. (The example has no page marks, which would be dropped.)
package_expected_copy() {
  local example=$1 into=$2
  cp "$example" "$into"
  [ -z "$(tail -c 1 "$into")" ] || printf '\n' >>"$into"
}

# Runs a program in a fresh directory that contains only input.txt and checks
# that standard output and output.txt are the expected copy, standard error
# is empty and the exit status is 0. The copy takes a second, under an
# emulator or wine too.
package_check_copy() {
  local work=$1 expected=$2
  shift 2
  local status=0
  (cd "$work" && within 120 "$*" "$@" >stdout 2>stderr) || status=$?
  [ "$status" -eq 0 ] || package_fail "$* ended with status $status: $(cat "$work/stderr")"
  [ ! -s "$work/stderr" ] || package_fail "$* wrote to standard error: $(cat "$work/stderr")"
  cmp "$expected" "$work/stdout" || package_fail "$*: standard output is not the copy"
  cmp "$expected" "$work/output.txt" || package_fail "$*: output.txt is not the copy"
}

# The description that cmake/package_description.cmake sets, as cmake reads
# it, in the form of a control file's field: the summary, then each line of
# the text indented by a space. lintian cannot detect a text that CPack
# garbled on the way (it once split it at its quotation marks).
package_source_description() {
  local into=$1 script="$1/description.cmake"
  cat >"$script" <<'END'
include(${DESCRIPTION})
string(REPLACE "\n" "\n " text " ${CPACK_PACKAGE_DESCRIPTION}")
file(WRITE "${INTO}" "${CPACK_PACKAGE_DESCRIPTION_SUMMARY}\n${text}\n")
END
  cmake -DDESCRIPTION="$root/cmake/package_description.cmake" -DINTO="$into/description" \
    -P "$script"
}

# The package that provides the shared library soname of the Debian
# architecture: on the host's own, the installed library's package; on
# another, the package that the cross library comes from stands for it
# (libc6-arm64-cross for libc6).
package_of_library() {
  local architecture=$1 soname=$2 holder
  if [ "$architecture" = "$(dpkg --print-architecture)" ]; then
    local multiarch
    multiarch=$(dpkg-architecture -q DEB_HOST_MULTIARCH)
    # With /lib merged into /usr/lib, dpkg may know a library under either.
    holder=$(dpkg -S "/lib/$multiarch/$soname" "/usr/lib/$multiarch/$soname" 2>/dev/null |
      head -n 1 | cut -d: -f1) || true
  else
    local triplet
    triplet=$(dpkg-architecture -a "$architecture" -q DEB_HOST_GNU_TYPE 2>/dev/null)
    holder=$(dpkg -S "/usr/$triplet/lib/$soname" 2>/dev/null | head -n 1 | cut -d: -f1) || true
    holder=${holder%"-$architecture-cross"}
  fi
  echo "$holder"
}

# The Debian package of one architecture; the words after the first three
# arguments put in front of its program run it (an emulator for another
# processor).
package_check_deb() {
  local version=$1 expected="$2/expected" description="$2/description" scratch="$2/$3"
  local architecture=$3
  shift 3
  mkdir "$scratch"
  local deb="$root/dist/linecopy_${version}_${architecture}.deb"
  [ -f "$deb" ] || package_fail "no $deb"
  [ "$(dpkg-deb -f "$deb" Architecture)" = "$architecture" ] || package_fail "wrong architecture"
  dpkg-deb -I "$deb"
  # No error and no warning; lintian complains of being run as root.
  within 600 lintian lintian --fail-on error,warning "$deb" 2> >(grep -v 'root privileges' >&2) ||
    package_fail "lintian finds fault with $(basename "$deb")"

  [ "$(dpkg-deb -f "$deb" Package)" = linecopy ] || package_fail "wrong package name"
  [ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || package_fail "wrong version"
  diff <(dpkg-deb -f "$deb" Description) "$description" >&2 ||
    package_fail "the description of $(basename "$deb") is not the one cmake/package_description.cmake sets"

  local installed="$scratch/root"
  dpkg -x "$deb" "$installed"
  local program="$installed/usr/bin/linecopy" page="$scratch/linecopy.1"
  local doc="$installed/usr/share/doc/linecopy"
  [ -x "$program" ] || package_fail "the package holds no usr/bin/linecopy"
  # Three lines of hardening-check that look like faults are not, as the
  # README's packaging part says: stack clash protection "unknown" (no
  # function allocates a stack frame of a page), control flow integrity
  # "no" (no shadow-stack marking), and fortified functions "no" (no call
  # writes into a buffer whose size the compiler knows but whose length it
  # does not, so none becomes a checked one; the flag is passed all the
  # same). The last two it is told to skip. It
  # disassembles with the objdump it finds first, and the host's cannot
  # read another processor's code (and says so): the target's binutils can.
  local hardening_options=(--nocfprotection --nofortify) tools="$scratch/tools"
  mkdir "$tools"
  if [ "$architecture" != "$(dpkg --print-architecture)" ]; then
    local triplet
    triplet=$(dpkg-architecture -a "$architecture" -q DEB_HOST_GNU_TYPE 2>/dev/null)
    ln -s "$(command -v "$triplet-objdump")" "$tools/objdump"
  fi
  PATH="$tools:$PATH" hardening-check "${hardening_options[@]}" "$program" ||
    package_fail "usr/bin/linecopy lacks a protection"
  gzip -dc "$installed/usr/share/man/man1/linecopy.1.gz" >"$page" ||
    package_fail "the package holds no usr/share/man/man1/linecopy.1.gz"
  gzip -dc "$doc/changelog.gz" | grep -q "^linecopy ($version) " ||
    package_fail "the package's changelog.gz has no entry for $version"
  # The copyright file's last paragraph, the licence, is LICENSE with each
  # line indented.
  tac "$doc/copyright" | sed '/^License: Expat$/q' | tac | tail -n +2 | sed 's/^ //; s/^\.$//' |
    cmp -s - "$root/LICENSE" || package_fail "usr/share/doc/linecopy/copyright does not hold LICENSE"

  # Every shared library the program needs must come from a package that
  # the package depends on.
  local depends depended library package
  depends=$(dpkg-deb -f "$deb" Depends)
  depended=" $(tr ',|' '\n\n' <<<"$depends" | awk '{ print $1 }' | tr '\n' ' ')"
  while read -r library; do
    package=$(package_of_library "$architecture" "$library")
    [ -n "$package" ] || package_fail "no installed package holds $library for $architecture"
    [[ "$depended" == *" $package "* ]] ||
      package_fail "$library comes from $package, which is not in Depends: $depends"
  done < <(readelf -d "$program" | sed -n 's/.*(NEEDED).*\[\(.*\)\]$/\1/p')

  local complaints
  complaints=$(groff -ww -z -man "$page" 2>&1)
  [ -z "$complaints" ] || package_fail "the manual page does not render cleanly: $complaints"
  grep -q "^\.TH LINECOPY 1 [^ ]* \"linecopy $version\"" "$page" ||
    package_fail "the manual page does not name version $version"

  mkdir "$scratch/deb-run"
  cp "$root/examples/input.txt" "$scratch/deb-run/"
  package_check_copy "$scratch/deb-run" "$expected" "$@" "$program"
  echo "package: $(basename "$deb") installs and copies the example"
}

package_check_zip() {
  local version=$1 scratch=$2
  local zip="$root/dist/linecopy-$version-win64.zip"
  [ -f "$zip" ] || package_fail "no $zip"

  mkdir "$scratch/zip"
  (cd "$scratch/zip" && cmake -E tar xf "$zip")
  local folder="$scratch/zip/linecopy-$version-win64"
  local contents
  contents=$(cd "$folder" && find . -type f | sort | tr '\n' ' ')
  [ "$contents" = "./LICENSE.txt ./README.txt ./linecopy.exe ./linecopy.txt " ] ||
    package_fail "the .zip should hold LICENSE.txt, README.txt, linecopy.exe and linecopy.txt, not: $contents"
  local text
  for text in LICENSE.txt README.txt linecopy.txt; do
    if grep -q $'[^\r]$' "$folder/$text" || grep -q $'^$' "$folder/$text"; then
      package_fail "$text has lines that do not end in CR LF"
    fi
  done
  tr -d '\r' <"$folder/LICENSE.txt" | cmp -s - "$root/LICENSE" ||
    package_fail "LICENSE.txt is not LICENSE"
  # The README for the Windows user, not the developers' README.md.
  tr -d '\r' <"$folder/README.txt" |
    cmp -s - <(sed "s/@PROJECT_VERSION@/$version/g" "$root/packaging/README-windows.txt.in") ||
    package_fail "README.txt is not packaging/README-windows.txt.in"
  # The version resource, whose texts are UTF-16.
  local resource
  resource=$(strings -el "$folder/linecopy.exe" | tr '\n' ' ')
  [[ "$resource" == *"ProductName linecopy "* && "$resource" == *"ProductVersion $version "* &&
    "$resource" == *"LegalCopyright "*"MIT License."* ]] ||
    package_fail "linecopy.exe has no version resource naming linecopy $version and its licence"
  grep -q 'raised FAILURES.IO_FAILURES.NAME_ERROR' "$folder/linecopy.txt" ||
    package_fail "linecopy.txt is not the manual"

  # The console and the files are in text mode there: every line ends in
  # CR LF.
  sed 's/$/\r/' "$scratch/expected" >"$scratch/expected-windows"
  mkdir "$scratch/zip-run"
  cp "$root/examples/input.txt" "$scratch/zip-run/"
  package_check_copy "$scratch/zip-run" "$scratch/expected-windows" \
    "$root/scripts/wine" "$folder/linecopy.exe"
  within 120 "wine's end" "$root/scripts/wine" --end
  echo "package: $(basename "$zip") unpacks and its program copies the example under wine"
}

# What a user who downloads the packages checks them by: every file beside
# SHA256SUMS is listed in it, with its sum.
package_check_sums() {
  local listed present
  (cd "$root/dist" && sha256sum --check --strict --quiet SHA256SUMS) ||
    package_fail "dist/SHA256SUMS does not match the packages"
  listed=$(awk '{ print $2 }' "$root/dist/SHA256SUMS" | sort | tr '\n' ' ')
  present=$(cd "$root/dist" && ls | grep -vx SHA256SUMS | sort | tr '\n' ' ')
  [ "$listed" = "$present" ] ||
    package_fail "dist/SHA256SUMS lists $listed, dist/ holds $present"
  echo "package: SHA256SUMS checks ${listed% }"
}

package_stage() {
  bash "$root/scripts/package"
  local scratch version
  scratch=$(mktemp -d)
  version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$root/build-release/CMakeCache.txt")
  package_expected_copy "$root/examples/input.txt" "$scratch/expected"
  package_source_description "$scratch"
  package_check_sums
  package_check_deb "$version" "$scratch" "$(dpkg --print-architecture)"
  package_check_deb "$version" "$scratch" arm64 qemu-aarch64 -L /usr/aarch64-linux-gnu
  package_check_zip "$version" "$scratch"
  rm -rf "$scratch"
}
package_stage

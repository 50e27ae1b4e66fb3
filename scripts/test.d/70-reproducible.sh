#!/usr/bin/env bash
# Reproducibility: the committed sources, cloned twice into folders of
# different paths, packaged one after the other, give the same bytes in
# every package. Runs alone as bash scripts/test.d/70-reproducible.sh too.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../lib/common.sh"

ensure_packages "${build_packages[@]}" git

reproducible_check() {
  local work="$root/build-reproducible"
  local clones=("$work/first" "$work/second-clone")
  rm -rf "$work"
  mkdir -p "$work"
  local clone
  for clone in "${clones[@]}"; do
    git clone --quiet "$root" "$clone"
    echo "--- packaging $(git -C "$clone" rev-parse --short HEAD) in $clone"
    # Each build takes its times from the commit, not from the one before,
    # and compiles every unit itself: objects that ccache cached from an
    # earlier build would hide a compilation that differs from run to run.
    env -u SOURCE_DATE_EPOCH CCACHE_DISABLE=1 bash "$clone/scripts/package"
  done

  local first_packages second_packages
  first_packages=$(cd "${clones[0]}/dist" && ls)
  second_packages=$(cd "${clones[1]}/dist" && ls)
  [ -n "$first_packages" ] || { echo "reproducible: no packages were made" >&2; return 1; }
  if [ "$first_packages" != "$second_packages" ]; then
    echo "reproducible: the builds made different packages: $first_packages / $second_packages" >&2
    return 1
  fi
  local package differing=0
  for package in $first_packages; do
    if cmp "${clones[0]}/dist/$package" "${clones[1]}/dist/$package"; then
      echo "reproducible: $package is the same in both builds"
    else
      differing=1
    fi
  done
  if [ "$differing" -ne 0 ]; then
    echo "reproducible: the two builds differ; both are left in $work" >&2
    return 1
  fi
  rm -rf "$work"
}
reproducible_check

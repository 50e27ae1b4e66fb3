# Shared by the scripts: where the source tree is, and installing what is
# missing. The builds themselves are the presets of CMakePresets.json, which
# cmake finds in the directory it is started in: the scripts start it in
# "$root".
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)

# The named Debian packages that are not installed yet, one a line.
missing_packages() {
  local package
  for package in "$@"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
      echo "$package"
  done
}

# Installs the named Debian packages that are not installed yet. The stages
# of scripts/test run side by side: one that finds a package missing while
# another installs waits for that install to end, and then installs only
# what is still missing.
ensure_packages() {
  local missing=() install_lock
  mapfile -t missing < <(missing_packages "$@")
  [ ${#missing[@]} -eq 0 ] && return 0
  exec {install_lock}>"${TMPDIR:-/tmp}/linecopy-ensure-packages.lock"
  flock "$install_lock"
  mapfile -t missing < <(missing_packages "$@")
  [ ${#missing[@]} -eq 0 ] || install_packages "${missing[@]}"
  exec {install_lock}>&-
}

install_packages() {
  local missing=("$@") sudo=()
  [ "$(id -u)" -ne 0 ] && sudo=(sudo)
  echo "installing: ${missing[*]}" >&2
  # Another install running on the machine holds the package lock for a
  # while; waiting for it beats failing at once.
  local wait_for_lock=(-o DPkg::Lock::Timeout=600)
  "${sudo[@]}" apt-get "${wait_for_lock[@]}" update -q >&2
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get "${wait_for_lock[@]}" install -y -q \
    "${missing[@]}" >&2
}

# Runs a command with a time limit, so that a tool that hangs fails its
# stage instead of holding it up: "within <seconds> <what> <command>...".
# A command stopped at its limit fails with status 124 and a line that
# names it and the limit. It stays in the foreground, so that ^C reaches it.
within() {
  local seconds=$1 what=$2 started=$SECONDS status=0
  shift 2
  timeout --foreground -k 10 "$seconds" "$@" || status=$?
  if [ "$status" -ne 0 ] && [ $((SECONDS - started)) -ge "$seconds" ]; then
    echo "time limit: $what ran for more than $seconds s and was stopped" >&2
    return 124
  fi
  return "$status"
}

# Every build runs its compilers through ccache where it is installed
# (cmake/compiler_cache.cmake), whose cache in ~/.cache/ccache serves a
# later run, and a build tree whose compilations are those of another, from
# the first.
build_packages=(cmake g++ make ccache)

source "$root/scripts/lib/test_results.sh"

#!/usr/bin/env bash
# scripts/wine's retry of a start that wine gave up on, against a stand-in
# for wine on PATH that plays a planned outcome at each start: "refused"
# (wine's loader line on standard error, status 1, nothing run), or "ran N"
# (the program runs: it copies standard input to standard output, writes a
# line with no end to standard error and returns N). Each row says which
# starts it expects and what reaches the caller.
#
#   wine_start_retry_test.sh SCRIPTS_WINE
set -euo pipefail
script_under_test=$1

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/bin" "$scratch/prefix"
touch "$scratch/prefix/.made-for-linecopy"
refusal='err:virtual:virtual_alloc_first_teb wine: failed to map the shared user data: c0000018'
cat >"$scratch/bin/wine" <<EOF
#!/usr/bin/env bash
set -euo pipefail
starts=\$(( \$(cat "$scratch/starts") + 1 ))
echo "\$starts" >"$scratch/starts"
read -r outcome status <<<"\$(sed -n "\${starts}p" "$scratch/plan")"
if [ "\$outcome" = refused ]; then
  echo '$refusal' >&2
  exit 1
fi
cat
printf 'program: no line end' >&2
exit "\$status"
EOF
chmod +x "$scratch/bin/wine"

failures=0
# row NAME WINEDEBUG EXPECTED_STATUS EXPECTED_STARTS EXPECTED_RETRY_LINES OUTCOME...
row() {
  local name=$1 debug=$2 expected_status=$3 expected_starts=$4 expected_retries=$5
  shift 5
  printf '%s\n' "$@" >"$scratch/plan"
  echo 0 >"$scratch/starts"
  local status=0
  printf 'input line\n' |
    PATH="$scratch/bin:$PATH" WINEDEBUG=$debug \
      bash "$script_under_test" --prefix "$scratch/prefix" program.exe \
      >"$scratch/out" 2>"$scratch/err" || status=$?
  local starts retries ran_output=''
  starts=$(cat "$scratch/starts")
  retries=$(grep -c 'no program ran, trying again$' "$scratch/err" || true)
  # The last start expected is the one whose outcome reaches the caller.
  [[ $(sed -n "${expected_starts}p" "$scratch/plan") != ran* ]] || ran_output='input line'
  local wrong=()
  [ "$status" -eq "$expected_status" ] || wrong+=("status $status, expected $expected_status")
  [ "$starts" -eq "$expected_starts" ] || wrong+=("$starts starts, expected $expected_starts")
  [ "$retries" -eq "$expected_retries" ] ||
    wrong+=("$retries lines of a retry, expected $expected_retries")
  [ "$(cat "$scratch/out")" = "$ran_output" ] ||
    wrong+=("standard output '$(cat "$scratch/out")', expected '$ran_output'")
  if [ -n "$ran_output" ] && [ "$(tail -c 20 "$scratch/err")" != 'program: no line end' ]; then
    wrong+=("the program's standard error does not end as it wrote it")
  fi
  if [ "${#wrong[@]}" -eq 0 ]; then
    echo "ok   $name"
  else
    failures=$((failures + 1))
    echo "FAIL $name: $(printf '%s; ' "${wrong[@]}")"
    sed 's/^/       stderr: /' "$scratch/err"
  fi
}

row 'started at once' -all,err+all 0 1 0 'ran 0'
row 'refused twice, then started' -all,err+all 0 3 2 refused refused 'ran 0'
row "refused, then the program's own failure" -all,err+all 1 2 1 refused 'ran 1'
row "the program's own status 1 is not retried" -all,err+all 1 1 0 'ran 1' 'ran 0'
row 'refused at every try: five starts, then a failure' -all,err+all 1 5 4 \
  refused refused refused refused refused 'ran 0'
grep -q 'could not start program.exe in 5 tries' "$scratch/err" ||
  { failures=$((failures + 1)) && echo "FAIL the last refusal is not reported"; }
row "with wine's errors off nothing is told apart" -all 1 1 0 refused 'ran 0'

[ "$failures" -eq 0 ]

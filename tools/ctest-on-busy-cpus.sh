#!/usr/bin/env bash
# Runs a test preset's tests the way a loaded machine runs them: the tests are dealt out to the CPUs given, and each
# CPU runs its share one test after another, the test (with its own Xvfb) pinned to that CPU beside a busy loop pinned
# there too. A test that passes only while it has a CPU to itself fails here.
#
#   tools/ctest-on-busy-cpus.sh PRESET CPU... [-- CTEST-ARGUMENTS]
#   tools/ctest-on-busy-cpus.sh tsan 6 7 -- -L window
#
# PRESET is a test preset of CMakePresets.json (release, asan, tsan), built beforehand. The status is 0 when every
# share passed; each share's output is kept in a log whose name is printed at the end.
set -euo pipefail

if [[ $# -lt 2 ]]; then
    sed -n '2,10p' "$0" | cut -c3- >&2
    exit 2
fi

preset=$1
shift
cpus=()

while [[ $# -gt 0 && $1 != "--" ]]; do
    [[ $1 =~ ^[0-9]+$ ]] || { echo "not a CPU number: $1" >&2; exit 2; }
    cpus+=("$1")
    shift
done

[[ $# -gt 0 ]] && shift # the "--"
[[ ${#cpus[@]} -gt 0 ]] || { echo "no CPU given" >&2; exit 2; }

cd "$(dirname "$0")/.."
logs=$(mktemp -d "${TMPDIR:-/tmp}/lumo-busy-cpus.XXXXXX")
spinners=()

stopSpinners()
{
    for pid in "${spinners[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
}
trap stopSpinners EXIT
trap 'exit 130' INT TERM

for cpu in "${cpus[@]}"; do
    taskset -c "$cpu" bash -c 'while :; do :; done' &
    spinners+=($!)
done

# The tests ctest would run, dealt out in turn; each share is named by a pattern that matches its tests alone.
mapfile -t names < <(ctest --preset "$preset" -N "$@" | sed -n 's/^ *Test *#[0-9]*: //p' | grep -v '^suite\.home\.')
count=${#cpus[@]}
patterns=()

for ((i = 0; i < ${#names[@]}; ++i)); do
    escaped=$(printf '%s' "${names[i]}" | sed 's/[][\.*^$+?(){}|/]/\\&/g')
    patterns[i % count]+="${patterns[i % count]:+|}$escaped"
done

# Every share makes the suite's HOME folder; it is removed once, after the last share, not by a share that ends early.
shares=()

for ((i = 0; i < count; ++i)); do
    taskset -c "${cpus[i]}" ctest --preset "$preset" -j1 -FC lumoTestHome "$@" -R "^(${patterns[i]:-none})\$" \
        > "$logs/cpu-${cpus[i]}.log" 2>&1 &
    shares+=($!)
done

status=0

for ((i = 0; i < count; ++i)); do
    if ! wait "${shares[i]}"; then
        status=1
    fi

    echo "== CPU ${cpus[i]}: $(grep -E 'tests passed|tests failed' "$logs/cpu-${cpus[i]}.log" || echo 'no summary')"
    sed -n '/The following tests FAILED/,$p' "$logs/cpu-${cpus[i]}.log"
done

ctest --preset "$preset" -R '^suite\.home\.remove$' > "$logs/home-remove.log" 2>&1 || true
echo "logs: $logs"
exit $status

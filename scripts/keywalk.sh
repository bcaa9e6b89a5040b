#!/usr/bin/env bash
# Walks the program at random (tests/realdisplay/tst_keywalk) with fresh seeds for as long as asked,
# several walks at once, with and without a window manager, and tells which seeds failed.
#
#   scripts/keywalk.sh [minutes] [walks at once] [build folder]
#
# minutes: how long to go on starting walks (default 30); walks at once: default the number of
# cores; build folder: build (default) or build-sanitize, which must hold a build with the tests
# (scripts/test.sh or scripts/test-sanitizers.sh makes it). Each walk takes KV_WALK_STEPS steps
# (default 150). The results go to keywalk-results/ in the build folder: one line per seed in
# results.txt, and the whole output of every walk that failed, which names its seed and its steps.
set -euo pipefail
cd "$(dirname "$0")/.."

minutes="${1:-30}"
jobs="${2:-$(nproc)}"
build="${3:-build}"
walk="$build/tests/realdisplay/tst_keywalk"
[ -x "$walk" ] || { echo "No walk built in $build: run scripts/test.sh (or test-sanitizers.sh) first." >&2; exit 1; }
export KV_WALK_STEPS="${KV_WALK_STEPS:-150}"
export QT_QPA_PLATFORM=offscreen LC_ALL=C.UTF-8
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:detect_stack_use_after_return=1:strict_string_checks=0"
export LSAN_OPTIONS="suppressions=$PWD/tests/sanitizer-leaks.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

out="$build/keywalk-results"
mkdir -p "$out"
results="$out/results.txt"
end=$(( $(date +%s) + minutes * 60 ))

one() {
    local seed=$1 manager=$2 log temp
    log=$(mktemp "$out/walk-$seed-XXXX.log")
    # Each walk keeps its files in a folder of its own: a file dialog the walk takes up a folder or
    # two sees that folder, not the shared temporary folder that the other walks fill and empty all
    # the time (the dialog's watch of it would keep the program from ever coming to rest).
    temp=$(mktemp -d "${TMPDIR:-/tmp}/kv-walk-$seed-XXXX")
    if TMPDIR=$temp KV_WALK_SEED=$seed KV_WINDOW_MANAGER=$manager timeout 1800 "$walk" > "$log" 2>&1; then
        echo "seed $seed ${manager:-no window manager}: clean" >> "$results"
        rm -f "$log"
        rm -rf "$temp"
    else
        # The folder stays with the screen the walk took as it failed.
        echo "seed $seed ${manager:-no window manager}: FAILED, see $log" >> "$results"
    fi
}

walks=0
while [ "$(date +%s)" -lt "$end" ]; do
    while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do
        sleep 1
    done
    seed=$(( (RANDOM << 15 | RANDOM) % 1000000 ))
    manager=""
    [ $(( walks % 2 )) -eq 1 ] && manager=openbox
    one "$seed" "$manager" &
    walks=$(( walks + 1 ))
done
wait
echo "$walks walks; $(grep -c FAILED "$results" || true) failed in all (see $results)."
! grep -q FAILED "$results"

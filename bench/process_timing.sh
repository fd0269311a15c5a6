#!/usr/bin/env bash
# Whole-process figures of the headless game: start to exit, a play-through of all 80 levels,
# and the long soak, each over several runs with a fresh data dir (min / median / max).
# Usage: bench/process_timing.sh [build-dir] [soak-levels]
#   RUNS=15       runs of the start, and of the empty floor program timed the same way for scale
#   PLAY_RUNS=5   runs of the 80-level play-through
#   CORES=2       everything pinned to two cores, as a two-core machine runs it
#   TMPDIR=/dev/shm  data dirs in memory: leaves out the disk's sync latency (every save is synced)
set -euo pipefail
. "$(dirname "$0")/cores.sh"
build=${1:-build}
soak=${2:-2000}
runs=${RUNS:-15}
play_runs=${PLAY_RUNS:-5}
bin="$build/rollpaint"
measure="$build/bench/floor/floor_proc_measure"
empty="$build/bench/floor/floor_empty_process"
for f in "$bin" "$measure" "$empty"; do
    if [ ! -x "$f" ]; then
        echo "missing $f; build it: cmake --build $build --target rollpaint floor_proc_measure" \
            "floor_empty_process" >&2
        exit 2
    fi
done
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# min median max of integers, one line.
spread() { printf '%s\n' "$@" | sort -n | awk '{v[NR]=$1} END {
    m = NR % 2 ? v[(NR+1)/2] : (v[NR/2] + v[NR/2+1]) / 2; printf "%d / %d / %d", v[1], m, v[NR]}'; }
# One run of the arguments under floor_proc_measure (spawned directly, so no shell or date
# process is counted), output thrown away: its figures go into m[] (wall_us, user_us, sys_us, ...).
# Not called in a subshell, so a failed run stops the bench.
declare -A m
measure_run() {
    local kv
    m=()
    for kv in $("$measure" /dev/null "$@"); do m[${kv%%=*}]=${kv#*=}; done
    [ "${m[exit]:-}" = 0 ] || { echo "failed (exit ${m[exit]:-?}): $*" >&2; exit 1; }
}

echo "headless process figures: $bin; $(nproc) cores online, load $(cut -d' ' -f1-3 /proc/loadavg)"
cores_note
# A player's data dir is on a disk, where every save waits for its sync; tmpfs leaves that out.
echo "data dirs: under $tmp, on $(stat -f -c %T "$tmp") ($(df --output=source "$tmp" | tail -n 1))"
echo
game=() trivial=()
for _ in $(seq "$runs"); do
    rm -rf "$tmp/d"
    measure_run "$bin" --headless --frames 1 --data-dir "$tmp/d"
    game+=("${m[wall_us]}")
    measure_run "$empty"
    trivial+=("${m[wall_us]}")
done
echo "start to exit, --headless --frames 1, fresh data dir ($runs runs, us, min / median / max):"
echo "  game:            $(spread "${game[@]}")   (target: median <= 10000)"
echo "  an empty C++ program (floor_empty_process), for scale: $(spread "${trivial[@]}")"

rm -rf "$tmp/d"
"$bin" --headless --frames 1 --data-dir "$tmp/d" > /dev/null
back=()
for _ in $(seq "$runs"); do
    measure_run "$bin" --headless --frames 1 --data-dir "$tmp/d"
    back+=("${m[wall_us]}")
done
echo "  returning player (the same data dir each run): $(spread "${back[@]}")"
echo

play() {  # label, then the command's arguments: wall, user and sys ms of each run
    local label=$1 w=() u=() s=()
    shift
    for _ in $(seq "$play_runs"); do
        rm -rf "$tmp/d"
        measure_run "$bin" "$@" --data-dir "$tmp/d"
        w+=($(( m[wall_us] / 1000 ))) u+=($(( m[user_us] / 1000 ))) s+=($(( m[sys_us] / 1000 )))
    done
    echo "  $label ($play_runs runs, ms, min / median / max): wall $(spread "${w[@]}"), user" \
        "$(spread "${u[@]}"), sys $(spread "${s[@]}")"
}
echo "play-throughs, --ads offline --seed 1:"
play "80 levels (target: wall median <= 500, sys near 0)" --headless --autoplay 80 --ads offline --seed 1
play_runs=1 play "$soak levels" --headless --autoplay "$soak" --ads offline --seed 1

#!/usr/bin/env bash
# Whole-process figures of the headless game: start to exit, a play-through of all 80 levels,
# and the long soak, each over several runs with a fresh data dir (min / median / max).
# Usage: bench/process_timing.sh [build-dir] [soak-levels]
#   RUNS=15       runs of the start, and of a trivial program timed the same way for scale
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
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# min median max of integers, one line.
spread() { printf '%s\n' "$@" | sort -n | awk '{v[NR]=$1} END {
    m = NR % 2 ? v[(NR+1)/2] : (v[NR/2] + v[NR/2+1]) / 2; printf "%d / %d / %d", v[1], m, v[NR]}'; }
# Wall microseconds of one run of the arguments, output thrown away.
wall_us() {
    local s e
    s=$(date +%s%N)
    "$@" > /dev/null
    e=$(date +%s%N)
    echo $(( (e - s) / 1000 ))
}

echo "headless process figures: $bin; $(nproc) cores online, load $(cut -d' ' -f1-3 /proc/loadavg)"
cores_note
# A player's data dir is on a disk, where every save waits for its sync; tmpfs leaves that out.
echo "data dirs: under $tmp, on $(stat -f -c %T "$tmp") ($(df --output=source "$tmp" | tail -n 1))"
echo
game=() trivial=()
for _ in $(seq "$runs"); do
    rm -rf "$tmp/d"
    game+=("$(wall_us "$bin" --headless --frames 1 --data-dir "$tmp/d")")
    trivial+=("$(wall_us "$bin" --version)")
done
echo "start to exit, --headless --frames 1, fresh data dir ($runs runs, us, min / median / max):"
echo "  game:            $(spread "${game[@]}")   (target: median <= 10000)"
echo "  rollpaint --version, for scale: $(spread "${trivial[@]}")"

rm -rf "$tmp/d"
"$bin" --headless --frames 1 --data-dir "$tmp/d" > /dev/null
back=()
for _ in $(seq "$runs"); do back+=("$(wall_us "$bin" --headless --frames 1 --data-dir "$tmp/d")"); done
echo "  returning player (the same data dir each run): $(spread "${back[@]}")"
echo

play() {  # label, then the command's arguments: wall, user and sys ms of each run
    local label=$1 w=() u=() s=() line
    shift
    for _ in $(seq "$play_runs"); do
        rm -rf "$tmp/d"
        line=$(/usr/bin/time -f "%e %U %S" "$bin" "$@" --data-dir "$tmp/d" 2>&1 > /dev/null | tail -n 1)
        read -r ew eu es <<< "$line"
        w+=("$(awk -v v="$ew" 'BEGIN {printf "%d", v * 1000}')")
        u+=("$(awk -v v="$eu" 'BEGIN {printf "%d", v * 1000}')")
        s+=("$(awk -v v="$es" 'BEGIN {printf "%d", v * 1000}')")
    done
    echo "  $label ($play_runs runs, ms, min / median / max): wall $(spread "${w[@]}"), user" \
        "$(spread "${u[@]}"), sys $(spread "${s[@]}")"
}
echo "play-throughs, --ads offline --seed 1:"
play "80 levels (target: wall median <= 500, sys near 0)" --headless --autoplay 80 --ads offline --seed 1
play_runs=1 play "$soak levels" --headless --autoplay "$soak" --ads offline --seed 1

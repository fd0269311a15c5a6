#!/usr/bin/env bash
# Whole-process figures of the headless game: start to exit, a play-through of all 80 levels,
# and the long soak. Usage: bench/process_timing.sh [build-dir] [soak-levels]
set -euo pipefail
build=${1:-build}
soak=${2:-2000}
bin="$build/rollpaint"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

echo "start to exit, --headless --frames 1 (10 runs, fresh data dir each, ms):"
for i in $(seq 10); do
    rm -rf "$tmp/d"
    s=$(date +%s%N)
    "$bin" --headless --frames 1 --data-dir "$tmp/d" > /dev/null
    e=$(date +%s%N)
    echo "  $(( (e - s) / 1000000 ))"
done

run() {  # label, then the command's arguments
    local label=$1; shift
    rm -rf "$tmp/d"
    /usr/bin/time -f "  $label: %e s wall, %U s user, %S s sys, peak %M KB" "$bin" "$@" --data-dir "$tmp/d" > /dev/null
}
echo "play-throughs (ads offline):"
run "80 levels" --headless --autoplay 80 --ads offline --seed 1
run "$soak levels" --headless --autoplay "$soak" --ads offline --seed 1

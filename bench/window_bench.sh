#!/usr/bin/env bash
# The windowed game against the least the same work costs (the programs in bench/floor), on a
# private Xvfb with Mesa's software rasteriser:
#   (a) process start to exit around the first presented frame: rollpaint --frames 1 (fresh data
#       dir) against floor_bare_window (the same window and GL ES 3.0 context, cleared, presented);
#       a returning player's start (the board on the main screen) is shown beside it
#   (b) CPU time per frame, all threads, with level 80 won and its win wave running, against
#       floor_instanced_cubes (one lit cube per board piece, one instanced draw); both paced at
#       60 fps by sleeping
#   (c) peak resident memory (VmHWM) in (a)'s runs, game against floor_bare_window
# Usage: bench/window_bench.sh [build-dir]     (default: build)
#   RUNS=10       runs of each program in (a), alternating
#   WAVE_RUNS=3   runs of each program in (b)
#   CORES=2       everything (Xvfb and Mesa's threads too) pinned to two cores
# Build first: cmake --build BUILD --target rollpaint floor_proc_measure floor_level_setup
#              floor_bare_window floor_instanced_cubes
set -euo pipefail
. "$(dirname "$0")/cores.sh"

build=${1:-build}
runs=${RUNS:-10}
wave_runs=${WAVE_RUNS:-3}
game="$build/rollpaint"
floor="$build/bench/floor"
measure="$floor/floor_proc_measure"
for f in "$game" "$measure" "$floor/floor_level_setup" "$floor/floor_bare_window" \
    "$floor/floor_instanced_cubes"; do
    if [ ! -x "$f" ]; then
        echo "missing $f; build it: cmake --build $build --target rollpaint floor_proc_measure" \
            "floor_level_setup floor_bare_window floor_instanced_cubes" >&2
        exit 2
    fi
done
if ! command -v Xvfb > /dev/null; then
    echo "Xvfb is needed (bash scripts/setup installs it)" >&2
    exit 2
fi

tmp=$(mktemp -d)
xvfb_pid=""
cleanup() {
    if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2> /dev/null || true; fi
    rm -rf "$tmp"
}
trap cleanup EXIT

# --- A display of our own: Xvfb picks a free number and writes it to the descriptor. ---
# -noreset: a run that starts just as the previous one left must still find the display.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3> "$tmp/display" 2> "$tmp/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do
    [ -s "$tmp/display" ] && break
    sleep 0.05
done
[ -s "$tmp/display" ] || { echo "Xvfb did not start:" >&2; cat "$tmp/xvfb.log" >&2; exit 1; }
export DISPLAY=":$(head -n 1 "$tmp/display")"
export SDL_VIDEODRIVER=x11 LIBGL_ALWAYS_SOFTWARE=1 MESA_SHADER_CACHE_DIR="$tmp/mesa-cache"
# The game keeps its built programs under XDG_CACHE_HOME: private too, and warmed the same way.
export XDG_CACHE_HOME="$tmp/cache"
unset WAYLAND_DISPLAY

# --- Integer helpers: figures are whole microseconds and KiB, so bash does the arithmetic. ---
declare -A m
run() {  # [--watch TEXT] output-file command...: one run under floor_proc_measure, into m[]
    local line kv watch=()
    if [ "$1" = --watch ]; then watch=(--watch "$2"); shift 2; fi
    line=$("$measure" --limit 300 "${watch[@]}" "$@")
    m=()
    for kv in $line; do m[${kv%%=*}]=${kv#*=}; done
    if [ "${m[exit]}" != 0 ]; then
        echo "failed (exit ${m[exit]}): ${*:2}; its output:" >&2
        tail -n 20 "$1" >&2
        exit 1
    fi
}
median() {  # integers: the middle one, or the mean of the middle two
    local sorted n
    mapfile -t sorted < <(printf '%s\n' "$@" | sort -n)
    n=${#sorted[@]}
    if (( n % 2 )); then
        echo "${sorted[n / 2]}"
    else
        echo $(( (sorted[n / 2 - 1] + sorted[n / 2]) / 2 ))
    fi
}
ms() {  # microseconds as milliseconds, one decimal
    local sign="" v=$1
    (( v < 0 )) && sign=- v=$(( -v ))
    v=$(( (v + 50) / 100 ))
    printf '%s%d.%d' "$sign" $(( v / 10 )) $(( v % 10 ))
}
mb() {  # KiB as MiB, one decimal
    local sign="" v=$1
    (( v < 0 )) && sign=- v=$(( -v ))
    v=$(( (v * 10 + 512) / 1024 ))
    printf '%s%d.%d' "$sign" $(( v / 10 )) $(( v % 10 ))
}
ratio() {  # a / b, two decimals
    local v=$(( ($1 * 100 + $2 / 2) / $2 ))
    printf '%d.%02d' $(( v / 100 )) $(( v % 100 ))
}
list_ms() { local v out=""; for v in "$@"; do out+="$(ms "$v") "; done; echo "${out% }"; }
list_mb() { local v out=""; for v in "$@"; do out+="$(mb "$v") "; done; echo "${out% }"; }
verdict() {  # measured-x100 target-x100 unit-text
    if (( $1 <= $2 )); then echo "target met"; else echo "target MISSED by $3"; fi
}

fresh() { rm -rf "$tmp/data"; }

echo "window bench: $game against $floor, on Xvfb $DISPLAY (1280x1024x24), 540x960 windows"
echo "machine: $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg)"
cores_note
if command -v glxinfo > /dev/null; then
    echo "renderer: $(glxinfo -B 2> /dev/null | sed -n 's/^ *OpenGL renderer string: //p')"
fi

# --- Warm the private shader cache: one untimed run of each program and of each scene. ---
fresh
run "$tmp/warm.log" "$floor/floor_bare_window"
run "$tmp/warm.log" "$game" --frames 1 --data-dir "$tmp/data"
fresh
run "$tmp/warm.log" "$game" --frames 120 --data-dir "$tmp/data"
run "$tmp/warm.log" "$floor/floor_instanced_cubes" --frames 60
cached=$(find "$MESA_SHADER_CACHE_DIR" -type f 2> /dev/null | wc -l)
programs=$(find "$XDG_CACHE_HOME" -type f 2> /dev/null | wc -l)
echo "Mesa shader cache and the game's program cache: private ($tmp), warmed by one untimed" \
    "run of each program first ($cached and $programs files); every figure below is with them warm"
echo

# --- (a) and (c): start to first frame, and peak memory, in the same runs. A fresh start's
# first frame is the consent screen, which hides the board; a returning player's is the main
# screen over level 80's board, measured alongside. ---
"$floor/floor_level_setup" "$tmp/returning" "$tmp/returning.script" > /dev/null
game_wall=() bare_wall=() game_peak=() bare_peak=() back_wall=() back_peak=()
for i in $(seq "$runs"); do
    run "$tmp/a.log" "$floor/floor_bare_window"
    bare_wall+=("${m[wall_us]}")
    bare_peak+=("${m[peak_kb]}")
    fresh
    run "$tmp/a.log" "$game" --frames 1 --data-dir "$tmp/data"
    game_wall+=("${m[wall_us]}")
    game_peak+=("${m[peak_kb]}")
    run "$tmp/a.log" "$game" --frames 1 --data-dir "$tmp/returning"
    back_wall+=("${m[wall_us]}")
    back_peak+=("${m[peak_kb]}")
done
gw=$(median "${game_wall[@]}") bw=$(median "${bare_wall[@]}")
gp=$(median "${game_peak[@]}") bp=$(median "${bare_peak[@]}")
rw=$(median "${back_wall[@]}") rp=$(median "${back_peak[@]}")
ratio_a=$(ratio "$gw" "$bw")
echo "(a) start to exit around the first presented frame (whole process, spawn to reap)," \
    "$runs alternating runs each, median:"
echo "    game  rollpaint --frames 1 (fresh data dir): $(ms "$gw") ms" \
    "[$(list_ms "${game_wall[@]}")]"
echo "    floor floor_bare_window:                    $(ms "$bw") ms" \
    "[$(list_ms "${bare_wall[@]}")]"
echo "    ratio $ratio_a (target <= 1.50): $(verdict $(( (gw * 100 + bw / 2) / bw )) 150 \
"$(ms $(( gw - bw * 3 / 2 ))) ms")"
echo "    game, returning player (main screen over level 80's board): $(ms "$rw") ms" \
    "[$(list_ms "${back_wall[@]}")], ratio $(ratio "$rw" "$bw")"
echo

# --- (b): CPU per frame with the win wave running. Each program prints a line as a window of
# frames opens and another as it closes; floor_proc_measure takes the CPU time of all threads
# as each line appears, so start-up and the play before the win are not in the figure. ---
fresh
setup=$("$floor/floor_level_setup" "$tmp/data" "$tmp/level.script")
declare -A lv
for kv in $setup; do lv[${kv%%=*}]=${kv#*=}; done
# The window opens 4 s after the last move, when the win panel and the confetti have come and
# settled, and lasts 6 s of the wave. The marks are presses of a button that is not on screen:
# each one logs an error line (on stderr at once, in the trace with its frame number) and
# changes nothing.
settle=4 window_s=6
cube_f1=60 cube_f2=$(( 60 + window_s * 60 ))
game_cpf=() game_period=() cube_cpf=() cube_period=() wave_peak=() cube_peak=() silent=no
for _ in $(seq "$wave_runs"); do
    # Winning saves the next level, so every run starts from a store made afresh.
    fresh
    "$floor/floor_level_setup" "$tmp/data" "$tmp/level.script" > /dev/null
    printf 'wait %s\npress Close\nwait %s\npress Close\nwait 0.2\nquit\n' "$settle" "$window_s" \
        >> "$tmp/level.script"
    : > "$tmp/b.log"
    run --watch "rollpaint: error: $tmp/level.script:" "$tmp/b.log" \
        "$game" --script "$tmp/level.script" --data-dir "$tmp/data" --ads offline --seed 1 --trace
    grep -q "no audio device" "$tmp/b.log" && silent=yes
    won=$(grep -m 1 '"event":"win"' "$tmp/b.log" || true)
    mapfile -t marked < <(grep '"event":"log".*press Close' "$tmp/b.log")
    # Trace lines carry the frame number and the clock in seconds with four decimals.
    won_ms=-1
    if [[ $won =~ \"t\":([0-9]+)\.([0-9]{3}) ]]; then
        won_ms=$(( BASH_REMATCH[1] * 1000 + 10#${BASH_REMATCH[2]} ))
    fi
    frame=() mark_ms=()
    for line in "${marked[@]}"; do
        [[ $line =~ \"frame\":([0-9]+),\"t\":([0-9]+)\.([0-9]{3}) ]] || continue
        frame+=("${BASH_REMATCH[1]}")
        mark_ms+=($(( BASH_REMATCH[2] * 1000 + 10#${BASH_REMATCH[3]} )))
    done
    if (( won_ms < 0 )) || [ "${#frame[@]}" != 2 ] || [ "${m[marks]}" != 2 ] ||
        (( won_ms + 2000 > mark_ms[0] )); then
        echo "level ${lv[level]}: expected a win 2 s or more before two marks; got" \
            "${won:-no win}, ${#frame[@]} marks in the trace, ${m[marks]} seen live" >&2
        tail -n 20 "$tmp/b.log" >&2
        exit 1
    fi
    frames=$(( frame[1] - frame[0] ))
    game_cpf+=($(( (m[mark2_cpu_us] - m[mark1_cpu_us]) / frames )))
    game_period+=($(( (m[mark2_wall_us] - m[mark1_wall_us]) / frames )))
    wave_peak+=("${m[peak_kb]}")
    : > "$tmp/b.log"
    run --watch "mark frame" "$tmp/b.log" "$floor/floor_instanced_cubes" \
        --frames $(( cube_f2 + 10 )) --fps 60 --mark "$cube_f1" --mark "$cube_f2"
    frames=$(( cube_f2 - cube_f1 ))
    cube_cpf+=($(( (m[mark2_cpu_us] - m[mark1_cpu_us]) / frames )))
    cube_period+=($(( (m[mark2_wall_us] - m[mark1_wall_us]) / frames )))
    cube_peak+=("${m[peak_kb]}")
done
gc=$(median "${game_cpf[@]}") cc=$(median "${cube_cpf[@]}")
ratio_b=$(ratio "$gc" "$cc")
echo "(b) CPU per frame (user+system, all threads, from /proc/PID/stat), level ${lv[level]}'s" \
    "win wave, ${window_s} s window opening ${settle} s after the last move; both capped at" \
    "60 fps by sleeping, no vsync (Xvfb has no vertical blank); $wave_runs runs each, median:"
echo "    board: ${lv[walls]} walls + ${lv[floor]} floor tiles + ${lv[pillars]} base blocks =" \
    "${lv[pieces]} pieces; solved in ${lv[moves]} swipes"
echo "    game  rollpaint (wave):      $(ms "$gc") ms/frame  [$(list_ms "${game_cpf[@]}")]," \
    "frame period $(ms "$(median "${game_period[@]}")") ms"
echo "    floor floor_instanced_cubes: $(ms "$cc") ms/frame  [$(list_ms "${cube_cpf[@]}")]," \
    "frame period $(ms "$(median "${cube_period[@]}")") ms"
echo "    ratio $ratio_b (target <= 1.30): $(verdict $(( (gc * 100 + cc / 2) / cc )) 130 \
"$(ms $(( gc - cc * 13 / 10 ))) ms/frame")"
if [ "$silent" = yes ]; then echo "    (no audio device here: the game ran silent, no mixing)"; fi
echo

extra=$(( gp - bp ))
echo "(c) peak resident memory (VmHWM at exit), (a)'s runs, median:"
echo "    game  rollpaint --frames 1: $(mb "$gp") MiB   [$(list_mb "${game_peak[@]}")]"
echo "    floor floor_bare_window:    $(mb "$bp") MiB   [$(list_mb "${bare_peak[@]}")]"
echo "    game above floor: $(mb "$extra") MiB (target <= 25.0): $(verdict "$extra" 25600 \
"$(mb $(( extra - 25600 ))) MiB")"
echo "    game, returning player: $(mb "$rp") MiB [$(list_mb "${back_peak[@]}")]," \
    "$(mb $(( rp - bp ))) MiB above floor"
echo "    for scale, from (b)'s runs: the game through level ${lv[level]} and its wave peaks at" \
    "$(mb "$(median "${wave_peak[@]}")") MiB; floor_instanced_cubes, which draws only the" \
    "board, at $(mb "$(median "${cube_peak[@]}")") MiB"
echo
echo "summary: (a) ratio $ratio_a (returning player $(ratio "$rw" "$bw"))   (b) ratio $ratio_b" \
    "  (c) +$(mb "$extra") MiB (returning player +$(mb $(( rp - bp ))) MiB)"
echo "CPU figures grow when the machine is busy (load above): compare ratios from the same run."
echo "reproduce: cmake -S . -B $build -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF &&" \
    "cmake --build $build --target rollpaint floor_proc_measure floor_level_setup" \
    "floor_bare_window floor_instanced_cubes && bench/window_bench.sh $build"

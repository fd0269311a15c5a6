#!/usr/bin/env bash
# The windowed game against the least the same work costs (the programs in bench/floor), on a
# private Xvfb with Mesa's software rasteriser, every figure a ratio or difference within one
# interleaved run:
#   (a) process start to exit around the first presented frame: rollpaint --frames 1, with a
#       fresh data dir (the consent screen) and as a returning player (the main screen over level
#       80's board), against floor_bare_window (the same window and GL ES 3.0 context, cleared,
#       presented); and, for scale, against floor_bare_window --triangle (one flat triangle
#       drawn, the least any drawn frame costs) and floor_instanced_cubes --frames 1 (the board
#       drawn once)
#   (b) CPU time per frame, all threads, with level 80 won and its win wave running, against
#       floor_instanced_cubes (one lit cube per board piece, one instanced draw); both paced at
#       60 fps by sleeping
#   (c) wall time per frame over the same wave with nothing pacing either program (the game's
#       frame cap turned off in a copy of its content, the floor at --fps 0)
#   (d) peak resident memory (VmHWM at exit): the returning player's first frame against
#       floor_instanced_cubes' first frame, and (b)'s runs, which play for over 10 s, against
#       the floor's (b) runs, held open as long
# Each figure prints min/median/max of both programs, the ratio (or difference) of the medians
# with the range of the pair-by-pair ratios, and its target's verdict.
# Usage: bench/window_bench.sh [build-dir]     (default: build)
#   RUNS=10       runs of each program in (a), alternating
#   WAVE_RUNS=3   runs of each program in (b) and in (c)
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
assets="$(dirname "$0")/../assets"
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

# The game's content with its frame cap off, for (c): everything else as shipped.
cp -r "$assets" "$tmp/uncapped"
sed -i 's/"limitFrameRate": true/"limitFrameRate": false/' "$tmp/uncapped/scene.json"
if ! grep -q '"limitFrameRate": false' "$tmp/uncapped/scene.json"; then
    echo "no limitFrameRate setting to turn off in $assets/scene.json" >&2
    exit 1
fi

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
sorted() { printf '%s\n' "$@" | sort -n; }
median() {  # integers: the middle one, or the mean of the middle two
    local s n
    mapfile -t s < <(sorted "$@")
    n=${#s[@]}
    if (( n % 2 )); then
        echo "${s[n / 2]}"
    else
        echo $(( (s[n / 2 - 1] + s[n / 2]) / 2 ))
    fi
}
lowest() { sorted "$@" | head -n 1; }
highest() { sorted "$@" | tail -n 1; }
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
x100() { echo $(( ($1 * 100 + $2 / 2) / $2 )); }  # a / b in hundredths
hundredths() { printf '%d.%02d' $(( $1 / 100 )) $(( $1 % 100 )); }
spread() {  # unit values...: "min / median / max" in the unit (ms or mb)
    echo "$($1 "$(lowest "${@:2}")") / $($1 "$(median "${@:2}")") / $($1 "$(highest "${@:2}")")"
}

# Every figure's line for the summary table, in the order printed.
summary=()
# ratio_figure NAME UNIT TARGETx100 "game values" "floor values": prints both programs' spread,
# the ratio of the medians with the range of the pair-by-pair ratios, and the verdict.
# A target of - gives the ratio for scale only.
ratio_figure() {
    local name=$1 unit=$2 target=$3 g f pairs=() i r verdict bound said
    read -ra g <<< "$4"
    read -ra f <<< "$5"
    for i in "${!g[@]}"; do pairs+=("$(x100 "${g[i]}" "${f[i]}")"); done
    r=$(x100 "$(median "${g[@]}")" "$(median "${f[@]}")")
    if [ "$target" = - ]; then
        verdict="for scale" bound="-" said="no target"
    else
        verdict="target met" bound="<= $(hundredths "$target")x"
        said="target <= $(hundredths "$target")"
        (( r <= target )) || verdict="target MISSED"
    fi
    echo "    game  min/median/max: $(spread "$unit" "${g[@]}") $unit"
    echo "    floor min/median/max: $(spread "$unit" "${f[@]}") $unit"
    echo "    ratio of medians $(hundredths "$r") (pairs $(hundredths "$(lowest "${pairs[@]}")")" \
        "to $(hundredths "$(highest "${pairs[@]}")"); $said): $verdict"
    summary+=("$(printf '%-44s %-34s %-8s %s' "$name" \
        "$(hundredths "$r")x ($(hundredths "$(lowest "${pairs[@]}")")-$(hundredths \
        "$(highest "${pairs[@]}")"))" "$bound" "$verdict")")
}
# memory_figure NAME TARGET_KB "game KiB" "floor KiB": the same for peak memory, as the
# difference of the medians.
memory_figure() {
    local name=$1 target=$2 g f pairs=() i d verdict
    read -ra g <<< "$3"
    read -ra f <<< "$4"
    for i in "${!g[@]}"; do pairs+=($(( g[i] - f[i] ))); done
    d=$(( $(median "${g[@]}") - $(median "${f[@]}") ))
    verdict="target met"
    (( d <= target )) || verdict="target MISSED"
    echo "    game  min/median/max: $(spread mb "${g[@]}") MiB"
    echo "    floor min/median/max: $(spread mb "${f[@]}") MiB"
    echo "    game above floor, medians: $(mb "$d") MiB (pairs $(mb "$(lowest "${pairs[@]}")") to" \
        "$(mb "$(highest "${pairs[@]}")"); target <= +$(mb "$target")): $verdict"
    summary+=("$(printf '%-44s %-34s %-8s %s' "$name" \
        "$( (( d < 0 )) || echo +)$(mb "$d") MiB ($(mb "$(lowest "${pairs[@]}")") to $(mb \
        "$(highest "${pairs[@]}")"))" \
        "<= +$(mb "$target")" "$verdict")")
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
run "$tmp/warm.log" "$floor/floor_bare_window" --triangle
run "$tmp/warm.log" "$game" --frames 1 --data-dir "$tmp/data"
fresh
run "$tmp/warm.log" "$game" --frames 120 --data-dir "$tmp/data"
run "$tmp/warm.log" "$floor/floor_instanced_cubes" --frames 60
# The level's board, its win and the confetti need programs the main screen does not; without
# this the first wave run below compiles them, and its peak memory is that compile's.
fresh
"$floor/floor_level_setup" "$tmp/data" "$tmp/warm.script" > /dev/null
printf 'wait 2\nquit\n' >> "$tmp/warm.script"
run "$tmp/warm.log" "$game" --script "$tmp/warm.script" --data-dir "$tmp/data" --ads offline --seed 1
fresh
cached=$(find "$MESA_SHADER_CACHE_DIR" -type f 2> /dev/null | wc -l)
programs=$(find "$XDG_CACHE_HOME" -type f 2> /dev/null | wc -l)
echo "Mesa shader cache and the game's program cache: private ($tmp), warmed by one untimed" \
    "run of each program first ($cached and $programs files); every figure below is with them warm"
echo

# --- (a), and (d)'s first frame: start to first frame and peak memory, in the same runs. A
# fresh start's first frame is the consent screen, which hides the board; a returning player's
# is the main screen over level 80's board, whose memory is set against the board floor's. ---
"$floor/floor_level_setup" "$tmp/returning" "$tmp/returning.script" > /dev/null
game_wall=() bare_wall=() triangle_wall=() back_wall=() back_peak=()
cube_first_wall=() cube_first_peak=()
for _ in $(seq "$runs"); do
    run "$tmp/a.log" "$floor/floor_bare_window"
    bare_wall+=("${m[wall_us]}")
    run "$tmp/a.log" "$floor/floor_bare_window" --triangle
    triangle_wall+=("${m[wall_us]}")
    fresh
    run "$tmp/a.log" "$game" --frames 1 --data-dir "$tmp/data"
    game_wall+=("${m[wall_us]}")
    run "$tmp/a.log" "$game" --frames 1 --data-dir "$tmp/returning"
    back_wall+=("${m[wall_us]}")
    back_peak+=("${m[peak_kb]}")
    run "$tmp/a.log" "$floor/floor_instanced_cubes" --frames 1
    cube_first_wall+=("${m[wall_us]}")
    cube_first_peak+=("${m[peak_kb]}")
done
echo "(a) start to exit around the first presented frame (whole process, spawn to reap)," \
    "$runs alternating runs each:"
echo "  fresh data dir: rollpaint --frames 1 against floor_bare_window"
ratio_figure "(a) start, fresh data dir / bare window" ms 110 "${game_wall[*]}" "${bare_wall[*]}"
echo "  returning player (main screen over level 80's board): rollpaint --frames 1 against" \
    "floor_bare_window"
ratio_figure "(a) start, returning player / bare window" ms 115 "${back_wall[*]}" \
    "${bare_wall[*]}"
# The bare window draws nothing, and a first draw has costs of its own in llvmpipe: its code
# generation, and an exit that takes several milliseconds longer to unmap what drawing mapped.
# One triangle pays them all, so it is the least any drawn first frame costs.
echo "  for scale, both against floor_bare_window --triangle (one flat triangle drawn, presented)"
ratio_figure "(a) start, fresh / one triangle drawn" ms - "${game_wall[*]}" "${triangle_wall[*]}"
ratio_figure "(a) start, returning / one triangle drawn" ms - "${back_wall[*]}" \
    "${triangle_wall[*]}"
echo "  for scale, both against floor_instanced_cubes --frames 1 (level 80's board drawn once," \
    "presented)"
ratio_figure "(a) start, fresh / board drawn once" ms - "${game_wall[*]}" "${cube_first_wall[*]}"
ratio_figure "(a) start, returning / board drawn once" ms - "${back_wall[*]}" \
    "${cube_first_wall[*]}"
echo

# --- (b), (c) and (d) after play: the win wave. Each program prints a line as a window of
# frames opens and another as it closes; floor_proc_measure takes the wall and CPU time of all
# threads as each line appears, so start-up and the play before the win are not in the figure.
fresh
setup=$("$floor/floor_level_setup" "$tmp/data" "$tmp/level.script")
declare -A lv
for kv in $setup; do lv[${kv%%=*}]=${kv#*=}; done
# The window opens 4 s after the last move, when the win panel and the confetti have come and
# settled, and lasts 6 s of the wave. The marks are presses of a button that is not on screen:
# each one logs an error line (on stderr at once, in the trace with its frame number) and
# changes nothing.
settle=4 window_s=6
# The board floor's frames: its window opens once its first second is over. Paced, it spans
# the game's 6 s and the run lasts as long as the game's play (so its peak memory is that of as
# long a run); unpaced, its window is a fixed number of frames.
cube_f1=60 cube_f2=$(( 60 + window_s * 60 ))
cube_frames=$(( (lv[won_by_ms] / 1000 + settle + window_s) * 60 ))
fast_frames=2000
silent=no
wave() {  # content-dir: one game run through the level and its wave; sets frames and marks
    local won marked line won_ms
    # Winning saves the next level, so every run starts from a store made afresh.
    fresh
    "$floor/floor_level_setup" "$tmp/data" "$tmp/level.script" > /dev/null
    printf 'wait %s\npress Close\nwait %s\npress Close\nwait 0.2\nquit\n' "$settle" "$window_s" \
        >> "$tmp/level.script"
    : > "$tmp/b.log"
    run --watch "rollpaint: error: $tmp/level.script:" "$tmp/b.log" "$game" --assets "$1" \
        --script "$tmp/level.script" --data-dir "$tmp/data" --ads offline --seed 1 --trace
    grep -q "no audio device" "$tmp/b.log" && silent=yes
    won=$(grep -m 1 '"event":"win"' "$tmp/b.log" || true)
    mapfile -t marked < <(grep '"event":"log".*press Close' "$tmp/b.log")
    # Trace lines carry the frame number and the clock in seconds with four decimals.
    won_ms=-1
    if [[ $won =~ \"t\":([0-9]+)\.([0-9]{3}) ]]; then
        won_ms=$(( BASH_REMATCH[1] * 1000 + 10#${BASH_REMATCH[2]} ))
    fi
    local frame=() mark_ms=()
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
}
cubes() {  # frames fps first-mark second-mark: one floor run; sets frames
    : > "$tmp/b.log"
    run --watch "mark frame" "$tmp/b.log" "$floor/floor_instanced_cubes" --frames "$1" \
        --fps "$2" --mark "$3" --mark "$4"
    frames=$(( $4 - $3 ))
}
game_cpf=() game_period=() cube_cpf=() cube_period=() wave_peak=() cube_peak=()
game_wpf=() game_fast_cpf=() cube_wpf=() cube_fast_cpf=()
for _ in $(seq "$wave_runs"); do
    wave "$assets"
    game_cpf+=($(( (m[mark2_cpu_us] - m[mark1_cpu_us]) / frames )))
    game_period+=($(( (m[mark2_wall_us] - m[mark1_wall_us]) / frames )))
    wave_peak+=("${m[peak_kb]}")
    cubes "$cube_frames" 60 "$cube_f1" "$cube_f2"
    cube_cpf+=($(( (m[mark2_cpu_us] - m[mark1_cpu_us]) / frames )))
    cube_period+=($(( (m[mark2_wall_us] - m[mark1_wall_us]) / frames )))
    cube_peak+=("${m[peak_kb]}")
    wave "$tmp/uncapped"
    game_wpf+=($(( (m[mark2_wall_us] - m[mark1_wall_us]) / frames )))
    game_fast_cpf+=($(( (m[mark2_cpu_us] - m[mark1_cpu_us]) / frames )))
    cubes $(( cube_f1 + fast_frames + 10 )) 0 "$cube_f1" $(( cube_f1 + fast_frames ))
    cube_wpf+=($(( (m[mark2_wall_us] - m[mark1_wall_us]) / frames )))
    cube_fast_cpf+=($(( (m[mark2_cpu_us] - m[mark1_cpu_us]) / frames )))
done
echo "(b) CPU per frame (user+system, all threads, from /proc/PID/stat), level ${lv[level]}'s" \
    "win wave, ${window_s} s window opening ${settle} s after the last move; both capped at" \
    "60 fps by sleeping, no vsync (Xvfb has no vertical blank); $wave_runs runs each:"
echo "    board: ${lv[walls]} walls + ${lv[floor]} floor tiles + ${lv[pillars]} base blocks =" \
    "${lv[pieces]} pieces; solved in ${lv[moves]} swipes"
echo "    frame period, medians: game $(ms "$(median "${game_period[@]}")") ms, floor" \
    "$(ms "$(median "${cube_period[@]}")") ms"
ratio_figure "(b) CPU/frame at 60 fps / board cubes" ms 110 "${game_cpf[*]}" "${cube_cpf[*]}"
if [ "$silent" = yes ]; then echo "    (no audio device here: the game ran silent, no mixing)"; fi
echo
echo "(c) wall time per frame, nothing pacing either program: the game's frame cap off, over the" \
    "same wave window; floor_instanced_cubes --fps 0 over $fast_frames frames; $wave_runs runs each:"
ratio_figure "(c) wall/frame uncapped / board cubes" ms 120 "${game_wpf[*]}" "${cube_wpf[*]}"
echo "    for scale, CPU per frame in the same runs: game" \
    "$(ms "$(median "${game_fast_cpf[@]}")") ms, floor $(ms "$(median "${cube_fast_cpf[@]}")") ms"
echo
echo "(d) peak resident memory (VmHWM at exit) above the board floor's:"
echo "  first frame: (a)'s returning player against floor_instanced_cubes --frames 1"
memory_figure "(d) peak memory, first frame" 2048 "${back_peak[*]}" "${cube_first_peak[*]}"
echo "  after play: (b)'s game runs (level ${lv[level]} played, won and its wave), against the" \
    "floor's (b) runs, $(( cube_frames / 60 )) s each"
memory_figure "(d) peak memory, after 10 s and more of play" 2048 "${wave_peak[*]}" \
    "${cube_peak[*]}"
echo
echo "summary (cores: ${CORES:-all}; ratio of medians, pair-by-pair range in brackets):"
printf '  %s\n' "${summary[@]}"
echo "CPU figures grow when the machine is busy (load above): compare ratios from the same run."
echo "reproduce: cmake -S . -B $build -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF &&" \
    "cmake --build $build --target rollpaint floor_proc_measure floor_level_setup" \
    "floor_bare_window floor_instanced_cubes && bench/window_bench.sh $build" \
    "(CORES=2 for two cores)"

# Shared by the end-to-end tests (sourced): a private X server, the real game under it, its trace
# followed live, and clean-up. Each test script is called as: script.sh GAME_BINARY PNG_PROBE
set -euo pipefail

GAME=${1:?usage: $0 ROLLPAINT_BINARY PNG_PROBE}
PROBE=${2:?usage: $0 ROLLPAINT_BINARY PNG_PROBE}
E2E_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
ASSETS=$(cd "$E2E_DIR/../../assets" && pwd)
WORK=$(mktemp -d "${TMPDIR:-/tmp}/rollpaint-e2e.XXXXXX")
TEST_NAME=$(basename "$0" .sh)

# The software rasteriser is the one GL every CI machine has; the tests must not depend on a GPU.
export LIBGL_ALWAYS_SOFTWARE=1
# No sound device on CI; tests that listen set the disk driver themselves.
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
unset WAYLAND_DISPLAY
# Built shader programs, the window's remembered place and any save the test does not name are
# kept here rather than in the user's own folders.
export XDG_CACHE_HOME="$WORK/cache" XDG_CONFIG_HOME="$WORK/config" XDG_DATA_HOME="$WORK/share"

XVFB_PID=""
GAME_PID=""
RUN=""
FAILED=0

log() { echo "[$TEST_NAME $(date +%T)] $*"; }

fail() {
    FAILED=1
    echo "FAIL [$TEST_NAME]: $*" >&2
    if [ -n "$RUN" ]; then
        echo "--- game stderr ($RUN.err) ---" >&2
        tail -n 20 "$RUN.err" >&2 2>/dev/null || true
        echo "--- last trace lines ($RUN.trace) ---" >&2
        grep -v '"event":"ad"' "$RUN.trace" 2>/dev/null | tail -n 25 >&2 || true
    fi
    echo "(files kept in $WORK)" >&2
    exit 1
}

cleanup() {
    local rc=$?
    if [ -n "$GAME_PID" ] && kill -0 "$GAME_PID" 2>/dev/null; then
        kill -TERM "$GAME_PID" 2>/dev/null || true
        for _ in $(seq 50); do kill -0 "$GAME_PID" 2>/dev/null || break; sleep 0.1; done
        kill -KILL "$GAME_PID" 2>/dev/null || true
    fi
    if [ -n "$XVFB_PID" ]; then
        kill -TERM "$XVFB_PID" 2>/dev/null || true
        wait "$XVFB_PID" 2>/dev/null || true
    fi
    if [ "$rc" -eq 0 ] && [ "$FAILED" -eq 0 ] && [ -z "${E2E_KEEP:-}" ]; then rm -rf "$WORK"; fi
}
trap cleanup EXIT
# A timeout's signal must still run the clean-up, or Xvfb and the game outlive the test.
trap 'exit 143' TERM INT

require() {
    local tool
    for tool in "$@"; do
        command -v "$tool" >/dev/null || fail "'$tool' is not installed; bash scripts/setup installs it"
    done
}

# start_xvfb [WIDTHxHEIGHT]: starts Xvfb (800x1100 unless told) on a display number it picks
# itself, so tests can run side by side. Without
# -noreset the server resets when its last client leaves and refuses connections meanwhile, so a
# program that closes its window and opens the next one at once would find no display.
start_xvfb() {
    require Xvfb xdotool
    [ -x "$GAME" ] || fail "game binary $GAME is missing"
    [ -x "$PROBE" ] || fail "png_probe binary $PROBE is missing"
    Xvfb -displayfd 3 -screen 0 "${1:-800x1100}x24" -nolisten tcp -noreset 3>"$WORK/display" 2>"$WORK/xvfb.log" &
    XVFB_PID=$!
    # Xvfb writes the number (and a newline) only once it accepts clients.
    local waited=0
    until grep -q '^[0-9][0-9]*$' "$WORK/display" 2>/dev/null; do
        kill -0 "$XVFB_PID" 2>/dev/null || fail "Xvfb did not start: $(tail -n 5 "$WORK/xvfb.log")"
        [ "$waited" -lt 300 ] || fail "Xvfb did not report a display within 30 s: $(tail -n 5 "$WORK/xvfb.log")"
        sleep 0.1
        waited=$((waited + 1))
    done
    export DISPLAY=":$(cat "$WORK/display")"
    log "Xvfb on $DISPLAY"
}

# start_game NAME OPTIONS...: the game, windowed, in the background; its trace in $WORK/NAME.trace.
start_game() {
    RUN="$WORK/$1"
    shift
    # The game writes each trace line out as it happens, so the test follows the file live.
    "$GAME" --trace --ads "${E2E_ADS:-offline}" --assets "$ASSETS" "$@" >"$RUN.trace" 2>"$RUN.err" &
    GAME_PID=$!
    log "started $(basename "$RUN") (pid $GAME_PID): $*"
}

# write_script NAME: the game's --script file from stdin; prints its path.
write_script() {
    cat >"$WORK/$1.script"
    echo "$WORK/$1.script"
}

# play_script NAME: a first start's script: accept the consent screen, press Play, then the
# commands from stdin; prints its path.
play_script() {
    { printf 'wait 1\npress acceptButton\nwait 1\npress nextButton\n'; cat; } | write_script "$1"
}

# first_level_script NAME: play_script that paints level 1 with its four swipes, each rolled out
# before the next; prints its path.
first_level_script() {
    play_script "$1" <<'EOF'
wait 1.5
swipe right
wait 1.5
swipe down
wait 1.5
swipe left
wait 1.5
swipe up
EOF
}

game_alive() { [ -n "$GAME_PID" ] && kill -0 "$GAME_PID" 2>/dev/null; }

trace_count() { grep -cF -- "$1" "$RUN.trace" 2>/dev/null || true; }

# wait_trace PATTERN SECONDS [MIN_COUNT]: until the trace has MIN_COUNT (default 1) lines matching
# the fixed string PATTERN. Fails if the game ends first or the time runs out.
wait_trace() {
    local pattern=$1 seconds=$2 min=${3:-1} tries=0
    while :; do
        [ "$(grep -cF -- "$pattern" "$RUN.trace" 2>/dev/null || true)" -ge "$min" ] && return 0
        if ! game_alive; then
            # It may have written the line just before it ended.
            [ "$(grep -cF -- "$pattern" "$RUN.trace" 2>/dev/null || true)" -ge "$min" ] && return 0
            fail "the game ended before the trace showed $pattern"
        fi
        [ "$tries" -lt $((seconds * 20)) ] || fail "no $pattern in the trace within $seconds s"
        sleep 0.05
        tries=$((tries + 1))
    done
}

# wait_exit SECONDS: waits for the game to end by itself; sets GAME_RC.
wait_exit() {
    local seconds=$1 tries=0
    while game_alive; do
        [ "$tries" -lt $((seconds * 10)) ] || fail "the game did not exit within $seconds s"
        sleep 0.1
        tries=$((tries + 1))
    done
    GAME_RC=0
    wait "$GAME_PID" || GAME_RC=$?
    GAME_PID=""
}

# stop_game SECONDS: SIGTERM, then the game must end on its own within SECONDS with code 0.
stop_game() {
    kill -TERM "$GAME_PID" 2>/dev/null || true
    wait_exit "$1"
    [ "$GAME_RC" -eq 0 ] || fail "the game exited with code $GAME_RC after SIGTERM"
}

# The game's window; SDL names it after the game. With no window manager the keyboard follows the
# pointer, so tests move the pointer into the window before typing.
game_window() {
    local id
    id=$(timeout 60 xdotool search --sync --onlyvisible --name Rollpaint 2>/dev/null | head -n 1) || true
    [ -n "$id" ] || fail "no visible window named Rollpaint within 60 s"
    echo "$id"
}

# x_drag WINDOW DX DY: a real mouse drag through the X server from the window's middle, made of
# many small moves of a few pixels each, as a mouse or touchpad sends them: none alone is a
# swipe, the moves of one frame together are.
x_drag() {
    local win=$1 dx=$2 dy=$3 x y step steps=30 moves=()
    read -r x y < <(xdotool getwindowgeometry "$win" | sed -n 's/.*Geometry: \([0-9]*\)x\([0-9]*\).*/\1 \2/p') ||
        fail "xdotool cannot read the geometry of window $win"
    x=$((x / 2))
    y=$((y / 2))
    xdotool mousemove --window "$win" "$x" "$y" mousedown 1
    sleep 0.03
    for step in $(seq 1 $steps); do
        moves+=(mousemove --window "$win" $((x + dx * step / steps)) $((y + dy * step / steps)))
    done
    # One xdotool run sends them all within a frame or two.
    xdotool "${moves[@]}"
    sleep 0.03
    xdotool mouseup 1
}

# x_roll WINDOW right|left|up|down: drags that way until the trace shows a roll start, then waits
# for its end. A drag before the ball takes input, or during a roll, is ignored by the game, and one
# more drag the same way once the ball lies at the wall changes nothing: retrying is safe.
x_roll() {
    local win=$1 dir=$2 dx=0 dy=0 started ended attempt
    case $dir in
        right) dx=90 ;; left) dx=-90 ;; up) dy=-90 ;; down) dy=90 ;;
    esac
    started=$(trace_count '"name":"glide"')
    ended=$(trace_count '"name":"crashed"')
    for attempt in 1 2 3 4 5; do
        x_drag "$win" "$dx" "$dy"
        for _ in $(seq 60); do
            if [ "$(trace_count '"name":"glide"')" -gt "$started" ]; then
                wait_trace '"name":"crashed"' 30 $((ended + 1))
                return 0
            fi
            game_alive || fail "the game ended during the $dir drag"
            sleep 0.05
        done
        log "drag $dir (attempt $attempt) did not roll the ball; dragging again"
    done
    fail "five real mouse drags $dir never rolled the ball"
}

# Painted cells of the current run, one "col row" a line, in order.
painted_cells() {
    sed -n 's/.*"event":"paint","col":\([0-9]*\),"row":\([0-9]*\).*/\1 \2/p' "$RUN.trace"
}

# last_field EVENT FIELD: the numeric FIELD of the last EVENT line of the current run's trace.
last_field() {
    { grep -F "\"event\":\"$1\"" "$RUN.trace" || true; } | tail -n 1 | sed -n "s/.*\"$2\":\([0-9-]*\).*/\1/p"
}

# skin_colour INDEX KEY: RRGGBB of a skin's colour in assets/scene.json (skins are one object each,
# in index order).
skin_colour() {
    local value
    value=$(sed -n '/"skins"/,/\]/p' "$ASSETS/scene.json" | tr -d '\n' | grep -o '{[^}]*}' |
        sed -n "$(($1 + 1))p" | grep -o "\"$2\": *\"#[0-9A-Fa-f]\{6\}\"" | sed 's/.*#//; s/"//')
    [ -n "$value" ] || fail "no colour $2 for skin $1 in $ASSETS/scene.json"
    echo "$value"
}

# The screenshot must be a real frame of the default window size.
check_png() {
    [ -s "$1" ] || fail "no screenshot at $1"
    local size
    size=$("$PROBE" size "$1") || fail "$1 is not a readable PNG"
    [ "$size" = "540 960" ] || fail "$1 is $size, not the window's 540 960"
}

# pixels FILE TOLERANCE RRGGBB...: pixels of the screenshot near any of the colours.
pixels() { "$PROBE" count "$@" || fail "png_probe could not read $1"; }

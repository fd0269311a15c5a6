#!/usr/bin/env bash
# Ended mid-roll, the game exits cleanly at once, and the next start on the same data continues:
# no consent screen again, and the level it had reached (2, so a lost save would show) is built.
source "$(dirname "$0")/common.sh"
start_xvfb
DATA="$WORK/data"

script=$(first_level_script first)
start_game first --seed 9 --data-dir "$DATA" --script "$script" --screenshot "$WORK/first.png"
win=$(game_window)
wait_trace '"name":"WinPanel","active":true' 90

# Enter, typed through the X server, presses the win panel's next button; pressed too early it
# is not there yet, so press again until the next level starts.
xdotool mousemove --window "$win" 20 20
for attempt in 1 2 3 4 5 6; do
    xdotool key Return
    for _ in $(seq 40); do
        grep -qF '"event":"board","level":2' "$RUN.trace" && break 2
        sleep 0.05
    done
    log "Enter (attempt $attempt) did not start level 2 yet"
done
wait_trace '"event":"board","level":2' 30
grep -F '"event":"save","key":"Level"' "$RUN.trace" | tail -n 1 | grep -qF '"value":1' ||
    fail "reaching level 2 did not save it"
sleep 1  # the ball takes input shortly after the level is built; an early drag is retried anyway

# Level 2 starts at (2,4): left to (1,4), then down through (1,3) and (1,2) to (1,1).
x_roll "$win" left
# The roll starts at the drag's first step, and lasts about a quarter of a second: the drag runs
# in the background so the signal can follow the roll's start at once.
started=$(trace_count '"name":"glide"')
for attempt in 1 2 3 4 5; do
    x_drag "$win" 0 90 &
    drag=$!
    for _ in $(seq 300); do
        [ "$(trace_count '"name":"glide"')" -gt "$started" ] && break 2
        game_alive || fail "the game ended during the drag down"
        sleep 0.01
    done
    wait "$drag" || true
    log "drag down (attempt $attempt) did not roll the ball; dragging again"
done
[ "$(trace_count '"name":"glide"')" -gt "$started" ] || fail "five real mouse drags down never rolled the ball"
stop_game 10
wait "$drag" 2>/dev/null || true
# The roll's start and end sounds tell whether the signal came before its end.
if grep -E '"name":"(glide|crashed)"' "$RUN.trace" | tail -n 1 | grep -qF glide; then
    log "closed mid-roll"
else
    log "note: the roll had ended before the signal arrived (a slow machine); the exit is checked all the same"
fi
check_png "$WORK/first.png"
first_board=$(grep -F '"event":"board"' "$RUN.trace" | tail -n 1 | sed 's/.*"event":"board",//') || true

# The second start on the same data.
script=$(write_script second <<'EOF'
wait 1.5
press nextButton
wait 1.5
quit
EOF
)
start_game second --seed 9 --data-dir "$DATA" --script "$script"
wait_exit 60
[ "$GAME_RC" -eq 0 ] || fail "the second start exited with code $GAME_RC"
grep -qF '"name":"ConsentPanel","active":true' "$RUN.trace" && fail "the consent screen came back after it was accepted"
grep -qF '"event":"log"' "$RUN.trace" && fail "the second start logged an error: $(grep -m1 -F '"event":"log"' "$RUN.trace")"
second_board=$(grep -m1 -F '"event":"board"' "$RUN.trace" | sed 's/.*"event":"board",//') || true
[ "$second_board" = "$first_board" ] || fail "the second start built $second_board, the first had reached $first_board"
grep -qF '"name":"PlayPanel","active":true' "$RUN.trace" || fail "the start panel's Play did not start the level"
log "ok: both starts at $first_board"

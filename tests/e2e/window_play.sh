#!/usr/bin/env bash
# The real game in a real window, played with real mouse drags through the X server: the drags
# roll the ball the way they go, and the screenshots show the board in the skin's colours, painted
# where the ball went.
source "$(dirname "$0")/common.sh"
start_xvfb
SEED=${E2E_SEED:-7}  # any seed works: the colours are looked up for the skin it picks

# 1. The board as it stands before any roll.
script=$(printf 'wait 2\nquit\n' | play_script before)
start_game before --seed "$SEED" --data-dir "$WORK/before-data" --script "$script" --screenshot "$WORK/before.png"
wait_exit 90
[ "$GAME_RC" -eq 0 ] || fail "the game exited with code $GAME_RC"
grep -qF '"event":"board","level":1,"width":5,"height":6' "$RUN.trace" || fail "level 1 (5x6) was not built"
wait_trace '"name":"PlayPanel","active":true' 1
[ -z "$(painted_cells)" ] || fail "cells were painted without any input: $(painted_cells | tr '\n' ',')"
skin=$(last_field skin index)
[ -n "$skin" ] || fail "the trace names no skin"
cell0=$(skin_colour "$skin" cell0)
cell1=$(skin_colour "$skin" cell1)
track0=$(skin_colour "$skin" track0)
track1=$(skin_colour "$skin" track1)
log "skin $skin: cells #$cell0 #$cell1, track #$track0 #$track1"
check_png "$WORK/before.png"
# Lighting shades each cell a little. The unpainted shades lie within 6 steps of the board's white
# frame, so they need a tight match; the painted ones stand apart from everything else.
CELL_TOL=5
TRACK_TOL=14
before_cell0=$(pixels "$WORK/before.png" $CELL_TOL "$cell0")
before_cell1=$(pixels "$WORK/before.png" $CELL_TOL "$cell1")
before_track=$(pixels "$WORK/before.png" $TRACK_TOL "$track0" "$track1")
log "before: cell0 $before_cell0, cell1 $before_cell1, track $before_track pixels"
# Level 1 has 10 floor cells of about 80x75 px each, half of each shade.
[ "$before_cell0" -ge 4000 ] || fail "the board's light cells (#$cell0) cover only $before_cell0 px"
[ "$before_cell1" -ge 4000 ] || fail "the board's dark cells (#$cell1) cover only $before_cell1 px"
[ "$before_track" -le 3000 ] || fail "the painted colours already cover $before_track px before any roll"
# The consent screen's green accept button is gone once play starts.
[ "$(pixels "$WORK/before.png" 6 1F9D5C)" -le 200 ] || fail "a green button (consent or win panel) still shows during play"

# 2. The same start, then two real drags: right along the top row, down the right-hand column.
script=$(play_script drags </dev/null)
start_game drags --seed "$SEED" --data-dir "$WORK/drags-data" --script "$script" --screenshot "$WORK/after.png"
win=$(game_window)
wait_trace '"name":"PlayPanel","active":true' 60
# The ball takes input 0.8 s after the panel opens; a drag before that is retried anyway.
sleep 1
[ "$(last_field skin index)" = "$skin" ] || fail "the same seed chose skin $(last_field skin index), not $skin"

x_roll "$win" right
cells=$(painted_cells | tr '\n' ',')
[ "$cells" = "1 4,2 4,3 4," ] || fail "a drag to the right painted '$cells', not the top row 1-3"

# Screen down is the board's decreasing row.
x_roll "$win" down
cells=$(painted_cells | tr '\n' ',')
[ "$cells" = "1 4,2 4,3 4,3 3,3 2,3 1," ] || fail "a drag down then painted '$cells', not column 3 down to row 1"
grep -qF '"event":"win"' "$RUN.trace" && fail "two of the four rolls already won the level"

# Escape, typed through the X server, asks before quitting, and a second Escape answers no. The
# game ends at SIGTERM, taking the screenshot then.
xdotool mousemove --window "$win" 20 20
xdotool key Escape
wait_trace '"name":"QuitPanel","active":true' 30
xdotool key Escape
wait_trace '"name":"QuitPanel","active":false' 30
stop_game 30
check_png "$WORK/after.png"
after_cell=$(pixels "$WORK/after.png" $CELL_TOL "$cell0" "$cell1")
after_track=$(pixels "$WORK/after.png" $TRACK_TOL "$track0" "$track1")
log "after: cells $after_cell, track $after_track pixels"
# Six painted cells: far more paint than before, and that much less unpainted floor.
[ "$after_track" -ge $((before_track + 6000)) ] ||
    fail "the painted colours cover $after_track px after two rolls, $before_track before"
[ "$after_cell" -le $((before_cell0 + before_cell1 - 5000)) ] ||
    fail "unpainted floor covers $after_cell px after two rolls, $((before_cell0 + before_cell1)) before"
log "ok"

#!/usr/bin/env bash
# Level 1 finished in a real window: the trace shows the win, then the win panel, and the last
# frame shows the panel's green next button.
source "$(dirname "$0")/common.sh"
start_xvfb

script=$(first_level_script win)
start_game win --seed 5 --data-dir "$WORK/data" --script "$script" --screenshot "$WORK/win.png"
wait_trace '"event":"win","level":1' 90
wait_trace '"name":"WinPanel","active":true' 30
win_line=$(grep -m1 -nF '"event":"win"' "$RUN.trace" | cut -d: -f1)
panel_line=$(grep -m1 -nF '"name":"WinPanel","active":true' "$RUN.trace" | cut -d: -f1)
[ "$win_line" -lt "$panel_line" ] || fail "the win panel opened (line $panel_line) before the win (line $win_line)"
[ "$(painted_cells | sort -u | wc -l)" -eq 10 ] || fail "the win came with $(painted_cells | sort -u | wc -l) of 10 cells painted"
grep -qF '"event":"save","key":"Level","value":1' "$RUN.trace" || fail "the win did not save the next level"

# The panel's buttons ease in; nothing in the trace marks the end of that.
sleep 2
stop_game 30
check_png "$WORK/win.png"
green=$(pixels "$WORK/win.png" 6 1F9D5C)
log "win panel: $green green pixels"
# The next button is about 300x90 px, less its icon and text.
[ "$green" -ge 10000 ] || fail "the win panel's green next button shows in only $green px"
log "ok"
